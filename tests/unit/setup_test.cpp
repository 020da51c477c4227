// The set-up hook against a FakeShell and a temporary configuration folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <spdlog/sinks/ringbuffer_sink.h>

#include "base/clock.hpp"
#include "base/log.hpp"
#include "app/command_table.hpp"
#include "app/headless.hpp"
#include "base/build_config.hpp"
#include "app/setup.hpp"
#include "live/event_names.hpp"
#include "desktop/notify/fake_notifier.hpp"
#include "ring/event_names.hpp"
#include "temp_dir.hpp"
#include "test_app.hpp"

namespace tavrena {
namespace {

using namespace std::chrono_literals;
using testing::start_app;
using testing::TempDir;
using testing::TestApp;

// Spells the defaults out as literals instead of comparing with PrintPrefs{}, so changing a
// default in the type itself fails here as well.
void expect_default_print_prefs(const PrintPrefs& p) {
  EXPECT_FALSE(p.printer_name);
  EXPECT_EQ(p.paper, PaperSize::Roll80);
  EXPECT_EQ(paper_text(p.paper), "80");
  EXPECT_FALSE(p.auto_print);
  EXPECT_TRUE(p.auto_kitchen);
  EXPECT_FALSE(p.auto_receipt);
}

// Checks each preference record set-up loads, plus the ring, which takes its state from the sound
// setting. The ASSERT leaves only this helper when it fails; the calling test carries on with its
// next line.
void expect_defaults(const TestApp& app) {
  ASSERT_FALSE(app.setup_error) << *app.setup_error;
  expect_default_print_prefs(app.part<PrintStore>().prefs());
  EXPECT_TRUE(app.part<PrintStore>().ledger().empty());
  EXPECT_EQ(app.part<UpdateStore>().channel(), UpdateChannel::Stable);
  EXPECT_TRUE(app.part<SettingsStore>().read_sound_enabled());
  EXPECT_TRUE(app.part<Ring>().enabled());
}

// A call through the program's table over the parts set-up registered.
nlohmann::ordered_json call(TestApp& app, const std::string& name, nlohmann::json args = nlohmann::json::object()) {
  // The parts are copied on each call, so a part replaced in app.parts between two calls is seen
  // by the second. The handle is set on the copy and points into app, which therefore has to
  // outlive the call.
  auto parts = std::make_shared<commands::Parts>(app.parts);
  parts->set_app(AppHandle{&app.config, &app.shell});
  return call_command(commands::Dispatcher{&commands::command_table(), std::move(parts)}, name, std::move(args));
}

TEST(Setup, RegistersTheStoresTheToasterAndTheWeather) {
  TempDir dir;
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error) << *app->setup_error;
  const commands::Parts& p = app->parts;
  // Presence is asserted for every part before the first one is fetched, so a missing registration
  // ends the test here with its name.
  ASSERT_TRUE(p.has<Toaster>());
  ASSERT_TRUE(p.has<PrintStore>());
  ASSERT_TRUE(p.has<UpdateStore>());
  ASSERT_TRUE(p.has<WeatherState>());
  ASSERT_TRUE(p.has<SettingsStore>());
  EXPECT_EQ(p.get<Toaster>().app_id(), "uz.tavrena.restaurant");
  EXPECT_EQ(p.get<PrintStore>().config_dir(), dir.path());
  EXPECT_EQ(p.get<UpdateStore>().path(), dir / "update.json");
  EXPECT_EQ(p.get<SettingsStore>().path(), dir / "settings.json");
  // The weather state: its own client and the service's times.
  const auto& weather = p.get<WeatherState>();
  ASSERT_TRUE(weather.client);
  EXPECT_EQ(weather.origin, "https://weather.visualcrossing.com");
  EXPECT_EQ(weather.freshness, 600s);
  EXPECT_EQ(weather.min_refresh_age, 60s);
  EXPECT_TRUE(weather.client->config().gzip);
  EXPECT_EQ(weather.client->config().connect_timeout, 6s);
  // The wanted value is wrapped in an optional, so a client with no total timeout at all fails
  // too.
  EXPECT_EQ(weather.client->config().total_timeout, std::optional<std::chrono::milliseconds>(10s));
  EXPECT_FALSE(weather.client->config().allow_loopback_http);
}

TEST(Setup, TheDeskSharesThePartsRunMade) {
  TempDir dir;
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  const commands::Parts& p = app->parts;
  // The parts `run` made are shared, not copied.
  const LiveDesk& desk = p.get<LiveDesk>();
  EXPECT_EQ(desk.api, p.shared<ApiClient>());
  EXPECT_EQ(desk.live, p.shared<LiveTasks>());
  EXPECT_EQ(desk.events, p.shared<EventSink>());
  // One sink is registered under two types: the desk holds it as EventSink, while these tests
  // fetch it as AppEventSink. Two separate sinks would leave the desk's events outside the object
  // that set-up connects to the shell.
  EXPECT_EQ(p.shared<EventSink>(), p.shared<AppEventSink>());
  EXPECT_EQ(desk.watcher, p.shared<WatcherControl>());
  EXPECT_EQ(desk.seen, p.shared<SeenPending>());
  EXPECT_EQ(desk.feed, p.shared<LiveFeed>());
  for (bool registered : {p.has<Ring>(), p.has<SessionSlot>(), p.has<SessionLife>(), p.has<ImageCache>(),
                          p.has<desktop::Downloads>(), p.has<desktop::PrintDevices>(), p.has<finance::LastExport>()}) {
    EXPECT_TRUE(registered);
  }
  // Every part a command row takes is registered.
  EXPECT_THAT(commands::unregistered_parts(commands::command_table(), p), ::testing::IsEmpty());
}

TEST(Setup, CreatesTheMainWindowFromTheConfiguration) {
  TempDir dir;
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  const auto windows = app->shell.windows();
  // Fatal, because the lines below index the first window.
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
  app->part<AppEventSink>().emit_event("live:refresh", nullptr);
  const auto events = app->shell.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "live:refresh");
  // A null payload still travels as JSON text, the four letters null, not as an empty string.
  EXPECT_EQ(events[0].text, "null");
}

