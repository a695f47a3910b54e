# Cross build for 64-bit ARM Linux with Debian's cross compilers (package
# g++-aarch64-linux-gnu); the programs run under qemu-aarch64 (qemu-user).
#
# The target's libraries are Debian's arm64 packages installed beside the
# build machine's through multiarch: their headers are the shared ones under
# /usr/include, their libraries and pkg-config files sit under
# /usr/lib/aarch64-linux-gnu. The cross compilers search both by themselves.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(LANEPICK_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${LANEPICK_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${LANEPICK_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${LANEPICK_CROSS_TRIPLE})

# With the library architecture set, find_library looks in the multiarch
# folders of the target, and never in the build machine's.
# pkg-config sees the target's packages only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${LANEPICK_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Header-only packages come from the build machine.
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/cross-packages/CLI11 CACHE PATH "")
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/cross-packages/nlohmann_json CACHE PATH "")
