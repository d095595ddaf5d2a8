include_guard()
# The sample catalogue: data/sample_catalogue.json is its one source; each
# library that carries it gets its part as a generated source.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(DIVADI_SAMPLE_CATALOGUE "${PROJECT_SOURCE_DIR}/data/sample_catalogue.json")

# Appends to `sources` the generated source of `part` (core or output).
function(divadi_sample_catalogue part sources)
  set(script "${PROJECT_SOURCE_DIR}/cmake/gen_sample_catalogue.py")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/generated/${part}_sample_catalogue.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND Python3::Interpreter -B "${script}" "${DIVADI_SAMPLE_CATALOGUE}" "${output}" "${part}"
    DEPENDS "${script}" "${DIVADI_SAMPLE_CATALOGUE}"
    COMMENT "Generating the ${part} sample catalogue"
    VERBATIM)
  set(${sources} ${${sources}} "${output}" PARENT_SCOPE)
endfunction()