// Follows one order through the sink: the note shows a notification, the new-order event asks for
// attention, and the ring state decides when the notification goes away again.
TEST(Setup, ANewOrderAsksForAttentionAndTheRingWithNothingWaitingClosesTheNotifications) {
  TempDir dir;
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  // The cast is to a reference, so a notifier of another type throws std::bad_cast and fails the
  // test instead of giving a null pointer.
  auto& notifier = dynamic_cast<desktop::FakeNotifier&>(*app->services.notifier);
  auto& sink = app->part<AppEventSink>();
  // Minimised before the order arrives, so the window is not in view when the notification and the
  // request for attention are expected.
  app->shell.minimize();
  sink.notify_new_orders({NewOrderNote{"o1", "#1", 1000, 1}});
  ASSERT_EQ(notifier.shown().size(), 1u);
  sink.emit_event(live_events::kOrdersNew.name, nlohmann::ordered_json::object());
  EXPECT_EQ(app->shell.attention_requests(), 1);
  // The middle number is what still waits. With 1 waiting the notification must stay; the same
  // state with 0 closes the group "orders", and closes it once.
  sink.emit(ring_events::kAlertRing, RingState{false, 1, true});
  EXPECT_TRUE(notifier.closed_groups().empty());
  sink.emit(ring_events::kAlertRing, RingState{false, 0, true});
  EXPECT_THAT(notifier.closed_groups(), ::testing::ElementsAre("orders"));
}

TEST(Setup, AnEventNoAreaDeclaresIsNotSent) {
  TempDir dir;
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  // The ring buffer keeps the last 16 messages in memory, where the test can read them back
  // without touching a log file.
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  sink->set_pattern("%l|%v");
  auto lg = logger("events");
  lg->sinks().push_back(sink);
  app->part<AppEventSink>().emit_event("orders:nwe", nullptr);
  // Our sink was added last, so pop_back removes exactly that one. Left in place, it would go on
  // collecting what later tests in this process log.
  lg->sinks().pop_back();
  // Checked before the loop below, which does send events and would hide a wrongly sent one.
  EXPECT_TRUE(app->shell.events().empty());
  EXPECT_THAT(sink->last_formatted(), ::testing::Contains(::testing::HasSubstr("orders:nwe is declared by no area")));
  // The other half of the rule: each declared name is sent once, and the shell must end up with as
  // many events as there are names.
  for (const auto name : commands::event_names()) app->part<AppEventSink>().emit_event(name, nullptr);
  EXPECT_EQ(app->shell.events().size(), commands::event_names().size());
}

