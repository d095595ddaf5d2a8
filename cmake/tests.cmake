# Paths the tests need (the checkout, built helpers) sit in generated headers
# under test_paths/, included only where used: as definitions on every test
# object they would differ between clones and keep the compiler cache from
# sharing those objects.
set(divadi_test_paths "${CMAKE_BINARY_DIR}/test-paths")
file(CONFIGURE OUTPUT "${divadi_test_paths}/test_paths/source_dir.hpp"
     CONTENT "#pragma once\n#define DIVADI_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\"\n")

# divadi_add_tests(<name> <library>): one GoogleTest binary for the tests in
# the calling folder's tests/ (every *_test.cpp), registered with CTest under
# the label <name>.
function(divadi_add_tests name library)
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp")
  if(NOT _tests)
    return()
  endif()
  add_executable(${name} ${_tests})
  target_link_libraries(${name} PRIVATE ${library} GTest::gtest_main GTest::gmock ${ARGN})
  target_include_directories(${name} PRIVATE "${divadi_test_paths}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
endfunction()
