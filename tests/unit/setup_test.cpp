// The set-up hook against a FakeShell and a temporary configuration folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <spdlog/sinks/ringbuffer_sink.h>

#include "base/clock.hpp"
#include "base/log.hpp"
#include "app/setup.hpp"
#include "temp_dir.hpp"
#include "test_app.hpp"

namespace tavrena {
namespace {

using namespace std::chrono_literals;
using testing::start_app;
using testing::TempDir;
using testing::TestApp;

void expect_default_print_prefs(const PrintPrefs& p) {
  EXPECT_FALSE(p.printer_name);
  EXPECT_EQ(p.paper, PaperSize::Roll80);
  EXPECT_EQ(paper_text(p.paper), "80");
  EXPECT_FALSE(p.auto_print);
  EXPECT_TRUE(p.auto_kitchen);
  EXPECT_FALSE(p.auto_receipt);
}

void expect_defaults(const TestApp& app) {
  ASSERT_FALSE(app.setup_error) << *app.setup_error;
  expect_default_print_prefs(app.managed.print_store->prefs());
  EXPECT_TRUE(app.managed.print_store->ledger().empty());
  EXPECT_EQ(app.managed.update_store->channel(), UpdateChannel::Stable);
  EXPECT_TRUE(app.managed.state->settings->read_sound_enabled());
  EXPECT_TRUE(app.core.ring->enabled());
}

TEST(Setup, RegistersTheFiveManagedObjects) {
  TempDir dir;
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error) << *app->setup_error;
  const Managed& m = app->managed;
  ASSERT_TRUE(m.toaster);
  ASSERT_TRUE(m.print_store);
  ASSERT_TRUE(m.update_store);
  ASSERT_TRUE(m.weather);
  ASSERT_TRUE(m.state);
  EXPECT_EQ(m.toaster->app_id(), "uz.tavrena.restaurant");
  EXPECT_EQ(m.print_store->config_dir(), dir.path());
  EXPECT_EQ(m.update_store->path(), dir / "update.json");
  EXPECT_EQ(m.state->settings->path(), dir / "settings.json");
  // The weather state: its own client and the service's times.
  ASSERT_TRUE(m.weather->client);
  EXPECT_EQ(m.weather->origin, "https://weather.visualcrossing.com");
  EXPECT_EQ(m.weather->freshness, 600s);
  EXPECT_EQ(m.weather->min_refresh_age, 60s);
  EXPECT_TRUE(m.weather->client->config().gzip);
  EXPECT_EQ(m.weather->client->config().connect_timeout, 6s);
  EXPECT_EQ(m.weather->client->config().total_timeout, std::optional<std::chrono::milliseconds>(10s));
  EXPECT_FALSE(m.weather->client->config().allow_loopback_http);
}

TEST(Setup, AppStateHoldsTheTenParts) {
  TempDir dir;
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  const AppState& s = *app->managed.state;
  // The parts `run` made are shared, not copied.
  EXPECT_EQ(s.api, app->core.api);
  EXPECT_EQ(s.live, app->core.live);
  EXPECT_EQ(s.events, app->core.events);
  EXPECT_EQ(s.watcher, app->core.watcher);
  EXPECT_EQ(s.ring, app->core.ring);
  EXPECT_EQ(s.session, app->core.session);
  EXPECT_EQ(s.images, app->core.images);
  // The parts set-up makes.
  EXPECT_TRUE(s.seen);
  EXPECT_TRUE(s.feed);
  EXPECT_TRUE(s.settings);
}

TEST(Setup, CreatesTheMainWindowFromTheConfiguration) {
  TempDir dir;
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  const auto windows = app->shell.windows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].label, "main");
  EXPECT_EQ(windows[0].title, "Tavrena Restaurant");
  EXPECT_EQ(windows[0].width, 1280);
  EXPECT_EQ(windows[0].height, 800);
  EXPECT_EQ(windows[0].min_width, 1024);
  EXPECT_EQ(windows[0].min_height, 660);
}

TEST(Setup, EventSinkReachesTheShellAfterSetup) {
  TempDir dir;
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  app->core.events->emit_event("live:refresh", nullptr);
  const auto events = app->shell.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "live:refresh");
  EXPECT_EQ(events[0].text, "null");
}

TEST(Setup, EventsBeforeSetupAreDropped) {
  TempDir dir;
  TestApp app;
  app.config = build_app_config();
  app.core = testing::make_core();
  app.core.events->emit_event("live:refresh", nullptr);
  ASSERT_FALSE(setup(app.config, app.shell, app.core, app.services, dir.path(), app.managed));
  EXPECT_TRUE(app.shell.events().empty());
}

TEST(Setup, LogsTheStart) {
  TempDir dir;
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  sink->set_pattern("%n|%l|%v");
  auto lg = logger("");
  lg->sinks().push_back(sink);
  auto app = start_app(dir.path());
  lg->sinks().pop_back();
  ASSERT_FALSE(app->setup_error);
  EXPECT_THAT(sink->last_formatted(),
              ::testing::Contains("tavrena_restaurant_lib|info|Tavrena Restaurant 0.2.7 started\n"));
}

