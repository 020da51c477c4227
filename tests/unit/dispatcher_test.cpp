// The command table, the argument step, how calls run and are answered, and the
// two commands that live in the dispatcher itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.hpp"
#include "app/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "base/build_config.hpp"
#include "recording_reply.hpp"
#include "temp_dir.hpp"
#include "test_app.hpp"

namespace tavrena::commands {
namespace {

using tavrena::testing::RecordingReply;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;
using Kind = RecordingReply::Kind;

const std::vector<std::string> kSyncCommands = {
    "app_info",         "get_connection_status", "get_settings",         "set_sound_enabled",
    "print_prefs",      "print_set_prefs",       "print_begin",          "print_cancel",
    "update_status",    "update_set_channel",    "report_reveal_export", "weather_open_source",
    "diag_order_shown", "notifications_status",
};

const std::vector<std::string> kAllCommands = {
    "login",
    "restore_session",
    "get_current_user",
    "logout",
    "get_restaurant_state",
    "app_info",
    "get_connection_status",
    "get_restaurant_summary",
    "list_orders",
    "list_older_orders",
    "get_order",
    "accept_order",
    "reject_order",
    "mark_order_ready",
    "cancel_order",
    "hand_over_order",
    "retry_courier_search",
    "start_live_events",
    "stop_live_events",
    "get_settings",
    "set_sound_enabled",
    "play_test_sound",
    "notifications_status",
    "notifications_test",
    "weather_current",
    "weather_open_source",
    "diag_order_shown",
    "print_prefs",
    "print_set_prefs",
    "print_printers",
    "print_paper_support",
    "print_begin",
    "print_run",
    "print_cancel",
    "print_pdf_save",
    "menu_load",
    "menu_create",
    "menu_update",
    "menu_delete",
    "menu_set_availability",
    "menu_upload_image",
    "menu_image",
    "menu_sections",
    "menu_section_create",
    "menu_section_update",
    "menu_section_delete",
    "menu_sections_order",
    "addons_load",
    "addons_save",
    "addons_withdraw",
    "addons_set_option_availability",
    "settings_profile",
    "settings_set_phone",
    "settings_set_open_state",
    "settings_tariff",
    "settings_audit",
    "staff_list",
    "staff_create",
    "staff_update",
    "report_load",
    "finance_load",
    "report_export",
    "report_reveal_export",
    "update_status",
    "update_set_channel",
    "update_check",
    "update_install",
};

// A valid value for an argument of this type.
nlohmann::json valid_value(const ArgSpec& a) {
  switch (a.type) {
    case ArgType::Text: return "abc";
    case ArgType::Bool: return true;
    case ArgType::Number: return 42.5;
    case ArgType::Whole: return 1;
    case ArgType::TextList: return nlohmann::json::array({"a", "b"});
    case ArgType::ByteList: return nlohmann::json::array({0, 255});
    case ArgType::Checked:
      if (a.key == "kind") return "kitchen";
      if (a.key == "channel") return "stable";
      if (a.key == "config") return {{"groups", nlohmann::json::array()}};
      if (a.record == "NewStaff") return {{"fullName", "Ali"}, {"login", "ali"}, {"password", "parol12345"}};
      return nlohmann::json::object();
    case ArgType::Record:
      if (a.key == "input") {
        return {{"name", "Osh"}, {"price", 45000}, {"preparationTimeMinutes", 20}, {"foodCategoryId", "g1"}};
      }
      return nlohmann::json::object();
  }
  return nullptr;
}

// The argument and object step against the managed objects as set-up registers them.
std::optional<std::string> check_call(const CommandSpec& spec, const nlohmann::json& args, const Managed& managed) {
  return commands::check_call(spec, args, *parts_of(managed));
}

nlohmann::json valid_args(const CommandSpec& spec) {
  nlohmann::json args = nlohmann::json::object();
  for (const auto& a : spec.args) args[std::string(a.key)] = valid_value(a);
  return args;
}

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = tavrena::testing::start_app(dir_.path());
    ASSERT_FALSE(app_->setup_error) << *app_->setup_error;
  }

  // The dispatcher over the managed objects as they stand now (a test may swap a part).
  const Dispatcher& dispatcher() {
    dispatcher_.table = &command_table();
    dispatcher_.parts = parts_of(app_->managed, AppHandle{&app_->config, &app_->shell});
    return dispatcher_;
  }

