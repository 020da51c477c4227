// The program's desktop notifications ("toasts"): what one order notification says, and the
// part that shows them and keeps the last ones clickable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/notify/notifier.hpp"

namespace tavrena {

struct NewOrderNote;

// One notification to show.
struct OrderToast {
  std::string title;
  std::string line1;
  std::string line2;
  std::optional<std::string> order_id;
  bool operator==(const OrderToast&) const = default;
};

inline constexpr std::string_view kNewOrderTitle = "TAVRENA — YANGI BUYURTMA!";
inline constexpr std::string_view kSummaryLine2 = "Ilovani oching va javob bering.";
// Every notification of the program belongs to this group.
inline constexpr std::string_view kOrdersGroup = "orders";

// "1,250,000 so'm", "-500 so'm", "0 so'm".
std::string money_text(std::int64_t total);

// The notifications for a batch of fresh orders: one for each of the first three, and a
// summary for the rest. `restaurant_name` is used only when it is not blank.
std::vector<OrderToast> new_order_notification_text(const std::vector<NewOrderNote>& fresh,
                                                    const std::optional<std::string>& restaurant_name);

// "order:<id>", or "orders" for a notification without an order.
std::string toast_launch(const OrderToast& toast);

// The order a notification's launch text names: "order:" followed by 1 to 64 bytes; otherwise
// none (the orders view).
std::optional<std::string> launch_order_id(std::string_view launch);

// The part `Toaster`: the sender of the program's notifications and the last
// notifications shown, kept so that a click on them is still heard.
class Toaster {
 public:
  // Registered at set-up on its own, and refused under this name while it is not.
  static constexpr std::string_view kPartName = "Toaster";
  static constexpr std::size_t kKeptLimit = 32;

  Toaster(std::string app_id, std::shared_ptr<desktop::Notifier> notifier);

  const std::string& app_id() const { return app_id_; }
  const std::shared_ptr<desktop::Notifier>& notifier() const { return notifier_; }

  // What the desktop says about showing the program's notifications (waits at most about half
  // a second).
  desktop::NotificationSetting notification_setting() const;
  // Whether a notification server answered the last time the setting was read.
  desktop::ServerPresence notification_server() const;

  // Shows one notification in the group "orders" (tagged with its order id) without waiting.
  // `done` runs once, on the notifier's thread, with none when it was shown or the failure
  // text; a shown notification is kept (the last 32).
  using Done = std::function<void(std::optional<std::string> error)>;
  void show_toast(const OrderToast& toast, desktop::Notifier::Activated on_activated, Done done);

  // Closes the program's notifications still on screen and lets the kept ones go. Never waits.
  void clear_order_toasts();

  // How many shown notifications are kept.
  std::size_t kept() const;

 private:
  struct Kept {
    std::mutex mu;
    std::deque<std::shared_ptr<desktop::ShownNotification>> shown;  // oldest first
  };
  static void keep(Kept& kept, std::shared_ptr<desktop::ShownNotification> shown);

  const std::string app_id_;
  const std::shared_ptr<Kept> kept_ = std::make_shared<Kept>();
  const std::shared_ptr<desktop::Notifier> notifier_;
};

}  // namespace tavrena
