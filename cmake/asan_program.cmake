include_guard()
# The program once more, under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a CMake tree of its own that builds the `divadi` executable alone (no
# tests, no benchmarks, no browser core: the LAN copy takes this tree's).
# CTest stops it, fully busy, many times over (app_busy_stop_asan), so that a
# crash at exit that shows only now and then is caught in every test run.
# The sanitizer trees (scripts/sanitize.sh) and this inner tree leave it off.
option(DIVADI_ASAN_PROGRAM "Build the program under AddressSanitizer beside the native build" ON)
if(NOT DIVADI_ASAN_PROGRAM OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  return()
endif()

include(ExternalProject)
include("${PROJECT_SOURCE_DIR}/cmake/inner_tree.cmake")
set(divadi_asan_dir "${CMAKE_BINARY_DIR}/asan-tree")
set(DIVADI_ASAN_PROGRAM_FILE "${divadi_asan_dir}/app/divadi")
# -O1 with line tables is what a report needs, at little compile time.
set(_asan_cache_args
    "-DCMAKE_CXX_COMPILER:FILEPATH=${CMAKE_CXX_COMPILER}"
    "-DCMAKE_BUILD_TYPE:STRING=RelWithDebInfo"
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO:STRING=-O1 -g1"
    "-DCMAKE_CXX_FLAGS:STRING=-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    "-DCMAKE_EXE_LINKER_FLAGS:STRING=-fsanitize=address,undefined"
    "-DDIVADI_ASAN_PROGRAM:BOOL=OFF"
    "-DDIVADI_BROWSER_CORE:BOOL=OFF"
    "-DDIVADI_FUZZ_FORCE_DRIVER:BOOL=ON")
set(_asan_depends)
if(DIVADI_BROWSER_CORE)
  list(APPEND _asan_cache_args "-DDIVADI_PREBUILT_CORE_WASM:FILEPATH=${DIVADI_CORE_WASM}")
  set(_asan_depends DEPENDS divadi_browser_core)
endif()
divadi_inner_tree_args(_asan_cache_args)
# GCC's flow warnings under the sanitizers' instrumentation are not ours.
list(APPEND _asan_cache_args "-DCMAKE_COMPILE_WARNING_AS_ERROR:BOOL=OFF")
ExternalProject_Add(divadi_asan_program
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${divadi_asan_dir}"
  CMAKE_CACHE_ARGS ${_asan_cache_args}
  BUILD_COMMAND "${CMAKE_COMMAND}" --build "${divadi_asan_dir}" --target divadi
  BUILD_ALWAYS TRUE
  BUILD_BYPRODUCTS "${DIVADI_ASAN_PROGRAM_FILE}"
  INSTALL_COMMAND ""
  ${_asan_depends})
