/*
 * Carries events to the window and turns new orders into desktop notifications. An event passes
 * the check of declared names, becomes JSON, goes to the shell and then to its hooks. New orders
 * pass the memory of announced ids, the check of the window's state and then the toaster. A
 * clicked toast and a second start both end in focus_orders, which emits on the shell itself and
 * so runs no hooks.
 */
#include "events/event_sink.hpp"

#include "events/event_names.hpp"
#include "base/log.hpp"
#include "base/strict_json.hpp"
#include "base/text.hpp"
#include "desktop/shell.hpp"

namespace tavrena {

namespace {

auto log_events() { return logger("events"); }

// With no window the answer is false, so nothing is announced; a window that is open but lacks the
// focus gives true.
bool should_notify(const desktop::Shell& shell) {
  if (!shell.main_window_exists()) return false;
  return shell.main_window_minimized() || !shell.main_window_focused();
}

// Shows the batch in order; each outcome is logged as it comes.
void show_order_toasts(desktop::Shell* shell, const std::shared_ptr<Toaster>& toaster,
                       const std::vector<OrderToast>& toasts) {
  // Weak, so that a pending outcome callback does not keep the notifier alive; once it is gone,
  // the setting logged is Unavailable. The click callback holds `shell` as a bare pointer, which
  // must outlive it.
  std::weak_ptr<desktop::Notifier> notifier = toaster->notifier();
  for (const auto& toast : toasts) {
    toaster->show_toast(
        toast, [shell](const std::string& launch) { on_toast_activated(*shell, launch); },
        [notifier](std::optional<std::string> error) {
          auto log = log_events();
          if (!error) {
            log->info("native notification shown");
            return;
          }
          if (!log->should_log(spdlog::level::warn)) return;
          auto n = notifier.lock();
          const auto setting = n ? n->setting() : desktop::NotificationSetting::Unavailable;
          log->warn("native notification not shown: {} (Linux setting: {})", *error, desktop::log_name(setting));
        });
  }
}

}  // namespace

void focus_orders(desktop::Shell& shell, const std::optional<std::string>& order_id) {
  // Without a window there is nothing to bring forward, yet the event is still emitted.
  if (shell.main_window_exists()) shell.present_main_window();
  if (auto text = strict_json::write(records::write_record(FocusOrder{order_id}))) {
    shell.emit(desk_events::kOrdersFocus.name, std::move(*text));
  }
}

void on_toast_activated(desktop::Shell& shell, std::string_view launch) {
  focus_orders(shell, launch_order_id(launch));
}

void AppEventSink::set_app(desktop::Shell* shell) {
  std::lock_guard lock(app_mu_);
  shell_ = shell;
}

void AppEventSink::set_toaster(std::shared_ptr<Toaster> toaster) {
  std::lock_guard lock(toaster_mu_);
  toaster_ = std::move(toaster);
}

desktop::Shell* AppEventSink::shell() const {
  std::lock_guard lock(app_mu_);
  return shell_;
}

void AppEventSink::set_declared_events(std::function<bool(std::string_view)> declared) {
  std::lock_guard lock(app_mu_);
  declared_ = std::move(declared);
}

void AppEventSink::emit_event(std::string_view name, const nlohmann::ordered_json& payload) {
  {
    // `declared_` runs with `app_mu_` held, so it must not call back into anything here that takes
    // that lock, such as emit_event.
    std::lock_guard lock(app_mu_);
    if (declared_ && !declared_(name)) {
      log_events()->error("event {} is declared by no area; not sent", name);
      return;
    }
  }
  std::string err;
  auto text = strict_json::write(payload, &err);
  if (!text) {
    log_events()->warn("event {} not serialisable: {}", name, err);
    return;
  }
  {
    std::lock_guard lock(app_mu_);
    // Sent under the lock that set_app also takes, so the shell cannot be swapped during the call;
    // this relies on Shell::emit not blocking.
    if (shell_ != nullptr) shell_->emit(name, std::move(*text));
  }
  // Matching hooks are copied out and run unlocked, in the order they were added, so a hook can
  // call back into the sink without a deadlock.
  std::vector<EventHook> hooks;
  {
    std::lock_guard lock(hooks_mu_);
    for (const auto& [hook_name, hook] : hooks_) {
      if (hook_name == name) hooks.push_back(hook);
    }
  }
  for (const auto& hook : hooks) hook(*this, payload);
}

void AppEventSink::on_event(std::string_view name, EventHook hook) {
  std::lock_guard lock(hooks_mu_);
  hooks_.emplace_back(std::string(name), std::move(hook));
}

void AppEventSink::request_attention() {
  std::lock_guard lock(app_mu_);
  if (shell_ != nullptr && should_notify(*shell_)) shell_->request_attention();
}

void AppEventSink::close_order_notifications() {
  std::shared_ptr<Toaster> toaster;
  {
    std::lock_guard lock(toaster_mu_);
    toaster = toaster_;
  }
  // Never waits: the notifier closes them on its own thread.
  if (toaster) toaster->clear_order_toasts();
}

void AppEventSink::notify_new_orders(std::vector<NewOrderNote> orders) {
  std::vector<NewOrderNote> fresh;
  {
    std::lock_guard lock(announced_mu_);
    for (auto& note : orders) {
      // Ids are remembered before the window is checked, so an order that arrives while the window
      // has the focus is not announced later. An id repeated within one batch is skipped too.
      if (!announced_.insert(note.id).second) continue;
      announced_order_.push_back(note.id);
      fresh.push_back(std::move(note));
    }
    // The set and the queue hold the same ids. 510 remembered and 5 new make 515, so the 3 oldest
    // go and could be announced again.
    while (announced_order_.size() > kAnnouncedLimit) {
      announced_.erase(announced_order_.front());
      announced_order_.pop_front();
    }
  }
  if (fresh.empty()) return;

  desktop::Shell* app = shell();
  if (app == nullptr || !should_notify(*app)) return;

  std::shared_ptr<Toaster> toaster;
  {
    std::lock_guard lock(toaster_mu_);
    toaster = toaster_;
  }
  if (!toaster) return;

  const auto toasts = new_order_notification_text(fresh, restaurant_name());
  // Keeps the first toast that names an order, before the toasts are shown, for on_second_instance
  // to open.
  for (const auto& t : toasts) {
    if (!t.order_id) continue;
    std::lock_guard lock(remembered_mu_);
    remembered_order_id_ = t.order_id;
    break;
  }
  show_order_toasts(app, toaster, toasts);
}

void AppEventSink::set_restaurant_name(std::string name) {
  std::string trimmed = text::trim(name);
  std::lock_guard lock(name_mu_);
  if (trimmed.empty()) {
    restaurant_name_.reset();
  } else {
    restaurant_name_ = std::move(trimmed);
  }
}

void AppEventSink::on_second_instance() {
  const auto order_id = remembered_order_id();
  // Each getter takes and releases its own lock, so none is held while the shell is called; before
  // set_app nothing happens.
  if (desktop::Shell* app = shell()) focus_orders(*app, order_id);
}

std::optional<std::string> AppEventSink::restaurant_name() const {
  std::lock_guard lock(name_mu_);
  return restaurant_name_;
}

std::optional<std::string> AppEventSink::remembered_order_id() const {
  std::lock_guard lock(remembered_mu_);
  return remembered_order_id_;
}

}  // namespace tavrena
