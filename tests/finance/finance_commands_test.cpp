// The four finance commands through the real dispatcher against the platform double: who may
// ask, what is sent (and that nothing is sent before the checks pass), how the answers reach
// the interface, the export into a real Downloads folder and the reveal of the last one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "base/log.hpp"
#include "finance/export.hpp"
#include "finance_test_support.hpp"

namespace tavrena::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string kXlsx(finance::kSpreadsheetType);
const std::string kSheet = std::string(finance::kZipSignature) + "\x14\x00 the workbook";

// A 200 answer with the spreadsheet content type; the tests vary the body and the headers, so one
// refused here is refused for its bytes.
Fault spreadsheet(std::string body, HeaderList headers = {}) {
  return Fault::raw(200, std::move(body), kXlsx, std::move(headers));
}

using FinanceCommands = FinanceDeskTest;

// ---- who may ask, and what is checked before anything is sent ---------------------------

TEST_F(FinanceCommands, StaffIsRefusedWhateverThePeriodAndNothingIsSent) {
  // Replaces the session the fixture starts with, which the tests that load pages rely on.
  sign_in_locally("STAFF");
  for (const char* command : {"report_load", "finance_load", "report_export"}) {
    // One usable period, one unknown preset and one empty query. All three must give the same
    // refusal, which shows that the role is judged before the period.
    for (const auto& query :
         {nlohmann::json{{"preset", "today"}}, nlohmann::json{{"preset", "never"}}, nlohmann::json::object()}) {
      EXPECT_EQ(error_of(call(command, with_query(query))),
                error_record("forbidden", "Bu bo'lim faqat restoran rahbari uchun."))
          << command << " " << query.dump();
    }
  }
  EXPECT_THAT(sent(), IsEmpty());
  // Checked besides the requests, since an export refused too late could still have left a file.
  EXPECT_TRUE(fs::is_empty(downloads_dir_.path()));
}

