// The desktop's notification setting for the program and the test notification.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "events/toaster.hpp"
#include "base/errors.hpp"
#include "base/records.hpp"
#include "desktop/notify/notifier.hpp"

namespace tavrena {

class SessionSlot;

namespace desktop {
class Shell;
}

// {"setting": "enabled", "server": "present"}
struct NotificationStatus {
  desktop::NotificationSetting setting = desktop::NotificationSetting::Unavailable;
  // Lets the page tell "no notification service runs" apart from notifications switched off.
  desktop::ServerPresence server = desktop::ServerPresence::Unknown;
  static constexpr auto fields() {
    using R = NotificationStatus;
    using records::field;
    return std::tuple{field("setting", &R::setting), field("server", &R::server)};
  }
};

inline constexpr std::string_view kTestToastTitle = "TAVRENA — SINOV BILDIRISHNOMASI";
inline constexpr std::string_view kTestToastLine1 = "Yangi buyurtma kelganda shunday xabar chiqadi.";
inline constexpr std::string_view kTestToastLine2 = "Bosilsa, ilova oynasi ochiladi.";
// The answer when the test notification was not shown: where to switch notifications on.
inline constexpr std::string_view kTestNotShownMessage =
    "Linux bildirishnomani ko'rsatmadi. Tizim sozlamalari → Bildirishnomalar bo'limida «Tavrena Restaurant» uchun "
    "yoqing.";

// The answer when no notification server runs on the desktop.
inline constexpr std::string_view kNoServerMessage =
    "Bu kompyuterda bildirishnoma xizmati ishlamayapti, shuning uchun bildirishnomalar chiqmaydi.";
OrderToast test_toast();

// The command notifications_status: the setting, for a signed-in user.
Result<NotificationStatus> notifications_status(const SessionSlot& session, const Toaster& toaster);

// The command notifications_test: reads the setting, then shows the test notification. A
// setting that says the desktop will not show it, or a failure to show it, answers `invalid`
// with kTestNotShownMessage. A click on it brings the window (through `shell`) forward.
Result<NotificationStatus> notifications_test(desktop::Shell* shell, const SessionSlot& session, Toaster& toaster);

// Shows the test notification and waits for the outcome: none when shown, else the failure text.
std::optional<std::string> show_test_notification(desktop::Shell* shell, Toaster& toaster);

}  // namespace tavrena