  // Invokes a command and waits for its answer.
  RecordingReply::Answer call(const std::string& name, nlohmann::json args = nlohmann::json::object(),
                              bool* handled = nullptr) {
    auto reply = std::make_shared<RecordingReply>();
    const bool h = invoke_handler(platform::Invoke{name, std::move(args), reply}, dispatcher());
    if (handled) *handled = h;
    if (!h) return reply->get();
    return reply->wait();
  }

  tavrena::testing::TempDir dir_;
  std::unique_ptr<tavrena::testing::TestApp> app_;
  Dispatcher dispatcher_;
};

// ---- the table -------------------------------------------------------------------------

TEST(CommandTable, SixtySevenCommands) {
  std::vector<std::string> names;
  for (const auto& spec : command_table()) names.emplace_back(spec.name);
  EXPECT_EQ(names.size(), 67u);
  EXPECT_THAT(names, UnorderedElementsAreArray(kAllCommands));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 67u) << "a name occurs twice";
}

TEST(CommandTable, FourteenSyncCommands) {
  std::vector<std::string> sync;
  for (const auto& spec : command_table())
    if (spec.mode == Mode::Sync) sync.emplace_back(spec.name);
  EXPECT_EQ(sync.size(), 14u);
  EXPECT_THAT(sync, UnorderedElementsAreArray(kSyncCommands));
}

TEST(CommandTable, EveryCommandHasABody) {
  for (const auto& spec : command_table()) EXPECT_NE(spec.body, nullptr) << spec.name;
}

TEST(CommandTable, ArgumentsAndObjectsOfSomeRows) {
  const auto* pb = find_command("print_begin");
  ASSERT_NE(pb, nullptr);
  ASSERT_EQ(pb->args.size(), 3u);
  EXPECT_EQ(pb->args[0].key, "orderId");
  EXPECT_EQ(pb->args[1].key, "kind");
  EXPECT_EQ(pb->args[1].type, ArgType::Checked);
  EXPECT_EQ(pb->args[2].key, "automatic");
  EXPECT_THAT(pb->objects, ElementsAreArray({Obj::State, Obj::PrintStore}));

  const auto* su = find_command("staff_update");
  ASSERT_NE(su, nullptr);
  ASSERT_EQ(su->args.size(), 3u);
  EXPECT_FALSE(su->args[0].optional);
  EXPECT_FALSE(su->args[1].optional);
  EXPECT_TRUE(su->args[2].optional);

  const auto* as = find_command("addons_save");
  ASSERT_NE(as, nullptr);
  EXPECT_EQ(as->args[2].key, "baseVersion");
  EXPECT_EQ(as->args[2].type, ArgType::Whole);

  EXPECT_THAT(find_command("app_info")->objects, ElementsAreArray({Obj::AppHandle, Obj::State}));
  EXPECT_TRUE(find_command("weather_open_source")->objects.empty());
  EXPECT_TRUE(find_command("report_reveal_export")->objects.empty());
  EXPECT_THAT(find_command("print_cancel")->objects, ElementsAreArray({Obj::PrintStore}));
  EXPECT_THAT(find_command("update_status")->objects, ElementsAreArray({Obj::AppHandle, Obj::UpdateStore}));
}

TEST(CommandTable, FindIsExact) {
  for (const auto& spec : command_table()) EXPECT_EQ(find_command(spec.name), &spec);
  EXPECT_EQ(find_command("App_Info"), nullptr);
  EXPECT_EQ(find_command("APP_INFO"), nullptr);
  EXPECT_EQ(find_command("app_info "), nullptr);
  EXPECT_EQ(find_command(" app_info"), nullptr);
  EXPECT_EQ(find_command("app-info"), nullptr);
  EXPECT_EQ(find_command(std::string("app_info\0", 9)), nullptr);
  EXPECT_EQ(find_command(""), nullptr);
  EXPECT_EQ(find_command("no_such_command"), nullptr);
}

