// The application's event sink: events to the window, the window's attention, order
// notifications (texts, memory of announced orders, clicks, the second start) and their removal
// when nothing waits any more.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "alert_test_support.hpp"
#include "app/setup.hpp"
#include "events/event_sink.hpp"
#include "desktop/notify/fake_notifier.hpp"
#include "ring/ring.hpp"
#include "desktop/sound/fake_sound_output.hpp"

namespace tavrena {
namespace {

using alerts_test::LogCapture;
using alerts_test::RecordingShell;
using desktop::FakeNotifier;
using desktop::NotificationSetting;
using ::testing::ElementsAre;

// An empty label becomes "#" plus the id, so note("o1") is labelled "#o1". That has to happen
// before the id is moved into the result.
NewOrderNote note(std::string id, std::string label = "", std::int64_t total = 0, std::int64_t items = 0) {
  if (label.empty()) label = "#" + id;
  return NewOrderNote{std::move(id), std::move(label), total, items};
}

// The ids count from 1: notes(2) gives o1 and o2 with totals 1000 and 2000 and item counts 1 and
// 2. A second call with the same arguments repeats the ids, which the tests use to announce the
// same orders again.
std::vector<NewOrderNote> notes(int n, const std::string& prefix = "o") {
  std::vector<NewOrderNote> out;
  for (int i = 1; i <= n; ++i) out.push_back(note(prefix + std::to_string(i), "", 1000 * i, i));
  return out;
}

// The payload of an "alert:ring" event. The first member follows from the count, so ring(0)
// carries false together with 0.
nlohmann::ordered_json ring(std::uint32_t waiting) {
  return records::write_record(RingState{waiting > 0, waiting, true});
}

// A sink after set-up: the composition's hooks, the shell and a toaster over the fake notifier.
struct SinkTest : ::testing::Test {
  // Shared with the toaster, so the test can read what was shown and simulate clicks on it.
  std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
  std::shared_ptr<Toaster> toaster = std::make_shared<Toaster>("uz.tavrena.restaurant", notifier);
  // Declared before the sink, which is handed its address, so the shell is destroyed after the
  // sink. It starts focused; a test that expects a notification has to minimize or blur it first.
  RecordingShell shell;
  AppEventSink sink;

  void SetUp() override {
    add_event_hooks(sink);
    sink.set_app(&shell);
    sink.set_toaster(toaster);
  }

  // The launch texts in the order shown: "order:" plus the id for a single order, "orders" for the
  // summary. Comparing this list checks the number, the order and the target of the notifications
  // at once.
  std::vector<std::string> launches() const {
    std::vector<std::string> out;
    for (const auto& s : notifier->shown()) out.push_back(s.notification.launch);
    return out;
  }
};

// ---- texts ------------------------------------------------------------------------------

TEST(MoneyText, GroupsOfThreeWithSign) {
  // 999 and 1000 sit on either side of the first separator. 1234567 shows that groups are counted
  // from the right, and its negative that the sign is not counted as a digit.
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {1250000, "1,250,000 so'm"},
      {0, "0 so'm"},
      {-500, "-500 so'm"},
      {999, "999 so'm"},
      {1000, "1,000 so'm"},
      {1234567, "1,234,567 so'm"},
      {-1234567, "-1,234,567 so'm"},
      {100000, "100,000 so'm"},
      {INT64_MAX, "9,223,372,036,854,775,807 so'm"},
      // The most negative total has no positive counterpart in 64 bits.
      {INT64_MIN, "-9,223,372,036,854,775,808 so'm"},
  };
  for (const auto& [total, text] : cases) EXPECT_EQ(money_text(total), text) << total;
}

// Two orders stay within the limit of three, so no summary follows. The last member is the order's
// id ("a1"), not the label "#12" that the text displays.
TEST(NotificationText, OneNotificationPerOrderUpToThree) {
  const auto toasts =
      new_order_notification_text({note("a1", "#12", 1250000, 3), note("a2", "#13", -500, 1)}, std::nullopt);
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[0], (OrderToast{"TAVRENA — YANGI BUYURTMA!", "Buyurtma: #12", "Jami: 1,250,000 so'm · Taomlar: 3 ta",
                                   std::string("a1")}));
  EXPECT_EQ(toasts[1], (OrderToast{"TAVRENA — YANGI BUYURTMA!", "Buyurtma: #13", "Jami: -500 so'm · Taomlar: 1 ta",
                                   std::string("a2")}));
}

