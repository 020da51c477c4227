// Order notifications against a real notification server on a private session bus (the mock
// server of python3-dbusmock, started by tests/support/desktop.py): what arrives, a click,
// the removal when nothing waits, the desktop's setting, and a server that goes away.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <thread>

#include <gio/gio.h>

#include "alert_test_support.hpp"
#include "app/setup.hpp"
#include "mock_bus.hpp"
#include "events/event_sink.hpp"
#include "events/notification_status.hpp"
#include "desktop/notify/libnotify_notifier.hpp"
#include "ring/event_names.hpp"
#include "ring/ring.hpp"

namespace tavrena {
namespace {

using namespace std::chrono_literals;
using alerts_test::kPatience;
using alerts_test::LogCapture;
using alerts_test::RecordingShell;
using desktop::NotificationSetting;

// The bus name is also the interface of ActionInvoked and of the replaced methods. kMock is a
// second interface on the same object, through which the test steers the mock.
constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kMock = "org.freedesktop.DBus.Mock";

// One Notify call as the server received it.
struct NotifyCall {
  // The fields follow the order of the Notify arguments, 0 to 7, which is how notify_calls fills
  // them.
  std::string app_name;
  std::uint32_t replaces_id = 0;
  std::string app_icon;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;
  std::map<std::string, std::string> hints;  // printed values
  std::int32_t expire_timeout = 0;
};

// The mock hands arguments back with the integer type it chose.
std::uint32_t whole_number(GVariant* v) {
  // Reads the value without taking over the reference. Wider numbers keep their low 32 bits and a
  // negative one wraps: -1 becomes 4294967295, which notify_calls casts back to -1 for the
  // timeout. Other types give 0.
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) return g_variant_get_uint32(v);
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) return static_cast<std::uint32_t>(g_variant_get_int32(v));
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT64)) return static_cast<std::uint32_t>(g_variant_get_int64(v));
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT64)) return static_cast<std::uint32_t>(g_variant_get_uint64(v));
  return 0;
}

