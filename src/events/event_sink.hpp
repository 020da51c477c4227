// Events from the native side to the interface, and new orders handed to notifications.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/records.hpp"
#include "commands/event.hpp"
#include "events/toaster.hpp"

namespace tavrena {

namespace desktop {
class Shell;
}

// What a notification needs of a new order.
struct NewOrderNote {
  std::string id;
  std::string label;
  std::int64_t total = 0;
  std::int64_t item_count = 0;
};

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit_event(std::string_view name, const nlohmann::ordered_json& payload) = 0;
  // The event with its payload written by the payload's field list.
  template <class Payload>
  void emit(const commands::Event<Payload>& event, const Payload& payload) {
    emit_event(event.name, records::write_value(payload));
  }
  virtual void notify_new_orders(std::vector<NewOrderNote> orders) = 0;
  virtual void set_restaurant_name(std::string name) = 0;
};

// The payload of "orders:focus": the order to open, or none for the orders view.
struct FocusOrder {
  std::optional<std::string> order_id;
  static constexpr auto fields() { return std::tuple{records::field("orderId", &FocusOrder::order_id)}; }
};

// Brings the main window forward and tells the interface which order to open
// ("orders:focus" {orderId}); the event goes to the window directly. Any thread.
void focus_orders(desktop::Shell& shell, const std::optional<std::string>& order_id);

// A click on an order notification: its launch text names the order to open.
void on_toast_activated(desktop::Shell& shell, std::string_view launch);

// The application's sink: drops events until set-up hands it the shell.
//
// Each field has a lock of its own and no two are held together. An area may emit while it
// holds its own lock (the ring does), so nothing here, the hooks included, ever calls into an
// area.
class AppEventSink : public EventSink {
 public:
  // What an event does beside reaching the window; runs on the emitting thread with no lock of
  // the sink held.
  using EventHook = std::function<void(AppEventSink& sink, const nlohmann::ordered_json& payload)>;

  // The memory of announced orders holds at most this many ids; the oldest are forgotten.
  static constexpr std::size_t kAnnouncedLimit = 512;

  void set_app(desktop::Shell* shell);
  // The event names the areas declare. An event of another name is a fault of the program:
  // it is logged and not sent (unset: every name is sent).
  void set_declared_events(std::function<bool(std::string_view)> declared);
  void set_toaster(std::shared_ptr<Toaster> toaster);

  // Adds a hook to every event of that name (the composition's, before events flow).
  void on_event(std::string_view name, EventHook hook);
  // The same with the payload read back as its record; a payload that does not read as one
  // runs no hook.
  template <class Payload>
  void on_event(const commands::Event<Payload>& event, std::function<void(AppEventSink&, const Payload&)> hook) {
    on_event(event.name, [hook = std::move(hook)](AppEventSink& sink, const nlohmann::ordered_json& payload) {
      if (auto value = records::read_record<Payload>(nlohmann::json(payload))) hook(sink, *value);
    });
  }
  // Sends the event to the window, then runs the hooks of its name (also before set-up, when
  // it reaches no window).
  void emit_event(std::string_view name, const nlohmann::ordered_json& payload) override;
  // Asks for the user's attention while the window is minimized or not focused.
  void request_attention();
  // Closes the order notifications; never waits.
  void close_order_notifications();
  // Orders not announced before get notifications while the window is minimized or not
  // focused; the ids are remembered for the whole run either way.
  void notify_new_orders(std::vector<NewOrderNote> orders) override;
  // Kept trimmed; a blank name keeps none.
  void set_restaurant_name(std::string name) override;

  // Another start of the program: the window comes forward with the order of the latest
  // batch of notifications (or the orders view when there was none).
  void on_second_instance();

  std::optional<std::string> restaurant_name() const;
  std::optional<std::string> remembered_order_id() const;

 private:
  desktop::Shell* shell() const;

  mutable std::mutex remembered_mu_;
  std::optional<std::string> remembered_order_id_;
  mutable std::mutex app_mu_;
  desktop::Shell* shell_ = nullptr;
  std::function<bool(std::string_view)> declared_;
  mutable std::mutex hooks_mu_;
  std::vector<std::pair<std::string, EventHook>> hooks_;
  mutable std::mutex toaster_mu_;
  std::shared_ptr<Toaster> toaster_;
  std::mutex announced_mu_;
  std::unordered_set<std::string> announced_;
  std::deque<std::string> announced_order_;  // oldest first
  mutable std::mutex name_mu_;
  std::optional<std::string> restaurant_name_;
};

}  // namespace tavrena
