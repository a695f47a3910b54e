# Cross build for 64-bit Windows with Debian's mingw-w64 (packages
# g++-mingw-w64-x86-64-posix and binutils-mingw-w64-x86-64).
#
# The posix thread flavour of the compilers: the stand-in host and the test
# suites use std::mutex and std::thread, which the win32 flavour of this GCC
# lacks. Every program and library links its C++ run-time, libgcc and
# winpthreads statically, so that what it needs beyond the system is only the
# C run-time DLL.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LANEPICK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LANEPICK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LANEPICK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LANEPICK_MINGW_TRIPLE}-windres)

# LANEPICK_MINGW_PREFIX: a prefix of libraries built for the target from
# source (windows/libsndfile.sh), searched beside Debian's mingw-w64 tree.
# The compiler checks read this file again in projects of their own; they are
# given the prefix too, or the pkg-config search path they set would lack it.
set(CMAKE_FIND_ROOT_PATH /usr/${LANEPICK_MINGW_TRIPLE} ${LANEPICK_MINGW_PREFIX})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LANEPICK_MINGW_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees the target's packages only, never the build machine's.
list(TRANSFORM CMAKE_FIND_ROOT_PATH APPEND /lib/pkgconfig OUTPUT_VARIABLE lanepick_pkgconfig_dirs)
list(JOIN lanepick_pkgconfig_dirs ":" lanepick_pkgconfig_dirs)
set(ENV{PKG_CONFIG_LIBDIR} "${lanepick_pkgconfig_dirs}")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Header-only packages come from the build machine.
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/cross-packages/CLI11 CACHE PATH "")
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/cross-packages/nlohmann_json CACHE PATH "")
