# Tables that core takes from Debian's data packages when it is built: core
# reads no files at run time and must hold the same data in the native and
# the browser build. The generators run on the build host in both builds.
# Sets `core_tables` to the generated sources.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(DIVADI_TZDATA "/usr/share/zoneinfo/tzdata.zi" CACHE FILEPATH
    "zic input of the IANA time-zone database (Debian package tzdata)")
set(DIVADI_UNICODE_DATA "/usr/share/unicode/UnicodeData.txt" CACHE FILEPATH
    "UnicodeData.txt of the Unicode Character Database (Debian package unicode-data); its siblings are read too")

# Generates <name>_table.cpp from `input` with cmake/gen_<name>.py.
function(divadi_core_table name input)
  set(script "${PROJECT_SOURCE_DIR}/cmake/gen_${name}.py")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/generated/${name}_table.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND Python3::Interpreter -B "${script}" "${input}" "${output}"
    DEPENDS "${script}" "${PROJECT_SOURCE_DIR}/cmake/cpp_table.py" "${input}"
    COMMENT "Generating ${name}_table.cpp from ${input}"
    VERBATIM)
  set(core_tables ${core_tables} "${output}" PARENT_SCOPE)
endfunction()

set(core_tables)
divadi_core_table(zone_names "${DIVADI_TZDATA}")
# The offsets come from the compiled zone files beside tzdata.zi.
divadi_core_table(zone_rules "${DIVADI_TZDATA}")
divadi_core_table(unicode "${DIVADI_UNICODE_DATA}")
include("${PROJECT_SOURCE_DIR}/cmake/sample_catalogue.cmake")
divadi_sample_catalogue(core core_tables)
