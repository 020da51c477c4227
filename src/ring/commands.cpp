#include "ring/commands.hpp"

#include "ring/ring.hpp"

namespace tavrena::commands {

Rows ring_rows() {
  return {
      row("play_test_sound", Mode::Async, {}, [](Ring& ring) { return ring.play_test_sound(); }),
  };
}

}  // namespace tavrena::commands
