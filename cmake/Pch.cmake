# Precompiled headers. Nearly every file reads the JSON library and spdlog (with fmt), and every
# test GoogleTest: parsing them again for each file was most of a build's time. They are
# compiled once per build in a small host library of each kind, and every library and program
# of that kind reuses the host's compiled header (its sources are compiled with the same flags,
# so the compiler takes it). Which kind a target is follows from what it links:
#   core    links tavrena_base                    the JSON library, spdlog, the standard library
#   tests   links tavrena_base and GoogleTest     the same and GoogleTest with GoogleMock
#   gtk     links tavrena_base and WebKitGTK      the core's and GTK with WebKitGTK
#   double  links the JSON library, not our base  the JSON library, the standard library
# A target of no kind is compiled as it stands.
#
# ccache keeps working: the header goes in with -include, and CCACHE_SLOPPINESS (set through
# the compiler launcher when the compiler is ccache) lets it trust the compiled header.
option(TAVRENA_PCH "Precompile the heavy library headers (JSON, spdlog, GoogleTest, GTK/WebKit)" OFF)

# ccache trusts a precompiled header only with this sloppiness; it is handed to ccache through
# the launcher of every compile, so that no one's ccache configuration has to change.
if(TAVRENA_PCH)
  get_filename_component(_tavrena_compiler ${CMAKE_CXX_COMPILER} REALPATH)
  get_filename_component(_tavrena_compiler ${_tavrena_compiler} NAME)
  if(_tavrena_compiler STREQUAL "ccache" OR CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros
        ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  if(TAVRENA_TESTS)
    find_package(GTest REQUIRED)
  endif()
endif()

set(TAVRENA_PCH_STD <algorithm> <atomic> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <mutex>
    <optional> <string> <string_view> <thread> <unordered_map> <utility> <variant> <vector>)
set(TAVRENA_PCH_CORE ${TAVRENA_PCH_STD} <nlohmann/json.hpp> <spdlog/spdlog.h>)

# A host library of one kind: one empty source, the kind's headers and the libraries whose
# compile flags its users share.
function(tavrena_pch_host name)
  cmake_parse_arguments(H "" "" "HEADERS;LIBS" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/generated/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The host of a precompiled header: nothing of its own.\n")
  endif()
  add_library(${name} STATIC ${source})
  target_link_libraries(${name} PRIVATE ${H_LIBS})
  target_precompile_headers(${name} PRIVATE ${H_HEADERS})
endfunction()

# Called once every target is defined.
function(tavrena_apply_pch)
  if(NOT TAVRENA_PCH)
    return()
  endif()
  # The hosts share the flags of their users: the libraries below give them.
  tavrena_pch_host(tavrena_pch_core HEADERS ${TAVRENA_PCH_CORE}
    LIBS nlohmann_json::nlohmann_json simdjson::simdjson spdlog::spdlog PkgConfig::GIO PkgConfig::ICU Threads::Threads)
  tavrena_pch_host(tavrena_pch_gtk HEADERS ${TAVRENA_PCH_CORE} <gtk/gtk.h> <webkit2/webkit2.h>
    LIBS nlohmann_json::nlohmann_json simdjson::simdjson spdlog::spdlog PkgConfig::GIO PkgConfig::ICU Threads::Threads
         PkgConfig::GTK PkgConfig::WEBKIT)
  tavrena_pch_host(tavrena_pch_double HEADERS ${TAVRENA_PCH_STD} <nlohmann/json.hpp>
    LIBS nlohmann_json::nlohmann_json Threads::Threads)
  set(kinds core gtk double)
  if(TARGET GTest::gmock)
    tavrena_pch_host(tavrena_pch_tests HEADERS ${TAVRENA_PCH_CORE} <gmock/gmock.h> <gtest/gtest.h>
      LIBS nlohmann_json::nlohmann_json simdjson::simdjson spdlog::spdlog PkgConfig::GIO PkgConfig::ICU
           Threads::Threads GTest::gmock GTest::gtest)
    list(APPEND kinds tests)
  endif()

  tavrena_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR t MATCHES "^tavrena_pch_" OR t STREQUAL "tavrena_assets")
      continue()
    endif()
    tavrena_links(${t} "tavrena_base" ours)
    tavrena_links(${t} "GTest::gtest;GTest::gmock;GTest::gtest_main;GTest::gmock_main;GTest::GTest;GTest::Main" gtest)
    tavrena_links(${t} "PkgConfig::WEBKIT" webkit)
    tavrena_links(${t} "nlohmann_json::nlohmann_json" json)
    set(kind "")
    if(ours AND gtest)
      set(kind tests)
    elseif(ours AND webkit)
      set(kind gtk)
    elseif(ours)
      set(kind core)
    elseif(json AND NOT gtest AND NOT webkit)
      set(kind double)
    endif()
    if(kind AND kind IN_LIST kinds)
      target_precompile_headers(${t} REUSE_FROM tavrena_pch_${kind})
    endif()
  endforeach()

endfunction()
