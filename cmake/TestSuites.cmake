# tavrena_gtest_suites(<target> TIMEOUT <seconds> [LABELS <label>...] [ALONE <Suite.Test>...]):
# the GoogleTest program's tests for ctest, one ctest test per suite, whose tests run one after
# another in one process. The suites are read from the program's own list after each build, as
# gtest_discover_tests reads its tests. A program built with the sanitizers takes about a second
# of the processor to start (registering its globals) and to look for leaks at its end, far
# longer than most of its tests: a process for each test spent more on that than on the tests.
# TIMEOUT is a test's; a suite has it for each of its tests, for five at most. ALONE names the
# tests that need a process of their own (what they set up stays for the life of the process):
# each is a ctest test of its own, left out of its suite's.
set(TAVRENA_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(tavrena_gtest_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "LABELS;ALONE")
  if(NOT arg_TIMEOUT)
    message(FATAL_ERROR "tavrena_gtest_suites(${target}): TIMEOUT is needed")
  endif()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites)
  # Lists go to the script with commas, as a command's arguments split at semicolons.
  string(REPLACE ";" "," labels "${arg_LABELS}")
  string(REPLACE ";" "," alone "${arg_ALONE}")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${base}.cmake
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D OUT=${base}.cmake
            -D WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR} -D TIMEOUT=${arg_TIMEOUT} -D LABELS=${labels}
            -D ALONE=${alone} -P ${TAVRENA_GTEST_SUITES_SCRIPT}
    VERBATIM)
  file(WRITE ${base}_include.cmake
    "if(EXISTS \"${base}.cmake\")\n  include(\"${base}.cmake\")\nelse()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# Run as a script after the build: lists the program's tests and writes their ctest tests.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_policy(VERSION 3.25)
  execute_process(COMMAND ${PROGRAM} --gtest_list_tests
    WORKING_DIRECTORY ${WORKING_DIR} OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE failed TIMEOUT 120)
  if(NOT failed STREQUAL "0")
    message(FATAL_ERROR "${PROGRAM} did not list its tests (${failed}):\n${listed}${errors}")
  endif()
  string(REPLACE "," ";" labels "${LABELS}")
  string(REPLACE "," ";" alone "${ALONE}")
  # The parameters' values after '#' may hold any character, a list's among them: they go first.
  string(REGEX REPLACE "#[^\n]*" "" listed "${listed}")
  string(REGEX MATCHALL "[^\n]+" lines "${listed}")
  set(suites "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" name)
    if(line MATCHES "^  ")
      list(APPEND "tests_${suite}" "${name}")
    elseif(name MATCHES "^(.+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
    endif()
  endforeach()

  set(script "")
  function(tavrena_add_ctest name filter count)
    set(times ${count})
    if(times GREATER 5)
      set(times 5)
    endif()
    math(EXPR timeout "${TIMEOUT} * ${times}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
      " TIMEOUT ${timeout} COST ${count} LABELS [==[${labels}]==]${ARGN})\n")
    set(script "${script}" PARENT_SCOPE)
  endfunction()
  foreach(suite IN LISTS suites)
    set(together "")
    set(apart "")
    foreach(test IN LISTS "tests_${suite}")
      if("${suite}.${test}" IN_LIST alone)
        list(APPEND apart "${suite}.${test}")
      else()
        list(APPEND together "${test}")
      endif()
    endforeach()
    list(LENGTH together count)
    if(count GREATER 0)
      set(filter "${suite}.*")
      if(apart)
        list(JOIN apart ":" left_out)
        string(APPEND filter ":-${left_out}")
      endif()
      tavrena_add_ctest("${suite}" "${filter}" ${count})
    endif()
    foreach(test IN LISTS apart)
      # One test alone: one that skips itself reads as skipped, as gtest_discover_tests has it.
      tavrena_add_ctest("${test}" "${test}" 1 " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
    endforeach()
  endforeach()
  file(WRITE ${OUT} "${script}")
endif()
