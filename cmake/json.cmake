# nlohmann-json, header-only. The WebAssembly build cannot take /usr/include
# as a whole (it holds glibc's headers), so it sees only nlohmann's folder.
if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  set(_json_include "${CMAKE_BINARY_DIR}/json-include")
  file(MAKE_DIRECTORY "${_json_include}")
  file(CREATE_LINK /usr/include/nlohmann "${_json_include}/nlohmann" SYMBOLIC)
  add_library(divadi_json INTERFACE)
  target_include_directories(divadi_json SYSTEM INTERFACE "${_json_include}")
else()
  find_package(nlohmann_json 3.11 REQUIRED)
  add_library(divadi_json INTERFACE)
  target_link_libraries(divadi_json INTERFACE nlohmann_json::nlohmann_json)
endif()

# nlohmann's header is most of what a file of core compiles. The clang trees
# (the browser core, the fuzz targets) parse it once per target into a
# precompiled header, with its templates instantiated there once; g++ gains
# less from one, and its ccache then misses unless told to trust the header.
function(divadi_precompile_json target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_precompile_headers(${target} PRIVATE <nlohmann/json.hpp> <map> <optional> <string> <string_view> <vector>)
  endif()
endfunction()
