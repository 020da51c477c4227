# The ring sound (assets/ring.wav), embedded in the program as a byte array.
#
# Included from a CMakeLists.txt once the target tavrena_ring exists: adds a generated source
# that defines tavrena::sound::ring_sound() (src/ring/ring_sound.hpp). Run as a script
# (cmake -DINPUT=… -DOUTPUT=… -P ring_sound.cmake) it writes that source.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" hex_len)
  math(EXPR size "${hex_len} / 2")
  # Sixteen bytes a line.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(line "")
  foreach(i RANGE 15)
    string(APPEND line "0x..,")
  endforeach()
  string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
  file(WRITE "${OUTPUT}.tmp"
    "// Generated from assets/ring.wav by cmake/ring_sound.cmake. Do not edit.\n"
    "#include \"ring/ring_sound.hpp\"\n\n"
    "namespace tavrena::sound {\n\n"
    "namespace {\n"
    "alignas(4) const std::uint8_t kRingWav[${size}] = {\n${bytes}\n};\n"
    "}  // namespace\n\n"
    "std::span<const std::uint8_t> ring_sound() { return kRingWav; }\n\n"
    "}  // namespace tavrena::sound\n")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
  return()
endif()

include_guard(GLOBAL)

set(TAVRENA_RING_WAV ${PROJECT_SOURCE_DIR}/assets/ring.wav)
set(TAVRENA_RING_SOUND_CPP ${CMAKE_BINARY_DIR}/generated/ring_sound_data.cpp)
add_custom_command(
  OUTPUT ${TAVRENA_RING_SOUND_CPP}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${TAVRENA_RING_WAV} -DOUTPUT=${TAVRENA_RING_SOUND_CPP}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${TAVRENA_RING_WAV} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Embedding the ring sound"
  VERBATIM)
add_custom_target(tavrena_ring_sound DEPENDS ${TAVRENA_RING_SOUND_CPP})
target_sources(tavrena_ring PRIVATE ${TAVRENA_RING_SOUND_CPP})
add_dependencies(tavrena_ring tavrena_ring_sound)