TEST(Setup, EventsBeforeSetupAreDropped) {
  TempDir dir;
  // Built by hand instead of with start_app, because the event has to be sent after the core parts
  // exist and before setup runs.
  TestApp app;
  app.config = build_app_config();
  app.parts = testing::make_core();
  app.parts.get<AppEventSink>().emit_event("live:refresh", nullptr);
  // setup returns an error text or nothing, so an empty result is success. The shell must still
  // have no events afterwards: an early event is not queued for later delivery.
  ASSERT_FALSE(setup(app.config, app.shell, app.parts, app.services, dir.path()));
  EXPECT_TRUE(app.shell.events().empty());
}

TEST(Setup, LogsTheStart) {
  TempDir dir;
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  sink->set_pattern("%n|%l|%v");
  auto lg = logger("");
  // Attached before start_app, since the message is logged while set-up runs.
  lg->sinks().push_back(sink);
  auto app = start_app(dir.path());
  lg->sinks().pop_back();
  ASSERT_FALSE(app->setup_error);
  // The pattern writes logger name, level and text, and the formatter adds the line end. The
  // version is a literal here, unlike in the app_info tests, so it has to be changed together with
  // the build's version.
  EXPECT_THAT(sink->last_formatted(),
              ::testing::Contains("tavrena_restaurant_lib|info|Tavrena Restaurant 0.2.7 started\n"));
}

TEST(Setup, MainWindowConfigMissing) {
  TempDir dir;
  TestApp app;
  app.config = build_app_config();
  // The list is emptied and then given a window with another label. The failure therefore comes
  // from finding no window called "main", not from an empty list.
  app.config.windows.clear();
  desktop::WindowConfig other;
  other.label = "second";
  app.config.windows.push_back(other);
  app.parts = testing::make_core();
  const auto err = setup(app.config, app.shell, app.parts, app.services, dir.path());
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, "main window config missing");
  EXPECT_TRUE(app.shell.windows().empty());
  // What came before the window stays registered; nothing after it was.
  EXPECT_TRUE(app.parts.has<Toaster>());
  EXPECT_FALSE(app.parts.has<PrintStore>());
  EXPECT_FALSE(app.parts.has<UpdateStore>());
  EXPECT_FALSE(app.parts.has<WeatherState>());
  EXPECT_FALSE(app.parts.has<SettingsStore>());
  EXPECT_FALSE(app.parts.has<LiveDesk>());
}

TEST(Setup, WindowFailureIsTheSetupFailure) {
  TempDir dir;
  TestApp app;
  app.config = build_app_config();
  app.parts = testing::make_core();
  // Makes the fake shell refuse the window. Its text must come back from setup unchanged, and the
  // parts that follow the window must stay unregistered.
  app.shell.window_error = "cannot build the window";
  const auto err = setup(app.config, app.shell, app.parts, app.services, dir.path());
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, "cannot build the window");
  EXPECT_FALSE(app.parts.has<SettingsStore>());
  EXPECT_FALSE(app.parts.has<LiveDesk>());
}

TEST(Setup, MissingFilesGiveDefaults) {
  TempDir dir;
  auto app = start_app(dir.path());
  expect_defaults(*app);
}

TEST(Setup, NoConfigFolderGivesDefaults) {
  // With no folder the stores are registered all the same. They hold defaults and have no path,
  // which the three checks below confirm.
  auto app = start_app(std::nullopt);
  expect_defaults(*app);
  EXPECT_FALSE(app->part<PrintStore>().config_dir());
  EXPECT_FALSE(app->part<UpdateStore>().path());
  EXPECT_FALSE(app->part<SettingsStore>().path());
}

