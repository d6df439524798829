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

# The GUI benchmark compares the toolkit with Dear ImGui, linked here only,
# and draws into a headless EGL context from the test helpers.
if(TARGET bench_gui)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ZQ_IMGUI REQUIRED imgui)
  target_include_directories(bench_gui SYSTEM PRIVATE ${ZQ_IMGUI_INCLUDE_DIRS})
  target_link_libraries(bench_gui PRIVATE ${ZQ_IMGUI_LIBRARIES})
  if(TARGET test_support)
    target_link_libraries(bench_gui PRIVATE test_support)
  endif()
endif()
