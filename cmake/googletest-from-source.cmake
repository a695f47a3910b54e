# googletest for a cross build. No copy is installed for the target, so it is
# built here from a source tree, by default the one Debian's googletest
# package installs. It provides the targets GTest::gtest and GTest::gtest_main.
set(LANEPICK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "googletest source tree built for the target")
if(NOT EXISTS ${LANEPICK_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No googletest source tree at ${LANEPICK_GOOGLETEST_SOURCE}: install Debian's "
                      "googletest package or set LANEPICK_GOOGLETEST_SOURCE")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Warnings as errors hold for the project's own code, not for googletest's.
get_directory_property(lanepick_options COMPILE_OPTIONS)
set(googletest_options ${lanepick_options})
list(REMOVE_ITEM googletest_options -Werror)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${googletest_options}")
add_subdirectory(${LANEPICK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${lanepick_options}")