// Holds one reference to the session bus and gives it back once, hence no copying. The mock
// records calls from its start, so counts and lists here are totals, not what came since the last
// look.
class Server {
 public:
  // The connection is null when there is no session bus. A test has to check connected() before it
  // uses the other methods.
  Server() : bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {}
  ~Server() {
    if (bus_ != nullptr) g_object_unref(bus_);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool connected() const { return bus_ != nullptr; }

  bool has_owner() const { return testing::name_has_owner(bus_, kName); }

  // The calls of `method` so far, each as its argument tuple.
  std::vector<GVariant*> calls(const char* method) const { return testing::mock_calls(bus_, kName, kPath, method); }

  std::size_t count(const char* method) const {
    auto c = calls(method);
    // Each tuple from calls() is a reference that the caller must release, even when nothing but
    // the number is wanted.
    for (auto* v : c) g_variant_unref(v);
    return c.size();
  }

  // Takes the total expected since the server started, so a test that has seen 2 calls waits for 3
  // to see one more. Gives false once kPatience has passed.
  bool wait_for_calls(const char* method, std::size_t n) const {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (count(method) >= n) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  std::vector<NotifyCall> notify_calls() const {
    std::vector<NotifyCall> out;
    for (GVariant* args : calls("Notify")) {
      NotifyCall c;
      // The mock wraps each argument in a variant. The box is released at once and the inner value
      // goes to the caller, who must release it.
      auto arg = [args](gsize i) {
        GVariant* boxed = g_variant_get_child_value(args, i);
        GVariant* inner = g_variant_get_variant(boxed);
        g_variant_unref(boxed);
        return inner;
      };
      // Copies the string and releases the value, so it can be wrapped directly around arg().
      auto text = [](GVariant* v) {
        std::string s = g_variant_get_string(v, nullptr);
        g_variant_unref(v);
        return s;
      };
      c.app_name = text(arg(0));
      GVariant* v = arg(1);
      c.replaces_id = whole_number(v);
      g_variant_unref(v);
      c.app_icon = text(arg(2));
      c.summary = text(arg(3));
      c.body = text(arg(4));
      GVariant* actions = arg(5);
      for (gsize i = 0; i < g_variant_n_children(actions); ++i) {
        GVariant* a = g_variant_get_child_value(actions, i);
        c.actions.push_back(g_variant_get_string(a, nullptr));
        g_variant_unref(a);
      }
      g_variant_unref(actions);
      GVariant* hints = arg(6);
      GVariantIter iter;
      g_variant_iter_init(&iter, hints);
      const gchar* key = nullptr;
      GVariant* value = nullptr;
      // The key is borrowed from hints and copied by the map, so hints must live until the loop
      // ends. The value is a new reference in each round and is released there.
      while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
        // Printing gives differently typed hints one comparable form, without type prefixes: a
        // byte 1 reads 0x01, and a string keeps its single quotes.
        gchar* printed = g_variant_print(value, FALSE);
        c.hints[key] = printed;
        g_free(printed);
        g_variant_unref(value);
      }
      g_variant_unref(hints);
      v = arg(7);
      c.expire_timeout = static_cast<std::int32_t>(whole_number(v));
      g_variant_unref(v);
      g_variant_unref(args);
      out.push_back(std::move(c));
    }
    return out;
  }

  std::vector<std::uint32_t> closed_ids() const {
    std::vector<std::uint32_t> out;
    for (GVariant* args : calls("CloseNotification")) {
      GVariant* boxed = g_variant_get_child_value(args, 0);
      GVariant* v = g_variant_get_variant(boxed);
      out.push_back(whole_number(v));
      g_variant_unref(v);
      g_variant_unref(boxed);
      g_variant_unref(args);
    }
    return out;
  }

  // The user clicks notification `id`.
  void click(std::uint32_t id) const {
    // Asks the mock to send ActionInvoked with the id and the key "default", the same key the
    // notifications offer as their action. The builder and the new values are consumed by the
    // call.
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("av"));
    g_variant_builder_add(&args, "v", g_variant_new_uint32(id));
    g_variant_builder_add(&args, "v", g_variant_new_string("default"));
    GVariant* r = g_dbus_connection_call_sync(
        bus_, kName, kPath, kMock, "EmitSignal",
        g_variant_new("(sssav)", "org.freedesktop.Notifications", "ActionInvoked", "us", &args), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    // A failed call is passed over here; the test then notices it when the expected event does not
    // arrive.
    if (r != nullptr) g_variant_unref(r);
  }

  // Replaces one of the server's methods (its body in Python).
  void set_method(const char* name, const char* out_signature, const std::string& code) const {
    // The code runs inside the mock at each later call of the method and leaves its answer in
    // `ret`, which must fit out_signature.
    GVariant* r = g_dbus_connection_call_sync(
        bus_, kName, kPath, kMock, "AddMethod",
        g_variant_new("(sssss)", "org.freedesktop.Notifications", name, "", out_signature, code.c_str()), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (r != nullptr) g_variant_unref(r);
  }

 private:
  GDBusConnection* bus_;
};

NewOrderNote note(std::string id, std::string label, std::int64_t total, std::int64_t items) {
  return NewOrderNote{std::move(id), std::move(label), total, items};
}

// One long test on one server: ids and call counts run on from step to step, so a step put in
// between shifts the numbers after it. The last step ends the server and has to stay last.
TEST(NotificationServer, OrderNotificationsFromArrivalToRemoval) {
  Server server;
  ASSERT_TRUE(server.connected()) << "no session bus: run it through desktop.py with --notifications";
  ASSERT_TRUE(server.has_owner()) << "no notification server on the session bus";

  LogCapture log("events");
  RecordingShell shell;
  shell.minimize();
  auto toaster = std::make_shared<Toaster>(
      "uz.tavrena.restaurant", desktop::make_libnotify_notifier("Tavrena Restaurant", "uz.tavrena.restaurant"));
  auto sink = std::make_shared<AppEventSink>();
  add_event_hooks(*sink);
  sink->set_app(&shell);
  sink->set_toaster(toaster);
  EXPECT_EQ(toaster->notification_setting(), NotificationSetting::Enabled);

  // Two new orders while the window is minimized; the server reads markup in bodies.
  sink->set_restaurant_name("  Tom & Jerry ");
  // The amounts cover digit grouping, 1250000 as 1,250,000, and a negative total, which keeps its
  // sign.
  sink->notify_new_orders({note("ord-1", "#12 <b>", 1250000, 3), note("ord-2", "#13", -500, 1)});
  ASSERT_TRUE(server.wait_for_calls("Notify", 2));
  ASSERT_TRUE(log.wait_for_line("info: native notification shown"));
  auto calls = server.notify_calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].app_name, "Tavrena Restaurant");
  EXPECT_EQ(calls[0].replaces_id, 0u);
  EXPECT_EQ(calls[0].summary, "TAVRENA — YANGI BUYURTMA!");
  // Label, name and fixed text are all escaped: <b> becomes &lt;b&gt;, and the apostrophe in so'm
  // becomes &apos;.
  EXPECT_EQ(calls[0].body, "Buyurtma: #12 &lt;b&gt; · Tom &amp; Jerry\nJami: 1,250,000 so&apos;m · Taomlar: 3 ta");
  EXPECT_EQ(calls[1].body, "Buyurtma: #13 · Tom &amp; Jerry\nJami: -500 so&apos;m · Taomlar: 1 ta");
  EXPECT_THAT(calls[0].actions, ::testing::ElementsAre("default", "Ochish"));
  EXPECT_EQ(calls[0].hints["suppress-sound"], "true");
  EXPECT_EQ(calls[0].hints["desktop-entry"], "'uz.tavrena.restaurant'");
  EXPECT_EQ(calls[0].app_icon, "uz.tavrena.restaurant") << "the installed icon, by the application identifier";
  EXPECT_EQ(calls[1].app_icon, "uz.tavrena.restaurant");
  EXPECT_EQ(calls[0].hints["urgency"], "0x01");  // normal, a byte
  EXPECT_EQ(calls[0].expire_timeout, 25000);

