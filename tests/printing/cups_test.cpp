// Printing against a real print server: the private cupsd of with_cupsd.sh with its queues
// (Kitchen 80 mm + A4 and the default, Bar58, Office-PDF landscape A4, aux, Paused, Rejecting).
// The listing and paper through libcups, the commands of the headless app, and the headless
// tool driven from outside as a person at a terminal would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "app/headless.hpp"
#include "demo_data.hpp"
#include "desktop/printing/printer_source.hpp"
#include "platform_double.hpp"
#include "printing/printer_listing.hpp"
#include "temp_dir.hpp"
#include "test_paths.hpp"

// posix_spawn is handed this list, so the tool started below inherits the test's own environment,
// with CUPS_SERVER among it.
extern char** environ;

namespace tavrena::testing {
namespace {

using namespace std::chrono_literals;

// GTEST_SKIP in SetUp keeps the test body from running, so without a print server the tests here
// are reported as skipped and not as failed. The source is made while the fixture is constructed,
// before that check, and each test gets one of its own.
class Cups : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("CUPS_SERVER") == nullptr) GTEST_SKIP() << "needs the private print server of with_cupsd.sh";
  }
  std::shared_ptr<desktop::PrinterSource> source_ = desktop::make_cups_printer_source();
};

TEST_F(Cups, TheQueuesAreListedSortedWithTheirStatesAndTheDefault) {
  // The expected order ignores case: by plain byte values "Bar58" would come before "aux".
  const auto listing = build_listing(source_->printers());
  EXPECT_EQ(listing.printers,
            (std::vector<std::string>{"aux", "Bar58", "Kitchen", "Office-PDF", "Paused", "Rejecting"}));
  EXPECT_EQ(listing.default_printer, "Kitchen");
  // The last field is the one the JSON answer calls filePrinter; Office-PDF is the one queue here
  // that has it set. A queue that rejects jobs is listed as Offline, not as Paused.
  EXPECT_THAT(listing.statuses, ::testing::ElementsAre(PrinterEntry{"aux", PrinterState::Ready, false},
                                                       PrinterEntry{"Bar58", PrinterState::Ready, false},
                                                       PrinterEntry{"Kitchen", PrinterState::Ready, false},
                                                       PrinterEntry{"Office-PDF", PrinterState::Ready, true},
                                                       PrinterEntry{"Paused", PrinterState::Paused, false},
                                                       PrinterEntry{"Rejecting", PrinterState::Offline, false}));
}

TEST_F(Cups, EachQueueOffersItsPaper) {
  // The fields are known, a4, mm80 and mm58, in that order, as the JSON answer of
  // print_paper_support shows further down. Bar58's {true, false, false, true} thus reads: sizes
  // known, 58 mm only.
  auto support = [&](const std::string& name) { return paper_support_from_sizes(source_->paper_sizes(name)); };
  EXPECT_EQ(support("Kitchen"), (PaperSupport{true, true, true, false}));
  EXPECT_EQ(support("Bar58"), (PaperSupport{true, false, false, true}));
  EXPECT_EQ(support("Office-PDF"), (PaperSupport{true, false, false, false})) << "A4 on its side is not A4";
  EXPECT_EQ(support("aux"), (PaperSupport{true, false, true, false}));
  // A queue that does not exist and an empty name both give the default value, not an error.
  EXPECT_EQ(support("Nowhere"), PaperSupport{});
  EXPECT_EQ(support(""), PaperSupport{});
}

TEST_F(Cups, ANewerJobNumberShowsThatAQueueTookAJob) {
  const auto before = source_->newest_job("aux");
  ASSERT_TRUE(before);
  ASSERT_EQ(std::system("echo ticket | lp -d aux >/dev/null"), 0);
  const auto after = source_->newest_job("aux");
  ASSERT_TRUE(after);
  // Greater, not one more: CUPS numbers jobs across the whole server, so a job on another queue
  // may take a number in between.
  EXPECT_GT(*after, *before);
  // A queue that refuses jobs never shows a newer one.
  const auto refused_before = source_->newest_job("Rejecting");
  EXPECT_NE(std::system("echo ticket | lp -d Rejecting >/dev/null 2>&1"), 0);
  // The two answers are compared whole, without being dereferenced, so this holds whatever the
  // first reading was.
  EXPECT_EQ(source_->newest_job("Rejecting"), refused_before);
}

// ---- the headless tool, driven from outside ------------------------------------------------

