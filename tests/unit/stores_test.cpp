// The local preference records: print preferences, the print ledger and its
// pruning, the sound settings and the update channel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.hpp"
#include "base/files.hpp"
#include "base/strict_json.hpp"
#include "printing/print_store.hpp"
#include "settings/settings_store.hpp"
#include "temp_dir.hpp"
#include "updater/update_store.hpp"

namespace tavrena {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// A fixed moment for all the prune tests, so their results do not depend on the day they run. The
// 250 ms put the 72-hour cut-off inside a second, at 2026-03-07T12:00:00.25Z, which lets a test
// place an entry a fraction of a second to either side.
clock::SysTime fixed_now() {
  // 2026-03-10T12:00:00.25Z
  return clock::SysTime(std::chrono::sys_days(std::chrono::year(2026) / 3 / 10).time_since_epoch() + 12h + 250ms);
}

// ---- print preferences -----------------------------------------------------------------

std::optional<PrintPrefs> read_prefs_text(std::string_view text) {
  // Text can be refused at two steps, the strict parse (broken text, repeated keys) and the record
  // reader (wrong types, unknown paper). Both give an empty result, so a refusal does not tell
  // which step made it.
  auto doc = strict_json::parse(text);
  if (!doc) return std::nullopt;
  return read_print_prefs(*doc);
}

TEST(PrintPrefsRead, EmptyObjectGivesDefaults) {
  auto p = read_prefs_text("{}");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, PrintPrefs{});
  EXPECT_FALSE(p->printer_name);
  EXPECT_EQ(p->paper, PaperSize::Roll80);
  EXPECT_FALSE(p->auto_print);
  EXPECT_TRUE(p->auto_kitchen);
  EXPECT_FALSE(p->auto_receipt);
}

TEST(PrintPrefsRead, AllKeys) {
  auto p = read_prefs_text(
      R"({"printerName":"XP-80","paper":"A4","autoPrint":true,"autoKitchen":false,"autoReceipt":true,"x":1})");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->printer_name, "XP-80");
  EXPECT_EQ(p->paper, PaperSize::A4);
  EXPECT_TRUE(p->auto_print);
  EXPECT_FALSE(p->auto_kitchen);
  EXPECT_TRUE(p->auto_receipt);
  EXPECT_EQ(read_prefs_text(R"({"paper":"58"})")->paper, PaperSize::Roll58);
  // A null printer name is valid and means none is chosen; null for any of the other four keys is
  // refused in the next test.
  EXPECT_FALSE(read_prefs_text(R"({"printerName":null})")->printer_name);
}

TEST(PrintPrefsRead, RefusesBadRecords) {
  // Paper is compared as exact text, so "a4" and the number 80 both fail. No wrong value is
  // replaced by its default at this level: one bad key refuses the whole record.
  for (const char* text :
       {R"({"paper":"a4"})", R"({"paper":80})", R"({"paper":"100"})", R"({"paper":null})", R"({"autoPrint":null})",
        R"({"autoKitchen":null})", R"({"autoReceipt":null})", R"({"autoPrint":"yes"})", R"({"autoKitchen":1})",
        R"({"printerName":5})", R"({"paper":"80","paper":"58"})", "[]", "null", "\"80\""}) {
    EXPECT_FALSE(read_prefs_text(text)) << text;
  }
}

TEST(PrintPrefsWrite, FiveKeysInOrder) {
  EXPECT_EQ(to_json(PrintPrefs{}).dump(),
            R"({"printerName":null,"paper":"80","autoPrint":false,"autoKitchen":true,"autoReceipt":false})");
}

// Four threads save different names at once. If the order in which the file is written could
// differ from the order in which the kept value changes, the file might end with P0-1 while the
// store answers P0-2.
TEST(PrintPrefsSave, ConcurrentChangesLeaveTheFileAndTheKeptValueAgreeing) {
  TempDir config;
  auto store = PrintStore::load(config.path());
  constexpr int kWriters = 4;
  for (int round = 0; round < 60; ++round) {
    std::atomic<int> ready = 0;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&, w] {
        PrintPrefs p;
        p.printer_name = "P" + std::to_string(round) + "-" + std::to_string(w);
        // Each thread reports in and then spins until all four have, so the calls to set_prefs
        // start close together and overlap as much as they can.
        ++ready;
        while (ready.load() < kWriters) std::this_thread::yield();
        store->set_prefs(p);
      });
    }
    // The file is read only when no writer is left, so a mismatch cannot be a save still under
    // way.
    for (auto& t : writers) t.join();
    const auto text = files::read_file(config.path() / "printing.json");
    ASSERT_TRUE(text);
    const auto saved = read_prefs_text(*text);
    ASSERT_TRUE(saved);
    // Any of the four names may win a round; the rule is only that the file and the store agree on
    // it.
    ASSERT_EQ(*saved, store->prefs()) << "round " << round;
  }
}

