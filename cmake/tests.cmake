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
  target_compile_definitions(${name} PRIVATE DIVADI_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
endfunction()
