# The physics benchmark compares the engine with Chipmunk2D, linked here only.
if(TARGET bench_physics)
  target_link_libraries(bench_physics PRIVATE chipmunk m)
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
