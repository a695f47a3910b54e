# A header-only package of the build machine, offered to a cross build.
#
# The package's own CMake files would put the build machine's whole include
# folder on the target's include path, and with it the build machine's C
# library headers. Instead the package's header folder alone is linked into a
# folder of this build, and an imported target points there.
set(LANEPICK_BUILD_MACHINE_PREFIX /usr CACHE PATH "Prefix of the build machine's header-only packages")

# lanepick_header_only_package(PACKAGE TARGET FOLDER): FOLDER under the build
# machine's include folder holds the package's headers.
macro(lanepick_header_only_package package target folder)
  set(_root ${LANEPICK_BUILD_MACHINE_PREFIX}/include)
  set(_stage ${CMAKE_BINARY_DIR}/cross-packages/include)
  if(NOT IS_DIRECTORY ${_root}/${folder})
    set(${package}_FOUND FALSE)
    set(${package}_NOT_FOUND_MESSAGE "no ${_root}/${folder}: install the build machine's ${package} package")
  else()
    file(MAKE_DIRECTORY ${_stage})
    file(CREATE_LINK ${_root}/${folder} ${_stage}/${folder} SYMBOLIC)
    if(NOT TARGET ${target})
      add_library(${target} INTERFACE IMPORTED)
      set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_stage})
    endif()
    set(${package}_FOUND TRUE)
  endif()
endmacro()

# The build machine's version file of the package answers for its version.
macro(lanepick_header_only_package_version package)
  set(_version_file ${LANEPICK_BUILD_MACHINE_PREFIX}/share/cmake/${package}/${package}ConfigVersion.cmake)
  if(EXISTS ${_version_file})
    # It compares pointer sizes: the target's are the build machine's here.
    include(${_version_file})
  else()
    set(PACKAGE_VERSION_UNSUITABLE TRUE)
  endif()
endmacro()