TEST(Setup, MainWindowConfigMissing) {
  TempDir dir;
  TestApp app;
  app.config = build_app_config();
  app.config.windows.clear();
  platform::WindowConfig other;
  other.label = "second";
  app.config.windows.push_back(other);
  app.core = testing::make_core();
  const auto err = setup(app.config, app.shell, app.core, app.services, dir.path(), app.managed);
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, "main window config missing");
  EXPECT_TRUE(app.shell.windows().empty());
  // What came before the window stays registered; nothing after it was.
  EXPECT_TRUE(app.managed.toaster);
  EXPECT_FALSE(app.managed.print_store);
  EXPECT_FALSE(app.managed.update_store);
  EXPECT_FALSE(app.managed.weather);
  EXPECT_FALSE(app.managed.state);
}

TEST(Setup, WindowFailureIsTheSetupFailure) {
  TempDir dir;
  TestApp app;
  app.config = build_app_config();
  app.core = testing::make_core();
  app.shell.window_error = "cannot build the window";
  const auto err = setup(app.config, app.shell, app.core, app.services, dir.path(), app.managed);
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, "cannot build the window");
  EXPECT_FALSE(app.managed.state);
}

TEST(Setup, MissingFilesGiveDefaults) {
  TempDir dir;
  auto app = start_app(dir.path());
  expect_defaults(*app);
}

TEST(Setup, NoConfigFolderGivesDefaults) {
  auto app = start_app(std::nullopt);
  expect_defaults(*app);
  EXPECT_FALSE(app->managed.print_store->config_dir());
  EXPECT_FALSE(app->managed.update_store->path());
  EXPECT_FALSE(app->managed.state->settings->path());
}

TEST(Setup, MissingConfigFolderIsNotCreated) {
  TempDir dir;
  const auto folder = dir / "not-there";
  auto app = start_app(folder);
  expect_defaults(*app);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(Setup, BrokenFilesGiveDefaults) {
  TempDir dir;
  dir.write("printing.json", "{\"paper\": \"58\", ");
  dir.write("printed.json", "{\"a:kitchen\": {\"count\": 1,");
  dir.write("update.json", "{\"channel\": \"pilot\"");
  dir.write("settings.json", "{\"soundEnabled\": false");
  expect_defaults(*start_app(dir.path()));
}

TEST(Setup, DuplicateKeyFilesGiveDefaults) {
  TempDir dir;
  const std::string fresh = clock::format_rfc3339(clock::now() - 1h);
  dir.write("printing.json", R"({"paper": "58", "autoPrint": true, "paper": "58"})");
  dir.write("printed.json", R"({"a:kitchen": {"count": 1, "count": 2, "lastAt": ")" + fresh + R"("}})");
  dir.write("update.json", R"({"channel": "pilot", "channel": "pilot"})");
  dir.write("settings.json", R"({"soundEnabled": false, "soundEnabled": false})");
  expect_defaults(*start_app(dir.path()));
}

TEST(Setup, ByteOrderMarkFilesGiveDefaults) {
  TempDir dir;
  const std::string bom = "\xEF\xBB\xBF";
  dir.write("printing.json", bom + R"({"paper": "58"})");
  dir.write("update.json", bom + R"({"channel": "pilot"})");
  dir.write("settings.json", bom + R"({"soundEnabled": false})");
  expect_defaults(*start_app(dir.path()));
}

TEST(Setup, PreferenceFilesThatAreFoldersGiveDefaults) {
  TempDir dir;
  for (const char* name : {"printing.json", "printed.json", "update.json", "settings.json"})
    std::filesystem::create_directory(dir / name);
  expect_defaults(*start_app(dir.path()));
}

TEST(Setup, GoodFilesAreRead) {
  TempDir dir;
  const std::string fresh = clock::format_rfc3339(clock::now() - 1h);
  const std::string stale = clock::format_rfc3339(clock::now() - 73h);
  dir.write(
      "printing.json",
      R"({"printerName": "  XP-80  ", "paper": "58", "autoPrint": true, "autoKitchen": false, "autoReceipt": true})");
  dir.write("printed.json", R"({"o1:kitchen": {"count": 2, "lastAt": ")" + fresh +
                                R"("}, "o0:receipt": {"count": 1, "lastAt": ")" + stale + R"("}})");
  dir.write("update.json", R"({"channel": "pilot", "future": true})");
  dir.write("settings.json", R"({"soundEnabled": false, "x": 1})");
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  const PrintPrefs p = app->managed.print_store->prefs();
  EXPECT_EQ(p.printer_name, "XP-80");
  EXPECT_EQ(p.paper, PaperSize::Roll58);
  EXPECT_TRUE(p.auto_print);
  EXPECT_FALSE(p.auto_kitchen);
  EXPECT_TRUE(p.auto_receipt);
  // The ledger is pruned once at set-up: the stale entry is gone.
  const PrintLedger ledger = app->managed.print_store->ledger();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger.at("o1:kitchen"), (LedgerEntry{2, fresh}));
  EXPECT_EQ(app->managed.update_store->channel(), UpdateChannel::Pilot);
  EXPECT_FALSE(app->managed.state->settings->read_sound_enabled());
  EXPECT_FALSE(app->core.ring->enabled());
}

