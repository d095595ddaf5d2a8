# Toolchain for the browser core: clang 14 for wasm32-wasi against Debian's
# wasi-libc and libc++ for wasm32, linked by lld as a WASI reactor.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}")

find_program(CMAKE_CXX_COMPILER clang++-14 REQUIRED)
find_program(CMAKE_AR llvm-ar-14 REQUIRED)
find_program(CMAKE_RANLIB llvm-ranlib-14 REQUIRED)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# Debian's clang also searches /usr/include, where glibc's headers would
# stand in for any header wasi-libc lacks. Search only libc++, clang's own
# headers and wasi-libc, in the order their #include_next chains expect.
set(_wasi_include /usr/include/wasm32-wasi)
set(CMAKE_CXX_FLAGS_INIT
    "-nostdlibinc -isystem ${_wasi_include}/c++/v1 -idirafter ${_wasi_include} \
-fno-exceptions -DJSON_HAS_FILESYSTEM=0 -DJSON_HAS_EXPERIMENTAL_FILESYSTEM=0")
# The link line repeats the compile flags; the include ones mean nothing there.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-mexec-model=reactor -Wno-unused-command-line-argument")

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi ${_wasi_include})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