TEST(PrinterName, TrimsAndChecks) {
  PrintPrefs p;
  // Nothing but spaces is accepted and becomes no name at all, which is different from a refused
  // record.
  p.printer_name = "   ";
  EXPECT_FALSE(check_printer_name(p)->printer_name);
  p.printer_name = "  Kassa 1 \t";
  EXPECT_EQ(check_printer_name(p)->printer_name, "Kassa 1");
  // The limit is 256 characters, not bytes: 256 letters pass and 257 fail, while the 256 Cyrillic
  // letters further down pass although they take 512 bytes in UTF-8.
  p.printer_name = std::string(256, 'a');
  EXPECT_TRUE(check_printer_name(p));
  p.printer_name = std::string(257, 'a');
  EXPECT_FALSE(check_printer_name(p));
  std::string cyr;
  for (int i = 0; i < 256; ++i) cyr += "ж";
  p.printer_name = cyr;
  EXPECT_TRUE(check_printer_name(p));
  // Control characters inside the name refuse it: a tab, U+0085 and 0x7F. The no-break space
  // further down is not one of them and is allowed.
  p.printer_name = "a\tb";
  EXPECT_FALSE(check_printer_name(p));
  p.printer_name = "a\u0085b";
  EXPECT_FALSE(check_printer_name(p));
  // Split in two because a hex escape takes every hex digit that follows: in one literal, \x7f and
  // b would be read as a single, too large number.
  p.printer_name =
      "a\x7f"
      "b";
  EXPECT_FALSE(check_printer_name(p));
  p.printer_name = "a\u00a0b";
  EXPECT_TRUE(check_printer_name(p));
  // The tab and the line feed at the ends are trimmed before control characters are looked for;
  // checked the other way round, this name would be refused.
  p.printer_name = "\ta\n";
  EXPECT_EQ(check_printer_name(p)->printer_name, "a");
}

// ---- the print ledger ------------------------------------------------------------------

TEST(LedgerWrite, EmptyIsBraces) { EXPECT_EQ(write_ledger({}), "{}"); }

TEST(LedgerWrite, OneEntryIsSixLines) {
  PrintLedger ledger;
  ledger["ord-1:kitchen"] = LedgerEntry{2, "2026-03-10T12:00:00.25Z"};
  EXPECT_EQ(write_ledger(ledger),
            "{\n"
            "  \"ord-1:kitchen\": {\n"
            "    \"count\": 2,\n"
            "    \"lastAt\": \"2026-03-10T12:00:00.25Z\"\n"
            "  }\n"
            "}");
}

TEST(LedgerWrite, KeysInByteOrder) {
  PrintLedger ledger;
  // In byte order capitals come first, B (0x42) before a (0x61), so the expected order is B, a, b.
  // Sorting without regard to case would put a first.
  ledger["b:receipt"] = LedgerEntry{1, "t"};
  ledger["B:kitchen"] = LedgerEntry{1, "t"};
  // The largest count an unsigned 32-bit number holds; it has to survive being written and read
  // back.
  ledger["a:kitchen"] = LedgerEntry{4294967295u, "t"};
  const std::string text = write_ledger(ledger);
  EXPECT_LT(text.find("\"B:kitchen\""), text.find("\"a:kitchen\""));
  EXPECT_LT(text.find("\"a:kitchen\""), text.find("\"b:receipt\""));
  EXPECT_NE(text.find("\"count\": 4294967295"), std::string::npos);
  auto back = read_ledger(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, ledger);
}

