# The editing library the text editor loads at run time: our stand-in for
# the platform's custom build, as libSciLexer.so in the build folder (where
# the binding looks, beside the executables). Only the entry points of
# platform/scintilla/VomApi.hpp are exported
# (exports.map).
set(ZQ_SCILEXER_DIR ${CMAKE_BINARY_DIR})
set(ZQ_SCILEXER_SOURCES ${CMAKE_SOURCE_DIR}/platform/scintilla/Editor.cpp ${CMAKE_SOURCE_DIR}/platform/scintilla/Exports.cpp)
add_library(SciLexer SHARED ${ZQ_SCILEXER_SOURCES})
set_target_properties(SciLexer PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZQ_SCILEXER_DIR}
                      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_options(SciLexer PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/platform/scintilla/exports.map)
set_property(TARGET SciLexer APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/scintilla/exports.map)
if(TARGET zq_widgets)
  add_dependencies(zq_widgets SciLexer)
  target_compile_definitions(zq_widgets PRIVATE ZQ_SCILEXER_DIR="${ZQ_SCILEXER_DIR}")
endif()

# For the binding's missing-symbol path: the same library without the
# export Editor_Tick, in ${CMAKE_BINARY_DIR}/fakelib, built with the tests only.
if(ZQ_BUILD_TESTS)
  add_library(SciLexerLacking SHARED ${ZQ_SCILEXER_SOURCES})
  set_target_properties(SciLexerLacking PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fakelib
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(SciLexerLacking PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/tests/fakelib/hide-Editor_Tick.map)
  set_property(TARGET SciLexerLacking APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fakelib/hide-Editor_Tick.map)
endif()
