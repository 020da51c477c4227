/*
 * Shows notifications through libnotify from one dedicated thread that runs a GLib main loop.
 * show() and close_group() post closures to that thread, where libnotify is called, `done` is run
 * and clicks arrive; setting() instead blocks its caller for a short, bounded time. The thread
 * starts with the first show() or setting(). The Worker holds the loop, the bus and the ids per
 * group, and is shared by the notifier, its thread and each handle, so it outlives whichever of
 * them goes first.
 */
#include "desktop/notify/libnotify_notifier.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <gio/gio.h>
#include <libnotify/notify.h>

#include "desktop/notify/desktop_setting.hpp"

namespace tavrena::desktop {

namespace {

using namespace std::chrono_literals;

// Covers both the wait for the bus connection and the server's answer, not each of them.
constexpr auto kSettingBudget = 500ms;
// How long a notification stays on screen (the server may keep it in its list afterwards).
constexpr int kExpireMs = 25000;
// The ids of a group kept for closing it; older ones are forgotten.
constexpr std::size_t kGroupLimit = 512;

// The notifier's thread, its main context and what only that thread touches.
struct Worker {
  std::string app_name;
  std::string app_id;
  GMainContext* ctx = nullptr;
  GMainLoop* loop = nullptr;

  // The session bus, once the thread has tried to connect.
  std::mutex bus_mu;
  std::condition_variable bus_cv;
  // Set after the attempt even if it failed, which tells "no bus" from "not yet known".
  bool bus_tried = false;
  GDBusConnection* bus = nullptr;

  // Only on the notifier's thread:
  bool init_tried = false;
  bool init_ok = false;
  struct Group {
    std::deque<std::uint32_t> ids;  // oldest first
    std::map<std::string, std::uint32_t> tags;
  };
  std::map<std::string, Group> groups;