TEST(LedgerRead, NeedsBothMembers) {
  EXPECT_TRUE(read_ledger("{}"));
  // Unknown members are ignored, and lastAt only has to be a string: "x" is read here, and it is
  // the prune that drops times it cannot parse.
  EXPECT_TRUE(read_ledger(R"({"a:kitchen":{"count":1,"lastAt":"x","more":true}})"));
  // A count must be a whole number from 0 to 4294967295, so -1, 1.0 and 4294967296 all fail. The
  // last text is refused for its repeated key.
  for (const char* text :
       {R"({"a:kitchen":{"count":1}})", R"({"a:kitchen":{"lastAt":"x"}})", R"({"a:kitchen":{"count":-1,"lastAt":"x"}})",
        R"({"a:kitchen":{"count":1.0,"lastAt":"x"}})", R"({"a:kitchen":{"count":4294967296,"lastAt":"x"}})",
        R"({"a:kitchen":{"count":1,"lastAt":null}})", R"({"a:kitchen":[1,"x"]})", "[]", "null", "5", "",
        R"({"a:kitchen":{"count":1,"lastAt":"x"},"a:kitchen":{"count":2,"lastAt":"y"}})"}) {
    EXPECT_FALSE(read_ledger(text)) << text;
  }
}

TEST(LedgerPrune, ExactlyThreeDaysOldGoesOneSecondYoungerStays) {
  const auto now = fixed_now();
  PrintLedger ledger;
  // Exactly 72 hours old already counts as too old; an entry stays only if it is younger than
  // that.
  ledger["old:kitchen"] = LedgerEntry{1, clock::format_rfc3339(now - 72h)};
  ledger["young:kitchen"] = LedgerEntry{1, clock::format_rfc3339(now - 72h + 1s)};
  ASSERT_EQ(ledger["old:kitchen"].last_at, "2026-03-07T12:00:00.25Z");
  prune_ledger(ledger, now);
  EXPECT_EQ(ledger.count("old:kitchen"), 0u);
  EXPECT_EQ(ledger.count("young:kitchen"), 1u);
}

TEST(LedgerPrune, ComparesMomentsWhateverTheOffset) {
  const auto now = fixed_now();  // 2026-03-10T12:00:00.25Z; cut-off 2026-03-07T12:00:00.25Z
  PrintLedger ledger;
  // 17:00:00.25+05:00 is 12:00:00.25Z: exactly at the cut-off.
  ledger["at:kitchen"] = LedgerEntry{1, "2026-03-07T17:00:00.25+05:00"};
  // 17:00:01+05:00 is 12:00:01Z: younger.
  ledger["after:kitchen"] = LedgerEntry{1, "2026-03-07T17:00:01+05:00"};
  // 07:00:00-05:00 is 12:00:00Z: older.
  ledger["before:kitchen"] = LedgerEntry{1, "2026-03-07T07:00:00-05:00"};
  // Compared as text, the entry at the cut-off would look five hours younger than it is, 17
  // against 12, and would wrongly stay.
  prune_ledger(ledger, now);
  EXPECT_EQ(ledger.count("at:kitchen"), 0u);
  EXPECT_EQ(ledger.count("after:kitchen"), 1u);
  EXPECT_EQ(ledger.count("before:kitchen"), 0u);
}

TEST(LedgerPrune, UnreadableTimesGo) {
  PrintLedger ledger;
  ledger["empty:kitchen"] = LedgerEntry{1, ""};
  ledger["junk:kitchen"] = LedgerEntry{1, "yesterday"};
  ledger["date:kitchen"] = LedgerEntry{1, "2026-03-10"};
  // Years the clock cannot hold are unreadable too, however far ahead they lie.
  ledger["far:kitchen"] = LedgerEntry{1, "3846-05-01T10:00:00Z"};
  // The first year past what the clock reads. If such times were kept as lying in the future,
  // these entries would not reach the age limit for centuries.
  ledger["edge:kitchen"] = LedgerEntry{1, "2262-01-01T00:00:00Z"};
  ledger["fresh:kitchen"] = LedgerEntry{1, clock::format_rfc3339(fixed_now())};
  prune_ledger(ledger, fixed_now());
  EXPECT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger.count("fresh:kitchen"), 1u);
}

// Zero-padding to five digits makes byte order equal number order, k00009 before k00010. The
// longest key used here has 14 characters, so the buffer has room to spare.
std::string key_of(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "k%05d:kitchen", i);
  return buf;
}

TEST(LedgerPrune, Over3000TheSmallestLastAtGoes) {
  const auto now = fixed_now();
  PrintLedger ledger;
  for (int i = 0; i < 3001; ++i) {
    // Keys and times in opposite order, so the key order alone would pick the wrong one.
    ledger[key_of(i)] = LedgerEntry{1, clock::format_rfc3339(now - std::chrono::seconds(i))};
  }
  // The oldest entry is 3000 seconds old, which is 50 minutes, so the age limit removes nothing
  // and only the limit of 3000 entries is at work.
  prune_ledger(ledger, now);
  EXPECT_EQ(ledger.size(), 3000u);
  EXPECT_EQ(ledger.count(key_of(3000)), 0u);  // the oldest
  EXPECT_EQ(ledger.count(key_of(0)), 1u);
}

