/*
 * Keeps each successful show as an entry in a vector that is only appended to, so indexes given to
 * click() stay valid after a group is closed or a tag replaced. One mutex guards all state, and
 * callbacks run after it is released, so they may call the notifier again. Entries hold their
 * handles weakly: the receiver of the ShowResult decides how long a click is heard.
 */
#include "desktop/notify/fake_notifier.hpp"

namespace tavrena::desktop {

namespace {
class FakeShown final : public ShownNotification {};
}  // namespace

void FakeNotifier::show(Notification notification, Activated on_activated, Done done) {
  ShowResult result;
  {
    std::lock_guard lock(mu_);
    ++attempts_;
    if (failure_) {
      result.error = *failure_;
    } else {
      Entry e;
      e.shown.id = next_id_++;
      // A second show with group "a" and tag "t" marks the first entry closed and itself as
      // replaced, yet gets a new id. Without a tag nothing is replaced.
      if (notification.tag) {
        for (auto& other : entries_) {
          if (other.open && other.shown.notification.group == notification.group &&
              other.shown.notification.tag == notification.tag) {
            other.open = false;
            e.shown.replaced = true;
          }
        }
      }
      e.shown.notification = std::move(notification);
      e.on_activated = std::move(on_activated);
      result.shown = std::make_shared<FakeShown>();
      // With no `done` to take the result, the handle dies when show() returns and the entry can
      // no longer be clicked.
      e.handle = result.shown;
      entries_.push_back(std::move(e));
    }
  }
  if (done) done(std::move(result));
}

void FakeNotifier::close_group(const std::string& group) {
  std::lock_guard lock(mu_);
  // The name is recorded even when no entry belongs to the group.
  closed_.push_back(group);
  for (auto& e : entries_) {
    if (e.shown.notification.group == group) e.open = false;
  }
}

NotificationSetting FakeNotifier::setting() {
  std::lock_guard lock(mu_);
  ++setting_queries_;
  return setting_;
}

ServerPresence FakeNotifier::server_presence() const {
  std::lock_guard lock(mu_);
  return presence_;
}

void FakeNotifier::set_server_presence(ServerPresence presence) {
  std::lock_guard lock(mu_);
  presence_ = presence;
}

void FakeNotifier::set_setting(NotificationSetting setting) {
  std::lock_guard lock(mu_);
  setting_ = setting;
}

void FakeNotifier::fail_with(std::optional<std::string> error) {
  std::lock_guard lock(mu_);
  failure_ = std::move(error);
}

std::vector<FakeNotifier::Shown> FakeNotifier::shown() const {
  std::lock_guard lock(mu_);
  std::vector<Shown> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.shown);
  return out;
}

std::vector<std::string> FakeNotifier::closed_groups() const {
  std::lock_guard lock(mu_);
  return closed_;
}

std::size_t FakeNotifier::setting_queries() const {
  std::lock_guard lock(mu_);
  return setting_queries_;
}

std::size_t FakeNotifier::attempts() const {
  std::lock_guard lock(mu_);
  return attempts_;
}

bool FakeNotifier::click(std::size_t index) {
  Activated handler;
  std::string launch;
  {
    std::lock_guard lock(mu_);
    // Only the handle counts here: an entry closed through its group can still be clicked while
    // its handle is held.
    if (index >= entries_.size() || entries_[index].handle.expired()) return false;
    handler = entries_[index].on_activated;
    launch = entries_[index].shown.notification.launch;
  }
  if (handler) handler(launch);
  return true;
}

std::size_t FakeNotifier::alive() const {
  std::lock_guard lock(mu_);
  std::size_t n = 0;
  for (const auto& e : entries_) n += e.handle.expired() ? 0 : 1;
  return n;
}

}  // namespace tavrena::desktop
