// What the desktop says about showing the program's notifications: whether a notification
// server answers on the session bus, and the desktop's notification preferences (GSettings,
// read only where their schemas are installed).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/notify/notifier.hpp"

typedef struct _GDBusConnection GDBusConnection;

namespace tavrena::desktop {

// The desktop's notification preferences; none where a schema or key is not installed.
struct DesktopNotificationPrefs {
  std::optional<bool> show_banners;      // for every program of the user
  std::optional<bool> app_enabled;       // for this program
  std::optional<bool> app_show_banners;  // for this program
};

// Absent server: switched off for the user; server present: the preferences decide (a value
// that is not there counts as switched on); otherwise the setting cannot be determined.
NotificationSetting decide_setting(ServerPresence presence, const DesktopNotificationPrefs& prefs);

// The name under which the desktop keeps a program's notification preferences:
// "uz.tavrena.restaurant" -> "uz-tavrena-restaurant".
std::string desktop_settings_id(std::string_view app_id);

// Reads the preferences of org.gnome.desktop.notifications and of the program's entry under
// org.gnome.desktop.notifications.application. A schema that is not installed is never opened.
DesktopNotificationPrefs read_desktop_notification_prefs(std::string_view app_id);

// Asks the notification server for its information with a time-out.
ServerPresence probe_notification_server(GDBusConnection* bus, std::chrono::milliseconds timeout);

}  // namespace tavrena::desktop