TEST(LedgerPrune, Over3000TiesGoByKey) {
  const auto now = fixed_now();
  PrintLedger ledger;
  const std::string oldest = clock::format_rfc3339(now - 1h);
  // Two entries share the oldest time and 2999 younger ones follow, 3001 in all, so exactly one
  // has to go. With equal times the smaller key goes, here aa.
  ledger["zz:kitchen"] = LedgerEntry{1, oldest};
  ledger["aa:kitchen"] = LedgerEntry{1, oldest};
  for (int i = 0; i < 2999; ++i) ledger[key_of(i)] = LedgerEntry{1, clock::format_rfc3339(now - 1s)};
  ASSERT_EQ(ledger.size(), 3001u);
  prune_ledger(ledger, now);
  EXPECT_EQ(ledger.size(), 3000u);
  EXPECT_EQ(ledger.count("aa:kitchen"), 0u);
  EXPECT_EQ(ledger.count("zz:kitchen"), 1u);
}

TEST(LedgerPrune, Over3000OrdersByMomentNotByText) {
  // "11:00:00.5Z" sorts before "11:00:00Z" in byte order ('.' < 'Z') although it is later;
  // "16:00:00.2+05:00" is earlier than both.
  const auto now = fixed_now();
  PrintLedger ledger;
  ledger["later:kitchen"] = LedgerEntry{1, "2026-03-10T11:00:00.5Z"};
  ledger["earlier:kitchen"] = LedgerEntry{1, "2026-03-10T11:00:00Z"};
  ledger["offset:kitchen"] = LedgerEntry{1, "2026-03-10T15:59:59.9+05:00"};
  // With the three above this makes 3002 entries, so two must go. In UTC the three stand at
  // 10:59:59.9, 11:00:00 and 11:00:00.5, and the first two are dropped. Ordered by text, the
  // offset entry would look latest and stay.
  for (int i = 0; i < 2999; ++i) ledger[key_of(i)] = LedgerEntry{1, "2026-03-10T11:59:00Z"};
  prune_ledger(ledger, now);
  EXPECT_EQ(ledger.size(), 3000u);
  EXPECT_EQ(ledger.count("offset:kitchen"), 0u);
  EXPECT_EQ(ledger.count("earlier:kitchen"), 0u);
  EXPECT_EQ(ledger.count("later:kitchen"), 1u);
}

TEST(LedgerPrune, Exactly3000Stay) {
  const auto now = fixed_now();
  PrintLedger ledger;
  // The boundary itself: 3000 entries are allowed, and the oldest, 2999 seconds old, is far from
  // the age limit.
  for (int i = 0; i < 3000; ++i)
    ledger[key_of(i)] = LedgerEntry{1, clock::format_rfc3339(now - std::chrono::seconds(i))};
  prune_ledger(ledger, now);
  EXPECT_EQ(ledger.size(), 3000u);
}

// ---- clock -----------------------------------------------------------------------------

TEST(Rfc3339, FormatsWithoutTrailingZeros) {
  const auto t =
      clock::SysTime(std::chrono::sys_days(std::chrono::year(2026) / 12 / 13).time_since_epoch() + 7h + 24min + 17s);
  // The fraction is written only as far as it has digits: none for a whole second, .5 for 500 ms
  // and all nine places for a single nanosecond.
  EXPECT_EQ(clock::format_rfc3339(t), "2026-12-13T07:24:17Z");
  EXPECT_EQ(clock::format_rfc3339(t + 500ms), "2026-12-13T07:24:17.5Z");
  EXPECT_EQ(clock::format_rfc3339(t + 1ns), "2026-12-13T07:24:17.000000001Z");
  EXPECT_EQ(clock::parse_rfc3339("2026-12-13T07:24:17.5Z"), t + 500ms);
  EXPECT_EQ(clock::parse_rfc3339("2026-12-13T12:24:17+05:00"), t);
  // Refused in turn: no zone, a day the calendar lacks, a dot without digits, and text left over
  // after the zone.
  EXPECT_FALSE(clock::parse_rfc3339("2026-12-13T07:24:17"));
  EXPECT_FALSE(clock::parse_rfc3339("2026-02-30T07:24:17Z"));
  EXPECT_FALSE(clock::parse_rfc3339("2026-12-13T07:24:17.Z"));
  EXPECT_FALSE(clock::parse_rfc3339("2026-12-13T07:24:17Zx"));
}