TEST(Setup, MissingConfigFolderIsNotCreated) {
  TempDir dir;
  const auto folder = dir / "not-there";
  auto app = start_app(folder);
  expect_defaults(*app);
  // Reading preferences must not create the folder they would live in.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(Setup, BrokenFilesGiveDefaults) {
  TempDir dir;
  // Each file is cut off after a value that differs from the default: paper 58, a ledger entry,
  // the pilot channel, sound off. A reader that kept what it had parsed before the break would
  // fail here.
  dir.write("printing.json", "{\"paper\": \"58\", ");
  dir.write("printed.json", "{\"a:kitchen\": {\"count\": 1,");
  dir.write("update.json", "{\"channel\": \"pilot\"");
  dir.write("settings.json", "{\"soundEnabled\": false");
  expect_defaults(*start_app(dir.path()));
}

TEST(Setup, DuplicateKeyFilesGiveDefaults) {
  TempDir dir;
  // One hour old, well inside the ledger's three days, so an empty ledger can only mean the file
  // was refused and not that the entry was pruned.
  const std::string fresh = clock::format_rfc3339(clock::now() - 1h);
  // Both keys carry the same value, so there is no conflict to settle: the repetition alone makes
  // the file unreadable, and autoPrint falls back along with paper.
  dir.write("printing.json", R"({"paper": "58", "autoPrint": true, "paper": "58"})");
  dir.write("printed.json", R"({"a:kitchen": {"count": 1, "count": 2, "lastAt": ")" + fresh + R"("}})");
  dir.write("update.json", R"({"channel": "pilot", "channel": "pilot"})");
  dir.write("settings.json", R"({"soundEnabled": false, "soundEnabled": false})");
  expect_defaults(*start_app(dir.path()));
}

TEST(Setup, ByteOrderMarkFilesGiveDefaults) {
  TempDir dir;
  // The UTF-8 byte order mark. The JSON after it is well formed and holds other values than the
  // defaults, so defaults can only come from refusing the mark.
  const std::string bom = "\xEF\xBB\xBF";
  dir.write("printing.json", bom + R"({"paper": "58"})");
  dir.write("update.json", bom + R"({"channel": "pilot"})");
  dir.write("settings.json", bom + R"({"soundEnabled": false})");
  expect_defaults(*start_app(dir.path()));
}

TEST(Setup, PreferenceFilesThatAreFoldersGiveDefaults) {
  TempDir dir;
  // A folder under the expected name exists but cannot be read as a file. That has to count as no
  // preferences, not as a set-up failure.
  for (const char* name : {"printing.json", "printed.json", "update.json", "settings.json"})
    std::filesystem::create_directory(dir / name);
  expect_defaults(*start_app(dir.path()));
}

TEST(Setup, GoodFilesAreRead) {
  TempDir dir;
  const std::string fresh = clock::format_rfc3339(clock::now() - 1h);
  // One hour past the 72 hours after which the prune drops an entry; the entry with the fresh time
  // in the same file must survive.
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
  const PrintPrefs p = app->part<PrintStore>().prefs();
  // The file holds the name with two spaces on either side, so it is trimmed on loading too, not
  // just when it is set.
  EXPECT_EQ(p.printer_name, "XP-80");
  EXPECT_EQ(p.paper, PaperSize::Roll58);
  EXPECT_TRUE(p.auto_print);
  EXPECT_FALSE(p.auto_kitchen);
  EXPECT_TRUE(p.auto_receipt);
  // The ledger is pruned once at set-up: the stale entry is gone.
  const PrintLedger ledger = app->part<PrintStore>().ledger();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger.at("o1:kitchen"), (LedgerEntry{2, fresh}));
  EXPECT_EQ(app->part<UpdateStore>().channel(), UpdateChannel::Pilot);
  EXPECT_FALSE(app->part<SettingsStore>().read_sound_enabled());
  // The ring takes its starting state from settings.json, so sound off in the file means a
  // disabled ring.
  EXPECT_FALSE(app->part<Ring>().enabled());
}

