// The print conversation through the real dispatcher: the preferences, opening and closing
// jobs, printing on the chosen queue and the ledger that keeps a ticket from printing
// automatically twice; with a print server and page printer of the test's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/command_table.hpp"
#include "printing/print_jobs.hpp"
#include "printing_test_support.hpp"

namespace tavrena::testing {
namespace {

using namespace std::chrono_literals;
using desktop::PagePrint;

// Gives the whole error record for a kind, so a test compares every field of the error and not
// just its name.
Json error_of(ApiErrorKind kind) { return to_json(ApiError(kind)); }

// ---- session ---------------------------------------------------------------------------

TEST_F(PrintingTest, EveryCommandButCancelNeedsASignedInUser) {
  // The job is opened before signing out, so that a refusal of print_run and print_pdf_save can
  // come only from the missing session and not from an unknown job.
  const std::string job = begin("o1");
  sign_out();
  const Json no_session = error_of(ApiErrorKind::NoSession);
  EXPECT_EQ(call("print_prefs")["error"], no_session);
  EXPECT_EQ(call("print_set_prefs", {{"prefs", Json::object()}})["error"], no_session);
  EXPECT_EQ(call("print_printers")["error"], no_session);
  EXPECT_EQ(call("print_paper_support", {{"printer", nullptr}})["error"], no_session);
  EXPECT_EQ(call("print_begin", {{"orderId", "o2"}, {"kind", "kitchen"}, {"automatic", false}})["error"], no_session);
  EXPECT_EQ(run(job)["error"], no_session);
  EXPECT_EQ(call("print_pdf_save",
                 {{"jobId", job}, {"contentHeightMm", 50}, {"kind", "kitchen"}, {"orderLabel", "x"}})["error"],
            no_session);
  // The job is still there for cancelling, which needs nobody.
  EXPECT_EQ(call("print_cancel", {{"jobId", job}})["answer"], nullptr);
  sign_in();
  // Since cancelling answers null for unknown jobs too, this run is what proves that the job was
  // closed while nobody was signed in.
  EXPECT_EQ(run(job)["error"], expired_error());
}

// ---- preferences -----------------------------------------------------------------------

TEST_F(PrintingTest, SetPrefsChecksStoresAndWritesThePrettyFile) {
  EXPECT_EQ(
      call("print_prefs")["answer"],
      Json::parse(R"({"printerName":null,"paper":"80","autoPrint":false,"autoKitchen":true,"autoReceipt":false})"));
  // The name is stored without its outer spaces. The two switches left out of the record take
  // their defaults, autoKitchen on and autoReceipt off.
  auto out = call("print_set_prefs", {{"prefs", {{"printerName", "  XP-80  "}, {"paper", "58"}, {"autoPrint", true}}}});
  EXPECT_EQ(
      out["answer"],
      Json::parse(R"({"printerName":"XP-80","paper":"58","autoPrint":true,"autoKitchen":true,"autoReceipt":false})"));
  // The comparison is byte for byte: two spaces of indent, the fields in this order and no newline
  // at the end.
  EXPECT_EQ(read_file(config_ / "printing.json"),
            "{\n  \"printerName\": \"XP-80\",\n  \"paper\": \"58\",\n  \"autoPrint\": true,\n  \"autoKitchen\": true,\n"
            "  \"autoReceipt\": false\n}");
  // An empty record is the defaults; a name of spaces is no name.
  EXPECT_EQ(call("print_set_prefs", {{"prefs", {{"printerName", "   "}}}})["answer"]["printerName"], nullptr);
  EXPECT_EQ(call("print_set_prefs", {{"prefs", Json::object()}})["answer"], call("print_prefs")["answer"]);
  // Nothing but the file itself is left in the folder.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(config_.path())) ++entries;
  // A temporary file left behind by one of the saves above would make this 2.
  EXPECT_EQ(entries, 1u);
}

TEST_F(PrintingTest, ABadPrinterNameIsRefusedAndChangesNothing) {
  call("print_set_prefs", {{"prefs", {{"printerName", "Kitchen"}, {"autoPrint", true}}}});
  // A tab, the control character U+0085 in its two UTF-8 bytes, and a name that is too long. The
  // "b" is a separate literal because "\x85b" would be read as one longer hexadecimal escape.
  for (const std::string& bad : {std::string("a\tb"), std::string("a\xC2\x85") + "b", std::string(257, 'x')}) {
    auto out = call("print_set_prefs", {{"prefs", {{"printerName", bad}}}});
    EXPECT_EQ(out["error"], to_json(invalid_input(kBadPrinterName))) << bad;
  }
  EXPECT_EQ(call("print_prefs")["answer"]["printerName"], "Kitchen");
  // Setting preferences replaces the whole record and none of the refused ones named autoPrint, so
  // had one been stored, this would be back to false.
  EXPECT_EQ(call("print_prefs")["answer"]["autoPrint"], true);
  // A record that does not read is refused before the command runs.
  for (const Json& prefs : {Json{{"paper", "a4"}}, Json{{"paper", 80}}, Json{{"autoPrint", "yes"}}, Json(5)}) {
    // These fail while the arguments are read, which answers a refusal; the bad names above read
    // well and get an error from the command itself.
    EXPECT_TRUE(call("print_set_prefs", {{"prefs", prefs}}).contains("refusal")) << prefs.dump();
  }
}

TEST_F(PrintingTest, PreferencesSurviveARestartAndABadNameResetsAllOfThem) {
  call("print_set_prefs", {{"prefs", {{"printerName", "Bar58"}, {"paper", "A4"}, {"autoPrint", true}}}});
  // Starts the application anew over the same config_ folder, so the answers below come from
  // printing.json and not from memory.
  start();
  EXPECT_EQ(call("print_prefs")["answer"]["printerName"], "Bar58");
  EXPECT_EQ(call("print_prefs")["answer"]["paper"], "A4");
  // In the raw string \n is a JSON escape, so the name that is read holds a real line break. The
  // valid paper and autoPrint are dropped along with it.
  config_.write("printing.json", R"({"printerName":"Bar\n58","paper":"A4","autoPrint":true})");
  start();
  EXPECT_EQ(
      call("print_prefs")["answer"],
      Json::parse(R"({"printerName":null,"paper":"80","autoPrint":false,"autoKitchen":true,"autoReceipt":false})"));
}

// ---- opening and closing jobs ----------------------------------------------------------

TEST_F(PrintingTest, BeginAnswersReadySkipsAndReprints) {
  EXPECT_EQ(call("print_begin", {{"orderId", "o1"}, {"kind", "kitchen"}, {"automatic", true}})["answer"],
            Json::parse(R"({"outcome":"ready","jobId":"job1","reprint":false,"printedBefore":0})"));
  // The same ticket while its job is open, for anybody.
  for (bool automatic : {true, false}) {
    // Asking by hand overrides an earlier print but not an open job, so both ways are skipped with
    // the same reason.
    EXPECT_EQ(call("print_begin", {{"orderId", "o1"}, {"kind", "kitchen"}, {"automatic", automatic}})["answer"],
              Json::parse(R"({"outcome":"skipped","reason":"inProgress"})"));
  }
  // The other ticket of the order is its own.
  EXPECT_EQ(begin("o1", "receipt"), "job2");
  EXPECT_EQ(run("job1")["answer"]["status"], "sent");
  // begin asks by hand unless told otherwise, which is why it gets a job for a ticket that was
  // just printed.
  EXPECT_EQ(run(begin("o1"))["answer"]["status"], "sent");
  EXPECT_EQ(count("o1:kitchen"), 2u);
  EXPECT_EQ(call("print_begin", {{"orderId", "o1"}, {"kind", "kitchen"}, {"automatic", true}})["answer"],
            Json::parse(R"({"outcome":"skipped","reason":"alreadyPrinted"})"));
  // Skips used up no job number.
  EXPECT_EQ(call("print_begin", {{"orderId", "o1"}, {"kind", "kitchen"}, {"automatic", false}})["answer"],
            Json::parse(R"({"outcome":"ready","jobId":"job4","reprint":true,"printedBefore":2})"));
}

TEST_F(PrintingTest, BeginRefusesOrderIdsOutsideTheIdentifierRule) {
  // The ledger joins order and kind with a colon, as in "o1:kitchen", so an order id with a colon
  // of its own would make the key ambiguous. An id of 65 letters is too long, while 64 are
  // accepted below.
  for (const std::string& id : {std::string(""), std::string("a/b"), std::string(65, 'a'), std::string("a:b")}) {
    EXPECT_EQ(call("print_begin", {{"orderId", id}, {"kind", "kitchen"}, {"automatic", false}})["error"],
              error_of(ApiErrorKind::NotFound))
        << id;
  }
  begin(std::string(64, 'a'));
  begin("sample", "receipt");
  EXPECT_TRUE(call("print_begin", {{"orderId", "o"}, {"kind", "Kitchen"}, {"automatic", false}}).contains("refusal"));
}

TEST_F(PrintingTest, AJobLives89SecondsAndIsSweptByTheNextBegin) {
  const std::string kept = begin("o1");
  const std::string aged = begin("o2");
  // Both jobs were opened at the same moment of the test's clock, which moves only when advanced.
  // At 89.999 seconds the age still counts as 89 and the job runs; one millisecond later it is 90
  // and the job has expired.
  clocks_.advance(89s + 999ms);
  EXPECT_EQ(run(kept)["answer"]["status"], "sent");
  clocks_.advance(1ms);
  EXPECT_EQ(run(aged)["error"], expired_error());
  EXPECT_EQ(call("print_pdf_save",
                 {{"jobId", aged}, {"contentHeightMm", 50}, {"kind", "kitchen"}, {"orderLabel", "x"}})["error"],
            expired_error());
  // The aged job still blocks its ticket until a begin sweeps it.
  EXPECT_FALSE(begin("o2").empty());
}

TEST_F(PrintingTest, CancelClosesWithoutCountingAndUnknownJobsAreNoError) {
  const std::string job = begin("o1");
  EXPECT_EQ(call("print_cancel", {{"jobId", job}})["answer"], nullptr);
  EXPECT_EQ(call("print_cancel", {{"jobId", job}})["answer"], nullptr);
  EXPECT_EQ(call("print_cancel", {{"jobId", "job999"}})["answer"], nullptr);
  EXPECT_EQ(run(job)["error"], expired_error());
  EXPECT_EQ(count("o1:kitchen"), 0u);
  // Opening and cancelling write no ledger; the file appears with the first print that is counted.
  EXPECT_FALSE(std::filesystem::exists(config_ / "printed.json"));
}

// ---- printing --------------------------------------------------------------------------

TEST_F(PrintingTest, ASentTicketIsCountedOnceAndItsJobIsUsedUp) {
  const std::string job = begin("o1");
  EXPECT_EQ(run(job)["answer"], Json::parse(R"({"status":"sent","printer":"Kitchen","printerState":null})"));
  // Running takes the job out of use, so repeating the same call can't print the ticket a second
  // time.
  EXPECT_EQ(run(job)["error"], expired_error());
  ASSERT_EQ(pages_->prints().size(), 1u);
  EXPECT_EQ(pages_->prints()[0].printer, "Kitchen");
  auto ledger = store().ledger();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger["o1:kitchen"].count, 1u);
  // The ledger keeps the time as RFC 3339 text. It is parsed before comparing, so the check is on
  // the instant and not on its spelling.
  EXPECT_EQ(clock::parse_rfc3339(ledger["o1:kitchen"].last_at), clocks_.system());
  EXPECT_EQ(read_file(config_ / "printed.json"), write_ledger(ledger));
}

TEST_F(PrintingTest, ThePageFollowsThePaperAndTheTicketsHeight) {
  struct Case {
    const char* paper;
    double height;
    desktop::PageSetup page;
  };
  // A roll's page is the content plus 8 mm, kept between 40 and 1500: 120 gives 128, 20 would give
  // 28 and is raised to 40, and 2000 is cut to 1500. 100.4 gives 108.4, so nothing is rounded. A4
  // keeps its fixed page whatever the height.
  for (const Case& c : std::initializer_list<Case>{
           {"80", 120.0, {80, 128, 2}},
           {"80", 20.0, {80, 40, 2}},
           {"80", 2000.0, {80, 1500, 2}},
           {"58", 100.4, {58, 108.4, 2}},
           {"A4", 500.0, {210, 297, 10}},
       }) {
    call("print_set_prefs", {{"prefs", {{"paper", c.paper}}}});
    // The order is the same each time: the run before has closed its job, and a begin by hand
    // isn't stopped by the earlier count.
    run(begin("o1"), c.height);
    ASSERT_FALSE(pages_->prints().empty());
    EXPECT_EQ(pages_->prints().back().page, c.page) << c.paper << " " << c.height;
  }
}

TEST_F(PrintingTest, ANonFiniteHeightGivesTheShortestPage) {
  // NaN needs a case of its own because every comparison with it is false, so ordinary limits
  // could let it through as a page height.
  EXPECT_EQ(page_geometry(PaperSize::Roll80, std::nan("")), (desktop::PageSetup{80, 40, 2}));
  EXPECT_EQ(page_geometry(PaperSize::Roll58, -INFINITY), (desktop::PageSetup{58, 40, 2}));
}

// The refusals before the print server: the job is closed, nothing printed or counted.
TEST_F(PrintingTest, APrinterThatCannotPrintNowIsRefusedBeforeTheServer) {
  // Starts from a queue in good order and changes just the facts a case is about.
  auto facts = [](std::string name, int state, std::vector<std::string> reasons, bool accepting = true) {
    PrinterFacts f = queue(std::move(name));
    f.state = state;
    f.reasons = std::move(reasons);
    f.accepting = accepting;
    return f;
  };
  PrinterFacts pdf = queue("Office");
  // The driver's name alone marks this queue as a printer that writes files; "Office" gives no
  // hint of it.
  pdf.driver = "Generic PDF Printer";
  // In IPP, state 3 is idle, 4 is processing and 5 is stopped. Empty and Jammed are therefore
  // refused for their reasons and not for their state, and Refusing just because it takes no jobs,
  // which is reported as offline.
  printers_->set_printers({queue("Kitchen", true), facts("Paused", 5, {"paused"}),
                           facts("Empty", 3, {"media-empty-error"}), facts("Jammed", 4, {"media-jam-error"}),
                           facts("Refusing", 3, {}, false), pdf});
  struct Case {
    Json printer;
    bool automatic;
    const char* answer;
  };
  // Kitchen is the default here, yet "Gone" doesn't fall back to it: a chosen printer that is
  // missing is an answer of its own. "kitchen" is missing as well, since names must match in case.
  // Office is refused because the print is automatic and nobody is there to pick a file.
  for (const Case& c : std::initializer_list<Case>{
           {"Paused", false, R"({"status":"printerUnavailable","printer":"Paused","printerState":"paused"})"},
           {"Empty", true, R"({"status":"printerUnavailable","printer":"Empty","printerState":"paperOut"})"},
           {"Jammed", false, R"({"status":"printerUnavailable","printer":"Jammed","printerState":"paperJam"})"},
           {"Refusing", false, R"({"status":"printerUnavailable","printer":"Refusing","printerState":"offline"})"},
           {"Gone", false, R"({"status":"printerUnavailable","printer":"Gone","printerState":null})"},
           {"kitchen", false, R"({"status":"printerUnavailable","printer":"kitchen","printerState":null})"},
           {"Office", true, R"({"status":"needsPerson","printer":"Office","printerState":null})"},
       }) {
    call("print_set_prefs", {{"prefs", {{"printerName", c.printer}}}});
    const std::string job = begin("o1", "kitchen", c.automatic);
    EXPECT_EQ(run(job)["answer"], Json::parse(c.answer)) << c.printer;
    // A refused ticket has used up its job as well. This also frees o1 for the next case, whose
    // begin would otherwise be skipped as inProgress.
    EXPECT_EQ(run(job)["error"], expired_error()) << c.printer;
  }
  EXPECT_TRUE(pages_->prints().empty());
  EXPECT_TRUE(store().ledger().empty());
  // By hand, a printer that writes a file prints (and asks where to save).
  call("print_set_prefs", {{"prefs", {{"printerName", "Office"}}}});
  EXPECT_EQ(run(begin("o1"))["answer"]["status"], "sent");
}

TEST_F(PrintingTest, WithNoPrinterChosenAndNoDefaultNothingPrints) {
  // Replaces the list by one without a default. The queue is fine, but with no name in the
  // preferences nothing points to it, and a sole printer isn't picked by itself.
  printers_->set_printers({queue("Kitchen")});
  EXPECT_EQ(run(begin("o1"))["answer"],
            Json::parse(R"({"status":"printerUnavailable","printer":null,"printerState":null})"));
  printers_->set_printers({});
  EXPECT_EQ(run(begin("o1"))["answer"]["status"], "printerUnavailable");
}

TEST_F(PrintingTest, WhatThePagePrinterReportsIsWhatTheInterfaceHears) {
  // One result for each of the four runs below, in order. The empty one stands for a print that
  // ends without reporting an outcome.
  pages_->script_prints({PagePrint::PrinterUnavailable, PagePrint::Failed, std::nullopt, PagePrint::Sent});
  EXPECT_EQ(run(begin("o1"))["answer"],
            Json::parse(R"({"status":"printerUnavailable","printer":"Kitchen","printerState":null})"));
  EXPECT_EQ(run(begin("o1"))["answer"]["status"], "failed");
  EXPECT_EQ(run(begin("o1"))["answer"]["status"], "failed");  // no outcome at all
  // None of the three failures was counted, and each closed its job, or the next begin would have
  // had no job to run.
  EXPECT_EQ(count("o1:kitchen"), 0u);
  EXPECT_EQ(run(begin("o1"))["answer"]["status"], "sent");
  EXPECT_EQ(count("o1:kitchen"), 1u);
}

TEST_F(PrintingTest, APrintThatNeverFinishesFailsAtItsDeadlineAndALateSuccessIsNotCounted) {
  set_deadlines(300ms);
  pages_->hold(true);
  EXPECT_EQ(run(begin("o1"))["answer"]["status"], "failed");
  pages_->hold(false);
  // release tells how many held prints it let go. The 1 proves that the print was still waiting
  // after its command had answered, so the success really comes late.
  EXPECT_EQ(pages_->release(PagePrint::Sent), 1u);
  EXPECT_EQ(count("o1:kitchen"), 0u);
  // The ticket is free again, automatic printing included.
  EXPECT_EQ(run(begin("o1", "kitchen", true))["answer"]["status"], "sent");
}

TEST_F(PrintingTest, AHungPrintServerStallsNoPrintBeyondItsDeadline) {
  set_deadlines(300ms);
  const std::string job = begin("o1");
  printers_->set_hang(true);
  // A print server that doesn't answer gives an error and not a "failed" status. It is asked
  // before the job is taken, which is why the job is still open below.
  EXPECT_EQ(run(job)["error"], error_of(ApiErrorKind::Invalid));
  SessionSlot signed_in;
  signed_in.set(SessionUser{});
  // The two listing commands are called directly here, to hand them a short deadline of their own.
  // They need a signed-in user, hence the session slot filled by hand.
  EXPECT_EQ(print_printers(signed_in, printers_, 200ms).error(), ApiError(ApiErrorKind::Invalid));
  EXPECT_EQ(print_paper_support(signed_in, printers_, "Kitchen", 200ms).error(), ApiError(ApiErrorKind::Invalid));
  printers_->set_hang(false);
  // The job stays open for the interface to cancel, as before.
  EXPECT_EQ(call("print_begin", {{"orderId", "o1"}, {"kind", "kitchen"}, {"automatic", false}})["answer"]["reason"],
            "inProgress");
  // The very job that met the error prints once the server answers again.
  EXPECT_EQ(run(job)["answer"]["status"], "sent");
}

// ---- one ticket prints once --------------------------------------------------------------

TEST_F(PrintingTest, TwoRunsOfOneJobPrintOnce) {
  pages_->hold(true);
  const std::string job = begin("o1");
  auto first = call_async("print_run", {{"jobId", job}, {"contentHeightMm", 90}});
  // Waits until the first run is inside the page printer and so has taken the job. Without this
  // the second run could get there first and be the one that is held.
  ASSERT_TRUE(pages_->wait_held(1, 10s));
  EXPECT_EQ(run(job)["error"], expired_error());
  EXPECT_EQ(pages_->release(), 1u);
  EXPECT_EQ(first.get()["answer"]["status"], "sent");
  EXPECT_EQ(pages_->prints().size(), 1u);
  EXPECT_EQ(count("o1:kitchen"), 1u);
}

TEST_F(PrintingTest, APrintAndAPdfSaveOfOneJobNeverBothRun) {
  pages_->hold(true);
  const std::string job = begin("o1");
  auto printing = call_async("print_run", {{"jobId", job}, {"contentHeightMm", 90}});
  ASSERT_TRUE(pages_->wait_held(1, 10s));
  EXPECT_EQ(call("print_pdf_save",
                 {{"jobId", job}, {"contentHeightMm", 90}, {"kind", "kitchen"}, {"orderLabel", "x"}})["error"],
            expired_error());
  pages_->release();
  EXPECT_EQ(printing.get()["answer"]["status"], "sent");

  // The same the other way round: the save is held while rendering, and the print of its job is
  // refused.
  const std::string second = begin("o2");
  auto saving = call_async("print_pdf_save",
                           {{"jobId", second}, {"contentHeightMm", 90}, {"kind", "kitchen"}, {"orderLabel", "x"}});
  ASSERT_TRUE(pages_->wait_held(1, 10s));
  EXPECT_EQ(run(second)["error"], expired_error());
  pages_->release();
  EXPECT_EQ(saving.get()["answer"]["outcome"], "saved");
  // The one print is that of o1; the saved o2 adds neither a print nor a count.
  EXPECT_EQ(pages_->prints().size(), 1u);
  EXPECT_EQ(count("o2:kitchen"), 0u);
}

TEST_F(PrintingTest, ACancelDuringThePrintLeavesTheCountToThePrint) {
  pages_->hold(true);
  const std::string job = begin("o1", "kitchen", true);
  auto printing = call_async("print_run", {{"jobId", job}, {"contentHeightMm", 90}});
  ASSERT_TRUE(pages_->wait_held(1, 10s));
  // The cancel answers as usual but neither stops the print nor keeps it from being counted. If it
  // did, the paper would come out uncounted and automatic printing would repeat the ticket.
  EXPECT_EQ(call("print_cancel", {{"jobId", job}})["answer"], nullptr);
  pages_->release();
  EXPECT_EQ(printing.get()["answer"]["status"], "sent");
  EXPECT_EQ(count("o1:kitchen"), 1u);
}

TEST_F(PrintingTest, ABeginWhileAPrintRunsPast89SecondsDoesNotOpenTheTicketAgain) {
  pages_->hold(true);
  auto printing = call_async("print_run", {{"jobId", begin("o1", "kitchen", true)}, {"contentHeightMm", 90}});
  ASSERT_TRUE(pages_->wait_held(1, 10s));
  // Far beyond the age at which an idle job is swept. A job that is printing is spared, or the
  // begins below would open a second job for a ticket already on its way to the paper.
  clocks_.advance(300s);
  for (bool automatic : {true, false}) {
    EXPECT_EQ(
        call("print_begin", {{"orderId", "o1"}, {"kind", "kitchen"}, {"automatic", automatic}})["answer"]["reason"],
        "inProgress");
  }
  pages_->release();
  EXPECT_EQ(printing.get()["answer"]["status"], "sent");
  EXPECT_EQ(count("o1:kitchen"), 1u);
  // The ticket passes from inProgress to alreadyPrinted with no automatic begin getting through in
  // between.
  EXPECT_EQ(call("print_begin", {{"orderId", "o1"}, {"kind", "kitchen"}, {"automatic", true}})["answer"]["reason"],
            "alreadyPrinted");
}

TEST_F(PrintingTest, TheLedgerSurvivesARestartAndAutomaticPrintingSkipsWhatItHolds) {
  run(begin("o1", "kitchen", true));
  run(begin("sample", "receipt"));
  // The new start reads printed.json again, so the skip and the count below come from the file.
  start();
  EXPECT_EQ(call("print_begin", {{"orderId", "o1"}, {"kind", "kitchen"}, {"automatic", true}})["answer"]["reason"],
            "alreadyPrinted");
  EXPECT_EQ(count("sample:receipt"), 1u);
  // A printed.json that does not read starts an empty ledger.
  config_.write("printed.json", R"({"o1:kitchen":{"count":1}})");
  // The file is read at the start, so it has to be written before. Its entry has a count but no
  // time and isn't accepted as a record.
  start();
  EXPECT_TRUE(store().ledger().empty());
}

TEST_F(PrintingTest, WithoutAConfigurationFolderPrintsCountForTheRun) {
  // These options name no configuration folder, so preferences and ledger live in memory. Unlike
  // start(), start_desk leaves nobody signed in.
  start_desk(desk_options());
  sign_in();
  run(begin("o1"));
  EXPECT_EQ(count("o1:kitchen"), 1u);
  EXPECT_EQ(call("print_set_prefs", {{"prefs", {{"paper", "A4"}}}})["answer"]["paper"], "A4");
}

// ---- printers and paper ----------------------------------------------------------------

TEST_F(PrintingTest, PrintersAnswerTheSortedListingWithStates) {
  // No driver is set here: the name is enough to mark this queue as a file printer. The listing
  // below ignores case, since by bytes "office-pdf" would come after "Paused", and the second
  // Kitchen is dropped.
  PrinterFacts pdf = queue("office-pdf");
  PrinterFacts paused = queue("Paused");
  paused.state = 5;
  printers_->set_printers({queue("Kitchen"), pdf, queue("Bar58", true), paused, queue("Kitchen")});
  EXPECT_EQ(call("print_printers")["answer"], Json::parse(R"({
    "printers": ["Bar58", "Kitchen", "office-pdf", "Paused"],
    "defaultPrinter": "Bar58",
    "statuses": [
      {"name": "Bar58", "state": "ready", "filePrinter": false},
      {"name": "Kitchen", "state": "ready", "filePrinter": false},
      {"name": "office-pdf", "state": "ready", "filePrinter": true},
      {"name": "Paused", "state": "paused", "filePrinter": false}]})"));
}

TEST_F(PrintingTest, PaperSupportOfTheNamedOrTheDefaultPrinter) {
  // Sizes are in hundredths of a millimetre: 21000 by 29700 is A4, 8000 is the width of the 80 mm
  // roll and 5800 that of the 58 mm one.
  printers_->set_paper("Kitchen", {{21000, 29700}, {8000, 32760}});
  printers_->set_paper("Bar58", {{5800, 20000}});
  // With null the default printer is asked, which is Kitchen in the fixture's list. It offers no
  // width of 5800, so mm58 is false although the printer is known.
  EXPECT_EQ(call("print_paper_support", {{"printer", nullptr}})["answer"],
            Json::parse(R"({"known":true,"a4":true,"mm80":true,"mm58":false})"));
  EXPECT_EQ(call("print_paper_support")["answer"], call("print_paper_support", {{"printer", "Kitchen"}})["answer"]);
  EXPECT_EQ(call("print_paper_support", {{"printer", "Bar58"}})["answer"],
            Json::parse(R"({"known":true,"a4":false,"mm80":false,"mm58":true})"));
  const Json unknown = Json::parse(R"({"known":false,"a4":false,"mm80":false,"mm58":false})");
  EXPECT_EQ(call("print_paper_support", {{"printer", "Gone"}})["answer"], unknown);
  // An empty name is a printer that doesn't exist and not a request for the default; null or
  // leaving the argument out asks for that.
  EXPECT_EQ(call("print_paper_support", {{"printer", ""}})["answer"], unknown);
  printers_->set_printers({queue("Kitchen")});
  EXPECT_EQ(call("print_paper_support", {{"printer", nullptr}})["answer"], unknown) << "no default printer";
}

// The printing rows: what the argument step refuses and takes, and the parts each row takes.
TEST_F(PrintingTest, TheRowsCheckTheirArguments) {
  // Each of these differs from a valid call in one argument: a number sent as text, a kind in the
  // wrong case or of the wrong type, a paper that isn't one of the texts allowed, and a record
  // that is no object.
  const std::vector<std::pair<std::string, nlohmann::json>> refused = {
      {"print_run", {{"jobId", "job1"}, {"contentHeightMm", "12"}}},
      {"print_begin", {{"orderId", "o"}, {"kind", "Kitchen"}, {"automatic", true}}},
      {"print_begin", {{"orderId", "o"}, {"kind", 0}, {"automatic", true}}},
      {"print_set_prefs", {{"prefs", {{"paper", "a4"}}}}},
      {"print_set_prefs", {{"prefs", {{"paper", 80}}}}},
      {"print_set_prefs", {{"prefs", "x"}}},
  };
  // check tests the arguments without running the command and answers a message, or nothing when
  // they are fine. The job and order named here therefore needn't exist.
  for (const auto& [name, args] : refused) EXPECT_TRUE(app_->check(name, args)) << name << ' ' << args.dump();
  EXPECT_EQ(app_->check("print_begin", {{"orderId", "o"}, {"kind", "Kitchen"}, {"automatic", true}}),
            "command print_begin: argument \"kind\" must be \"kitchen\" or \"receipt\"");
  EXPECT_EQ(app_->check("print_set_prefs", {{"prefs", "x"}}),
            "command print_set_prefs: argument \"prefs\" must be a PrintPrefs record");
  // The counterparts that must pass: null is a valid printer name, and a whole number such as 12
  // is taken for the height although it is a fractional value.
  const std::vector<std::pair<std::string, nlohmann::json>> accepted = {
      {"print_begin", {{"orderId", "o"}, {"kind", "receipt"}, {"automatic", false}}},
      {"print_set_prefs", {{"prefs", {{"paper", "A4"}, {"printerName", nullptr}}}}},
      {"print_run", {{"jobId", "job1"}, {"contentHeightMm", 12}}},
  };
  for (const auto& [name, args] : accepted) {
    EXPECT_EQ(app_->check(name, args), std::nullopt) << name << ' ' << args.dump();
  }

  const auto* begin = commands::find_command("print_begin");
  ASSERT_NE(begin, nullptr);
  ASSERT_EQ(begin->args.size(), 3u);
  EXPECT_EQ(begin->args[0].key, "orderId");
  EXPECT_EQ(begin->args[1].key, "kind");
  EXPECT_EQ(begin->args[1].type, commands::ArgType::Choice);
  EXPECT_EQ(begin->args[2].key, "automatic");
  const auto names = [](const commands::CommandSpec* spec) {
    std::vector<std::string_view> out;
    for (const auto& need : spec->parts) out.push_back(need.name);
    return out;
  };
  // print_cancel takes the store and not AppState, which fits its working with nobody signed in. A
  // new part in either row has to be added here in the same order.
  EXPECT_THAT(names(begin), ::testing::ElementsAre("AppState", "PrintStore"));
  EXPECT_THAT(names(commands::find_command("print_cancel")), ::testing::ElementsAre("PrintStore"));
}

}  // namespace
}  // namespace tavrena::testing
