// A notifier in memory for tests: records what is shown and closed, answers at once on the
// calling thread, and lets a test click a notification or choose the desktop's setting.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/notify/notifier.hpp"

namespace tavrena::desktop {

class FakeNotifier final : public Notifier {
 public:
  struct Shown {
    Notification notification;
    std::uint32_t id = 0;   // 1 for the first notification shown
    bool replaced = false;  // it took the place of one still shown with the same group and tag
  };

  void show(Notification notification, Activated on_activated, Done done) override;
  void close_group(const std::string& group) override;
  NotificationSetting setting() override;
  ServerPresence server_presence() const override;
  void set_server_presence(ServerPresence presence);

  // --- for tests ---
  void set_setting(NotificationSetting setting);
  // Every later show fails with this text (none: shows succeed again).
  void fail_with(std::optional<std::string> error);
  std::vector<Shown> shown() const;
  std::vector<std::string> closed_groups() const;  // in call order
  std::size_t setting_queries() const;
  std::size_t attempts() const;  // show calls, failed ones included
  // Clicks the n-th shown notification (0 first). False when there is no such notification or
  // nothing keeps it alive any more (its click is no longer heard).
  bool click(std::size_t index);
  // How many shown notifications are still kept alive by their holders.
  std::size_t alive() const;

 private:
  struct Entry {
    Shown shown;
    Activated on_activated;
    std::weak_ptr<ShownNotification> handle;
    bool open = true;  // not closed through its group
  };
  mutable std::mutex mu_;
  std::vector<Entry> entries_;
  std::vector<std::string> closed_;
  NotificationSetting setting_ = NotificationSetting::Enabled;
  ServerPresence presence_ = ServerPresence::Present;
  std::optional<std::string> failure_;
  std::size_t setting_queries_ = 0;
  std::size_t attempts_ = 0;
  std::uint32_t next_id_ = 1;
};

}  // namespace tavrena::desktop
