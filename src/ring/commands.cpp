#include "ring/commands.hpp"

#include "ring/ring.hpp"

namespace tavrena::commands {

Rows ring_rows() {
  return {
      row("play_test_sound", Mode::Async, {}, [](Ring& ring) { return ring.play_test_sound(); }),
      // What "alert:sound" last told (null before the ring's first attempt), for a page that loads.
      row("sound_output", Mode::Sync, {},
          [](const Ring& ring) {
            const auto failure = ring.sound_output();
            return failure ? std::optional<SoundState>(sound_state(*failure)) : std::nullopt;
          }),
      // The ring's state as "alert:ring" tells it now, for a page shown after its last event.
      row("ring_state", Mode::Sync, {}, [](const Ring& ring) { return ring.state(); }),
  };
}

}  // namespace tavrena::commands
