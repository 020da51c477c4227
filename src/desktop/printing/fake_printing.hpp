// In-process stand-ins for the print server, the page printer and the Save dialog: for tests,
// and for the headless tool, which has no window to print from.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/printing/page_printer.hpp"
#include "desktop/printing/printer_source.hpp"
#include "desktop/printing/save_dialog.hpp"

namespace tavrena::desktop {

// A print server with the queues a test gives it. `hang` makes every question wait until
// `hang` is lifted, as a server that stopped answering.
class FakePrinterSource final : public PrinterSource {
 public:
  void set_printers(std::vector<PrinterFacts> printers);
  void set_paper(const std::string& printer, std::vector<MediaSize> sizes);
  void set_hang(bool hang);
  // Records one more job taken by the queue.
  void take_job(const std::string& printer);
  std::size_t listings() const;

  std::vector<PrinterFacts> printers() override;
  std::vector<MediaSize> paper_sizes(const std::string& printer) override;
  std::optional<int> newest_job(const std::string& printer) override;

 private:
  void wait_while_hung(std::unique_lock<std::mutex>& lock);
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::vector<PrinterFacts> printers_;
  std::map<std::string, std::vector<MediaSize>> paper_;
  std::map<std::string, int> jobs_;
  bool hang_ = false;
  std::size_t listings_ = 0;
};

// A page printer without a window. By default a print goes to the queue of that name on the
// given print server: a queue it does not list is unavailable, one that refuses jobs fails,
// any other takes the job; without a server every print is sent.
// A PDF is a real one-page document of the page's size. Tests can hold outcomes back and
// release them, or script the next ones.
class FakePagePrinter final : public PagePrinter {
 public:
  explicit FakePagePrinter(std::shared_ptr<PrinterSource> server = nullptr);

  struct PrintCall {
    std::string printer;
    PageSetup page;
  };
  // Prints and renders wait until release() while held.
  void hold(bool held);
  // Answers every waiting print with `outcome` (and renders as usual); answers how many.
  std::size_t release(std::optional<PagePrint> outcome = std::nullopt);
  // The outcome of the next prints, in order, instead of the server's rule; `nullopt` in the
  // list drops the sender without a value.
  void script_prints(std::vector<std::optional<PagePrint>> outcomes);
  // The next renders fail with this text.
  void fail_renders(std::string failure);
  // The next renders answer these bytes.
  void script_render(std::string bytes);

  std::vector<PrintCall> prints() const;
  std::vector<PageSetup> renders() const;
  // Waits until `count` prints or renders are held; false on time-out.
  bool wait_held(std::size_t count, std::chrono::milliseconds timeout) const;

  void print_page(std::string printer, PageSetup page, OneShot<PagePrint>::Sender done) override;
  void render_pdf(PageSetup page, OneShot<PdfRender>::Sender done) override;

 private:
  PagePrint outcome_for(const std::string& printer);
  PdfRender render_for(const PageSetup& page);
  std::shared_ptr<PrinterSource> server_;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool held_ = false;
  std::vector<std::pair<std::string, OneShot<PagePrint>::Sender>> held_prints_;
  std::vector<std::pair<PageSetup, OneShot<PdfRender>::Sender>> held_renders_;
  std::deque<std::optional<PagePrint>> scripted_;
  std::optional<std::string> render_failure_;
  std::optional<std::string> render_bytes_;
  std::vector<PrintCall> prints_;
  std::vector<PageSetup> renders_;
};

// A one-page PDF document of that size in points, with the text on it.
std::string minimal_pdf(double width_pt, double height_pt, std::string_view text);

// A Save dialog nobody sees: it chooses the suggested name inside `folder`, or cancels
// when there is no folder. Tests can script the next answers.
class FakeSaveDialog final : public SaveDialog {
 public:
  explicit FakeSaveDialog(std::optional<std::filesystem::path> folder = std::nullopt);
  void script(SaveChoice choice);
  std::vector<SaveRequest> requests() const;

  void ask(SaveRequest request, OneShot<SaveChoice>::Sender done) override;

 private:
  std::optional<std::filesystem::path> folder_;
  mutable std::mutex mu_;
  std::deque<SaveChoice> scripted_;
  std::vector<SaveRequest> requests_;
};

}  // namespace tavrena::desktop
