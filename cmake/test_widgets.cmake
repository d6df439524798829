# Screenshot tests of the widget library: real top-level windows on a private
# Xvfb, driven with XTest and read back with XGetImage.
find_library(ZQ_XTST_LIBRARY Xtst REQUIRED)
if(TARGET test_widgets)
  target_link_libraries(test_widgets PRIVATE ${ZQ_XTST_LIBRARY} X11)
endif()
# The text editor's tests load the editing library from the build folder and
# its lacking twin from fakelib/.
if(TARGET test_widgets AND TARGET SciLexerLacking)
  add_dependencies(test_widgets SciLexer SciLexerLacking)
  target_compile_definitions(test_widgets PRIVATE ZQ_SCILEXER_FAKELIB_DIR="${CMAKE_BINARY_DIR}/fakelib")
endif()
