// The notification setting and the test notification: the commands through the dispatcher
// with the notifier faked, and how the desktop's answers become the setting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <gio/gio.h>

#include "alert_test_support.hpp"
#include "desk_fixture.hpp"
#include "events/notification_status.hpp"
#include "desktop/notify/desktop_setting.hpp"
#include "desktop/notify/fake_notifier.hpp"
#include "test_app.hpp"

namespace tavrena {
namespace {

using alerts_test::LogCapture;
using desktop::DesktopNotificationPrefs;
using desktop::FakeNotifier;
using desktop::NotificationSetting;
using desktop::ServerPresence;

// Spelled out here rather than taken from kTestNotShownMessage, so that a change of wording in the
// program makes the tests fail. One text answers both causes: notifications switched off, and an
// attempt to show that failed.
constexpr const char* kMessage =
    "Linux bildirishnomani ko'rsatmadi. Tizim sozlamalari → Bildirishnomalar bo'limida «Tavrena Restaurant» uchun "
    "yoqing.";

// The status test walks this list. A setting added to the enum has to be added here by hand, or it
// goes untested there.
const std::vector<NotificationSetting> kAllSettings = {
    NotificationSetting::Enabled,
    NotificationSetting::DisabledForApplication,
    NotificationSetting::DisabledForUser,
    NotificationSetting::Unavailable,
};

// The shared desk without a platform, with the notifier faked.
class CommandsTest : public testing::DeskFixture {
 protected:
  // The notifier has to be in the options before the desk starts. The fixture keeps the same
  // object, so a test can change its setting and read its counters while the app is using it.
  void SetUp() override {
    HeadlessOptions options;
    options.base_url = testing::kDeadOrigin;
    options.services.notifier = notifier;
    start_desk(std::move(options));
    // The parts exist once the desk has started, so this cannot move above start_desk.
    toaster = app_->parts().shared<Toaster>();
  }

  void sign_in() { sign_in_locally(); }