TEST(CommandTable, JsonForm) {
  const auto table = table_json();
  ASSERT_TRUE(table.is_array());
  ASSERT_EQ(table.size(), 67u);
  EXPECT_EQ(table[0].dump(), R"({"name":"login","mode":"async","args":[{"key":"login","type":"text","optional":false},)"
                             R"({"key":"password","type":"text","optional":false}]})");
  std::size_t i = 0;
  for (const auto& spec : command_table()) {
    const auto& row = table[i++];
    EXPECT_EQ(row["name"], spec.name);
    EXPECT_EQ(row["mode"], spec.mode == Mode::Sync ? "sync" : "async");
    ASSERT_EQ(row["args"].size(), spec.args.size());
    for (std::size_t k = 0; k < spec.args.size(); ++k) {
      EXPECT_EQ(row["args"][k]["key"], spec.args[k].key);
      EXPECT_EQ(row["args"][k]["optional"], spec.args[k].optional);
    }
  }
  const auto* audit = find_command("settings_audit");
  ASSERT_NE(audit, nullptr);
  const auto row = table[static_cast<std::size_t>(audit - command_table().data())];
  EXPECT_EQ(row.dump(),
            R"({"name":"settings_audit","mode":"async","args":[{"key":"before","type":"text","optional":true}]})");
}

// ---- the argument step ------------------------------------------------------------------

TEST(CheckCall, MissingArgument) {
  Managed full;
  full.state = std::make_shared<AppState>();
  const auto* spec = find_command("get_order");
  ASSERT_NE(spec, nullptr);
  EXPECT_TRUE(check_call(*spec, nlohmann::json::object(), full));
  EXPECT_TRUE(check_call(*spec, nullptr, full)) << "no arguments object at all";
  EXPECT_TRUE(check_call(*spec, nlohmann::json{{"orderId", nullptr}}, full));
  EXPECT_TRUE(check_call(*spec, nlohmann::json{{"orderid", "a1"}}, full)) << "keys are case-sensitive";
  EXPECT_FALSE(check_call(*spec, nlohmann::json{{"orderId", "a1"}}, full));
}

TEST(CheckCall, WrongTypes) {
  Managed full;
  full.state = std::make_shared<AppState>();
  full.print_store = PrintStore::load(std::nullopt);
  full.update_store = UpdateStore::load(std::nullopt);
  full.weather = std::make_shared<WeatherState>();
  struct Case {
    const char* command;
    nlohmann::json args;
  };
  const std::vector<Case> refused = {
      {"get_order", {{"orderId", 5}}},
      {"set_sound_enabled", {{"enabled", "true"}}},
      {"set_sound_enabled", {{"enabled", 1}}},
      {"print_run", {{"jobId", "job1"}, {"contentHeightMm", "12"}}},
      {"addons_save", {{"foodId", "f"}, {"config", {}}, {"baseVersion", -1}, {"submit", true}}},
      {"addons_save", {{"foodId", "f"}, {"config", nlohmann::json::object()}, {"baseVersion", 1.5}, {"submit", true}}},
      {"addons_save", {{"foodId", "f"}, {"config", "x"}, {"baseVersion", 1}, {"submit", true}}},
      {"addons_save",
       {{"foodId", "f"},
        {"config", nlohmann::json::object()},
        {"baseVersion", 9223372036854775808ull},
        {"submit", true}}},
      {"menu_set_availability", {{"foodIds", {"a", 1}}, {"isAvailable", true}}},
      {"menu_set_availability", {{"foodIds", "a"}, {"isAvailable", true}}},
      {"menu_upload_image", {{"image", {0, 256}}, {"thumb", nlohmann::json::array()}}},
      {"menu_upload_image", {{"image", {-1}}, {"thumb", nlohmann::json::array()}}},
      {"menu_upload_image", {{"image", {1.5}}, {"thumb", nlohmann::json::array()}}},
      {"print_begin", {{"orderId", "o"}, {"kind", "Kitchen"}, {"automatic", true}}},
      {"print_begin", {{"orderId", "o"}, {"kind", 0}, {"automatic", true}}},
      {"update_set_channel", {{"channel", "Pilot"}}},
      {"update_set_channel", {{"channel", nullptr}}},
      {"print_set_prefs", {{"prefs", {{"paper", "a4"}}}}},
      {"print_set_prefs", {{"prefs", {{"paper", 80}}}}},
      {"print_set_prefs", {{"prefs", "x"}}},
      {"settings_audit", {{"before", 5}}},
      {"weather_current", {{"force", "yes"}}},
      {"menu_create", {{"input", nlohmann::json::array()}}},
  };
  for (const auto& c : refused) {
    const auto* spec = find_command(c.command);
    ASSERT_NE(spec, nullptr) << c.command;
    EXPECT_TRUE(check_call(*spec, c.args, full)) << c.command << ' ' << c.args.dump();
  }
  const std::vector<Case> accepted = {
      {"addons_save", {{"foodId", "f"}, {"config", nlohmann::json::object()}, {"baseVersion", 0}, {"submit", false}}},
      {"addons_save", {{"foodId", "f"}, {"config", nlohmann::json::array()}, {"baseVersion", -3}, {"submit", false}}},
      {"menu_upload_image", {{"image", {0, 255}}, {"thumb", nlohmann::json::array()}}},
      {"print_begin", {{"orderId", "o"}, {"kind", "receipt"}, {"automatic", false}}},
      {"update_set_channel", {{"channel", "pilot"}}},
      {"print_set_prefs", {{"prefs", {{"paper", "A4"}, {"printerName", nullptr}}}}},
      {"print_run", {{"jobId", "job1"}, {"contentHeightMm", 12}}},
      {"settings_audit", {{"before", nullptr}}},
      {"settings_audit", nlohmann::json::object()},
      {"weather_current", nlohmann::json::object()},
  };
  for (const auto& c : accepted) {
    const auto* spec = find_command(c.command);
    ASSERT_NE(spec, nullptr) << c.command;
    const auto refusal = check_call(*spec, c.args, full);
    EXPECT_FALSE(refusal) << c.command << ' ' << c.args.dump() << ": " << refusal.value_or("");
  }
}

