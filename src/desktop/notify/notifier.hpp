// Desktop notifications as the rest of the program sees them: show one, close the ones of a
// group that are still on screen, and ask what the desktop says about showing them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/choices.hpp"

namespace tavrena::desktop {

// Whether the desktop shows the program's notifications.
enum class NotificationSetting : std::uint8_t {
  Enabled = 0,
  DisabledForApplication = 1,
  DisabledForUser = 2,
  Unavailable = 3,  // could not be determined
};

// "disabledForUser": what the interface receives.
constexpr auto choices(NotificationSetting) {
  using S = NotificationSetting;
  using records::Choice;
  return std::array{Choice{S::Enabled, "enabled"}, Choice{S::DisabledForApplication, "disabledForApplication"},
                    Choice{S::DisabledForUser, "disabledForUser"}, Choice{S::Unavailable, "unavailable"}};
}
std::string_view json_name(NotificationSetting setting);
// "DisabledForUser": what log records print.
std::string_view log_name(NotificationSetting setting);

struct Notification {
  std::string title;
  std::string body;  // plain text; lines separated by "\n"
  std::string group;
  std::optional<std::string> tag;  // a notification with the tag of one still shown replaces it
  std::string launch;              // handed back when the notification is clicked
};

// Keeps a shown notification able to report a click; dropping the last reference lets it go
// (it stays on screen, but a click on it is no longer heard).
class ShownNotification {
 public:
  virtual ~ShownNotification() = default;
};

struct ShowResult {
  std::shared_ptr<ShownNotification> shown;  // set when the notification was shown
  std::string error;                         // the failure text otherwise
};

// Whether a notification server runs on the desktop.
enum class ServerPresence {
  Present,  // the server answered
  Absent,   // nobody owns the notification server's name on the session bus
  Unknown,  // no session bus, no answer in time, or another failure
};
constexpr auto choices(ServerPresence) {
  using records::Choice;
  return std::array{Choice{ServerPresence::Present, "present"}, Choice{ServerPresence::Absent, "absent"},
                    Choice{ServerPresence::Unknown, "unknown"}};
}
std::string_view json_name(ServerPresence presence);

class Notifier {
 public:
  // Called with the notification's launch text when the user clicks it.
  using Activated = std::function<void(const std::string& launch)>;
  using Done = std::function<void(ShowResult)>;

  virtual ~Notifier() = default;

  // Shows a notification without waiting for it; `done` runs exactly once with the outcome.
  // Notifications are shown in the order of the calls. No sound is asked for.
  virtual void show(Notification notification, Activated on_activated, Done done) = 0;
  // Closes every notification of the group that is still on screen; never waits. Failures
  // are ignored.
  virtual void close_group(const std::string& group) = 0;
  // What the desktop says about showing the program's notifications. Waits at most about
  // half a second for the notification server (callable on the main thread).
  virtual NotificationSetting setting() = 0;
  // Whether a notification server answered when setting() last asked (Unknown before).
  virtual ServerPresence server_presence() const { return ServerPresence::Unknown; }
};

}  // namespace tavrena::desktop
