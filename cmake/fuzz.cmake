# Fuzz targets: every tests/fuzz/<name>.cpp defines LLVMFuzzerTestOneInput.
#
# - With ZQ_FUZZ=ON (a build directory of its own, configured with clang),
#   each becomes the libFuzzer binary fuzz_<name>; the libraries it uses are
#   compiled with -fsanitize=fuzzer-no-link,address,undefined (set in the
#   top-level CMakeLists.txt). `cmake --build <dir> --target fuzz_targets`
#   builds them all.
# - In the normal builds each becomes fuzz_<name> linked with a small replay
#   driver, and the ctest fuzz_replay_<name> runs every file of
#   tests/fuzz/corpus/<name>/ through it.
#
# A target links zq_foundation; a line "// fuzz-deps: <target>..." in its
# source names other libraries it needs.

set(ZQ_FUZZ_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)
file(GLOB zq_fuzz_sources CONFIGURE_DEPENDS ${ZQ_FUZZ_DIR}/*.cpp)

if(ZQ_FUZZ)
  add_custom_target(fuzz_targets)
endif()

foreach(src IN LISTS zq_fuzz_sources)
  get_filename_component(name ${src} NAME_WE)
  set(deps zq_foundation)
  file(STRINGS ${src} dep_lines REGEX "^// fuzz-deps:")
  foreach(line IN LISTS dep_lines)
    string(REGEX REPLACE "^// fuzz-deps:[ ]*" "" line "${line}")
    separate_arguments(more UNIX_COMMAND "${line}")
    list(APPEND deps ${more})
  endforeach()

  add_executable(fuzz_${name} ${src})
  target_compile_definitions(fuzz_${name} PRIVATE ZQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(ZQ_FUZZ)
    target_link_libraries(fuzz_${name} PRIVATE ${deps})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    add_dependencies(fuzz_targets fuzz_${name})
  else()
    target_sources(fuzz_${name} PRIVATE ${ZQ_FUZZ_DIR}/support/ReplayMain.cpp)
    target_link_libraries(fuzz_${name} PRIVATE ${deps})
    if(ZQ_BUILD_TESTS)
      add_test(NAME fuzz_replay_${name} COMMAND fuzz_${name} ${ZQ_FUZZ_DIR}/corpus/${name}
               WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    endif()
  endif()
endforeach()