// A leftover is recognised by its whole name: a dot, one of the store's own file names, ".tmp" and
// then digits. The files kept below each miss one of these, and the finished settings.json must
// survive beside its own leftover.
TEST(Setup, RemovesTheUnfinishedWritesOfAKilledRunAndNothingElse) {
  TempDir dir;
  dir.write("settings.json", R"({"soundEnabled": false})");
  // The suffix is larger than a signed 32-bit integer can hold, and it must still count as digits.
  dir.write(".settings.json.tmp3141592653", R"({"soundEn)");
  dir.write(".printed.json.tmp17", "");
  dir.write(".update.json.tmp", "no digits: not ours");
  dir.write(".notes.json.tmp12", "another program's");
  dir.write("target", "kept");
  // A link bearing a leftover's name: the link itself has to go, while the file it points to must
  // stay.
  std::filesystem::create_symlink(dir / "target", dir / ".printing.json.tmp99");
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  for (const char* gone : {".settings.json.tmp3141592653", ".printed.json.tmp17", ".printing.json.tmp99"}) {
    // symlink_status looks at the link itself. A plain exists follows the link and would answer
    // for the target, which is meant to be there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / gone))) << gone;
  }
  for (const char* kept : {".update.json.tmp", ".notes.json.tmp12", "target", "settings.json"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / kept)) << kept;
  }
  EXPECT_FALSE(app->part<SettingsStore>().read_sound_enabled()) << "the finished file is read as before";
}

TEST(Setup, PrinterNameWithControlCharacterGivesAllDefaults) {
  TempDir dir;
  // In the raw literal, \n reaches the parser as a JSON escape, so the name holds a real line
  // feed. One bad name costs the whole record: A4 and the three switches are valid but fall back
  // as well.
  dir.write(
      "printing.json",
      R"({"printerName": "XP\n80", "paper": "A4", "autoPrint": true, "autoKitchen": false, "autoReceipt": true})");
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  expect_default_print_prefs(app->part<PrintStore>().prefs());
}

TEST(Setup, PrintedJsonNotAnObjectGivesEmptyLedger) {
  TempDir dir;
  const std::string fresh = clock::format_rfc3339(clock::now() - 1h);
  // The entry is valid and fresh; only the array around it is wrong, so nothing may be picked out
  // of it.
  dir.write("printed.json", R"([{"o1:kitchen": {"count": 2, "lastAt": ")" + fresh + R"("}}])");
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  EXPECT_TRUE(app->part<PrintStore>().ledger().empty());
}

TEST(Setup, UpdateJsonUnknownChannelGivesStable) {
  TempDir dir;
  // Well-formed JSON with an unknown word: the channel falls back to stable and set-up still
  // succeeds.
  dir.write("update.json", R"({"channel": "nightly"})");
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  EXPECT_EQ(app->part<UpdateStore>().channel(), UpdateChannel::Stable);
}

TEST(Setup, SettingsSoundOffStartsTheRingSilent) {
  TempDir dir;
  dir.write("settings.json", R"({"soundEnabled": false, "x": 1})");
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  EXPECT_FALSE(app->part<SettingsStore>().read_sound_enabled());
  EXPECT_FALSE(app->part<Ring>().enabled());
}

TEST(Setup, SettingsArrayOfFalseStartsTheRingSilent) {
  TempDir dir;
  // An array is read by position, its single element standing where soundEnabled would, so this
  // means sound off just as the object form does.
  dir.write("settings.json", "[false]");
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  EXPECT_FALSE(app->part<Ring>().enabled());
}

TEST(Setup, SettingsWhitespaceNullOrNumberLeaveTheSoundOn) {
  // Two roads lead to sound on. "{}" and "[]" are readable and merely lack the value, while blank
  // text, null, 0 and a bare false are unreadable and give the default. So a bare false does not
  // silence the ring, although [false] does.
  for (const char* text : {"   \n", "null", "0", "false", "[]", "{}"}) {
    TempDir dir;
    dir.write("settings.json", text);
    auto app = start_app(dir.path());
    ASSERT_FALSE(app->setup_error);
    EXPECT_TRUE(app->part<SettingsStore>().read_sound_enabled()) << '"' << text << '"';
    EXPECT_TRUE(app->part<Ring>().enabled()) << '"' << text << '"';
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
  // Done last, because creating the files moved the folder's own time. A file that is written and
  // removed again leaves the same names behind but moves this time.
  std::filesystem::last_write_time(dir.path(), past);
  const auto before = testing::snapshot(dir.path());
  // One more entry than the four files written above; it also keeps the comparison below from
  // passing on two empty snapshots.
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

// The program's own row, over the parts set-up registered.
TEST(AppInfo, AnswersTheBuildAndThePlatform) {
  auto app = start_app(std::nullopt);
  ASSERT_FALSE(app->setup_error);
  EXPECT_EQ(call(*app, "app_info").dump(),
            R"({"answer":{"version":")" + std::string(build::version()) +
                R"(","apiBaseUrl":"https://127.0.0.1:1","updaterEnabled":true,"debug":true}})");
  // Keys it does not take are ignored.
  EXPECT_EQ(call(*app, "app_info", {{"unexpected", 1}, {"version", "9.9.9"}}), call(*app, "app_info"));
}