  // `loop` is built from `ctx`, so `ctx` has to stay declared before it.
  Worker(std::string name, std::string id)
      : app_name(std::move(name)),
        app_id(std::move(id)),
        ctx(g_main_context_new()),
        loop(g_main_loop_new(ctx, FALSE)) {}
  ~Worker() {
    g_main_loop_unref(loop);
    g_main_context_unref(ctx);
    if (bus != nullptr) g_object_unref(bus);
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Runs `fn` on the notifier's thread, in posting order.
  void post(std::function<void()> fn) {
    // The closure is freed by the destroy callback rather than after the call, so it is also freed
    // if the context goes away before running it. A post made on the notifier's thread while the
    // loop runs is executed at once, not queued.
    auto* boxed = new std::function<void()>(std::move(fn));
    g_main_context_invoke_full(
        ctx, G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          (*static_cast<std::function<void()>*>(p))();
          return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  }

  // The session bus with a reference of its own, or nullptr when the thread could not
  // connect or has not done so by `deadline`.
  GDBusConnection* bus_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(bus_mu);
    if (!bus_cv.wait_until(lock, deadline, [this] { return bus_tried; })) return nullptr;
    return bus != nullptr ? G_DBUS_CONNECTION(g_object_ref(bus)) : nullptr;
  }

  // Lends the pointer without a reference; it stays valid as long as the Worker, which releases it
  // in its destructor.
  GDBusConnection* bus_now() {
    std::lock_guard lock(bus_mu);
    return bus;
  }

  void run() {
    pthread_setname_np(pthread_self(), "notify");
    // GIO delivers D-Bus signals to the context that is the thread's default when a proxy is made.
    // This must come before any libnotify call, or clicks would go to a context this loop doesn't
    // run.
    g_main_context_push_thread_default(ctx);
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    {
      std::lock_guard lock(bus_mu);
      bus = connection;
      bus_tried = true;
    }
    // Wakes the waiters after a failed connection too, so they needn't sit out their deadline.
    bus_cv.notify_all();
    g_main_loop_run(loop);
    g_main_context_pop_thread_default(ctx);
  }

  // Tries once and keeps the answer: after a failure each later show fails as well.
  bool ensure_init() {
    if (!init_tried) {
      init_tried = true;
      init_ok = notify_init(app_name.c_str()) != FALSE;
    }
    return init_ok;
  }

  bool server_reads_markup() {
    GList* caps = notify_get_server_caps();
    bool markup = false;
    for (GList* c = caps; c != nullptr; c = c->next) {
      if (c->data != nullptr && std::string_view(static_cast<const char*>(c->data)) == "body-markup") markup = true;
    }
    g_list_free_full(caps, g_free);
    return markup;
  }

  void remember(const std::string& group_name, const std::optional<std::string>& tag, std::uint32_t id) {
    Group& g = groups[group_name];
    // A replacement usually comes back with the id it replaced, so the id may be listed already;
    // it then keeps its old place in the queue.
    if (std::find(g.ids.begin(), g.ids.end(), id) == g.ids.end()) g.ids.push_back(id);
    if (tag) g.tags[*tag] = id;
    // The 513th id pushes out the oldest together with any tag pointing at it. That notification
    // can then be neither closed through its group nor replaced.
    while (g.ids.size() > kGroupLimit) {
      const std::uint32_t old = g.ids.front();
      g.ids.pop_front();
      std::erase_if(g.tags, [old](const auto& kv) { return kv.second == old; });
    }
  }

  std::optional<std::uint32_t> tagged(const std::string& group_name, const std::string& tag) const {
    auto g = groups.find(group_name);
    if (g == groups.end()) return std::nullopt;
    auto t = g->second.tags.find(tag);
    if (t == g->second.tags.end()) return std::nullopt;
    return t->second;
  }

  void close_group_now(const std::string& group_name) {
    auto g = groups.find(group_name);
    if (g == groups.end()) return;
    GDBusConnection* connection = bus_now();
    if (connection != nullptr) {
      // The calls wait for no reply and ignore errors, since an id may already be gone.
      // NO_AUTO_START keeps a close from launching a server that isn't running.
      for (const std::uint32_t id : g->second.ids) {
        g_dbus_connection_call(connection, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                               "org.freedesktop.Notifications", "CloseNotification", g_variant_new("(u)", id), nullptr,
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
      }
    }
    // Forgotten even without a connection, so a later show with the same tag starts a new
    // notification.
    groups.erase(g);
  }
};

// What a click needs: the launch text and the handler.
struct ActionData {
  std::string launch;
  Notifier::Activated on_activated;
};

void on_default_action(NotifyNotification*, char*, gpointer data) {
  const auto* a = static_cast<ActionData*>(data);
  if (a->on_activated) a->on_activated(a->launch);
}

// D-Bus strings have to be UTF-8. Valid text is returned unchanged; otherwise the bad bytes are
// replaced, so the text still shows.
std::string valid_utf8(const std::string& s) {
  if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return s;
  gchar* fixed = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
  std::string out(fixed);
  g_free(fixed);
  return out;
}

std::string markup_escaped(const std::string& s) {
  gchar* escaped = g_markup_escape_text(s.data(), static_cast<gssize>(s.size()));
  std::string out(escaped);
  g_free(escaped);
  return out;
}

// Keeps the notification object (and so its click handler) alive; it is let go on the
// notifier's thread.
class LibnotifyShown final : public ShownNotification {
 public:
  // Takes over the caller's reference to `n` and adds none.
  LibnotifyShown(std::shared_ptr<Worker> worker, NotifyNotification* n) : worker_(std::move(worker)), n_(n) {}
  ~LibnotifyShown() override {
    // The handle may be dropped on another thread, while libnotify objects are used on the
    // notifier's thread, so the release is posted there. Holding the Worker keeps `ctx` valid even
    // when the handle outlives the notifier.
    g_main_context_invoke_full(
        worker_->ctx, G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          g_object_unref(p);
          return G_SOURCE_REMOVE;
        },
        n_, nullptr);
  }
  LibnotifyShown(const LibnotifyShown&) = delete;
  LibnotifyShown& operator=(const LibnotifyShown&) = delete;

 private:
  std::shared_ptr<Worker> worker_;
  NotifyNotification* n_;
};

class LibnotifyNotifier final : public Notifier {
 public:
  LibnotifyNotifier(std::string app_name, std::string app_id)
      : worker_(std::make_shared<Worker>(std::move(app_name), std::move(app_id))) {}

  ~LibnotifyNotifier() override {
    std::lock_guard lock(start_mu_);
    if (!thread_.joinable()) return;
    GMainLoop* loop = worker_->loop;
    // Posted instead of called directly: a quit that came before g_main_loop_run would be lost,
    // because run marks the loop as running again. Shows queued earlier are handled first.
    worker_->post([loop] { g_main_loop_quit(loop); });
    // The last reference may go on the notifier's own thread (inside one of its callbacks):
    // the thread then ends by itself once the callback returns.
    if (thread_.get_id() == std::this_thread::get_id()) {
      // The thread's function holds its own reference to the Worker, so the loop and context last
      // until run() returns.
      thread_.detach();
    } else {
      thread_.join();
    }
  }
  LibnotifyNotifier(const LibnotifyNotifier&) = delete;
  LibnotifyNotifier& operator=(const LibnotifyNotifier&) = delete;

  void show(Notification notification, Activated on_activated, Done done) override {
    start();
    std::shared_ptr<Worker> w = worker_;
    Worker* raw = w.get();
    // The closure sits in the Worker's own context, so a strong reference in it would be a cycle.
    // The raw pointer is good while the closure runs, because the running thread holds the Worker.
    raw->post([raw, weak = std::weak_ptr<Worker>(w), n = std::move(notification), act = std::move(on_activated),
               done = std::move(done)]() mutable { show_now(*raw, weak.lock(), n, std::move(act), done); });
  }

