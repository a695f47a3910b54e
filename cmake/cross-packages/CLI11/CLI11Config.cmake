# CLI11 for a cross build: the build machine's headers, see header-only-package.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/../header-only-package.cmake)
lanepick_header_only_package(CLI11 CLI11::CLI11 CLI)