TEST_F(FinanceCommands, NobodySignedInIsNoSession) {
  sign_out_locally();
  for (const char* command : {"report_load", "finance_load", "report_export"}) {
    // No message is expected here, unlike the refusal for staff, which carries its own sentence.
    EXPECT_EQ(error_of(call(command, with_query({{"preset", "today"}}))), error_record("noSession")) << command;
  }
  EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(FinanceCommands, ARefusedPeriodIsAnsweredWithItsSentenceAndNothingIsSent) {
  for (const char* command : {"report_load", "finance_load", "report_export"}) {
    // Both ends count: 31 days of January, 29 of February in the leap year 2024, 31 of March and 2
    // of April make 93, one more than allowed.
    EXPECT_EQ(error_of(call(command, with_query({{"from", "2024-01-01"}, {"to", "2024-04-02"}}))),
              error_record("invalid", "Davr 92 kundan oshmasin."))
        << command;
  }
  EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(FinanceCommands, AMistypedQueryIsRefusedByTheShellBeforeTheCommandRuns) {
  sign_in_locally("STAFF");  // the refusal comes before the role check
  // Covers a query that is missing, null, a string or a number, and then fields of the wrong type
  // inside a proper object.
  for (const auto& args : {nlohmann::json::object(), nlohmann::json{{"query", nullptr}},
                           nlohmann::json{{"query", "today"}}, nlohmann::json{{"query", 5}},
                           nlohmann::json{{"query", {{"preset", 1}}}}, nlohmann::json{{"query", {{"from", false}}}}}) {
    const auto answer = call("finance_load", args);
    // A refusal is a different key from the error a command answers with. Had the command run, the
    // staff session would have produced an error instead.
    EXPECT_TRUE(answer.contains("refusal")) << args.dump() << " → " << answer.dump();
  }
  EXPECT_THAT(sent(), IsEmpty());
}

// ---- finance_load --------------------------------------------------------------------------

TEST_F(FinanceCommands, FinanceAsksThePageThenTheSwitchesAndAnswersBoth) {
  // The page brings a payment status of its own, marked "stale", so the test can tell whether the
  // separately fetched switches replace it.
  platform_.script("GET", "/api/restaurant/finance",
                   Fault::respond(200, Json{{"period", {{"from", "2024-05-01"}, {"to", "2024-05-31"}, {"days", 31}}},
                                            {"restaurant", {{"balance", -1500}, {"currentRateBps", 1250}}},
                                            {"paymentStatus", {{"methods", {{{"id", "stale"}}}}}}}));
  platform_.script("GET", "/api/payments/methods",
                   Fault::respond(200, Json{{"methods", {{{"id", "cash"}, {"available", true}}}}}));
  const auto answer = call("finance_load", with_query({{"from", "2024-05-01"}, {"to", "2024-05-31"}}));
  ASSERT_TRUE(answer.contains("answer")) << answer.dump();
  // The matcher is ordered: the page has to be asked before the switches.
  EXPECT_THAT(sent(),
              ElementsAre("GET /api/restaurant/finance?from=2024-05-01&to=2024-05-31", "GET /api/payments/methods"));
  const auto& f = answer["answer"];
  // Comparing the dumped text also pins the order of the keys, which comparing parsed objects
  // might not.
  EXPECT_EQ(f["period"].dump(), R"({"from":"2024-05-01","to":"2024-05-31","days":31})");
  EXPECT_EQ(f["restaurant"]["balance"], -1500);
  // The switches were served without a catalog, and the answer fills in an empty list for it.
  EXPECT_EQ(f["paymentStatus"].dump(), R"({"methods":[{"id":"cash","available":true}],"catalog":[]})");
}

TEST_F(FinanceCommands, SwitchesThatCannotBeReadLeaveThePageWithoutThem) {
  // The page has a readable payment status, so a null in the answer proves that the page's own
  // copy is not used as a fallback.
  const Json page{{"paymentStatus", {{"methods", Json::array()}, {"catalog", Json::array()}}}};
  platform_.script("GET", "/api/restaurant/finance", Fault::respond(200, page), 3);
  // One kind of failure per round: an error status, a body that is not JSON, and JSON that repeats
  // a key. The page is scripted for three uses to match.
  platform_.script("GET", "/api/payments/methods", Fault::respond(500, Json{{"error", "down"}}));
  platform_.script("GET", "/api/payments/methods", Fault::raw(200, "not json"));
  platform_.script("GET", "/api/payments/methods", Fault::raw(200, R"({"methods":[],"methods":[]})"));
  for (int i = 0; i < 3; ++i) {
    const auto answer = call("finance_load", with_query({{"preset", "today"}}));
    ASSERT_TRUE(answer.contains("answer")) << answer.dump();
    // The number printed on failure is the round, and so tells which of the three bad answers was
    // let through.
    EXPECT_TRUE(answer["answer"]["paymentStatus"].is_null()) << i;
  }
}

TEST_F(FinanceCommands, AnUnreadablePageIsMalformedAndTheSwitchesAreNotAsked) {
  platform_.script("GET", "/api/restaurant/finance", Fault::raw(200, R"({"ledger":null})"));
  EXPECT_EQ(error_of(call("finance_load", with_query({{"preset", "last7"}}))), error_record("malformed"));
  // Only the page was requested. With no usable page there is nothing to add the switches to.
  EXPECT_THAT(sent(), ElementsAre("GET /api/restaurant/finance?preset=last7"));
}

TEST_F(FinanceCommands, APlatformRefusalOfThePageIsAnsweredByItsStatus) {
  // The header carries the delay as text, "30", and the error must give it as the number 30.
  platform_.script("GET", "/api/restaurant/finance",
                   Fault::respond(429, Json{{"error", "Sekinroq."}}, {{"Retry-After", "30"}}));
  auto e = error_of(call("finance_load", with_query({{"preset", "today"}})));
  EXPECT_EQ(e["kind"], "rateLimited");
  EXPECT_EQ(e["message"], "Sekinroq.");
  EXPECT_EQ(e["status"], 429);
  EXPECT_EQ(e["retryAfterSeconds"], 30);
}

TEST_F(FinanceCommands, ASessionEndingOnTheSwitchesStillAnswersThePage) {
  platform_.script("GET", "/api/restaurant/finance", Fault::respond(200, Json::object()));
  // The 401 comes from the second request, after the page has already been read successfully.
  platform_.script("GET", "/api/payments/methods", Fault::respond(401, Json{{"error", "Sessiya tugadi."}}));
  const auto answer = call("finance_load", with_query({{"preset", "today"}}));
  ASSERT_TRUE(answer.contains("answer")) << answer.dump();
  EXPECT_TRUE(answer["answer"]["paymentStatus"].is_null());
  // Two things are wanted at once: the page is still answered, and the interface hears of the
  // ended session exactly once.
  int expired = 0;
  for (const auto& e : app_->shell().events()) expired += e.name == "session:expired" ? 1 : 0;
  EXPECT_EQ(expired, 1);
}

// ---- report_load ---------------------------------------------------------------------------

TEST_F(FinanceCommands, TheReportIsAnsweredUnwrappedAndAnUnchangedOneComesFromTheCache) {
  // The platform wraps the report in a "report" key, which the command has to take off.
  const Json body{{"report", {{"generatedAt", "2024-05-31T19:00:00Z"}, {"totals", {{"orders", 12}}}, {"surplus", 1}}}};
  platform_.script("GET", "/api/restaurant/report", Fault::respond(200, body, {{"ETag", "\"r-1\""}}));
  // The 304 has no body, so the second answer can equal the first only if it was rebuilt from what
  // the client kept.
  platform_.script("GET", "/api/restaurant/report", Fault::raw(304, ""));
  const auto first = call("report_load", with_query({{"preset", "thisMonth"}}));
  const auto second = call("report_load", with_query({{"preset", "thisMonth"}}));
  ASSERT_TRUE(first.contains("answer")) << first.dump();
  EXPECT_EQ(first["answer"]["generatedAt"], "2024-05-31T19:00:00Z");
  EXPECT_EQ(first["answer"]["totals"]["orders"], 12);
  EXPECT_FALSE(first["answer"].contains("report"));
  EXPECT_EQ(second, first);
  const auto journal = platform_.journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].target, "/api/restaurant/report?preset=thisMonth");
  // The tag goes back with its quotes, exactly as the platform sent it.
  EXPECT_EQ(journal[1].header("If-None-Match"), "\"r-1\"");
}

