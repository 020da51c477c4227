#include "events/notification_status.hpp"

#include <chrono>
#include <future>

#include "auth/session.hpp"
#include "events/event_sink.hpp"
#include "base/log.hpp"

namespace tavrena {

namespace {

// The notifier answers within the D-Bus time-out; this only guards against an answer lost.
constexpr auto kShowWait = std::chrono::seconds(60);

bool switched_off(desktop::NotificationSetting s) {
  switch (s) {
    case desktop::NotificationSetting::DisabledForApplication:
    case desktop::NotificationSetting::DisabledForUser: return true;
    case desktop::NotificationSetting::Enabled:
    case desktop::NotificationSetting::Unavailable: return false;
  }
  return false;
}

}  // namespace

OrderToast test_toast() {
  return OrderToast{std::string(kTestToastTitle), std::string(kTestToastLine1), std::string(kTestToastLine2),
                    std::nullopt};
}

Result<NotificationStatus> notifications_status(const SessionSlot& session, const Toaster& toaster) {
  if (auto user = session_snapshot(session); !user) return user.error();
  const auto setting = toaster.notification_setting();
  return NotificationStatus{setting, toaster.notification_server()};
}

std::optional<std::string> show_test_notification(desktop::Shell* shell, Toaster& toaster) {
  // Only the callback holds the promise: a callback dropped without an answer breaks it.
  auto outcome = std::make_shared<std::promise<std::optional<std::string>>>();
  auto answer = outcome->get_future();
  toaster.show_toast(
      test_toast(),
      [shell](const std::string& /*launch*/) {
        if (shell != nullptr) focus_orders(*shell, std::nullopt);
      },
      [outcome = std::move(outcome)](std::optional<std::string> error) { outcome->set_value(std::move(error)); });
  try {
    if (answer.wait_for(kShowWait) != std::future_status::ready) return std::string("join");
    return answer.get();
  } catch (const std::future_error&) {
    return std::string("join");
  }
}

Result<NotificationStatus> notifications_test(desktop::Shell* shell, const SessionSlot& session, Toaster& toaster) {
  if (auto user = session_snapshot(session); !user) return user.error();
  const auto setting = toaster.notification_setting();
  // Linux notification servers accept notifications they will not show (banners off, do not
  // disturb), so a shown notification is reported only where the setting lets it be seen.
  const std::optional<std::string> failure = switched_off(setting)
                                                 ? std::optional<std::string>("switched off in the desktop's settings")
                                                 : show_test_notification(shell, toaster);
  const auto server = toaster.notification_server();
  if (!failure) return NotificationStatus{setting, server};
  logger("events")->warn("test notification not shown: {} ({})", *failure, desktop::log_name(setting));
  // Without a notification server there is nothing to switch on: say so instead.
  return with_message(ApiError(ApiErrorKind::Invalid),
                      server == desktop::ServerPresence::Absent ? kNoServerMessage : kTestNotShownMessage);
}

}  // namespace tavrena
