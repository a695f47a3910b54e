# Test suites and their labels. A suite's labels name the runs beyond the
# plain ones that take it: a preset picks its tests by label
# (filter.include.label in CMakePresets.json) and builds just those suites
# through the target suites-LABEL, which depends on every suite of the label.
include(GoogleTest)

# lanepick_suite_labels(TARGET LABEL...): TARGET among the suites of each label.
function(lanepick_suite_labels target)
  foreach(label ${ARGN})
    if(NOT TARGET suites-${label})
      add_custom_target(suites-${label})
    endif()
    add_dependencies(suites-${label} ${target})
  endforeach()
endfunction()

# lanepick_discover_tests(TARGET [LABELS label...] [PROPERTIES name value...]):
# the Google Test cases of TARGET as tests, each with the labels.
function(lanepick_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS;PROPERTIES")
  if(arg_PROPERTIES)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 30 PROPERTIES ${arg_PROPERTIES})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 30)
  endif()
  if(NOT arg_LABELS)
    return()
  endif()
  lanepick_suite_labels(${target} ${arg_LABELS})
  # gtest_discover_tests flattens its properties, which splits a list of
  # labels: a script read after the cases' own sets them, by the list of
  # cases that discovery leaves in TARGET_TESTS (unset while TARGET is not
  # built, and then TARGET_NOT_BUILT stands alone, unlabelled).
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  file(WRITE ${script}
    "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${arg_LABELS}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