TEST_F(FinanceCommands, AnUnreadableReportIsMalformedAndNotKept) {
  // The ETag makes this answer a candidate for the cache. If it were kept, a later 304 would bring
  // the unreadable report back.
  platform_.script("GET", "/api/restaurant/report",
                   Fault::raw(200, R"({"report":{"dishes":null}})", "application/json", {{"ETag", "\"bad\""}}));
  EXPECT_EQ(error_of(call("report_load", with_query({{"preset", "today"}}))), error_record("malformed"));
  EXPECT_EQ(app_->part<ApiClient>().cached_paths(), 0u);
}

// ---- report_export and report_reveal_export ---------------------------------------------------

TEST_F(FinanceCommands, AnExportIsSavedInDownloadsWithTheServedBytesAndCanBeRevealed) {
  // Collects the logger's latest 16 messages, so the test can look for the line about the export.
  auto log = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  logger("module_commands")->sinks().push_back(log);
  // The served name has a path in front and a space inside. The saved name loses both but keeps
  // the upper-case extension. The answer is scripted twice so that the second export meets a taken
  // name.
  platform_.script("GET", "/api/restaurant/report/export",
                   spreadsheet(kSheet, {{"Content-Disposition", "attachment; filename=\"../x/Hisobot 2024-05.XLSX\""}}),
                   2);
  const auto first = call("report_export", with_query({{"preset", "lastMonth"}}));
  const auto second = call("report_export", with_query({{"preset", "lastMonth"}}));
  // Takes off the last sink, which is the one added above, so nothing may add another in between.
  // It comes before the assertions, because a failing ASSERT would return and leave the sink
  // attached.
  logger("module_commands")->sinks().pop_back();

  ASSERT_TRUE(first.contains("answer")) << first.dump();
  // Compared as text to fix the order of the fields as well as their values.
  EXPECT_EQ(first["answer"].dump(), nlohmann::ordered_json({{"fileName", "Hisobot2024-05.XLSX"},
                                                            {"folder", downloads_dir_.path().string()},
                                                            {"bytes", kSheet.size()}})
                                        .dump());
  EXPECT_EQ(second["answer"]["fileName"], "Hisobot2024-05 (2).XLSX");
  EXPECT_EQ(downloads_dir_.read("Hisobot2024-05.XLSX"), kSheet);
  EXPECT_EQ(downloads_dir_.read("Hisobot2024-05 (2).XLSX"), kSheet);
  const auto journal = platform_.journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].target, "/api/restaurant/report/export?preset=lastMonth");
  // The request asks for the spreadsheet type explicitly.
  EXPECT_EQ(journal[0].header("Accept"), kXlsx);
  EXPECT_THAT(
      log->last_formatted(),
      ::testing::Contains(::testing::HasSubstr("report exported (" + std::to_string(kSheet.size()) + " bytes)")));

  EXPECT_EQ(call("report_reveal_export"), nlohmann::ordered_json({{"answer", nullptr}}));
  // The second export is the one revealed: a later success replaces the remembered file.
  EXPECT_THAT(downloads_->revealed(), ElementsAre(downloads_dir_ / "Hisobot2024-05 (2).XLSX"));
}

