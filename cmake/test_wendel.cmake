# A FreeType-like library without FT_Library_SetLcdFilter for the font tests,
# in ${CMAKE_BINARY_DIR}/fakelib; it forwards to the system's FreeType.
set(ZQ_WENDEL_FAKELIB_DIR ${CMAKE_BINARY_DIR}/fakelib)
add_library(zqfakefreetype SHARED ${CMAKE_SOURCE_DIR}/tests/fakelib/FakeFreeType.cpp)
set_target_properties(zqfakefreetype PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZQ_WENDEL_FAKELIB_DIR})
target_include_directories(zqfakefreetype SYSTEM PRIVATE ${ZQ_FREETYPE_HEADERS_INCLUDE_DIRS})
target_link_libraries(zqfakefreetype PRIVATE ${CMAKE_DL_LIBS})

if(TARGET test_wendel)
  add_dependencies(test_wendel zqfakefreetype)
  target_compile_definitions(test_wendel PRIVATE ZQ_WENDEL_FAKELIB_DIR="${ZQ_WENDEL_FAKELIB_DIR}")
endif()

# The game window test: a real top-level window on a private Xvfb, clicked
# with XTest and read back with XGetImage.
find_library(ZQ_XTST_LIBRARY Xtst REQUIRED)
if(TARGET test_wendel)
  target_link_libraries(test_wendel PRIVATE ${ZQ_XTST_LIBRARY} X11)
endif()