// tavrena-invoke with pipes on its standard input and output.
class Tool {
 public:
  // The child gets in[0] as its input and out[1] as its output, and closes the parent's two ends.
  // Were in[1] left open in the child, it would hold a write end of its own input and never see
  // end of file there.
  Tool(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> all{test_paths::invoke()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of `all`, so `all` must not change or go away before the spawn.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The parent has just closed its copy of out[1]. That lets a tool that exits show up as end of
    // file on out_, where a copy left open would keep call waiting for good.
    in_ = ::fdopen(in[1], "w");
    out_ = ::fdopen(out[0], "r");
  }
  // The input is closed first, then the child is ended and reaped, and its output last, so the
  // child does not write into a pipe without a reader while it goes down. The test on pid_ matters
  // because kill with -1 would signal every process the user may signal.
  ~Tool() {
    if (in_ != nullptr) std::fclose(in_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ != nullptr) std::fclose(out_);
  }
  // Sends one command and answers its answer line (event lines are skipped).
  nlohmann::json call(const std::string& line) {
    std::fprintf(in_, "%s\n", line.c_str());
    // A stream on a pipe is fully buffered: without the flush the command would stay in this
    // process while fgets waits for its answer.
    std::fflush(in_);
    char buf[1 << 16];
    while (std::fgets(buf, sizeof buf, out_) != nullptr) {
      // With exceptions off, a line that is not JSON parses to a discarded value, which is no
      // object, and is passed over like an event line.
      auto j = nlohmann::json::parse(buf, nullptr, false);
      if (j.is_object() && !j.contains("event")) return j;
    }
    // The output ended without an answer. contains("answer") is false on this null, so the login
    // check would stop the test.
    return nullptr;
  }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

TEST_F(Cups, TheHeadlessToolListsPrintsAndSavesWithoutAWindow) {
  PlatformDouble platform;
  demo::seed(platform);
  platform.start();
  TempDir config;
  TempDir saves;
  // Declared last and so destroyed first: the tool is gone before its folders are removed and the
  // platform double goes away.
  Tool tool({platform.origin(), "--config", config.path().string(), "--save-dir", saves.path().string()});
  ASSERT_TRUE(tool.call(R"(login {"login":"kassir","password":"demo1234"})").contains("answer"));

  const auto printers = tool.call("print_printers {}")["answer"];
  EXPECT_EQ(printers["printers"].size(), 6u);
  EXPECT_EQ(printers["defaultPrinter"], "Kitchen");
  // Index 3 relies on the sorted order: aux, Bar58, Kitchen, Office-PDF.
  EXPECT_EQ(printers["statuses"][3],
            nlohmann::json::parse(R"({"name":"Office-PDF","state":"ready","filePrinter":true})"));
  // With no printer named the answer is about the default queue: these are the values Kitchen
  // gives in the paper test above.
  EXPECT_EQ(tool.call(R"(print_paper_support {"printer":null})")["answer"],
            nlohmann::json::parse(R"({"known":true,"a4":true,"mm80":true,"mm58":false})"));

  // A ready queue takes the print and the ledger counts it; an automatic print of it again is skipped.
  auto job = tool.call(R"(print_begin {"orderId":"ord-1","kind":"kitchen","automatic":true})")["answer"]["jobId"];
  // The job id is put back with dump(), which keeps it valid JSON whether it is a number or a
  // string.
  EXPECT_EQ(tool.call(R"(print_run {"jobId":)" + job.dump() + R"(,"contentHeightMm":120})")["answer"],
            nlohmann::json::parse(R"({"status":"sent","printer":"Kitchen","printerState":null})"));
  // The same order and kind as the job just sent, so begin answers with a reason instead of
  // starting a job.
  EXPECT_EQ(tool.call(R"(print_begin {"orderId":"ord-1","kind":"kitchen","automatic":true})")["answer"]["reason"],
            "alreadyPrinted");
  EXPECT_TRUE(std::filesystem::exists(config / "printed.json"));

  // A paused or refusing queue never reports "sent".
  for (const auto& [queue, state] : {std::pair{"Paused", "paused"}, std::pair{"Rejecting", "offline"}}) {
    tool.call(std::string(R"(print_set_prefs {"prefs":{"printerName":")") + queue + R"("}})");
    // Another order than the one printed above, and not automatic, so the ledger's entry for ord-1
    // has no part in the outcome; only the state of the queue decides it.
    job = tool.call(R"(print_begin {"orderId":"ord-2","kind":"kitchen","automatic":false})")["answer"]["jobId"];
    const auto answer = tool.call(R"(print_run {"jobId":)" + job.dump() + R"(,"contentHeightMm":120})")["answer"];
    EXPECT_EQ(answer["status"], "printerUnavailable") << queue;
    EXPECT_EQ(answer["printerState"], state) << queue;
  }

  // The PDF lands in the folder given on the command line.
  job = tool.call(R"(print_begin {"orderId":"ord-1","kind":"receipt","automatic":false})")["answer"]["jobId"];
  // The chosen printer is still Rejecting, left so by the loop, yet the save succeeds: a PDF does
  // not need a queue that takes jobs.
  const auto saved = tool.call(R"(print_pdf_save {"jobId":)" + job.dump() +
                               R"(,"contentHeightMm":90,"kind":"receipt","orderLabel":"TV-1042"})")["answer"];
  // The assertion ends the test here on any other outcome, before the path and the size are read
  // from the answer.
  ASSERT_EQ(saved["outcome"], "saved") << saved.dump();
  const std::filesystem::path path = saved["path"].get<std::string>();
  EXPECT_EQ(path.parent_path(), saves.path());
  EXPECT_TRUE(path.filename().string().starts_with("TV-1042-Mijoz-cheki-"));
  EXPECT_EQ(std::filesystem::file_size(path), saved["bytes"].get<std::uintmax_t>());
}

}  // namespace
}  // namespace tavrena::testing