// A blank name must also drop the " · " separator. Blank includes the no-break space, two bytes in
// UTF-8, so testing for ASCII spaces alone would not pass the last case.
TEST(NotificationText, RestaurantNameOnlyWhenNotBlank) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "Buyurtma: #7"},
      {std::string("Oshxona"), "Buyurtma: #7 · Oshxona"},
      {std::string(""), "Buyurtma: #7"},
      {std::string("   "), "Buyurtma: #7"},
      {std::string("\xC2\xA0\t"), "Buyurtma: #7"},  // no-break space and tab
  };
  for (const auto& [name, line1] : cases) {
    const auto toasts = new_order_notification_text({note("x", "#7")}, name);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].line1, line1) << name.value_or("<none>");
  }
}

// The first three orders get their own notification and one summary counts the rest: 40 orders
// give 3 plus a summary for 37. Exactly three give no summary.
TEST(NotificationText, SummaryForTheOrdersBeyondThree) {
  const std::vector<std::pair<int, std::vector<std::string>>> cases = {
      {0, {}},
      {1, {"o1"}},
      {3, {"o1", "o2", "o3"}},
      {4, {"o1", "o2", "o3", "Yana 1 ta yangi buyurtma kutmoqda"}},
      {5, {"o1", "o2", "o3", "Yana 2 ta yangi buyurtma kutmoqda"}},
      {40, {"o1", "o2", "o3", "Yana 37 ta yangi buyurtma kutmoqda"}},
  };
  for (const auto& [n, expected] : cases) {
    const auto toasts = new_order_notification_text(notes(n), std::string("Oshxona"));
    std::vector<std::string> got;
    // Orders are represented by their id and the summary, which has none, by its first line, so
    // one list covers both kinds.
    for (const auto& t : toasts) got.push_back(t.order_id ? *t.order_id : t.line1);
    EXPECT_EQ(got, expected) << n;
    if (n > 3) {
      EXPECT_EQ(toasts.back().line2, "Ilovani oching va javob bering.");
      EXPECT_EQ(toasts.back().title, "TAVRENA — YANGI BUYURTMA!");
      EXPECT_EQ(toast_launch(toasts.back()), "orders");
    }
  }
}

// The prefix "order:" is matched with its case, and everything after that first colon is the id,
// so "order:a:b" yields "a:b". "orders", the summary's launch text, yields no id. The lengths 64
// and 65 test both sides of the upper limit.
TEST(LaunchText, OrderIdOfOneTo64Bytes) {
  const std::string id64(64, 'a');
  const std::string id65(65, 'a');
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"order:o1", std::string("o1")}, {"order:" + id64, id64},           {"order:" + id65, std::nullopt},
      {"order:", std::nullopt},        {"orders", std::nullopt},          {"", std::nullopt},
      {"Order:o1", std::nullopt},      {"order:a:b", std::string("a:b")},
  };
  for (const auto& [launch, id] : cases) EXPECT_EQ(launch_order_id(launch), id) << launch;
  EXPECT_EQ(toast_launch(OrderToast{"t", "1", "2", std::string("o9")}), "order:o9");
  EXPECT_EQ(toast_launch(OrderToast{"t", "1", "2", std::nullopt}), "orders");
}

// ---- events to the window ----------------------------------------------------------------

TEST_F(SinkTest, EventsReachTheWindowAsCompactJson) {
  // An ordered_json keeps its keys in insertion order, which is what makes the exact text
  // comparison below valid.
  nlohmann::ordered_json payload;
  payload["orderIds"] = {"o1"};
  payload["soundPlayed"] = true;
  sink.emit_event("orders:new", payload);
  ASSERT_EQ(shell.events().size(), 1u);
  EXPECT_EQ(shell.events()[0].name, "orders:new");
  EXPECT_EQ(shell.events()[0].text, R"({"orderIds":["o1"],"soundPlayed":true})");
}

TEST_F(SinkTest, AnUnserialisablePayloadIsDroppedWithAWarning) {
  LogCapture log("events");
  // The byte 0xFF cannot occur in UTF-8, and nlohmann::json throws when asked to dump such a
  // string. The sink has to turn that into a warning instead of letting it reach the caller.
  sink.emit_event("live:refresh", nlohmann::ordered_json("\xFF"));
  EXPECT_TRUE(shell.events().empty());
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  // Only the beginning is compared, because the reason after the colon is not fixed by this test.
  EXPECT_THAT(lines[0], ::testing::StartsWith("warn: event live:refresh not serialisable: "));
}

