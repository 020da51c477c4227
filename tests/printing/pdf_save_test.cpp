// Saving a ticket as PDF through the real dispatcher: the rendered bytes, the Save dialog's
// answers and what each failure answers; and the pure rules (the suggested name, the check of
// the bytes, the reasons of file-system errors).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "printing/pdf_save.hpp"
#include "printing_test_support.hpp"

namespace tavrena::testing {
namespace {

using namespace std::chrono_literals;
using desktop::SaveChoice;

// Each case runs a whole save by script: pages_ supplies the rendered bytes, dialog_ the answer of
// the Save dialog, and saves_ is the folder where files may appear. With nothing scripted, the
// dialog accepts the suggested name inside saves_, which the first test relies on.
class PdfSaveTest : public PrintingTest {
 protected:
  // The kind sent here only has to be valid, not to match the job: begin("o1") opens a kitchen
  // ticket while this defaults to receipt. The fixed height of 120 mm decides the page size
  // checked below.
  Json save_pdf(const std::string& job, const std::string& kind = "receipt", const std::string& label = "TV-123456") {
    return call("print_pdf_save", {{"jobId", job}, {"contentHeightMm", 120}, {"kind", kind}, {"orderLabel", label}});
  }
  // directory_iterator gives no promised order, so this suits checks for an empty folder or for a
  // single name. A leftover temporary file would show up here too.
  std::vector<std::string> saved_files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(saves_.path())) out.push_back(e.path().filename());
    return out;
  }
};

TEST_F(PdfSaveTest, TheRenderedBytesAreSavedExactlyUnderTheSuggestedName) {
  // 226.77 by 362.83 points are 80 by 128 mm. The closing marker after the 3000 newlines is
  // needed: without it the last 1024 bytes would hold nothing but newlines and the bytes would be
  // refused as incomplete.
  const std::string bytes =
      desktop::minimal_pdf(226.77, 362.83, "Kitchen ticket") + std::string(3000, '\n') + "%%EOF\n";
  pages_->script_render(bytes);
  const auto answer = save_pdf(begin("o1", "receipt"))["answer"];
  const std::string name = suggested_pdf_name("TV-123456", PrintKind::Receipt, clock::now());
  const auto path = (saves_ / name).string();
  EXPECT_EQ(answer, (Json{{"outcome", "saved"}, {"path", path}, {"bytes", bytes.size()}}));
  EXPECT_EQ(read_file(path), bytes);
  EXPECT_THAT(saved_files(), ::testing::ElementsAre(name));
  // The page of the PDF is the page of a print on the chosen paper.
  ASSERT_EQ(pages_->renders().size(), 1u);
  // The height is the 120 mm of content plus 8, the same sum that print_run gets for an 80 mm
  // roll.
  EXPECT_EQ(pages_->renders()[0], (desktop::PageSetup{80, 128, 2}));
  ASSERT_EQ(dialog_->requests().size(), 1u);
  EXPECT_EQ(dialog_->requests()[0].title, "Chekni PDF sifatida saqlash");
  EXPECT_EQ(dialog_->requests()[0].filter_name, "PDF fayl");
  EXPECT_EQ(dialog_->requests()[0].filter_pattern, "*.pdf");
  // A PDF is not a print: the ledger stays empty and the job is closed.
  EXPECT_TRUE(store().ledger().empty());
  // An automatic begin is the strict check: it would be skipped as alreadyPrinted had the save
  // been counted, and as inProgress had the job stayed open.
  EXPECT_FALSE(begin("o1", "receipt", true).empty());
}

TEST_F(PdfSaveTest, CancellingLeavesNothingBehind) {
  dialog_->script(SaveChoice{SaveChoice::Kind::Cancelled, {}, {}});
  EXPECT_EQ(save_pdf(begin("o1"))["answer"], Json::parse(R"({"outcome":"cancelled"})"));
  EXPECT_TRUE(saved_files().empty());
  // The dialog's own text, "no portal", stays out of the answer, which carries just the reason
  // "dialog". That o1 can be begun again also shows that the cancelled save closed its job.
  dialog_->script(SaveChoice{SaveChoice::Kind::Failed, {}, "no portal"});
  EXPECT_EQ(save_pdf(begin("o1"))["answer"], Json::parse(R"({"outcome":"failed","reason":"dialog"})"));
  EXPECT_TRUE(saved_files().empty());
}

