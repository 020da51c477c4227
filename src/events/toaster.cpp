/*
 * Turns fresh orders into notification texts, hands them to the desktop notifier and holds on to
 * the shown ones so that clicks are still heard. An order's id travels out inside the launch text
 * and launch_order_id reads it back. The notifier's answer arrives in a callback that shares
 * ownership of the mutex-guarded kept list, so the list stays valid even if the Toaster is gone by
 * then. Without a notifier, queries give a neutral value and showing reports a failure.
 */
#include "events/toaster.hpp"

#include "events/event_sink.hpp"
#include "base/text.hpp"

namespace tavrena {

namespace {

constexpr std::size_t kOrderToasts = 3;
constexpr std::size_t kMaxLaunchIdBytes = 64;
constexpr std::string_view kOrderLaunchPrefix = "order:";

std::string grouped_digits(std::uint64_t v) {
  std::string digits = std::to_string(v);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  const std::size_t lead = digits.size() % 3;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Adding 3 before subtracting `lead` keeps the unsigned value from wrapping below zero. For
    // 12345 `lead` is 2: index 1 gives 2 and no comma, index 2 gives 3 and a comma, hence
    // "12,345".
    if (i != 0 && (i + 3 - lead) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace

std::string money_text(std::int64_t total) {
  // The magnitude in unsigned arithmetic: the most negative total has no signed opposite.
  const std::uint64_t magnitude =
      total < 0 ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(total) : static_cast<std::uint64_t>(total);
  return std::string(total < 0 ? "-" : "") + grouped_digits(magnitude) + " so'm";
}

std::vector<OrderToast> new_order_notification_text(const std::vector<NewOrderNote>& fresh,
                                                    const std::optional<std::string>& restaurant_name) {
  std::optional<std::string> name;
  if (restaurant_name && !text::is_blank(*restaurant_name)) name = restaurant_name;
  std::vector<OrderToast> out;
  for (std::size_t i = 0; i < fresh.size() && i < kOrderToasts; ++i) {
    const auto& note = fresh[i];
    OrderToast t;
    t.title = std::string(kNewOrderTitle);
    t.line1 = name ? "Buyurtma: " + note.label + " · " + *name : "Buyurtma: " + note.label;
    t.line2 = "Jami: " + money_text(note.total) + " · Taomlar: " + std::to_string(note.item_count) + " ta";
    t.order_id = note.id;
    out.push_back(std::move(t));
  }
  // Five fresh orders give three notifications and this summary with the number 2. It carries no
  // order_id, so toast_launch gives it "orders".
  if (fresh.size() > kOrderToasts) {
    OrderToast t;
    t.title = std::string(kNewOrderTitle);
    t.line1 = "Yana " + std::to_string(fresh.size() - kOrderToasts) + " ta yangi buyurtma kutmoqda";
    t.line2 = std::string(kSummaryLine2);
    out.push_back(std::move(t));
  }
  return out;
}

std::string toast_launch(const OrderToast& toast) {
  return toast.order_id ? std::string(kOrderLaunchPrefix) + *toast.order_id : std::string("orders");
}

std::optional<std::string> launch_order_id(std::string_view launch) {
  // substr clamps its length, so a text shorter than the prefix just fails the comparison;
  // "orders" fails on its last character.
  if (launch.substr(0, kOrderLaunchPrefix.size()) != kOrderLaunchPrefix) return std::nullopt;
  const std::string_view rest = launch.substr(kOrderLaunchPrefix.size());
  if (rest.empty() || rest.size() > kMaxLaunchIdBytes) return std::nullopt;
  return std::string(rest);
}

Toaster::Toaster(std::string app_id, std::shared_ptr<desktop::Notifier> notifier)
    : app_id_(std::move(app_id)), notifier_(std::move(notifier)) {}

desktop::NotificationSetting Toaster::notification_setting() const {
  return notifier_ ? notifier_->setting() : desktop::NotificationSetting::Unavailable;
}

desktop::ServerPresence Toaster::notification_server() const {
  return notifier_ ? notifier_->server_presence() : desktop::ServerPresence::Unknown;
}

void Toaster::keep(Kept& kept, std::shared_ptr<desktop::ShownNotification> shown) {
  std::deque<std::shared_ptr<desktop::ShownNotification>> released;
  {
    std::lock_guard lock(kept.mu);
    kept.shown.push_back(std::move(shown));
    // The 33rd notification pushes out the oldest one.
    while (kept.shown.size() > kKeptLimit) {
      released.push_back(std::move(kept.shown.front()));
      kept.shown.pop_front();
    }
  }
  // `released` lets its notifications go here, outside the lock.
}

void Toaster::show_toast(const OrderToast& toast, desktop::Notifier::Activated on_activated, Done done) {
  // Here `done` runs on the caller's thread before show_toast returns, so the caller must not hold
  // a lock that `done` takes.
  if (!notifier_) {
    if (done) done(std::string("no notifier"));
    return;
  }
  desktop::Notification n;
  n.title = toast.title;
  n.body = toast.line1 + "\n" + toast.line2;
  n.group = std::string(kOrdersGroup);
  n.tag = toast.order_id;
  n.launch = toast_launch(toast);
  notifier_->show(std::move(n), std::move(on_activated),
                  [kept = kept_, done = std::move(done)](desktop::ShowResult result) {
                    std::optional<std::string> error;
                    if (result.shown) {
                      // Kept before `done` runs, so whoever is told of success already finds it
                      // counted in kept().
                      keep(*kept, std::move(result.shown));
                    } else {
                      // An empty reason is replaced, so a failure always reaches `done` with some
                      // text.
                      error = result.error.empty() ? std::string("not shown") : std::move(result.error);
                    }
                    if (done) done(std::move(error));
                  });
}

void Toaster::clear_order_toasts() {
  if (notifier_) notifier_->close_group(std::string(kOrdersGroup));
  // Declared outside the locked block so that the swapped-out notifications are destroyed after
  // the mutex is free.
  std::deque<std::shared_ptr<desktop::ShownNotification>> released;
  {
    std::lock_guard lock(kept_->mu);
    released.swap(kept_->shown);
  }
}

std::size_t Toaster::kept() const {
  std::lock_guard lock(kept_->mu);
  return kept_->shown.size();
}

}  // namespace tavrena
