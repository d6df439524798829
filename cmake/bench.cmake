# The physics benchmark compares the engine with Chipmunk2D, linked here only.
if(TARGET bench_physics)
  target_link_libraries(bench_physics PRIVATE chipmunk m)
endif()

# The game's whole frame draws into an off-screen EGL context (the tests'
# headless GL helper) and reads data/gui.cfg from the source tree.
if(TARGET bench_game)
  find_library(ZQ_EGL_LIBRARY EGL REQUIRED)
  target_sources(bench_game PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/HeadlessGL.cpp)
  target_link_libraries(bench_game PRIVATE ${ZQ_EGL_LIBRARY})
  target_compile_definitions(bench_game PRIVATE ZQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