TEST_F(PdfSaveTest, APageThatDoesNotRenderIsAnEngineFailureAndNoDialogOpens) {
  pages_->fail_renders("GError(WebKitPrintError:501): boom");
  EXPECT_EQ(save_pdf(begin("o1"))["answer"], Json::parse(R"({"outcome":"failed","reason":"engine"})"));
  // The failing printer is replaced by a fresh one. Both the fixture's pointer and the
  // application's part must change, or the scripts below would go to a printer that the command
  // doesn't use.
  pages_ = std::make_shared<desktop::FakePagePrinter>(printers_);
  app_->part<desktop::PrintDevices>().pages = pages_;
  // One case for each way to be incomplete: too short for the opening and without an end, an end
  // but the wrong opening, and both present but with the end marker pushed out of the last 1024
  // bytes by 1100 spaces.
  for (const std::string& bytes :
       {std::string("%PDF"), std::string("<html>%%EOF"), "%PDF-1.4\n%%EOF" + std::string(1100, ' ')}) {
    pages_->script_render(bytes);
    EXPECT_EQ(save_pdf(begin("o1"))["answer"]["reason"], "engine") << bytes.size();
  }
  EXPECT_TRUE(dialog_->requests().empty());
  // A render that never comes back ends at its deadline.
  set_deadlines(300ms);
  // The held render outlasts the 300 ms deadline. It is released afterwards so that the check of
  // the folder also covers a render that arrives too late.
  pages_->hold(true);
  EXPECT_EQ(save_pdf(begin("o1"))["answer"]["reason"], "engine");
  pages_->hold(false);
  pages_->release();
  EXPECT_TRUE(saved_files().empty());
}

TEST_F(PdfSaveTest, AWriteThatFailsAnswersItsReason) {
  // The missing folder is not created for the user; ENOENT counts as noAccess in the table of
  // reasons below.
  dialog_->script(SaveChoice{SaveChoice::Kind::Chosen, (saves_ / "missing" / "a.pdf").string(), {}});
  EXPECT_EQ(save_pdf(begin("o1"))["answer"], Json::parse(R"({"outcome":"failed","reason":"noAccess"})"));
  // A file in the way of the folder.
  saves_.write("file", "x");
  dialog_->script(SaveChoice{SaveChoice::Kind::Chosen, (saves_ / "file" / "a.pdf").string(), {}});
  EXPECT_EQ(save_pdf(begin("o1"))["answer"]["reason"], "noAccess");
  // A folder in the way of the file.
  std::filesystem::create_directory(saves_ / "dir.pdf");
  // A directory under the chosen name is neither replaced nor filled, and EISDIR falls under
  // other, unlike the ENOTDIR of the case before.
  dialog_->script(SaveChoice{SaveChoice::Kind::Chosen, (saves_ / "dir.pdf").string(), {}});
  EXPECT_EQ(save_pdf(begin("o1"))["answer"]["reason"], "other");
}

// ---- the rules -------------------------------------------------------------------------

clock::SysTime utc(int y, unsigned m, unsigned d, int h, int min) {
  using namespace std::chrono;
  // Builds the instant from a UTC date and time, so the cases below don't depend on the time zone
  // of the machine.
  return clock::SysTime(sys_days(year(y) / m / d).time_since_epoch() + hours(h) + minutes(min));
}