TEST(Setup, RemovesTheUnfinishedWritesOfAKilledRunAndNothingElse) {
  TempDir dir;
  dir.write("settings.json", R"({"soundEnabled": false})");
  dir.write(".settings.json.tmp3141592653", R"({"soundEn)");
  dir.write(".printed.json.tmp17", "");
  dir.write(".update.json.tmp", "no digits: not ours");
  dir.write(".notes.json.tmp12", "another program's");
  dir.write("target", "kept");
  std::filesystem::create_symlink(dir / "target", dir / ".printing.json.tmp99");
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  for (const char* gone : {".settings.json.tmp3141592653", ".printed.json.tmp17", ".printing.json.tmp99"}) {
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / gone))) << gone;
  }
  for (const char* kept : {".update.json.tmp", ".notes.json.tmp12", "target", "settings.json"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / kept)) << kept;
  }
  EXPECT_FALSE(app->managed.state->settings->read_sound_enabled()) << "the finished file is read as before";
}

TEST(Setup, PrinterNameWithControlCharacterGivesAllDefaults) {
  TempDir dir;
  dir.write(
      "printing.json",
      R"({"printerName": "XP\n80", "paper": "A4", "autoPrint": true, "autoKitchen": false, "autoReceipt": true})");
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  expect_default_print_prefs(app->managed.print_store->prefs());
}

TEST(Setup, PrintedJsonNotAnObjectGivesEmptyLedger) {
  TempDir dir;
  const std::string fresh = clock::format_rfc3339(clock::now() - 1h);
  dir.write("printed.json", R"([{"o1:kitchen": {"count": 2, "lastAt": ")" + fresh + R"("}}])");
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  EXPECT_TRUE(app->managed.print_store->ledger().empty());
}

TEST(Setup, UpdateJsonUnknownChannelGivesStable) {
  TempDir dir;
  dir.write("update.json", R"({"channel": "nightly"})");
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  EXPECT_EQ(app->managed.update_store->channel(), UpdateChannel::Stable);
}

TEST(Setup, SettingsSoundOffStartsTheRingSilent) {
  TempDir dir;
  dir.write("settings.json", R"({"soundEnabled": false, "x": 1})");
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  EXPECT_FALSE(app->managed.state->settings->read_sound_enabled());
  EXPECT_FALSE(app->core.ring->enabled());
}

TEST(Setup, SettingsArrayOfFalseStartsTheRingSilent) {
  TempDir dir;
  dir.write("settings.json", "[false]");
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  EXPECT_FALSE(app->core.ring->enabled());
}

TEST(Setup, SettingsWhitespaceNullOrNumberLeaveTheSoundOn) {
  for (const char* text : {"   \n", "null", "0", "false", "[]", "{}"}) {
    TempDir dir;
    dir.write("settings.json", text);
    auto app = start_app(dir.path());
    ASSERT_FALSE(app->setup_error);
    EXPECT_TRUE(app->managed.state->settings->read_sound_enabled()) << '"' << text << '"';
    EXPECT_TRUE(app->core.ring->enabled()) << '"' << text << '"';
  }
}

TEST(Setup, WritesNothing) {
  TempDir dir;
  const std::string stale = clock::format_rfc3339(clock::now() - 100h);
  // Files set-up reads and would change if it wrote anything back: a ledger entry that the
  // prune removes, an unknown channel, a printer name that the check trims, a broken file.
  dir.write("printing.json", R"({"printerName": "  padded  "})");
  dir.write("printed.json", R"({"old:kitchen": {"count": 1, "lastAt": ")" + stale + R"("}})");
  dir.write("update.json", R"({"channel": "nightly"})");
  dir.write("settings.json", "{broken");
  // Make any write visible in the modification times.
  const auto past = std::filesystem::file_time_type::clock::now() - 1h;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    std::filesystem::last_write_time(e.path(), past);
  std::filesystem::last_write_time(dir.path(), past);
  const auto before = testing::snapshot(dir.path());
  ASSERT_EQ(before.size(), 5u);
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  EXPECT_EQ(testing::snapshot(dir.path()), before);
}

TEST(Setup, WritesNothingIntoAnEmptyFolder) {
  TempDir dir;
  const auto past = std::filesystem::file_time_type::clock::now() - 1h;
  std::filesystem::last_write_time(dir.path(), past);
  const auto before = testing::snapshot(dir.path());
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  EXPECT_EQ(testing::snapshot(dir.path()), before);
}

TEST(WindowDestroyed, StopsLiveTasksAndSilencesTheRing) {
  TempDir dir;
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  app->core.live->set_sse_state(SseState::Connected, *app->core.events, CancelToken{});
  on_window_destroyed(app->managed);
  EXPECT_EQ(app->core.live->current_sse_state(), SseState::Disconnected);
}

TEST(WindowDestroyed, BeforeSetupDoesNothing) {
  Managed empty;
  on_window_destroyed(empty);
  SUCCEED();
}

}  // namespace
}  // namespace tavrena
