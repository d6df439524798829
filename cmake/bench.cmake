# The physics benchmark compares the engine with Chipmunk2D, linked here only.
if(TARGET bench_physics)
  target_link_libraries(bench_physics PRIVATE chipmunk m)
endif()
