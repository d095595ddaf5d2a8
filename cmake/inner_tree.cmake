include_guard()
# The browser core and the fuzz targets build in CMake trees of their own
# over the same sources. divadi_inner_tree_args(<var>) appends to <var> the
# cache entries they take over from this tree: the compiler launcher and
# whether a warning fails the build.
function(divadi_inner_tree_args var)
  set(_args ${${var}})
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    list(APPEND _args "-DCMAKE_CXX_COMPILER_LAUNCHER:STRING=${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
  if(CMAKE_COMPILE_WARNING_AS_ERROR)
    list(APPEND _args "-DCMAKE_COMPILE_WARNING_AS_ERROR:BOOL=ON")
  endif()
  set(${var} ${_args} PARENT_SCOPE)
endfunction()
