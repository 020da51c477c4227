// Desktop notifications on Linux: freedesktop notifications through libnotify.
//
// libnotify delivers a click on the thread-default main context of the thread that first used
// it, so every libnotify call runs on one thread of the notifier's own ("notify") with its own
// GMainContext and loop; callers post their work there and never wait. The thread starts with
// the first notification or setting query.
#pragma once

#include <memory>
#include <string>

#include "desktop/notify/notifier.hpp"

namespace tavrena::desktop {

// `app_name`: the name the notification server shows; `app_id`: the application identifier
// (the desktop entry the server files the notifications under).
std::shared_ptr<Notifier> make_libnotify_notifier(std::string app_name, std::string app_id);

}  // namespace tavrena::desktop
