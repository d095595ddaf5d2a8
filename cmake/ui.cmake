include_guard()
# The front end: ui/build.mjs writes both copies (LAN and desktop) into the
# build tree, cmake/gen_web_files.py turns them into the tables that app
# embeds. Sets `divadi_web_files` to the generated source. The browser tests
# run under CTest against the real program.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(DIVADI_NODE node REQUIRED)

file(GLOB_RECURSE _ui_inputs CONFIGURE_DEPENDS
     "${PROJECT_SOURCE_DIR}/ui/src/*" "${PROJECT_SOURCE_DIR}/ui/core/*.mjs" "${PROJECT_SOURCE_DIR}/ui/pages/*" "${PROJECT_SOURCE_DIR}/ui/vendor/*" "${PROJECT_SOURCE_DIR}/ui/lyric-editor/*")
set(_ui_out "${CMAKE_BINARY_DIR}/ui")
set(divadi_web_files "${_ui_out}/web_files.cpp")
# The LAN copy carries the browser core's module when the wasm tree is built,
# or one built by another tree (a worktree or the sanitizer builds, which
# leave the wasm tree off).
set(DIVADI_PREBUILT_CORE_WASM "" CACHE FILEPATH
    "Without the wasm tree: a browser core module built elsewhere, for the LAN copy")
set(_ui_core_args)
set(_ui_core_depends)
if(DIVADI_BROWSER_CORE)
  set(_ui_core_args "${DIVADI_CORE_WASM}")
  set(_ui_core_depends divadi_browser_core "${DIVADI_CORE_WASM}")
elseif(DIVADI_PREBUILT_CORE_WASM)
  set(_ui_core_args "${DIVADI_PREBUILT_CORE_WASM}")
  set(_ui_core_depends "${DIVADI_PREBUILT_CORE_WASM}")
endif()

add_custom_command(
  OUTPUT "${divadi_web_files}"
  COMMAND "${DIVADI_NODE}" "${PROJECT_SOURCE_DIR}/ui/build.mjs" "${_ui_out}" ${_ui_core_args}
  COMMAND Python3::Interpreter -B "${PROJECT_SOURCE_DIR}/cmake/gen_web_files.py" "${divadi_web_files}"
          "lan=${_ui_out}/web" "desktop=${_ui_out}/desktop"
  DEPENDS ${_ui_inputs} "${PROJECT_SOURCE_DIR}/ui/build.mjs" "${PROJECT_SOURCE_DIR}/ui/files.mjs" "${PROJECT_SOURCE_DIR}/ui/page.mjs"
          "${PROJECT_SOURCE_DIR}/ui/own-files.mjs" "${PROJECT_SOURCE_DIR}/ui/favicon.mjs"
          "${PROJECT_SOURCE_DIR}/ui/sample-catalog.mjs" "${PROJECT_SOURCE_DIR}/data/sample_catalogue.json"
          "${PROJECT_SOURCE_DIR}/cmake/gen_web_files.py" "${PROJECT_SOURCE_DIR}/package-lock.json"
          ${_ui_core_depends}
  COMMENT "Building the front end"
  VERBATIM)

# The front end's pure rules, without a browser.
add_test(NAME ui_units COMMAND "${DIVADI_NODE}" --test "${PROJECT_SOURCE_DIR}/ui/unit-tests/")
