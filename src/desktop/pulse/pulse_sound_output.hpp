// The sound output on PulseAudio (also served by PipeWire's PulseAudio server).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "desktop/sound/sound_output.hpp"

namespace tavrena::desktop {

struct PulseSoundOptions {
  std::string app_name = "Tavrena Restaurant";
  std::string app_id = "uz.tavrena.restaurant";
  // The longest a start waits for the server and the output stream before it gives up.
  std::chrono::milliseconds start_timeout{1000};
};

// Connects to the sound server on the first sound (never starting a server of its own) and
// again after the connection was lost. Sounds play on the default output device with the
// media role "event".
std::shared_ptr<SoundOutput> make_pulse_sound_output(PulseSoundOptions options = {});

}  // namespace tavrena::desktop
