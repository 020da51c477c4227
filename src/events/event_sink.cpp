#include "events/event_sink.hpp"

#include "lib/log.hpp"
#include "lib/strict_json.hpp"
#include "platform/shell.hpp"

namespace tavrena {

void AppEventSink::set_app(platform::Shell* shell) {
  std::lock_guard lock(app_mu_);
  shell_ = shell;
}

void AppEventSink::set_toaster(std::shared_ptr<Toaster> toaster) {
  std::lock_guard lock(toaster_mu_);
  toaster_ = std::move(toaster);
}

void AppEventSink::emit_event(std::string_view name, const nlohmann::ordered_json& payload) {
  std::string err;
  auto text = strict_json::write(payload, &err);
  if (!text) {
    logger("events")->warn("event {} not serialisable: {}", name, err);
    return;
  }
  std::lock_guard lock(app_mu_);
  if (shell_ != nullptr) shell_->emit(name, std::move(*text));
}

void AppEventSink::notify_new_orders(std::vector<NewOrderNote> /*orders*/) {
  // Desktop notifications for new orders arrive with the alerts.
}

void AppEventSink::set_restaurant_name(std::string name) {
  std::lock_guard lock(name_mu_);
  restaurant_name_ = std::move(name);
}

}  // namespace tavrena