TEST(Rfc3339, YearsTheClockCannotHoldAreRefused) {
  struct Case {
    const char* text;
    const char* utc;  // as written back; null: refused
  };
  // Only the years 1678 to 2261 are read. A signed 64-bit count of nanoseconds from 1970 begins
  // during 1677 and ends in April 2262, so these are the whole years it covers. For example,
  // 1678-01-01T00:00:00+23:59 is 1677-12-31T00:01:00Z and is refused, although its text names a
  // permitted year.
  const Case cases[] = {
      {"1677-12-31T23:59:59Z", nullptr},
      {"1678-01-01T00:00:00Z", "1678-01-01T00:00:00Z"},
      // The range is the UTC instant's: an offset can carry a text across it either way.
      {"1678-01-01T00:00:00+23:59", nullptr},
      {"1678-01-01T23:59:00+23:59", "1678-01-01T00:00:00Z"},
      {"1677-12-31T23:00:00-01:00", "1678-01-01T00:00:00Z"},
      {"2261-12-31T23:59:59.999999999Z", "2261-12-31T23:59:59.999999999Z"},
      {"2261-12-31T00:00:00-23:59", "2261-12-31T23:59:00Z"},
      {"2261-12-31T23:59:59.5-00:01", nullptr},
      {"2262-01-01T00:30:00+01:00", "2261-12-31T23:30:00Z"},
      {"2261-12-31T23:59:60Z", nullptr},
      {"2262-01-01T00:00:00Z", nullptr},
      {"2262-04-12T00:00:00Z", nullptr},
      {"3846-05-01T10:00:00Z", nullptr},
      {"9999-12-31T23:59:59Z", nullptr},
      {"0000-01-01T00:00:00Z", nullptr},
  };
  for (const auto& c : cases) {
    const auto t = clock::parse_rfc3339(c.text);
    // Both sides turn a missing value into the word refused, so a failure prints the two outcomes
    // as readable text.
    EXPECT_EQ(t ? clock::format_rfc3339(*t) : "refused", c.utc ? c.utc : "refused") << c.text;
    // What is read is written so that it reads again as the same instant.
    if (t) {
      EXPECT_EQ(clock::parse_rfc3339(clock::format_rfc3339(*t)), t) << c.text;
    }
  }
}

// ---- settings.json ---------------------------------------------------------------------

TEST(SettingsRead, Table) {
  struct Case {
    const char* text;
    std::optional<bool> sound;  // none: unreadable (the store then uses true)
  };
  // A missing value means true, but a value of the wrong type makes the whole text unreadable.
  // Arrays are read by position and may hold at most the one element, so [true,false] is refused.
  // The store ends with true for both true and unreadable, so only this table tells those two
  // apart.
  for (const Case& c : std::initializer_list<Case>{
           {R"({"soundEnabled":false,"x":1})", false},
           {R"({"soundEnabled":true})", true},
           {"{}", true},
           {"[]", true},
           {"[false]", false},
           {"[true]", true},
           {"[true,false]", std::nullopt},
           {"[1]", std::nullopt},
           {R"({"soundEnabled":null})", std::nullopt},
           {R"({"soundEnabled":"false"})", std::nullopt},
           {R"({"soundEnabled":false,"soundEnabled":false})", std::nullopt},
           {R"({"soundEnabled":false} x)", std::nullopt},
           {"  \n ", std::nullopt},
           {"", std::nullopt},
           {"null", std::nullopt},
           {"0", std::nullopt},
           {"false", std::nullopt},
           {"\"x\"", std::nullopt},
       }) {
    auto got = read_settings(c.text);
    if (c.sound) {
      ASSERT_TRUE(got) << c.text;
      EXPECT_EQ(got->sound_enabled, *c.sound) << c.text;
    } else {
      EXPECT_FALSE(got) << c.text;
    }
  }
}

