include_guard()
# The browser core, built as part of the native build: a second CMake tree
# over the same sources with the wasm32-wasi toolchain (what the "wasm" preset
# configures on its own), and the node tests that compare it with the native
# build.
include(ExternalProject)
include("${CMAKE_CURRENT_LIST_DIR}/inner_tree.cmake")

find_program(DIVADI_NODE node REQUIRED)

set(_wasm_binary_dir "${CMAKE_BINARY_DIR}/wasm")
set(DIVADI_CORE_WASM "${_wasm_binary_dir}/core/wasm/divadi_browser_core_bg.wasm")

set(_wasm_cache_args
    "-DCMAKE_TOOLCHAIN_FILE:FILEPATH=${PROJECT_SOURCE_DIR}/cmake/wasm32-wasi.cmake"
    "-DCMAKE_BUILD_TYPE:STRING=Release")
divadi_inner_tree_args(_wasm_cache_args)

ExternalProject_Add(divadi_browser_core
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${_wasm_binary_dir}"
  CMAKE_CACHE_ARGS ${_wasm_cache_args}
  # The inner build knows its own dependencies; let it decide every time.
  BUILD_ALWAYS TRUE
  BUILD_BYPRODUCTS "${DIVADI_CORE_WASM}"
  INSTALL_COMMAND "")

add_test(NAME core_wasm_parity
         COMMAND "${DIVADI_NODE}" --test "${PROJECT_SOURCE_DIR}/core/tests/wasm/parity.test.mjs")
set_tests_properties(core_wasm_parity PROPERTIES
  ENVIRONMENT "DIVADI_CORE_WASM=${DIVADI_CORE_WASM};DIVADI_CORE_CALL=$<TARGET_FILE:divadi-core-call>")

add_test(NAME core_wasm_library
         COMMAND "${DIVADI_NODE}" --test "${PROJECT_SOURCE_DIR}/core/tests/wasm/library.test.mjs")
set_tests_properties(core_wasm_library PROPERTIES
  ENVIRONMENT "DIVADI_CORE_WASM=${DIVADI_CORE_WASM};DIVADI_CORE_CALL=$<TARGET_FILE:divadi-core-call>")

add_test(NAME ui_core_wasi COMMAND "${DIVADI_NODE}" --test "${PROJECT_SOURCE_DIR}/ui/core/tests/wasi.test.mjs")
