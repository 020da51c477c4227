// The desktop services the program uses, as one record. The composition's two roots choose
// them: the window's start-up the desktop's own, the headless app the in-process fakes unless
// told otherwise. Nothing below the composition creates a backend.
#pragma once

#include <memory>

#include "desktop/downloads/downloads.hpp"
#include "desktop/notify/notifier.hpp"
#include "desktop/printing/print_devices.hpp"
#include "desktop/process/handover.hpp"
#include "desktop/secrets/session_store.hpp"
#include "desktop/sound/sound_output.hpp"

namespace tavrena::desktop {

struct Services {
  std::shared_ptr<SessionStore> sessions = nullptr;       // where the platform session is kept
  std::shared_ptr<SoundOutput> sound = nullptr;           // the ring's sound
  std::shared_ptr<Notifier> notifier = nullptr;           // desktop notifications
  std::shared_ptr<Downloads> downloads = nullptr;         // the Downloads folder and the file manager
  std::shared_ptr<PrintDevices> print_devices = nullptr;  // printers and paper, the page printer, the Save dialog
  std::shared_ptr<ProcessHandover> handover = nullptr;    // restarting as a new version of the program
};

}  // namespace tavrena::desktop