TEST(SettingsStoreWrite, ExactPrettyText) {
  TempDir dir;
  // The folder nested does not exist yet, so the first write has to create it.
  const auto path = dir / "nested" / "settings.json";
  auto store = SettingsStore::load(path);
  EXPECT_TRUE(store->read_sound_enabled());
  const Settings answered = store->set_sound_enabled(false);
  EXPECT_FALSE(answered.sound_enabled);
  EXPECT_FALSE(store->read_sound_enabled());
  // Two-space indent and no line end after the closing brace; the comparison is of the exact
  // bytes.
  EXPECT_EQ(testing::read_file(path), "{\n  \"soundEnabled\": false\n}");
  store->set_sound_enabled(true);
  EXPECT_EQ(testing::read_file(path), "{\n  \"soundEnabled\": true\n}");
  // No temporary file is left beside it.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(path.parent_path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(SettingsStoreWrite, UnknownKeyDroppedAtNextWrite) {
  TempDir dir;
  dir.write("settings.json", R"({"soundEnabled": false, "x": 1})");
  auto store = SettingsStore::load(dir / "settings.json");
  EXPECT_FALSE(store->read_sound_enabled());
  // The value is already false, yet the file is written again, and since only the known key is
  // written, x disappears.
  store->set_sound_enabled(false);
  EXPECT_EQ(dir.read("settings.json"), "{\n  \"soundEnabled\": false\n}");
}

TEST(SettingsStoreWrite, FailedWriteStillAnswersAndKeepsTheChoice) {
  TempDir dir;
  // A plain file stands where the folder should be, so the folder cannot be made and the write
  // must fail. The choice is still answered and kept in memory, and the file in the way is left as
  // it was.
  dir.write("blocker", "a file where the folder should be");
  auto store = SettingsStore::load(dir / "blocker" / "settings.json");
  EXPECT_FALSE(store->set_sound_enabled(false).sound_enabled);
  EXPECT_FALSE(store->read_sound_enabled());
  EXPECT_EQ(dir.read("blocker"), "a file where the folder should be");
}

TEST(SettingsStoreWrite, WithoutPathNothingIsWritten) {
  // Without a path the choice lives in memory only, for as long as the store does.
  auto store = SettingsStore::load(std::nullopt);
  EXPECT_FALSE(store->set_sound_enabled(false).sound_enabled);
  EXPECT_FALSE(store->read_sound_enabled());
}

// ---- update.json -----------------------------------------------------------------------

TEST(UpdatePrefsRead, Table) {
  struct Case {
    std::string text;
    UpdateChannel channel;
  };
  // Unlike the settings reader, this one has no unreadable outcome: whatever is not exactly the
  // pilot word in a well-formed object gives stable. One bad byte in another member, a repeated
  // key or a byte order mark is enough to lose the pilot channel.
  for (const Case& c : std::initializer_list<Case>{
           {R"({"channel":"pilot"})", UpdateChannel::Pilot},
           {R"({"channel":"pilot","other":[1,{"a":null}]})", UpdateChannel::Pilot},
           {"\n {\"channel\": \"pilot\"} \n", UpdateChannel::Pilot},
           {R"({"channel":"stable"})", UpdateChannel::Stable},
           {R"({"channel":"beta"})", UpdateChannel::Stable},
           {R"({"channel":"Pilot"})", UpdateChannel::Stable},
           {R"({"channel":""})", UpdateChannel::Stable},
           {R"({"channel":null})", UpdateChannel::Stable},
           {R"({"channel":1})", UpdateChannel::Stable},
           {"{}", UpdateChannel::Stable},
           {"", UpdateChannel::Stable},
           {R"({"channel":"pilot"} x)", UpdateChannel::Stable},
           {R"({"channel":"pilot","channel":"pilot"})", UpdateChannel::Stable},
           {R"(["pilot"])", UpdateChannel::Stable},
           {"\"pilot\"", UpdateChannel::Stable},
           {"{\"channel\":\"pilot\",\"x\":\"\xFF\"}", UpdateChannel::Stable},
           {"\xEF\xBB\xBF{\"channel\":\"pilot\"}", UpdateChannel::Stable},
       }) {
    EXPECT_EQ(read_update_prefs(c.text).channel, c.channel) << c.text;
  }
}

TEST(UpdateChannelText, ExactWords) {
  EXPECT_EQ(channel_text(UpdateChannel::Stable), "stable");
  EXPECT_EQ(channel_text(UpdateChannel::Pilot), "pilot");
  EXPECT_EQ(parse_channel("pilot"), UpdateChannel::Pilot);
  // The word is matched as it stands, without trimming or folding case, and no match gives an
  // empty result. Falling back to stable is done by the reader of the file, not here.
  EXPECT_FALSE(parse_channel("PILOT"));
  EXPECT_FALSE(parse_channel(" pilot"));
}

}  // namespace
}  // namespace tavrena