  // Built with the fixture, before SetUp passes it on. Each test gets a fixture of its own, so the
  // counters start from zero.
  std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
  std::shared_ptr<Toaster> toaster;
};

TEST(NotificationSettingNames, JsonAndLogNames) {
  // The last row casts 9, which is none of the four named settings: both name functions are
  // expected to fall back to the unavailable names instead of failing.
  const std::vector<std::tuple<NotificationSetting, std::string, std::string>> cases = {
      {NotificationSetting::Enabled, "enabled", "Enabled"},
      {NotificationSetting::DisabledForApplication, "disabledForApplication", "DisabledForApplication"},
      {NotificationSetting::DisabledForUser, "disabledForUser", "DisabledForUser"},
      {NotificationSetting::Unavailable, "unavailable", "Unavailable"},
      {static_cast<NotificationSetting>(9), "unavailable", "Unavailable"},
  };
  for (const auto& [s, json, log] : cases) {
    EXPECT_EQ(desktop::json_name(s), json);
    EXPECT_EQ(desktop::log_name(s), log);
  }
}

TEST_F(CommandsTest, BothCommandsNeedASignedInUser) {
  for (const char* command : {"notifications_status", "notifications_test"}) {
    const auto out = app_->call(command);
    ASSERT_TRUE(out.contains("error")) << command << ": " << out.dump();
    EXPECT_EQ(out["error"]["kind"], "noSession") << command;
  }
  // The session is checked before the desktop is asked: neither the setting query nor the attempt
  // to show was reached.
  EXPECT_EQ(notifier->setting_queries(), 0u);
  EXPECT_EQ(notifier->attempts(), 0u);
}

TEST_F(CommandsTest, StatusAnswersTheDesktopsSetting) {
  sign_in();
  for (const auto s : kAllSettings) {
    notifier->set_setting(s);
    const auto out = app_->call("notifications_status");
    ASSERT_TRUE(out.contains("answer")) << out.dump();
    // Comparing the whole text also fixes the order of the keys and rules out extra ones. For
    // DisabledForUser it is {"setting":"disabledForUser","server":"present"}; the server is
    // present because the fake was not told otherwise.
    EXPECT_EQ(out["answer"].dump(),
              R"({"setting":")" + std::string(desktop::json_name(s)) + R"(","server":"present"})");
  }
  EXPECT_EQ(notifier->attempts(), 0u);
}

TEST_F(CommandsTest, TestNotificationShownAnswersTheSetting) {
  sign_in();
  // Unavailable means the setting could not be found out, not that it is off, so the notification
  // is still sent and the answer carries the setting as it was read.
  for (const auto s : {NotificationSetting::Enabled, NotificationSetting::Unavailable}) {
    notifier->set_setting(s);
    const auto out = app_->call("notifications_test");
    ASSERT_TRUE(out.contains("answer")) << out.dump();
    EXPECT_EQ(out["answer"]["setting"], desktop::json_name(s));
  }
  const auto shown = notifier->shown();
  ASSERT_EQ(shown.size(), 2u);
  const auto& n = shown[0].notification;
  EXPECT_EQ(n.title, "TAVRENA — SINOV BILDIRISHNOMASI");
  EXPECT_EQ(n.body, "Yangi buyurtma kelganda shunday xabar chiqadi.\nBosilsa, ilova oynasi ochiladi.");
  EXPECT_EQ(n.launch, "orders");
  EXPECT_EQ(n.group, "orders");
  EXPECT_FALSE(n.tag.has_value());
  // Kept like an order notification, and closed with them when nothing waits.
  EXPECT_EQ(toaster->kept(), 2u);
  // Resetting the order alerts closes the group "orders" as a whole, so one close request covers
  // both notifications and the toaster's count drops from 2 to 0.
  app_->part<Ring>().reset_order_alerts();
  EXPECT_EQ(toaster->kept(), 0u);
  EXPECT_THAT(notifier->closed_groups(), ::testing::ElementsAre("orders"));
}

TEST_F(CommandsTest, ClickingTheTestNotificationBringsTheWindowWithoutAnOrder) {
  sign_in();
  ASSERT_TRUE(app_->call("notifications_test").contains("answer"));
  // Events already sent are counted first, so that the wait below looks for an orders:focus that
  // came after the click.
  const auto before = app_->shell().events().size();
  ASSERT_TRUE(notifier->click(0));
  ASSERT_TRUE(app_->shell().wait_for("orders:focus", alerts_test::kPatience, before));
  const auto events = app_->shell().events();
  EXPECT_EQ(events.back().name, "orders:focus");
  // The orderId key is present with null rather than left out, which is how the window learns that
  // it should open without picking an order.
  EXPECT_EQ(events.back().payload.dump(), R"({"orderId":null})");
}

TEST_F(CommandsTest, NotShownWhereTheDesktopWillNotShowIt) {
  sign_in();
  // The capture has to exist before the commands run, or their warnings would be missed.
  LogCapture log("events");
  for (const auto s : {NotificationSetting::DisabledForApplication, NotificationSetting::DisabledForUser}) {
    notifier->set_setting(s);
    const auto out = app_->call("notifications_test");
    ASSERT_TRUE(out.contains("error")) << out.dump();
    // The whole error object is compared as text. ordered_json keeps the keys in the order written
    // here, and status and retryAfterSeconds must be there as null.
    EXPECT_EQ(out["error"].dump(),
              nlohmann::ordered_json(
                  {{"kind", "invalid"}, {"message", kMessage}, {"status", nullptr}, {"retryAfterSeconds", nullptr}})
                  .dump());
    EXPECT_TRUE(log.wait_for_line("warn: test notification not shown: switched off in the desktop's settings (" +
                                  std::string(desktop::log_name(s)) + ")"));
  }
  // The desktop would have taken it and kept it out of sight: it is not sent at all.
  EXPECT_EQ(notifier->attempts(), 0u);
}

TEST_F(CommandsTest, NoNotificationServerIsToldApartFromNotificationsSwitchedOff) {
  sign_in();
  // The fake holds presence and setting apart, so both are set by hand. DisabledForUser is what
  // decide_setting gives for an absent server, as the table further down shows.
  notifier->set_server_presence(desktop::ServerPresence::Absent);
  notifier->set_setting(desktop::NotificationSetting::DisabledForUser);
  EXPECT_EQ(app_->call("notifications_status")["answer"]["server"], "absent");
  const auto out = app_->call("notifications_test");
  ASSERT_TRUE(out.contains("error")) << out.dump();
  EXPECT_EQ(out["error"]["message"], kNoServerMessage) << "nothing to switch on where no server runs";
  // The setting stays DisabledForUser and presence alone changes, so the different message can
  // come from nothing else.
  notifier->set_server_presence(desktop::ServerPresence::Present);
  EXPECT_EQ(app_->call("notifications_test")["error"]["message"], kTestNotShownMessage);
}

TEST_F(CommandsTest, AFailureToShowAnswersTheMessage) {
  sign_in();
  LogCapture log("events");
  // The setting is left at Enabled, so the command gets past the check for switched-off
  // notifications and fails while showing. The log line carries both the reason and that setting.
  notifier->fail_with("Timeout was reached");
  const auto out = app_->call("notifications_test");
  ASSERT_TRUE(out.contains("error")) << out.dump();
  EXPECT_EQ(out["error"]["kind"], "invalid");
  EXPECT_EQ(out["error"]["message"], kMessage);
  EXPECT_TRUE(log.wait_for_line("warn: test notification not shown: Timeout was reached (Enabled)"));
  // A notification that was not shown must not be counted, or the toaster would hold one that the
  // desktop does not have.
  EXPECT_EQ(toaster->kept(), 0u);
}

TEST(TestNotification, ALostAnswerCountsAsJoin) {
  // A notifier that drops the outcome without answering.
  struct Lost final : desktop::Notifier {
    // The outcome callback is destroyed uncalled. show_test_notification has to notice that no
    // answer can come any more and return "join" instead of waiting for good.
    void show(desktop::Notification, Activated, Done) override {}
    void close_group(const std::string&) override {}
    // Has to be a setting that lets the test notification through; with a disabled one, show would
    // not be reached.
    NotificationSetting setting() override { return NotificationSetting::Enabled; }
  };
  Toaster toaster("uz.tavrena.restaurant", std::make_shared<Lost>());
  EXPECT_EQ(show_test_notification(nullptr, toaster), std::optional<std::string>("join"));
}

// ---- what the desktop says ---------------------------------------------------------------

TEST(DesktopSetting, DecidedFromTheServerAndThePreferences) {
  struct Case {
    ServerPresence presence;
    DesktopNotificationPrefs prefs;
    NotificationSetting expected;
  };
  const auto on = std::optional<bool>(true);
  const auto off = std::optional<bool>(false);
  const auto none = std::optional<bool>();
  // The rules, in order of weight: an unknown server makes the setting Unavailable whatever the
  // preferences say, and an absent one gives DisabledForUser. With a server present, the first
  // preference, which covers the whole desktop, beats the two of the application, so {off, off,
  // off} is DisabledForUser. A preference without a value counts as on.
  const std::vector<Case> cases = {
      {ServerPresence::Present, {none, none, none}, NotificationSetting::Enabled},
      {ServerPresence::Present, {on, on, on}, NotificationSetting::Enabled},
      {ServerPresence::Present, {off, on, on}, NotificationSetting::DisabledForUser},
      {ServerPresence::Present, {off, off, off}, NotificationSetting::DisabledForUser},
      {ServerPresence::Present, {on, off, on}, NotificationSetting::DisabledForApplication},
      {ServerPresence::Present, {none, none, off}, NotificationSetting::DisabledForApplication},
      {ServerPresence::Absent, {on, on, on}, NotificationSetting::DisabledForUser},
      {ServerPresence::Unknown, {on, on, on}, NotificationSetting::Unavailable},
      {ServerPresence::Unknown, {off, off, off}, NotificationSetting::Unavailable},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(desktop::decide_setting(cases[i].presence, cases[i].prefs), cases[i].expected) << "case " << i;
  }
}

TEST(DesktopSetting, SettingsIdOfTheApplication) {
  // Letters become lower case, dots and underscores become hyphens, digits stay. The result is the
  // folder name in the settings path that the preferences test below writes to.
  EXPECT_EQ(desktop::desktop_settings_id("uz.tavrena.restaurant"), "uz-tavrena-restaurant");
  EXPECT_EQ(desktop::desktop_settings_id("Uz.Tavrena_Restaurant2"), "uz-tavrena-restaurant2");
  EXPECT_EQ(desktop::desktop_settings_id(""), "");
}

TEST(DesktopSetting, NoSessionBusMeansTheSettingIsUnknown) {
  // Without a connection nobody can say whether a server runs, so the answer is Unknown and not
  // Absent. decide_setting turns the first into Unavailable and the second into DisabledForUser.
  EXPECT_EQ(desktop::probe_notification_server(nullptr, std::chrono::milliseconds(500)), ServerPresence::Unknown);
}

// The schema source is fixed at its first use: each test below runs in a process of its own.
TEST(DesktopPreferences, SchemasThatAreNotInstalledAreNeverOpened) {
  if (!alerts_test::in_own_process()) return;
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("tavrena-no-schemas-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // These have to be set before the first use of GSettings. Both data variables point at an empty
  // folder, and the schema folder variable is removed because it would add another place to
  // search.
  setenv("XDG_DATA_DIRS", dir.c_str(), 1);
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  unsetenv("GSETTINGS_SCHEMA_DIR");
  setenv("GSETTINGS_BACKEND", "memory", 1);
  // Opening a schema that is not installed would end the process here.
  const auto prefs = desktop::read_desktop_notification_prefs("uz.tavrena.restaurant");
  // No value means "not known" and differs from false: decide_setting lets such a preference count
  // as on.
  EXPECT_FALSE(prefs.show_banners.has_value());
  EXPECT_FALSE(prefs.app_enabled.has_value());
  EXPECT_FALSE(prefs.app_show_banners.has_value());
  std::filesystem::remove_all(dir);
}

TEST(DesktopPreferences, ReadFromTheDesktopsNotificationSettings) {
  if (!alerts_test::in_own_process()) return;
  setenv("GSETTINGS_BACKEND", "memory", 1);
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  // Looked up first because g_settings_new ends the process for a schema that is not installed.
  // TRUE searches the parent sources too. The schema found is a reference to give back, while the
  // default source is not owned here.
  GSettingsSchema* schema =
      source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.notifications.application", TRUE) : nullptr;
  if (schema == nullptr) GTEST_SKIP() << "the desktop's notification schemas are not installed";
  g_settings_schema_unref(schema);

  auto prefs = desktop::read_desktop_notification_prefs("uz.tavrena.restaurant");
  // Nothing has been written to the memory backend yet, so these are the defaults of the schemas.
  EXPECT_EQ(prefs.show_banners, std::optional<bool>(true));
  EXPECT_EQ(prefs.app_enabled, std::optional<bool>(true));
  EXPECT_EQ(prefs.app_show_banners, std::optional<bool>(true));

  GSettings* user = g_settings_new("org.gnome.desktop.notifications");
  // The application schema has no fixed path, so one must be given. Its last folder is the
  // application's settings id, and the neighbour below differs in that folder alone.
  GSettings* app = g_settings_new_with_path("org.gnome.desktop.notifications.application",
                                            "/org/gnome/desktop/notifications/application/uz-tavrena-restaurant/");
  GSettings* other = g_settings_new_with_path("org.gnome.desktop.notifications.application",
                                              "/org/gnome/desktop/notifications/application/org-example-other/");
  // Switching another application off must leave this one enabled, which shows that the
  // preferences are read from the application's own path.
  g_settings_set_boolean(other, "enable", FALSE);
  prefs = desktop::read_desktop_notification_prefs("uz.tavrena.restaurant");
  EXPECT_EQ(prefs.app_enabled, std::optional<bool>(true));

  g_settings_set_boolean(app, "enable", FALSE);
  // The preferences are a snapshot, so they are read again after each change.
  prefs = desktop::read_desktop_notification_prefs("uz.tavrena.restaurant");
  EXPECT_EQ(prefs.app_enabled, std::optional<bool>(false));
  EXPECT_EQ(desktop::decide_setting(ServerPresence::Present, prefs), NotificationSetting::DisabledForApplication);

  g_settings_set_boolean(user, "show-banners", FALSE);
  prefs = desktop::read_desktop_notification_prefs("uz.tavrena.restaurant");
  EXPECT_EQ(prefs.show_banners, std::optional<bool>(false));
  // The application is still switched off from the step above; with both off, the desktop-wide
  // switch decides.
  EXPECT_EQ(desktop::decide_setting(ServerPresence::Present, prefs), NotificationSetting::DisabledForUser);
  g_object_unref(other);
  g_object_unref(app);
  g_object_unref(user);
}

}  // namespace
}  // namespace tavrena