TEST_F(FinanceCommands, WithoutAServerNameTheDefaultNameIsNumbered) {
  // Without a Content-Disposition header the name comes from the default, and the second save is
  // numbered from 2.
  platform_.script("GET", "/api/restaurant/report/export", spreadsheet(kSheet), 2);
  EXPECT_EQ(call("report_export", with_query({{"preset", "today"}}))["answer"]["fileName"], "tavrena-hisobot.xlsx");
  EXPECT_EQ(call("report_export", with_query({{"preset", "today"}}))["answer"]["fileName"], "tavrena-hisobot (2).xlsx");
}

TEST_F(FinanceCommands, TwoExportsAtOnceGiveTwoFilesUnderTwoNames) {
  // Both answers are delayed by 200 ms so that the two exports overlap. The differing last letter
  // shows whose bytes ended up in which file.
  platform_.script("GET", "/api/restaurant/report/export",
                   spreadsheet(kSheet + "A").after(std::chrono::milliseconds(200)));
  platform_.script("GET", "/api/restaurant/report/export",
                   spreadsheet(kSheet + "B").after(std::chrono::milliseconds(200)));
  nlohmann::ordered_json a, b;
  std::thread t1([&] { a = call("report_export", with_query({{"preset", "today"}})); });
  std::thread t2([&] { b = call("report_export", with_query({{"preset", "today"}})); });
  t1.join();
  t2.join();
  // Has to be an ASSERT: the reads below use the file names in the answers and dereference the
  // results.
  ASSERT_TRUE(a.contains("answer") && b.contains("answer")) << a.dump() << b.dump();
  EXPECT_NE(a["answer"]["fileName"], b["answer"]["fileName"]);
  const std::string a_bytes = *downloads_dir_.read(a["answer"]["fileName"].get<std::string>());
  const std::string b_bytes = *downloads_dir_.read(b["answer"]["fileName"].get<std::string>());
  EXPECT_NE(a_bytes, b_bytes);
  // Either thread may get either answer, so only the pair of contents is fixed, not which file
  // holds which.
  EXPECT_THAT((std::vector<std::string>{a_bytes, b_bytes}),
              ::testing::UnorderedElementsAre(kSheet + "A", kSheet + "B"));
}