TEST(SuggestedPdfName, LabelKindAndTashkentDate) {
  struct Case {
    const char* label;
    PrintKind kind;
    clock::SysTime now;
    const char* name;
  };
  // Tashkent is five hours ahead of UTC: 19:00 on 1 March is already midnight of the 2nd, 18:59 on
  // 31 December is still 23:59 that day, and 20:30 is 01:30 in the new year. Of the label, signs
  // such as #, / and dots are dropped, so a path can't leave the folder; when nothing usable is
  // left, as with spaces or Cyrillic letters, "Buyurtma" takes its place.
  for (const Case& c : std::initializer_list<Case>{
           {"TV-123456", PrintKind::Receipt, utc(2025, 3, 2, 10, 0), "TV-123456-Mijoz-cheki-2025-03-02.pdf"},
           {"#12/ab", PrintKind::Kitchen, utc(2025, 3, 2, 10, 0), "12ab-Oshxona-cheki-2025-03-02.pdf"},
           {"   ", PrintKind::Kitchen, utc(2025, 3, 2, 10, 0), "Buyurtma-Oshxona-cheki-2025-03-02.pdf"},
           {"../../etc/passwd", PrintKind::Kitchen, utc(2025, 3, 2, 10, 0), "etcpasswd-Oshxona-cheki-2025-03-02.pdf"},
           {"Буюртма", PrintKind::Receipt, utc(2025, 3, 2, 10, 0), "Buyurtma-Mijoz-cheki-2025-03-02.pdf"},
           {"x", PrintKind::Receipt, utc(2025, 3, 1, 19, 0), "x-Mijoz-cheki-2025-03-02.pdf"},
           {"x", PrintKind::Receipt, utc(2025, 12, 31, 18, 59), "x-Mijoz-cheki-2025-12-31.pdf"},
           {"x", PrintKind::Receipt, utc(2025, 12, 31, 20, 30), "x-Mijoz-cheki-2026-01-01.pdf"},
       }) {
    EXPECT_EQ(suggested_pdf_name(c.label, c.kind, c.now), c.name) << c.label;
  }
  // A label of 50 letters is cut to 40; the kind, the date and the extension are kept whole.
  EXPECT_EQ(suggested_pdf_name(std::string(50, 'a'), PrintKind::Kitchen, utc(2025, 3, 2, 0, 0)),
            std::string(40, 'a') + "-Oshxona-cheki-2025-03-02.pdf");
}

TEST(CompletePdf, StartsRightAndEndsWithinTheLastKilobyte) {
  EXPECT_TRUE(is_complete_pdf("%PDF-%%EOF"));
  // The marker has 5 bytes, so with 1019 newlines after it it fills the last 1024 bytes exactly.
  // One newline more, in the next line, leaves its first byte outside.
  EXPECT_TRUE(is_complete_pdf("%PDF-1.7\n" + std::string(5000, 'x') + "%%EOF" + std::string(1019, '\n')));
  EXPECT_FALSE(is_complete_pdf("%PDF-1.7\n" + std::string(5000, 'x') + "%%EOF" + std::string(1020, '\n')));
  EXPECT_FALSE(is_complete_pdf("%PDF"));
  EXPECT_FALSE(is_complete_pdf(" %PDF-%%EOF"));
  EXPECT_FALSE(is_complete_pdf("%PDF-1.7 no end"));
}

TEST(SaveFailureReason, FileSystemErrors) {
  for (int e : {EACCES, EPERM, EROFS, ENOENT, ENOTDIR}) EXPECT_EQ(save_failure_reason(e), SaveFailure::NoAccess) << e;
  for (int e : {EBUSY, ETXTBSY}) EXPECT_EQ(save_failure_reason(e), SaveFailure::InUse) << e;
  // EFBIG, a file over the process's size limit, counts as a full disk.
  for (int e : {ENOSPC, EDQUOT, EFBIG}) EXPECT_EQ(save_failure_reason(e), SaveFailure::DiskFull) << e;
  for (int e : {EIO, EISDIR, EEXIST, ENAMETOOLONG}) EXPECT_EQ(save_failure_reason(e), SaveFailure::Other) << e;
}

}  // namespace
}  // namespace tavrena::testing
