// The pure rules of printing: a queue's state and whether it writes a file, the listing's
// order and its duplicates, paper support, and the one-shot channel every print waits on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "base/runtime.hpp"
#include "printing/printer_listing.hpp"
#include "printing_test_support.hpp"

namespace tavrena::testing {
namespace {

using namespace std::chrono_literals;

// Starts from the ordinary ready queue and varies just the three inputs under test. `accepting`
// defaults to true, so a row that leaves it out exercises the state number and the reasons alone.
PrinterFacts with(int state, std::vector<std::string> reasons, bool accepting = true) {
  PrinterFacts f = queue("P");
  f.state = state;
  f.reasons = std::move(reasons);
  f.accepting = accepting;
  return f;
}

// The rows with several conditions pin the precedence. State 5 with "paused" and
// "media-empty-error" is Offline when the queue accepts no jobs and PaperOut when it does; a jam
// outranks an open cover, and an open door outranks a pause.
TEST(PrinterStateRule, TheFirstConditionThatHoldsDecides) {
  struct Case {
    PrinterFacts facts;
    PrinterState state;
  };
  // A suffix can change what a reason means: "media-empty-warning" leaves the queue Ready while
  // "media-empty-error" is PaperOut, yet "offline-report" still means Offline. State 5 with no
  // reasons is Paused, and an unrecognised reason such as "other" gives Error only when nothing
  // earlier matched.
  for (const Case& c : std::initializer_list<Case>{
           {with(3, {}), PrinterState::Ready},
           {with(4, {"connecting-to-device"}), PrinterState::Ready},
           {with(3, {"media-low-report", "toner-low-warning"}), PrinterState::Ready},
           {with(3, {}, false), PrinterState::Offline},
           {with(3, {"offline-report"}), PrinterState::Offline},
           {with(3, {"shutdown"}), PrinterState::Offline},
           {with(5, {"paused", "media-empty-error"}, false), PrinterState::Offline},
           {with(3, {"media-empty-error"}), PrinterState::PaperOut},
           {with(3, {"media-needed"}), PrinterState::PaperOut},
           {with(3, {"media-empty-warning"}), PrinterState::Ready},
           {with(5, {"paused", "media-empty-error"}), PrinterState::PaperOut},
           {with(3, {"media-jam-error", "cover-open"}), PrinterState::PaperJam},
           {with(5, {"paused", "door-open-error"}), PrinterState::DoorOpen},
           {with(3, {"interlock-open"}), PrinterState::DoorOpen},
           {with(5, {"paused"}), PrinterState::Paused},
           {with(5, {}), PrinterState::Paused},
           {with(3, {"paused", "other"}), PrinterState::Paused},
           {with(3, {"other"}), PrinterState::Error},
           {with(3, {"marker-supply-empty-error"}), PrinterState::Error},
       }) {
    EXPECT_EQ(classify_state(c.facts), c.state) << ::testing::PrintToString(c.facts.reasons) << " " << c.facts.state;
  }
}

// PDF counts in the name or the driver whatever its case, XPS only in the driver, and OneNote only
// in the name. A `file:` address does not make a file printer, even when its path ends in .pdf.
// The short name beginning with Cyrillic lookalike letters must not match PDF.
TEST(FilePrinterRule, WritersOfFilesByDeviceDriverOrName) {
  struct Case {
    const char* name;
    const char* driver;
    const char* uri;
    bool file;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"Kitchen", "Xprinter XP-80", "usb://Xprinter/XP-80", false},
           {"Kitchen", "Xprinter XP-80", "file:///tmp/out.pdf", false},
           {"Virtual", "", "CUPS-PDF:/", true},
           {"Kitchen", "Generic PDF Printer", "ipp://x/", true},
           {"Office-Pdf", "HP", "ipp://x/", true},
           {"ХРDF", "", "", false},
           {"Printer", "Microsoft XPS Document Writer", "", true},
           {"XPS-Room", "HP", "", false},
           {"OneNote (Desktop)", "", "", true},
           {"Kitchen", "OneNote", "", false},
       }) {
    // Both the driver and the address are overwritten below, so the helper's thermal defaults
    // never influence a row.
    PrinterFacts f = queue(c.name);
    f.driver = c.driver;
    f.device_uri = c.uri;
    EXPECT_EQ(is_file_printer(f), c.file) << c.name << " / " << c.driver << " / " << c.uri;
  }
}

// The queues differ in name only, so the result shows nothing but ordering and the removal of
// duplicates.
std::vector<std::string> names_of(std::initializer_list<const char*> names) {
  std::vector<PrinterFacts> facts;
  for (const char* n : names) facts.push_back(queue(n));
  return build_listing(facts).printers;
}