// Being minimized outweighs a reported focus, as the second case shows: only a window that is both
// focused and not minimized is left alone.
TEST_F(SinkTest, NewOrdersAskForAttentionUnlessTheWindowHasTheFocus) {
  struct Case {
    const char* what;
    bool minimized;
    bool focused;
    int attention;
  };
  const std::vector<Case> cases = {
      {"minimized", true, false, 1},
      {"minimized but reported focused", true, true, 1},
      {"behind another window", false, false, 1},
      {"in front with the focus", false, true, 0},
  };
  for (const auto& c : cases) {
    // A new window and sink for each case, so the counters start from zero.
    RecordingShell window;
    AppEventSink s;
    add_event_hooks(s);
    s.set_app(&window);
    window.set_window(true, c.minimized, c.focused);
    s.emit_event("orders:new", nlohmann::ordered_json::object());
    // This event must not ask for attention. The expected count therefore stays at 1 or 0, while
    // both events still arrive in the window.
    s.emit_event("orders:page", nlohmann::ordered_json::object());
    EXPECT_EQ(window.attention_requests(), c.attention) << c.what;
    EXPECT_EQ(window.events().size(), 2u) << c.what;
  }
}

// Events emitted before set_app are lost and not queued, whereas order ids are recorded from the
// first call on. Set-up may therefore come later without a burst of old notifications.
TEST(SinkBeforeSetup, DropsEventsAndShowsNothingButRemembersTheOrders) {
  auto notifier = std::make_shared<FakeNotifier>();
  RecordingShell shell;
  shell.minimize();
  AppEventSink sink;
  add_event_hooks(sink);
  sink.emit_event("orders:new", nlohmann::ordered_json::object());
  sink.emit_event("alert:ring", ring(0));  // no toaster yet: nothing to close
  sink.notify_new_orders(notes(2));
  sink.set_app(&shell);
  sink.set_toaster(std::make_shared<Toaster>("uz.tavrena.restaurant", notifier));
  EXPECT_TRUE(shell.events().empty());
  EXPECT_TRUE(notifier->closed_groups().empty());
  // The orders announced before set-up are not announced again.
  sink.notify_new_orders(notes(2));
  EXPECT_TRUE(notifier->shown().empty());
  // An unknown id does produce a notification, which proves that the silence above came from the
  // memory of o1 and o2 and not from an unfinished set-up.
  sink.notify_new_orders({note("o3")});
  EXPECT_EQ(notifier->shown().size(), 1u);
}

// ---- order notifications ----------------------------------------------------------------

TEST_F(SinkTest, TwoNewOrdersWhileMinimized) {
  shell.minimize();
  sink.set_restaurant_name("Oshxona");
  sink.notify_new_orders({note("a1", "#12", 45000, 2), note("a2", "#13", 1250000, 5)});
  const auto shown = notifier->shown();
  ASSERT_EQ(shown.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(shown[i].notification.title, "TAVRENA — YANGI BUYURTMA!");
    EXPECT_EQ(shown[i].notification.group, "orders");
  }
  // The body is the two text lines joined by a newline, with the restaurant name in the first.
  EXPECT_EQ(shown[0].notification.body, "Buyurtma: #12 · Oshxona\nJami: 45,000 so'm · Taomlar: 2 ta");
  EXPECT_EQ(shown[1].notification.body, "Buyurtma: #13 · Oshxona\nJami: 1,250,000 so'm · Taomlar: 5 ta");
  // The tag is the order's id, so each order's notification has its own identity within the group
  // "orders".
  EXPECT_EQ(shown[0].notification.tag, std::optional<std::string>("a1"));
  EXPECT_EQ(shown[1].notification.tag, std::optional<std::string>("a2"));
  EXPECT_THAT(launches(), ElementsAre("order:a1", "order:a2"));
  EXPECT_EQ(toaster->kept(), 2u);
}

// Five orders make four notifications: o1 to o3 and a summary for the remaining 2. The summary
// belongs to no single order, hence the missing tag.
TEST_F(SinkTest, FiveOrdersInOneBatch) {
  shell.minimize();
  sink.notify_new_orders(notes(5));
  EXPECT_THAT(launches(), ElementsAre("order:o1", "order:o2", "order:o3", "orders"));
  const auto last = notifier->shown().back().notification;
  EXPECT_EQ(last.body, "Yana 2 ta yangi buyurtma kutmoqda\nIlovani oching va javob bering.");
  EXPECT_FALSE(last.tag.has_value());
}

