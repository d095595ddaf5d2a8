# CMake 3.25 has no platform file for WASI; this is all the browser core's
# build needs of one (found through the toolchain's CMAKE_MODULE_PATH).
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_STATIC_LIBRARY_PREFIX lib)
set(CMAKE_STATIC_LIBRARY_SUFFIX .a)
