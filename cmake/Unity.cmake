# The sanitizer build (TAVRENA_UNITY) compiles a few sources at a time: the area libraries
# (tavrena_library in src/CMakeLists.txt), the platform double, and each native test program.
# The headers and templates a program's files share (GoogleTest, the JSON library, the records,
# the fixtures) are then read and compiled once per batch instead of once per file, which is
# most of a test file's compile under the sanitizers. The files of one program therefore keep
# their own helpers apart: one name in one program's anonymous namespaces means one thing.
set(TAVRENA_UNITY_TEST_BATCH 8 CACHE STRING "Test sources compiled together in a unity build")

# Called once every target is defined.
function(tavrena_apply_unity)
  if(NOT TAVRENA_UNITY)
    return()
  endif()
  if(TARGET tavrena_platform_double)
    set_target_properties(tavrena_platform_double PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
    # The sample menu has its own dish record beside the sample orders' one.
    set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/double/demo_menu.cpp
                                DIRECTORY ${PROJECT_SOURCE_DIR}/tests/double PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  tavrena_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    tavrena_links(${t} "GTest::gtest;GTest::gtest_main;GTest::gmock" gtest)
    if(gtest)
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TAVRENA_UNITY_TEST_BATCH})
    endif()
  endforeach()
endfunction()
