// What the ring tells the interface: its state ("alert:ring") and whether it can be heard
// ("alert:sound").
#pragma once

#include <cstdint>
#include <optional>

#include "base/records.hpp"
#include "desktop/sound/sound_output.hpp"

namespace tavrena {

// The payload of "alert:ring". Every key is required when it is read back (by the hook that
// closes the order notifications once nothing waits).
struct RingState {
  bool ringing = false;       // the ring thread runs after this update (sound on and orders waiting)
  std::uint32_t waiting = 0;  // the number of waiting orders
  bool enabled = true;        // the sound switch
  bool operator==(const RingState&) const = default;
  static constexpr auto fields() {
    using R = RingState;
    using records::required;
    return std::tuple{required("ringing", &R::ringing), required("waiting", &R::waiting),
                      required("enabled", &R::enabled)};
  }
};

// The payload of "alert:sound": whether the ring can be heard, and why not while it cannot.
struct SoundState {
  bool audible = true;
  std::optional<desktop::SoundFailure> reason;
  bool operator==(const SoundState&) const = default;
  static constexpr auto fields() {
    using R = SoundState;
    using records::field;
    return std::tuple{field("audible", &R::audible), field("reason", &R::reason)};
  }
};
SoundState sound_state(desktop::SoundFailure failure);

}  // namespace tavrena
