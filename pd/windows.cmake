# lanepick~ for Pd on Windows: one DLL for each Pd precision, linked against
# the pd.dll of a Pd for Windows built from source (windows/pd.sh), in
# pd/ of the build. The module and the boundary's shared half are compiled
# anew for them, once, with the boundary linked in rather than imported
# (QUOR_LINKED_IN); the Pd bridge, which speaks Pd's API in Pd's sample type,
# and the module's DSP setup, which adds the routine of that sample type, are
# compiled for each precision. A DLL exports only Pd's setup routines.
# The C++ run-time, libgcc and winpthreads are linked in: beside the external
# a user needs nothing but Pd's own files.
set(lanepick_pd_roots "${LANEPICK_PD_WINDOWS}" "${LANEPICK_PD64_WINDOWS}")
set(lanepick_pd_found OFF)
foreach(pd_root ${lanepick_pd_roots})
  if(EXISTS ${pd_root}/bin/pd.dll AND EXISTS ${pd_root}/src/m_pd.h)
    set(lanepick_pd_found ON)
  endif()
endforeach()
if(NOT lanepick_pd_found)
  message(STATUS "lanepick~ for Pd on Windows: no Pd for Windows in ${lanepick_pd_roots} (windows/pd.sh builds it)")
  return()
endif()

set(lanepick_pd_windows_sources ${CMAKE_CURRENT_SOURCE_DIR}/setup.cpp)
foreach(part lanepick_core lanepick_audio lanepick_handover hostbase)
  get_target_property(part_sources ${part} SOURCES)
  get_target_property(part_dir ${part} SOURCE_DIR)
  list(TRANSFORM part_sources PREPEND ${part_dir}/)
  # The module throws nothing, as in the module file.
  if(NOT part STREQUAL "hostbase")
    set_source_files_properties(${part_sources} PROPERTIES COMPILE_OPTIONS -fno-exceptions)
  endif()
  list(APPEND lanepick_pd_windows_sources ${part_sources})
endforeach()
# Built for each precision, by lanepick_pd_dsp_setup.
list(REMOVE_ITEM lanepick_pd_windows_sources ${PROJECT_SOURCE_DIR}/lanepick/setup/dsp_setup.cpp)
file(GLOB lanepick_pdhost_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/pdhost/*.cpp)

add_library(lanepick_pd_windows_objects OBJECT ${lanepick_pd_windows_sources})
target_include_directories(lanepick_pd_windows_objects PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(lanepick_pd_windows_objects PRIVATE QUOR_LINKED_IN)
set_target_properties(lanepick_pd_windows_objects PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# lanepick_pd_windows(TARGET FLOATSIZE PD_ROOT FILE_NAME): the external for
# the Pd in PD_ROOT (its src/ and bin/pd.dll), of FLOATSIZE-bit samples.
function(lanepick_pd_windows target floatsize pd_root file_name)
  if(NOT EXISTS ${pd_root}/bin/pd.dll OR NOT EXISTS ${pd_root}/src/m_pd.h)
    message(STATUS "${file_name}: no Pd for Windows in ${pd_root} (windows/pd.sh builds it); not built")
    return()
  endif()
  lanepick_pd_dsp_setup(${target}_dsp_setup QUOR_LINKED_IN $<$<EQUAL:${floatsize},32>:QUOR_FLOAT_VECTORS>)
  add_library(${target} MODULE ${lanepick_pdhost_sources} $<TARGET_OBJECTS:${target}_dsp_setup>
    $<TARGET_OBJECTS:lanepick_pd_windows_objects>)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${pd_root}/src)
  target_compile_definitions(${target} PRIVATE PD_FLOATSIZE=${floatsize} QUOR_LINKED_IN)
  target_link_libraries(${target} PRIVATE ${pd_root}/bin/pd.dll)
  target_link_options(${target} PRIVATE -static)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME "${file_name}" PREFIX "" SUFFIX ".dll"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pd
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# The names Pd 0.55 for Windows tries first, which are also the platforms'
# names in Pd's package manager.
lanepick_pd_windows(lanepick_pd_windows 32 "${LANEPICK_PD_WINDOWS}" "lanepick~.windows-amd64-32")
lanepick_pd_windows(lanepick_pd64_windows 64 "${LANEPICK_PD64_WINDOWS}" "lanepick~.windows-amd64-64")