TEST(CheckCall, UnregisteredObject) {
  Managed empty;
  const auto* spec = find_command("get_connection_status");
  ASSERT_NE(spec, nullptr);
  const auto refusal = check_call(*spec, nlohmann::json::object(), empty);
  ASSERT_TRUE(refusal);
  EXPECT_THAT(*refusal, ::testing::HasSubstr("AppState"));
  // Arguments are taken before objects: a bad argument is what is reported.
  const auto* order = find_command("get_order");
  EXPECT_THAT(check_call(*order, nlohmann::json::object(), empty).value_or(""), ::testing::HasSubstr("orderId"));
  // Commands that borrow nothing pass without any object.
  EXPECT_FALSE(check_call(*find_command("weather_open_source"), nlohmann::json::object(), empty));
}

TEST(CheckCall, ArgumentsInTableOrder) {
  Managed full;
  full.state = std::make_shared<AppState>();
  const auto* spec = find_command("reject_order");
  const auto refusal = check_call(*spec, nlohmann::json{{"reason", 1}}, full);
  ASSERT_TRUE(refusal);
  EXPECT_THAT(*refusal, ::testing::HasSubstr("orderId"));
}

// ---- invoke_handler ---------------------------------------------------------------------

TEST_F(DispatcherTest, UnknownNameIsNotHandled) {
  for (const char* name : {"no_such_command", "App_Info", "APP_INFO", "Get_Order", ""}) {
    auto reply = std::make_shared<RecordingReply>();
    EXPECT_FALSE(invoke_handler(platform::Invoke{name, nlohmann::json::object(), reply}, dispatcher())) << name;
    EXPECT_FALSE(reply->answered()) << name;
  }
}