TEST_F(FinanceCommands, WhatIsNotASpreadsheetIsRefusedAndNothingIsSaved) {
  struct Case {
    const char* what;
    Fault fault;
  };
  // The first two cases have an acceptable body and fail on the content type alone; the next two
  // have the right type and fail on the first four bytes. The last has both right and is over the
  // limit by the length of kSheet.
  const std::vector<Case> cases = {
      {"another content type", Fault::raw(200, kSheet, "application/pdf")},
      {"no content type", Fault::raw(200, kSheet, "")},
      {"three bytes", spreadsheet("PK\x03")},
      {"no ZIP signature", spreadsheet("<html>not a workbook</html>")},
      {"more than 25 MiB", spreadsheet(kSheet + std::string(finance::kMaxExportBytes, 'x'))},
  };
  for (const auto& c : cases) {
    platform_.script("GET", "/api/restaurant/report/export", c.fault);
    EXPECT_EQ(error_of(call("report_export", with_query({{"preset", "today"}}))), error_record("invalid")) << c.what;
  }
  EXPECT_TRUE(fs::is_empty(downloads_dir_.path()));
  // The platform did answer, so a refused body must not make the client believe it is offline.
  EXPECT_FALSE(app_->part<ApiClient>().offline());
}

TEST_F(FinanceCommands, AWorkbookCutOffOnTheWayLeavesNoFileAndTheNextExportTakesThePlainName) {
  // Half of a large body has reached the disk when the answer breaks off.
  platform_.script("GET", "/api/restaurant/report/export",
                   Fault::truncated(200, kSheet + std::string(4u << 20, 'x'), kXlsx));
  const auto cut = call("report_export", with_query({{"preset", "today"}}));
  // Only the first 300 characters are printed, as a dump could be very long.
  ASSERT_TRUE(cut.contains("error")) << cut.dump().substr(0, 300);
  EXPECT_TRUE(fs::is_empty(downloads_dir_.path()));
  platform_.script("GET", "/api/restaurant/report/export", spreadsheet(kSheet));
  // Getting the plain name without a number shows that the broken download did not leave that name
  // taken.
  EXPECT_EQ(call("report_export", with_query({{"preset", "today"}}))["answer"]["fileName"], "tavrena-hisobot.xlsx");
  EXPECT_EQ(downloads_dir_.read("tavrena-hisobot.xlsx"), kSheet);
}

TEST_F(FinanceCommands, AnotherContentTypeIsRefusedOnItsHeadWithoutWaitingForTheBody) {
  // The body is held back until the refusal has come (or ten seconds passed): a client that
  // waited for it would only answer once it went out.
  platform_.script("GET", "/api/restaurant/report/export", Fault::stalled(200, kSheet, "text/html"));
  EXPECT_EQ(error_of(call("report_export", with_query({{"preset", "today"}}))), error_record("invalid"));
  // Has to be read before the release below, which lets the body go; zero here means the refusal
  // needed the headers only.
  EXPECT_EQ(platform_.stalled_bodies_sent(), 0u);
  platform_.release_stalled();
  EXPECT_TRUE(fs::is_empty(downloads_dir_.path()));
}

TEST_F(FinanceCommands, ExactlyTheLargestBodyAndExactlyTheSignatureAreSaved) {
  // The filler makes up the difference, so the body is exactly at the limit, which is still
  // allowed.
  const std::string largest = kSheet + std::string(finance::kMaxExportBytes - kSheet.size(), 'x');
  platform_.script("GET", "/api/restaurant/report/export", spreadsheet(largest));
  // The smallest accepted body is the signature alone. The parameter after the content type checks
  // that only the type itself is compared.
  platform_.script("GET", "/api/restaurant/report/export",
                   Fault::raw(200, std::string(finance::kZipSignature), kXlsx + "; charset=binary"));
  const auto big = call("report_export", with_query({{"preset", "today"}}));
  ASSERT_TRUE(big.contains("answer")) << big.dump().substr(0, 300);
  EXPECT_EQ(big["answer"]["bytes"], finance::kMaxExportBytes);
  // The size on disk is checked too, as the answer's number alone would not reveal a short write.
  EXPECT_EQ(fs::file_size(downloads_dir_ / "tavrena-hisobot.xlsx"), finance::kMaxExportBytes);
  const auto tiny = call("report_export", with_query({{"preset", "today"}}));
  // The signature is 4 bytes long, and the answer reports just those.
  EXPECT_EQ(tiny["answer"]["bytes"], 4);
}