TEST_F(SinkTest, AnOrderIsAnnouncedOnce) {
  shell.minimize();
  sink.notify_new_orders({note("a1")});
  sink.notify_new_orders({note("a1")});
  // Repeats are dropped within a batch as well: the first a2 is new, a1 is known from before, and
  // the second a2 is known by then. Only one notification is added.
  sink.notify_new_orders({note("a2"), note("a1"), note("a2")});
  EXPECT_THAT(launches(), ElementsAre("order:a1", "order:a2"));
}

TEST_F(SinkTest, WhenTheWindowHasTheFocusNothingIsShownButTheOrdersCountAsAnnounced) {
  shell.focus();
  sink.notify_new_orders(notes(2));
  sink.emit_event("orders:new", nlohmann::ordered_json::object());
  EXPECT_TRUE(notifier->shown().empty());
  EXPECT_EQ(shell.attention_requests(), 0);
  // The focus is checked first: the notifier is not even asked for its setting.
  EXPECT_EQ(notifier->setting_queries(), 0u);
  shell.minimize();
  // The same ids as before, now with the window out of the way. They stay silent because the
  // focused call already recorded them.
  sink.notify_new_orders(notes(2));
  EXPECT_TRUE(notifier->shown().empty());
  // Nothing was shown, so a second start still opens the orders view.
  sink.on_second_instance();
  ASSERT_TRUE(shell.wait_for("orders:focus"));
  EXPECT_EQ(shell.events_named("orders:focus")[0].text, R"({"orderId":null})");
}

// Visible but behind another window: it is the missing focus that counts, not the minimized state.
TEST_F(SinkTest, ShownWhenNotFocusedEvenIfNotMinimized) {
  shell.blur();
  sink.notify_new_orders(notes(1));
  EXPECT_EQ(notifier->shown().size(), 1u);
}

TEST_F(SinkTest, NoMainWindowNoNotification) {
  // The first argument says whether the main window exists.
  shell.set_window(false, false, false);
  sink.notify_new_orders(notes(1));
  EXPECT_TRUE(notifier->shown().empty());
}

TEST_F(SinkTest, TheMemoryOfAnnouncedOrdersKeepsThe512Latest) {
  shell.focus();
  std::vector<NewOrderNote> many;
  for (int i = 0; i <= 512; ++i) many.push_back(note("m" + std::to_string(i)));
  sink.notify_new_orders(many);  // 513 ids: m0 is forgotten
  shell.minimize();
  // The oldest and the newest id still remembered. Seeing m1 again does not renew its place;
  // otherwise the next new id would push out m2 instead.
  sink.notify_new_orders({note("m1"), note("m512")});
  EXPECT_TRUE(notifier->shown().empty());
  sink.notify_new_orders({note("m0")});  // announced again; m1 is forgotten now
  // Still remembered, so nothing is shown. Then m1, pushed out by m0, is announced again, which
  // leaves m0 and m1 as the only launches.
  sink.notify_new_orders({note("m2")});
  sink.notify_new_orders({note("m1")});
  EXPECT_THAT(launches(), ElementsAre("order:m0", "order:m1"));
}

TEST_F(SinkTest, RestaurantNameIsKeptTrimmed) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"  Oshxona  ", std::string("Oshxona")},
      {"Milliy taomlar", std::string("Milliy taomlar")},
      {"   ", std::nullopt},
      {"", std::nullopt},
      {"\n\tChoyxona\xE3\x80\x80", std::string("Choyxona")},  // ideographic space
  };
  // One sink runs through all the cases, so the blank ones also prove that a blank name clears the
  // name set before it.
  for (const auto& [given, kept] : cases) {
    sink.set_restaurant_name(given);
    EXPECT_EQ(sink.restaurant_name(), kept) << given;
  }
  shell.minimize();
  sink.set_restaurant_name("  Oshxona ");
  sink.notify_new_orders({note("r1", "#1")});
  // The name is read when a notification is made: r1 carries it, and r2, sent after the clearing,
  // does not.
  sink.set_restaurant_name(" ");
  sink.notify_new_orders({note("r2", "#2")});
  const auto shown = notifier->shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_THAT(shown[0].notification.body, ::testing::StartsWith("Buyurtma: #1 · Oshxona\n"));
  EXPECT_THAT(shown[1].notification.body, ::testing::StartsWith("Buyurtma: #2\n"));
}