  // The mock numbers notifications from 1: a click on the first opens its order.
  server.click(1);
  ASSERT_TRUE(shell.wait_for("orders:focus"));
  // The order id travels with the notification: the click signal itself carries just the number 1
  // and the action key.
  EXPECT_EQ(shell.events_named("orders:focus")[0].text, R"({"orderId":"ord-1"})");
  EXPECT_EQ(shell.presented(), 1);

  // A server without body markup gets the text as written.
  server.set_method("GetCapabilities", "as", "ret = ['body', 'actions']");
  // The click has presented the window, so it is minimized again before the next order.
  shell.minimize();
  sink->notify_new_orders({note("ord-3", "#14 <i>", 0, 0)});
  ASSERT_TRUE(server.wait_for_calls("Notify", 3));
  EXPECT_EQ(server.notify_calls()[2].body, "Buyurtma: #14 <i> · Tom & Jerry\nJami: 0 so'm · Taomlar: 0 ta");

  // The test notification: no order, the orders view on a click.
  ASSERT_EQ(show_test_notification(&shell, *toaster), std::nullopt);
  ASSERT_TRUE(server.wait_for_calls("Notify", 4));
  EXPECT_EQ(server.notify_calls()[3].summary, "TAVRENA — SINOV BILDIRISHNOMASI");
  // Ids 1 to 3 went to the orders, so the test notification is number 4.
  server.click(4);
  ASSERT_TRUE(shell.wait_for("orders:focus", 2));
  // The first orders:focus came from the click on notification 1; index 1 is the one for this
  // click.
  EXPECT_EQ(shell.events_named("orders:focus")[1].text, R"({"orderId":null})");

  // Nothing waits any more: every notification of the program is closed.
  sink->emit(ring_events::kAlertRing, RingState{false, 0, true});
  ASSERT_TRUE(server.wait_for_calls("CloseNotification", 4));
  auto closed = server.closed_ids();
  // Sorted because the order in which they are closed is not part of the check.
  std::sort(closed.begin(), closed.end());
  EXPECT_THAT(closed, ::testing::ElementsAre(1u, 2u, 3u, 4u));
  EXPECT_EQ(toaster->kept(), 0u);

  // A server that does not answer in time leaves the setting unknown instead of holding up
  // the caller (the status command runs on the main thread).
  server.set_method("GetServerInformation", "ssss", "import time\ntime.sleep(3)\nret = ('mock', 'v', '1', '1.2')");
  EXPECT_EQ(toaster->notification_setting(), NotificationSetting::Unavailable);
  // The mock may still be in its 3 second sleep when this arrives. The 5000 ms limit in set_method
  // is longer, so the change still goes through.
  server.set_method("GetServerInformation", "ssss", "ret = ('mock', 'v', '1', '1.2')");
  EXPECT_EQ(toaster->notification_setting(), NotificationSetting::Enabled);

  // What the desktop's preferences say (kept in memory for this run).
  GSettings* user = g_settings_new("org.gnome.desktop.notifications");
  GSettings* app = g_settings_new_with_path("org.gnome.desktop.notifications.application",
                                            "/org/gnome/desktop/notifications/application/uz-tavrena-restaurant/");
  // Takes effect at the next query with the same toaster, so the preferences are read anew each
  // time the setting is asked for.
  g_settings_set_boolean(app, "enable", FALSE);
  EXPECT_EQ(toaster->notification_setting(), NotificationSetting::DisabledForApplication);
  g_settings_set_boolean(user, "show-banners", FALSE);
  EXPECT_EQ(toaster->notification_setting(), NotificationSetting::DisabledForUser);
  // Both switches go back on, so that the DisabledForUser further down can come from the stopped
  // server alone.
  g_settings_set_boolean(user, "show-banners", TRUE);
  g_settings_set_boolean(app, "enable", TRUE);
  EXPECT_EQ(toaster->notification_setting(), NotificationSetting::Enabled);
  g_object_unref(app);
  g_object_unref(user);

  // The server goes away: notifications are off for the user, and a new order says why.
  const char* pid = std::getenv("TAVRENA_NOTIFY_SERVER_PID");
  ASSERT_NE(pid, nullptr);
  ASSERT_EQ(::kill(static_cast<pid_t>(std::atoi(pid)), SIGTERM), 0);
  // The name leaves the bus some time after the signal is sent, so its owner is polled instead of
  // checked once.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (server.has_owner() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  ASSERT_FALSE(server.has_owner());
  // The bus still answers, and says that nobody owns the name: that is an absent server. The slow
  // answer earlier left the presence unknown and gave Unavailable.
  EXPECT_EQ(toaster->notification_setting(), NotificationSetting::DisabledForUser);
  shell.minimize();
  sink->notify_new_orders({note("ord-4", "#15", 100, 1)});
  // The reason in the middle of the line is left open; the beginning and the setting at the end
  // are fixed.
  ASSERT_TRUE(log.wait_for([](const std::string& line) {
    return line.starts_with("warn: native notification not shown: ") &&
           line.ends_with(" (Linux setting: DisabledForUser)");
  })) << ::testing::PrintToString(log.lines());
}

}  // namespace
}  // namespace tavrena