TEST_F(DispatcherTest, MissingArgumentRefusedBeforeTheBody) {
  // The body of get_order answers "get_order is not built yet" (and later makes a request);
  // the argument step's refusal is another text, so the body did not run.
  for (const auto& args : {nlohmann::json::object(), nlohmann::json{{"orderId", nullptr}},
                           nlohmann::json{{"orderId", 5}}, nlohmann::json{{"orderId", nlohmann::json::array()}}}) {
    bool handled = false;
    const auto answer = call("get_order", args, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(answer.kind, Kind::Refusal) << args.dump();
    EXPECT_THAT(answer.text, ::testing::HasSubstr("orderId")) << args.dump();
    EXPECT_NE(answer.text, "get_order is not built yet") << args.dump();
    EXPECT_EQ(answer.answers, 1);
  }
}

TEST_F(DispatcherTest, RefusedLoginSendsNoRequest) {
  // login's body sends a request; against the dead origin it fails with `network`, which the
  // connection health keeps. A refused call leaves the health untouched.
  const std::string untouched = R"({"online":true,"sse":"disconnected","lastSuccessAt":null,"lastErrorKind":null})";
  for (const auto& args : {nlohmann::json{{"login", "a"}}, nlohmann::json{{"login", "a"}, {"password", 1}},
                           nlohmann::json{{"password", "b"}}, nlohmann::json{{"login", nullptr}, {"password", "b"}}}) {
    const auto answer = call("login", args);
    EXPECT_EQ(answer.kind, Kind::Refusal) << args.dump();
    EXPECT_EQ(call("get_connection_status").text, untouched) << args.dump();
  }
  // The control: with both arguments the body runs and the request fails.
  const auto answer = call("login", nlohmann::json{{"login", "a"}, {"password", "b"}});
  EXPECT_EQ(answer.kind, Kind::Error) << answer.text;
  EXPECT_THAT(call("get_connection_status").text, ::testing::HasSubstr(R"("lastErrorKind":"network")"));
}

TEST_F(DispatcherTest, MistypedArgumentOfASyncCommandRefusedBeforeTheBody) {
  // set_sound_enabled's body writes settings.json; a refused call must leave no file.
  const auto answer = call("set_sound_enabled", nlohmann::json{{"enabled", "false"}});
  EXPECT_EQ(answer.kind, Kind::Refusal);
  EXPECT_THAT(answer.text, ::testing::HasSubstr("enabled"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "settings.json"));
  EXPECT_TRUE(app_->managed.state->settings->read_sound_enabled());
}

TEST_F(DispatcherTest, OptionalArgumentNullIsAbsent) {
  const auto without = call("settings_audit", nlohmann::json::object());
  const auto with_null = call("settings_audit", nlohmann::json{{"before", nullptr}});
  EXPECT_EQ(with_null.kind, without.kind);
  EXPECT_EQ(with_null.text, without.text);
  // Both reached the body (today: not built yet); a mistyped value does not.
  const auto mistyped = call("settings_audit", nlohmann::json{{"before", 1}});
  EXPECT_EQ(mistyped.kind, Kind::Refusal);
  EXPECT_NE(mistyped.text, without.text);
}

TEST_F(DispatcherTest, ExtraKeysIgnored) {
  const auto plain = call("app_info");
  const auto extra = call("app_info", nlohmann::json{{"unexpected", 1}, {"version", "9.9.9"}});
  EXPECT_EQ(plain.kind, Kind::Value);
  EXPECT_EQ(extra.kind, Kind::Value);
  EXPECT_EQ(extra.text, plain.text);
}

TEST_F(DispatcherTest, SyncCommandAnswersOnTheCallingThreadBeforeReturning) {
  auto reply = std::make_shared<RecordingReply>();
  ASSERT_TRUE(invoke_handler(platform::Invoke{"get_connection_status", nlohmann::json::object(), reply}, dispatcher()));
  ASSERT_TRUE(reply->answered());
  EXPECT_EQ(reply->get().thread, std::this_thread::get_id());
}

TEST_F(DispatcherTest, AsyncCommandAnswersFromAnotherThread) {
  auto reply = std::make_shared<RecordingReply>();
  ASSERT_TRUE(invoke_handler(platform::Invoke{"login", nlohmann::json{{"login", "a"}, {"password", "b"}}, reply},
                             dispatcher()));
  const auto answer = reply->wait();
  ASSERT_NE(answer.kind, Kind::None) << "no answer";
  EXPECT_NE(answer.thread, std::this_thread::get_id());
  EXPECT_EQ(answer.answers, 1);
}

TEST_F(DispatcherTest, AsyncRefusalAlsoComesFromTheTask) {
  auto reply = std::make_shared<RecordingReply>();
  ASSERT_TRUE(invoke_handler(platform::Invoke{"get_order", nlohmann::json::object(), reply}, dispatcher()));
  const auto answer = reply->wait();
  EXPECT_EQ(answer.kind, Kind::Refusal);
  EXPECT_NE(answer.thread, std::this_thread::get_id());
}

TEST_F(DispatcherTest, ManyAsyncCallsAnswerEachOnce) {
  std::vector<std::shared_ptr<RecordingReply>> replies;
  for (int i = 0; i < 40; ++i) {
    auto reply = std::make_shared<RecordingReply>();
    replies.push_back(reply);
    ASSERT_TRUE(invoke_handler(platform::Invoke{"list_orders", nlohmann::json::object(), reply}, dispatcher()));
  }
  for (const auto& r : replies) {
    const auto answer = r->wait();
    EXPECT_NE(answer.kind, Kind::None);
    EXPECT_EQ(answer.answers, 1);
  }
}

TEST_F(DispatcherTest, AppInfo) {
  const auto answer = call("app_info");
  ASSERT_EQ(answer.kind, Kind::Value) << answer.text;
  EXPECT_EQ(answer.text, R"({"version":")" + std::string(build::version()) +
                             R"(","apiBaseUrl":"https://127.0.0.1:1","updaterEnabled":true,"debug":true})");
}

