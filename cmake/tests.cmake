# Paths the tests need (the checkout, built helpers) sit in generated headers
# under test_paths/, included only where used: as definitions on every test
# object they would differ between clones and keep the compiler cache from
# sharing those objects.
set(divadi_test_paths "${CMAKE_BINARY_DIR}/test-paths")
file(CONFIGURE OUTPUT "${divadi_test_paths}/test_paths/source_dir.hpp"
     CONTENT "#pragma once\n#define DIVADI_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\"\n")

# divadi_add_tests(<name> <library>): one GoogleTest binary for the tests in
# the calling folder's tests/ (every *_test.cpp), registered with CTest under
# the label <name>, one test each; and once more as <name>_shuffled (label
# shuffled_tests): every test of the binary in one process, in random order,
# three times over, which fails a test that leaves behind process state
# (a variable, a slot, a thread) that another test then trips over.
function(divadi_add_tests name library)
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp")
  if(NOT _tests)
    return()
  endif()
  add_executable(${name} ${_tests})
  target_link_libraries(${name} PRIVATE ${library} GTest::gtest_main GTest::gmock ${ARGN})
  target_include_directories(${name} PRIVATE "${divadi_test_paths}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
  # Its own temporary folder: its tests' folders are named after the test,
  # and the same test runs beside it in a process of its own.
  set(_scratch "${CMAKE_CURRENT_BINARY_DIR}/${name}_shuffled.tmp")
  add_test(NAME ${name}_shuffled_folder COMMAND ${CMAKE_COMMAND} -E make_directory "${_scratch}")
  set_tests_properties(${name}_shuffled_folder PROPERTIES FIXTURES_SETUP ${name}_shuffled LABELS shuffled_tests)
  add_test(NAME ${name}_shuffled COMMAND ${name} --gtest_shuffle --gtest_repeat=3)
  set_tests_properties(${name}_shuffled PROPERTIES LABELS shuffled_tests FIXTURES_REQUIRED ${name}_shuffled
                                                   ENVIRONMENT "TMPDIR=${_scratch}")
endfunction()
