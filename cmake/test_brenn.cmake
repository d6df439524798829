# Headless OpenGL for tests: EGL (surfaceless platform) in the shared test helpers.
find_library(ZQ_EGL_LIBRARY EGL REQUIRED)
target_link_libraries(test_support PUBLIC ${ZQ_EGL_LIBRARY})

# Stand-in OpenGL and GLU libraries for the library-search tests, in
# ${CMAKE_BINARY_DIR}/fakelib: complete ones, and one lacking glLineWidth.
set(ZQ_FAKELIB_DIR ${CMAKE_BINARY_DIR}/fakelib)
function(zq_fake_library name source)
  add_library(${name} SHARED ${CMAKE_SOURCE_DIR}/tests/fakelib/${source})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZQ_FAKELIB_DIR})
  # Stubs ignore their parameters.
  target_compile_options(${name} PRIVATE -Wno-unused-parameter)
endfunction()
zq_fake_library(zqfakegl FakeGL.cpp)
zq_fake_library(zqfakegl_lacking FakeGL.cpp)
target_link_options(zqfakegl_lacking PRIVATE
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/tests/fakelib/hide-glLineWidth.map)
zq_fake_library(zqfakeglu FakeGLU.cpp)

if(TARGET test_brenn)
  add_dependencies(test_brenn zqfakegl zqfakegl_lacking zqfakeglu)
  target_compile_definitions(test_brenn PRIVATE ZQ_FAKELIB_DIR="${ZQ_FAKELIB_DIR}")
endif()

# input tests: the native window and input writer under a private Xvfb,
# driven with XTest; XFixes reads the cursor back.
find_library(ZQ_XTST_LIBRARY Xtst REQUIRED)
find_library(ZQ_XFIXES_LIBRARY Xfixes REQUIRED)
if(TARGET test_brenn)
  target_link_libraries(test_brenn PRIVATE ${ZQ_XTST_LIBRARY} ${ZQ_XFIXES_LIBRARY} X11)
endif()
