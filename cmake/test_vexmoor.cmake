# Game tests: the program in-process and the built executable as a separate
# process, both on a private Xvfb, driven with XTest and xdotool.
find_library(ZQ_XTST_LIBRARY Xtst REQUIRED)
if(TARGET test_vexmoor AND TARGET vexmoor)
  add_dependencies(test_vexmoor vexmoor)
  target_link_libraries(test_vexmoor PRIVATE ${ZQ_XTST_LIBRARY} X11)
  target_compile_definitions(test_vexmoor PRIVATE ZQ_VEXMOOR_EXE="$<TARGET_FILE:vexmoor>")
endif()
