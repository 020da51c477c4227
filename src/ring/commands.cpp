#include "ring/commands.hpp"

#include "ring/ring.hpp"

namespace tavrena::commands {

Rows ring_rows() {
  return {
      {"play_test_sound",
       Mode::Async,
       {},
       {Obj::State},
       [](Call& c) -> Outcome { return nlohmann::ordered_json(c.get<Ring>().play_test_sound()); }},
  };
}

}  // namespace tavrena::commands