// The sink passes label and name on unchanged. "&amp;" stays five characters and the angle
// brackets are neither escaped nor removed at this stage.
TEST_F(SinkTest, LabelsAreHandedOverAsWritten) {
  shell.minimize();
  sink.set_restaurant_name("Tom & Jerry <Kafe>");
  sink.notify_new_orders({note("e1", "#1 <b>&amp;")});
  ASSERT_EQ(notifier->shown().size(), 1u);
  EXPECT_EQ(notifier->shown()[0].notification.body,
            "Buyurtma: #1 <b>&amp; · Tom & Jerry <Kafe>\nJami: 0 so'm · Taomlar: 0 ta");
}

TEST_F(SinkTest, AFailedNotificationIsLoggedTheRestAreStillTriedAndNothingIsRetried) {
  LogCapture log("events");
  shell.minimize();
  notifier->fail_with("org.freedesktop.DBus.Error.ServiceUnknown");
  notifier->set_setting(NotificationSetting::DisabledForUser);
  sink.notify_new_orders(notes(2));
  // Two attempts for two orders: the failure of the first does not end the batch.
  EXPECT_EQ(notifier->attempts(), 2u);
  EXPECT_EQ(log.count("warn: native notification not shown: org.freedesktop.DBus.Error.ServiceUnknown "
                      "(Linux setting: DisabledForUser)"),
            2u);
  notifier->fail_with(std::nullopt);
  // The notifier works again, yet the number of attempts stays at 2. An order counts as announced
  // once it has been tried, whether or not the notification appeared.
  sink.notify_new_orders(notes(2));
  EXPECT_EQ(notifier->attempts(), 2u);
  sink.notify_new_orders({note("o3")});
  EXPECT_EQ(log.count("info: native notification shown"), 1u);
}

// ---- clicks and the second start --------------------------------------------------------

TEST_F(SinkTest, AClickOpensItsOrder) {
  shell.minimize();
  sink.notify_new_orders(notes(5));
  ASSERT_TRUE(notifier->click(1));
  ASSERT_TRUE(shell.wait_for("orders:focus"));
  EXPECT_EQ(shell.presented(), 1);
  EXPECT_EQ(shell.events_named("orders:focus")[0].text, R"({"orderId":"o2"})");
  ASSERT_TRUE(notifier->click(3));  // the summary
  // The count includes the event of the first click. Waiting for just one would succeed at once
  // and prove nothing about the second click.
  ASSERT_TRUE(shell.wait_for("orders:focus", 2));
  EXPECT_EQ(shell.events_named("orders:focus")[1].text, R"({"orderId":null})");
  EXPECT_EQ(shell.presented(), 2);
}

TEST_F(SinkTest, TheFocusEventGoesToTheWindowDirectly) {
  // "orders:focus" is sent even without a main window to present (no attention logic, no
  // serialisation through the sink's own emit).
  shell.minimize();
  sink.notify_new_orders(notes(1));
  // The window goes away only after the notification was shown, since without a window none would
  // have been made to click on.
  shell.set_window(false, false, false);
  ASSERT_TRUE(notifier->click(0));
  ASSERT_TRUE(shell.wait_for("orders:focus"));
  EXPECT_EQ(shell.presented(), 0);
  EXPECT_EQ(shell.attention_requests(), 0);
}

// Nothing shown yet gives null. The batch b1, b2 then gives b1, its first order and not its
// latest, and the batch with c1 replaces it. Each second start presents the window, which makes
// three.
TEST_F(SinkTest, ASecondStartOpensTheFirstOrderOfTheLatestBatch) {
  sink.on_second_instance();
  ASSERT_TRUE(shell.wait_for("orders:focus", 1));
  EXPECT_EQ(shell.presented(), 1);
  shell.minimize();
  sink.notify_new_orders({note("b1"), note("b2")});
  sink.on_second_instance();
  shell.minimize();
  sink.notify_new_orders({note("c1")});
  shell.focus();
  sink.notify_new_orders({note("d1")});  // not shown: the remembered order stays
  sink.on_second_instance();
  ASSERT_TRUE(shell.wait_for("orders:focus", 3));
  const auto focus = shell.events_named("orders:focus");
  EXPECT_EQ(focus[0].text, R"({"orderId":null})");
  EXPECT_EQ(focus[1].text, R"({"orderId":"b1"})");
  EXPECT_EQ(focus[2].text, R"({"orderId":"c1"})");
  EXPECT_EQ(shell.presented(), 3);
}

