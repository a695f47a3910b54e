# nlohmann_json for a cross build: the build machine's headers, see header-only-package.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/../header-only-package.cmake)
lanepick_header_only_package(nlohmann_json nlohmann_json::nlohmann_json nlohmann)
