# The engine's inner loops (solver, collision, broad phase) gain from full
# optimisation in the optimised build types.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
  target_compile_options(kinetra PRIVATE -O3)
endif()
