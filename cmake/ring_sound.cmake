# The ring sound (assets/ring.wav), embedded in the program as one Brotli stream that
# tavrena::sound::ring_sound() (src/ring/ring_sound.hpp) unpacks on first use.
#
# Included from src/CMakeLists.txt once the targets tavrena_ring and embed_assets exist.
include_guard(GLOBAL)

set(TAVRENA_RING_WAV ${PROJECT_SOURCE_DIR}/assets/ring.wav)
set(TAVRENA_RING_SOUND_CPP ${CMAKE_BINARY_DIR}/generated/ring_sound_data.cpp)
add_custom_command(
  OUTPUT ${TAVRENA_RING_SOUND_CPP}
  COMMAND embed_assets --sound ${TAVRENA_RING_WAV} ${TAVRENA_RING_SOUND_CPP}
  DEPENDS embed_assets ${TAVRENA_RING_WAV}
  COMMENT "Embedding the ring sound"
  VERBATIM)
add_custom_target(tavrena_ring_sound DEPENDS ${TAVRENA_RING_SOUND_CPP})
target_sources(tavrena_ring PRIVATE ${TAVRENA_RING_SOUND_CPP})
set_source_files_properties(${TAVRENA_RING_SOUND_CPP} PROPERTIES COMPILE_OPTIONS "-w")
target_link_libraries(tavrena_ring PRIVATE PkgConfig::BROTLI)
add_dependencies(tavrena_ring tavrena_ring_sound)