  void close_group(const std::string& group) override {
    if (!started()) return;  // nothing was shown
    Worker* raw = worker_.get();
    raw->post([raw, group] { raw->close_group_now(group); });
  }

  NotificationSetting setting() override {
    start();
    const auto deadline = std::chrono::steady_clock::now() + kSettingBudget;
    GDBusConnection* bus = worker_->bus_until(deadline);
    // If the bus took 120 ms, about 380 ms remain for the probe. The floor of 1 ms keeps the value
    // positive, as the probe refuses zero or less without asking.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const ServerPresence presence = probe_notification_server(bus, std::max(left, std::chrono::milliseconds(1)));
    presence_.store(presence);
    if (bus != nullptr) g_object_unref(bus);
    // Without a server that answers, the preferences can't change the result, so they are not
    // read.
    if (presence != ServerPresence::Present) return decide_setting(presence, {});
    return decide_setting(presence, read_desktop_notification_prefs(worker_->app_id));
  }

  // Gives what the last setting() found and asks nobody; Unknown until setting() has run once.
  ServerPresence server_presence() const override { return presence_.load(); }

 private:
  static void show_now(Worker& w, const std::shared_ptr<Worker>& self, const Notification& n, Activated act,
                       const Done& done) {
    if (!self) return;
    if (!w.ensure_init()) {
      done({nullptr, "the notification library could not start"});
      return;
    }
    const std::string body = valid_utf8(n.body);
    // A server that reads markup would take "<b>" in the body as formatting, so it is sent as
    // "&lt;b&gt;". Other servers would show the escapes literally and get the plain text.
    const std::string shown_body = w.server_reads_markup() ? markup_escaped(body) : body;
    // The icon is the installed application icon, named by the application identifier.
    NotifyNotification* nn = notify_notification_new(valid_utf8(n.title).c_str(), shown_body.c_str(), w.app_id.c_str());
    notify_notification_set_hint(nn, "desktop-entry", g_variant_new_string(w.app_id.c_str()));
    notify_notification_set_hint(nn, "suppress-sound", g_variant_new_boolean(TRUE));
    notify_notification_set_urgency(nn, NOTIFY_URGENCY_NORMAL);
    notify_notification_set_timeout(nn, kExpireMs);
    if (n.tag) {
      // libnotify sends a non-zero id as the one to replace. If tag "t" last had id 7, the server
      // is asked to update notification 7 instead of adding another.
      if (auto replaced = w.tagged(n.group, *n.tag)) g_object_set(nn, "id", static_cast<gint>(*replaced), nullptr);
    }
    // "default" is the action key servers use for a click on the notification itself. The
    // ActionData belongs to the notification and is freed with it, so a click works only while the
    // handle keeps `nn` alive.
    notify_notification_add_action(nn, "default", "Ochish", on_default_action, new ActionData{n.launch, std::move(act)},
                                   [](gpointer p) { delete static_cast<ActionData*>(p); });
    GError* err = nullptr;
    if (!notify_notification_show(nn, &err)) {
      std::string text = err != nullptr && err->message != nullptr ? err->message : "the notification was refused";
      if (err != nullptr) g_error_free(err);
      // No handle was made yet, so this is the only reference to drop.
      g_object_unref(nn);
      done({nullptr, std::move(text)});
      return;
    }
    // The server assigns the id during show, so it can be read and remembered only now.
    gint id = 0;
    g_object_get(nn, "id", &id, nullptr);
    w.remember(n.group, n.tag, static_cast<std::uint32_t>(id));
    // The reference to `nn` passes to the handle; if `done` doesn't keep it, the click handler
    // goes too.
    done({std::make_shared<LibnotifyShown>(self, nn), {}});
  }

  bool started() {
    std::lock_guard lock(start_mu_);
    return thread_.joinable();
  }

  void start() {
    std::lock_guard lock(start_mu_);
    // A joinable thread means it was started already. The mutex keeps two first calls from
    // starting two.
    if (thread_.joinable()) return;
    std::shared_ptr<Worker> w = worker_;
    thread_ = std::thread([w] { w->run(); });
  }

  std::shared_ptr<Worker> worker_;
  // Atomic because setting() and server_presence() may be called on different threads.
  std::atomic<ServerPresence> presence_{ServerPresence::Unknown};
  std::mutex start_mu_;
  std::thread thread_;
};

}  // namespace

std::shared_ptr<Notifier> make_libnotify_notifier(std::string app_name, std::string app_id) {
  return std::make_shared<LibnotifyNotifier>(std::move(app_name), std::move(app_id));
}

}  // namespace tavrena::desktop