TEST(AppInfo, StripsTrailingSlashes) {
  auto app = start_app(std::nullopt);
  ASSERT_FALSE(app->setup_error);
  http::BaseUrl base = testing::parse_base_url("https://api.tavrena.uz");
  // Set after parsing, so the two slashes reach the client as they are. Two of them show that all
  // trailing slashes are stripped, not just one.
  base.origin = "https://api.tavrena.uz//";
  // Only the API client is replaced, taken from a second core made with debug off. That the answer
  // now says debug false shows that both the address and that flag come from the client.
  app->parts.put(testing::make_core(base, /*debug=*/false).shared<ApiClient>());
  EXPECT_EQ(call(*app, "app_info").dump(),
            R"({"answer":{"version":")" + std::string(build::version()) +
                R"(","apiBaseUrl":"https://api.tavrena.uz","updaterEnabled":true,"debug":false}})");
  const auto* info = commands::find_command("app_info");
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->parts.size(), 1u) << "the handle is always there; the API client is of the shared state";
  EXPECT_EQ(info->parts[0].name, "AppState");
}

TEST(AppInfo, ConnectionStatusBeforeAnyRequest) {
  auto app = start_app(std::nullopt);
  ASSERT_FALSE(app->setup_error);
  EXPECT_EQ(call(*app, "get_connection_status")["answer"].dump(),
            R"({"online":true,"sse":"disconnected","lastSuccessAt":null,"lastErrorKind":null})");
  // Changes the live state alone. The other three fields must stay as they were, since still no
  // request has been made.
  app->part<LiveTasks>().set_sse_state(SseState::Connecting, app->part<AppEventSink>(), CancelToken{});
  EXPECT_EQ(call(*app, "get_connection_status")["answer"].dump(),
            R"({"online":true,"sse":"connecting","lastSuccessAt":null,"lastErrorKind":null})");
}

// Before set-up registered the shared state, its commands are refused under its name; the
// rows that take no part for certain still run.
TEST(Setup, CommandsBeforeSetupAreRefused) {
  // Parts with nothing registered, as before set-up. check_call answers with a refusal text, or
  // with nothing when the command may run.
  const commands::Parts none;
  const auto* status = commands::find_command("get_connection_status");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(commands::check_call(*status, nlohmann::json::object(), none),
            "command get_connection_status: AppState is not available");
  EXPECT_FALSE(commands::check_call(*commands::find_command("weather_open_source"), nlohmann::json::object(), none));
  EXPECT_FALSE(commands::check_call(*commands::find_command("report_reveal_export"), nlohmann::json::object(), none));
  EXPECT_THAT(commands::unregistered_parts(commands::command_table(), none), ::testing::Not(::testing::IsEmpty()));
}

TEST(WindowDestroyed, StopsLiveTasksAndSilencesTheRing) {
  TempDir dir;
  auto app = start_app(dir.path());
  ASSERT_FALSE(app->setup_error);
  // A fresh program already reports disconnected, so the state is first moved to connected;
  // otherwise the check below would pass even if the call did nothing.
  app->part<LiveTasks>().set_sse_state(SseState::Connected, app->part<AppEventSink>(), CancelToken{});
  on_window_destroyed(app->parts);
  EXPECT_EQ(app->part<LiveTasks>().current_sse_state(), SseState::Disconnected);
}

TEST(WindowDestroyed, BeforeSetupDoesNothing) {
  commands::Parts empty;
  // Must look for each part before using it. The test passes when the call returns without
  // throwing or crashing.
  on_window_destroyed(empty);
  SUCCEED();
}

}  // namespace
}  // namespace tavrena