TEST_F(SinkTest, OnlyTheLast32NotificationsStayClickable) {
  shell.minimize();
  // One order per call, so each gets its own notification and no summary mixes in. The 33rd pushes
  // out k0, which leaves positions 1 to 32 clickable.
  for (int i = 0; i < 33; ++i) sink.notify_new_orders({note("k" + std::to_string(i))});
  EXPECT_EQ(toaster->kept(), 32u);
  EXPECT_EQ(notifier->alive(), 32u);
  EXPECT_FALSE(notifier->click(0));
  EXPECT_TRUE(notifier->click(1));
  EXPECT_TRUE(notifier->click(32));
}

// ---- removal when nothing waits ----------------------------------------------------------

TEST_F(SinkTest, NotificationsAreClosedWhenNothingWaits) {
  shell.minimize();
  sink.notify_new_orders(notes(3));
  struct Case {
    const char* what;
    nlohmann::ordered_json payload;
    bool closes;
  };
  nlohmann::ordered_json float_zero = ring(0);
  // nlohmann::json treats 0.0 and 0 as equal when comparing numbers, so the sink has to look at
  // the type as well: only an integer zero closes the notifications.
  float_zero["waiting"] = 0.0;
  nlohmann::ordered_json text_zero = ring(0);
  text_zero["waiting"] = "0";
  nlohmann::ordered_json signed_zero = ring(0);
  // The library stores signed and unsigned integers as different types, and a zero of either kind
  // has to count.
  signed_zero["waiting"] = std::int64_t{0};
  // The payloads that close nothing come first, while the three notifications still exist. The
  // last case closes the group again although nothing is kept any more, so each zero is passed on
  // to the notifier.
  const std::vector<Case> cases = {
      {"waiting 2", ring(2), false},
      {"waiting 1", ring(1), false},
      {"waiting 0.0", float_zero, false},
      {"waiting \"0\"", text_zero, false},
      {"no waiting", nlohmann::ordered_json::object(), false},
      {"waiting 0", ring(0), true},
      {"waiting 0 (signed)", signed_zero, true},
  };
  // The running number of closes expected so far: 0 through the first five cases, then 1 and 2.
  std::size_t closes = 0;
  for (const auto& c : cases) {
    sink.emit_event("alert:ring", c.payload);
    closes += c.closes ? 1 : 0;
    EXPECT_EQ(notifier->closed_groups().size(), closes) << c.what;
  }
  EXPECT_THAT(notifier->closed_groups(), ::testing::Each("orders"));
  EXPECT_EQ(toaster->kept(), 0u);
  EXPECT_EQ(notifier->alive(), 0u);
  // Another event of the same payload does not close anything.
  sink.emit_event("orders:page", ring(0));
  EXPECT_EQ(notifier->closed_groups().size(), closes);
  // Every "alert:ring" still reaches the window.
  EXPECT_EQ(shell.events_named("alert:ring").size(), cases.size());
}

TEST_F(SinkTest, TheRingClosesTheNotificationsOfTheLastAnsweredOrder) {
  // The ring emits "alert:ring" under its own lock; the sink reacts without calling back.
  auto sound = std::make_shared<sound::FakeSoundOutput>();
  // The ring takes shared ownership of its sink, but this one is a member of the fixture. The
  // empty deleter keeps the shared pointer from destroying it a second time.
  std::shared_ptr<AppEventSink> events(&sink, [](AppEventSink*) {});
  Ring ring_(events, std::shared_ptr<desktop::SoundOutput>(sound));
  shell.minimize();
  ring_.track_order("o1", true);
  ring_.track_order("o2", true);
  sink.notify_new_orders(notes(2));
  // One order, o2, is still waiting, so the notifications of both stay. The group is closed only
  // when the count reaches zero.
  ring_.track_order("o1", false);
  EXPECT_TRUE(notifier->closed_groups().empty());
  ring_.track_order("o2", false);
  EXPECT_THAT(notifier->closed_groups(), ElementsAre("orders"));
  // Resetting with nothing left to wait for closes the group once more, hence the second entry.
  ring_.reset_order_alerts();
  EXPECT_THAT(notifier->closed_groups(), ElementsAre("orders", "orders"));
}

}  // namespace
}  // namespace tavrena
