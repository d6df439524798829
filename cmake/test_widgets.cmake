# Screenshot tests of the widget library: real top-level windows on a private
# Xvfb, driven with XTest and read back with XGetImage.
find_library(ZQ_XTST_LIBRARY Xtst REQUIRED)
if(TARGET test_widgets)
  target_link_libraries(test_widgets PRIVATE ${ZQ_XTST_LIBRARY} X11)
endif()
