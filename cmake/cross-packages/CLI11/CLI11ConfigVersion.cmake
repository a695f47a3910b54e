include(${CMAKE_CURRENT_LIST_DIR}/../header-only-package.cmake)
lanepick_header_only_package_version(CLI11)