TEST_F(DispatcherTest, AppInfoStripsTrailingSlashes) {
  http::BaseUrl base = tavrena::testing::parse_base_url("https://api.tavrena.uz");
  base.origin = "https://api.tavrena.uz//";
  app_->managed.state->api = tavrena::testing::make_core(base, /*debug=*/false).api;
  const auto answer = call("app_info");
  ASSERT_EQ(answer.kind, Kind::Value) << answer.text;
  EXPECT_EQ(answer.text, R"({"version":")" + std::string(build::version()) +
                             R"(","apiBaseUrl":"https://api.tavrena.uz","updaterEnabled":true,"debug":false})");
}

TEST_F(DispatcherTest, ConnectionStatusBeforeAnyRequest) {
  const auto answer = call("get_connection_status");
  ASSERT_EQ(answer.kind, Kind::Value) << answer.text;
  EXPECT_EQ(answer.text, R"({"online":true,"sse":"disconnected","lastSuccessAt":null,"lastErrorKind":null})");
  app_->core.live->set_sse_state(SseState::Connecting, *app_->core.events, CancelToken{});
  EXPECT_EQ(call("get_connection_status").text,
            R"({"online":true,"sse":"connecting","lastSuccessAt":null,"lastErrorKind":null})");
}

TEST_F(DispatcherTest, EveryCommandAnswersValidArgumentsOnce) {
  // Every command runs here, so keep built ones away from the user's folders, display,
  // session bus and browser (each test runs as a process of its own under ctest).
  const auto home = dir_ / "home";
  std::filesystem::create_directories(home);
  for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                          "XDG_RUNTIME_DIR", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
    setenv(var, home.c_str(), 1);
  }
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER"}) unsetenv(var);
  setenv("BROWSER", "true", 1);

  for (const auto& spec : command_table()) {
    const std::string name(spec.name);
    const auto answer = call(name, valid_args(spec));
    ASSERT_NE(answer.kind, Kind::None) << name << " did not answer";
    EXPECT_EQ(answer.answers, 1) << name;
    if (answer.kind == Kind::Refusal) ADD_FAILURE() << name << " refused valid arguments: " << answer.text;
  }
}

// ---- answering ----------------------------------------------------------------------

TEST(Answer, ValueErrorAndRefusal) {
  RecordingReply value;
  answer(Outcome(nlohmann::ordered_json{{"b", 1}, {"a", 2}}), value);
  EXPECT_EQ(value.get().kind, Kind::Value);
  EXPECT_EQ(value.get().text, R"({"b":1,"a":2})");

  RecordingReply error;
  answer(Outcome(error_from_status(404, "Topilmadi.", std::nullopt)), error);
  EXPECT_EQ(error.get().kind, Kind::Error);
  EXPECT_EQ(error.get().text, R"({"kind":"notFound","message":"Topilmadi.","status":404,"retryAfterSeconds":null})");

  RecordingReply refusal;
  answer(Outcome(Refusal{"nope"}), refusal);
  EXPECT_EQ(refusal.get().kind, Kind::Refusal);
  EXPECT_EQ(refusal.get().text, "nope");
}

TEST(Answer, UnwritableValueBecomesMalformed) {
  RecordingReply reply;
  answer(Outcome(nlohmann::ordered_json(std::string("\xFF"))), reply);
  EXPECT_EQ(reply.get().kind, Kind::Error);
  EXPECT_EQ(reply.get().text, R"({"kind":"malformed","message":null,"status":null,"retryAfterSeconds":null})");
}

}  // namespace
}  // namespace tavrena::commands