TEST(Listing, SortedIgnoringCaseWithEachNameOnce) {
  // A plain byte comparison would put "aux" last, since capitals sort before small letters.
  EXPECT_EQ(names_of({"Kitchen", "aux", "Bar58"}), (std::vector<std::string>{"aux", "Bar58", "Kitchen"}));
  // Names that differ only in case are two printers, in the server's order.
  EXPECT_EQ(names_of({"hp", "HP"}), (std::vector<std::string>{"hp", "HP"}));
  // An exact duplicate goes even when a case variant stands between the copies.
  EXPECT_EQ(names_of({"HP", "hp", "HP"}), (std::vector<std::string>{"HP", "hp"}));
  EXPECT_EQ(names_of({"Kitchen", "Kitchen"}), std::vector<std::string>{"Kitchen"});
  EXPECT_TRUE(names_of({}).empty());
}

TEST(Listing, TheFirstCopyOfANameKeepsItsStateAndTheDefaultIsNamed) {
  // The paused copy comes first in the input, so a listing that kept the last copy would report
  // Kitchen as Ready.
  PrinterFacts paused = queue("Kitchen");
  paused.state = 5;
  const auto listing = build_listing({paused, queue("Kitchen"), queue("Bar", true)});
  // Stops the test here on a wrong size, because the next lines index `statuses[1]`. Bar sorts to
  // 0 and Kitchen to 1.
  ASSERT_EQ(listing.statuses.size(), 2u);
  EXPECT_EQ(listing.statuses[1], (PrinterEntry{"Kitchen", PrinterState::Paused, false}));
  EXPECT_EQ(listing.default_printer, "Bar");
  // `find` answers a pointer into the listing's own `statuses`, so it is good only while the
  // listing lives. Lookup is by exact case, although sorting ignores case.
  EXPECT_EQ(listing.find("Kitchen"), &listing.statuses[1]);
  EXPECT_EQ(listing.find("kitchen"), nullptr);
}

// Sizes are in hundredths of a millimetre, so 21000 x 29700 is A4. The first flag is false only
// for the empty list, and the second needs portrait A4 within a small tolerance. The third accepts
// widths 7200 to 8300 and the fourth 4800 to 6000, ends included: 8300 passes and 8301 does not.
TEST(PaperSupportRule, WidthsAndPortraitA4) {
  struct Case {
    std::vector<desktop::MediaSize> sizes;
    PaperSupport support;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{}, {false, false, false, false}},
           {{{21000, 29700}, {8000, 32760}}, {true, true, true, false}},
           {{{20990, 29704}}, {true, true, false, false}},
           {{{29700, 21000}}, {true, false, false, false}},
           {{{21201, 29700}}, {true, false, false, false}},
           {{{7200, 1000}}, {true, false, true, false}},
           {{{8300, 1000}}, {true, false, true, false}},
           {{{8301, 1000}, {7199, 1000}}, {true, false, false, false}},
           {{{4800, 1000}}, {true, false, false, true}},
           {{{6000, 1000}}, {true, false, false, true}},
           {{{6001, 1000}, {4799, 1000}}, {true, false, false, false}},
       }) {
    EXPECT_EQ(paper_support_from_sizes(c.sizes), c.support) << c.sizes.size();
  }
}

// ---- the one-shot channel --------------------------------------------------------------

TEST(OneShotChannel, TheFirstValueWinsAndADroppedSenderCloses) {
  auto [tx, rx] = OneShot<int>::make();
  EXPECT_TRUE(tx.send(1));
  EXPECT_FALSE(tx.send(2));
  EXPECT_EQ(rx.wait_for(1s), 1);

  auto [tx2, rx2] = OneShot<int>::make();
  { auto gone = std::move(tx2); }
  // A closed channel and a timeout both give nullopt, so a waiter cannot tell them apart by the
  // result.
  EXPECT_EQ(rx2.wait_for(10s), std::nullopt);
}

TEST(OneShotChannel, AValueAfterTheWaiterGaveUpIsDropped) {
  auto [tx, rx] = OneShot<int>::make();
  EXPECT_EQ(rx.wait_for(20ms), std::nullopt);
  // The receiver still exists here, so it is the expired wait that makes `send` answer false.
  EXPECT_FALSE(tx.send(1));
}

TEST(BlockingWithin, AnswersInTimeOrGivesUp) {
  EXPECT_EQ(runtime::blocking_within(5s, [] { return 7; }), 7);
  // Shared and captured by value, because the work goes on running after `blocking_within` has
  // given up on it.
  auto release = std::make_shared<std::atomic<bool>>(false);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(runtime::blocking_within(100ms,
                                     [release] {
                                       while (!release->load()) std::this_thread::sleep_for(5ms);
                                       return 1;
                                     }),
            std::nullopt);
  // `release` is still false at this point, so returning at all shows that the caller did not wait
  // for the work to end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // Lets the abandoned loop end; otherwise it would keep polling every 5 ms.
  release->store(true);
  // An exception thrown by the work reaches the caller as nullopt, just as a timeout does.
  EXPECT_EQ(runtime::blocking_within(5s, []() -> int { throw std::runtime_error("x"); }), std::nullopt);
}

}  // namespace
}  // namespace tavrena::testing
