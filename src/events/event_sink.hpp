// Events from the native side to the interface, and new orders handed to notifications.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavrena {

namespace platform {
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
  virtual void notify_new_orders(std::vector<NewOrderNote> orders) = 0;
  virtual void set_restaurant_name(std::string name) = 0;
};

class Toaster;

// The application's sink: drops events until set-up hands it the shell.
class AppEventSink : public EventSink {
 public:
  void set_app(platform::Shell* shell);
  void set_toaster(std::shared_ptr<Toaster> toaster);

  void emit_event(std::string_view name, const nlohmann::ordered_json& payload) override;
  void notify_new_orders(std::vector<NewOrderNote> orders) override;
  void set_restaurant_name(std::string name) override;

 private:
  std::mutex app_mu_;
  platform::Shell* shell_ = nullptr;
  std::mutex toaster_mu_;
  std::shared_ptr<Toaster> toaster_;
  std::mutex name_mu_;
  std::string restaurant_name_;
};

// The notifications shown by the program (sender: the application identifier).
class Toaster {
 public:
  explicit Toaster(std::string app_id) : app_id_(std::move(app_id)) {}
  const std::string& app_id() const { return app_id_; }

 private:
  std::string app_id_;
};

}  // namespace tavrena