TEST_F(FinanceCommands, WithoutADownloadsFolderTheExportSaysSo) {
  // Here the desktop names no folder at all, as opposed to naming one that does not exist.
  downloads_->set_folder(std::nullopt);
  platform_.script("GET", "/api/restaurant/report/export", spreadsheet(kSheet));
  EXPECT_EQ(error_of(call("report_export", with_query({{"preset", "today"}}))),
            error_record("invalid", "Yuklab olish papkasi topilmadi."));
  // The download itself went well.
  EXPECT_EQ(app_->part<ApiClient>().last_error_kind(), std::nullopt);
}

// The desktop names a Downloads folder that is not there, or a file stands in its place: the
// export says there is no Downloads folder, and neither creates one nor writes elsewhere.
TEST_F(FinanceCommands, AFolderThatIsGoneIsNotCreatedAndTheExportSaysItIsMissing) {
  // The temporary stream closes at the end of this statement, so the file is in place before the
  // loop uses its path.
  std::ofstream(downloads_dir_ / "a-file") << "not a folder";
  for (const auto& folder : {downloads_dir_ / "Downloads", downloads_dir_ / "a-file"}) {
    downloads_->set_folder(folder);
    platform_.script("GET", "/api/restaurant/report/export", spreadsheet(kSheet));
    EXPECT_EQ(error_of(call("report_export", with_query({{"preset", "today"}}))),
              error_record("invalid", "Yuklab olish papkasi topilmadi."))
        << folder;
  }
  EXPECT_FALSE(fs::exists(downloads_dir_ / "Downloads"));
  // The file standing in the folder's place must still be a plain file and not have been replaced
  // by a folder.
  EXPECT_TRUE(fs::is_regular_file(downloads_dir_ / "a-file"));
}

TEST_F(FinanceCommands, RevealBeforeAnyExportIsNotFound) {
  EXPECT_EQ(error_of(call("report_reveal_export")), error_record("notFound"));
  EXPECT_THAT(downloads_->revealed(), IsEmpty());
}

TEST_F(FinanceCommands, RevealShowsTheLastGoodExportAndNotAFileThatIsGone) {
  platform_.script("GET", "/api/restaurant/report/export", spreadsheet(kSheet));
  // The second body lacks the signature and is refused. A failed export must leave the remembered
  // file as it was.
  platform_.script("GET", "/api/restaurant/report/export", spreadsheet("nope"));
  ASSERT_TRUE(call("report_export", with_query({{"preset", "today"}})).contains("answer"));
  ASSERT_TRUE(call("report_export", with_query({{"preset", "today"}})).contains("error"));
  // Reveal needs no session: the slot outlives sign-outs.
  sign_out_locally();
  EXPECT_EQ(call("report_reveal_export"), nlohmann::ordered_json({{"answer", nullptr}}));
  // The file from the first export is shown, although a failed one came after it.
  EXPECT_THAT(downloads_->revealed(), ElementsAre(downloads_dir_ / "tavrena-hisobot.xlsx"));

  // From here on the desktop refuses to open anything. While the file exists, that gives
  // "invalid".
  downloads_->fail_reveals_with("no file manager and no folder opener");
  EXPECT_EQ(error_of(call("report_reveal_export")), error_record("invalid"));

  fs::remove(downloads_dir_ / "tavrena-hisobot.xlsx");
  // A folder under the same name does not pass for the exported file. The answer is "notFound"
  // although reveals are still set to fail, so the file is checked before the desktop is asked.
  fs::create_directory(downloads_dir_ / "tavrena-hisobot.xlsx");
  EXPECT_EQ(error_of(call("report_reveal_export")), error_record("notFound"));
  fs::remove(downloads_dir_ / "tavrena-hisobot.xlsx");
  // With nothing left at that path the answer is the same as for the folder.
  EXPECT_EQ(error_of(call("report_reveal_export")), error_record("notFound"));
}

}  // namespace
}  // namespace tavrena::testing
