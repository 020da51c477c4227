/*
 * Imitates the print server, the page printer and the Save dialog in memory, each answering from
 * state kept under its own mutex. A print or render is recorded first and then either held for
 * release() or answered at once. Prints take a scripted outcome before asking the printer source
 * about the queue, so a hanging source stalls such a print too. Outcomes are sent after the
 * object's mutex is let go, so nothing a send sets off runs under it.
 */
#include "desktop/printing/fake_printing.hpp"

#include <cstdio>

namespace tavrena::desktop {

// ---- print server ------------------------------------------------------------------------

void FakePrinterSource::set_printers(std::vector<PrinterFacts> printers) {
  std::lock_guard lock(mu_);
  printers_ = std::move(printers);
}

void FakePrinterSource::set_paper(const std::string& printer, std::vector<MediaSize> sizes) {
  std::lock_guard lock(mu_);
  paper_[printer] = std::move(sizes);
}

void FakePrinterSource::set_hang(bool hang) {
  {
    std::lock_guard lock(mu_);
    hang_ = hang;
  }
  cv_.notify_all();
}

// A queue's first job makes its entry from zero, so newest_job() then answers 1. print_page() does
// not call this; the number rises only through this call.
void FakePrinterSource::take_job(const std::string& printer) {
  std::lock_guard lock(mu_);
  ++jobs_[printer];
}

std::size_t FakePrinterSource::listings() const {
  std::lock_guard lock(mu_);
  return listings_;
}

// Waiting gives up mu_, so the setters still work during a hang, and a question answered
// afterwards sees what they changed.
void FakePrinterSource::wait_while_hung(std::unique_lock<std::mutex>& lock) {
  cv_.wait(lock, [this] { return !hang_; });
}

std::vector<PrinterFacts> FakePrinterSource::printers() {
  std::unique_lock lock(mu_);
  // Counted before the wait, so listings() already shows a question that is still hanging.
  ++listings_;
  wait_while_hung(lock);
  return printers_;
}

std::vector<MediaSize> FakePrinterSource::paper_sizes(const std::string& printer) {
  std::unique_lock lock(mu_);
  wait_while_hung(lock);
  auto it = paper_.find(printer);
  return it == paper_.end() ? std::vector<MediaSize>{} : it->second;
}

std::optional<int> FakePrinterSource::newest_job(const std::string& printer) {
  std::unique_lock lock(mu_);
  wait_while_hung(lock);
  auto it = jobs_.find(printer);
  return it == jobs_.end() ? 0 : it->second;
}

// ---- page printer ------------------------------------------------------------------------

FakePagePrinter::FakePagePrinter(std::shared_ptr<PrinterSource> server) : server_(std::move(server)) {}

// Affects later calls only: hold(false) leaves what is already held waiting for release(), and
// release() does not end the hold.
void FakePagePrinter::hold(bool held) {
  std::lock_guard lock(mu_);
  held_ = held;
}

// The held work is swapped out first because render_for() locks mu_ itself and would deadlock
// under it. All prints are answered before any render, whatever order they came in. Held prints
// never use up scripted outcomes.
std::size_t FakePagePrinter::release(std::optional<PagePrint> outcome) {
  std::vector<std::pair<std::string, OneShot<PagePrint>::Sender>> prints;
  std::vector<std::pair<PageSetup, OneShot<PdfRender>::Sender>> renders;
  {
    std::lock_guard lock(mu_);
    prints.swap(held_prints_);
    renders.swap(held_renders_);
  }
  for (auto& [printer, done] : prints) done.send(outcome ? *outcome : outcome_for(printer));
  for (auto& [page, done] : renders) done.send(render_for(page));
  return prints.size() + renders.size();
}

void FakePagePrinter::script_prints(std::vector<std::optional<PagePrint>> outcomes) {
  std::lock_guard lock(mu_);
  for (auto& o : outcomes) scripted_.push_back(o);
}

// Stays in force for every later render and takes precedence over script_render().
void FakePagePrinter::fail_renders(std::string failure) {
  std::lock_guard lock(mu_);
  render_failure_ = std::move(failure);
}

void FakePagePrinter::script_render(std::string bytes) {
  std::lock_guard lock(mu_);
  render_bytes_ = std::move(bytes);
}

std::vector<FakePagePrinter::PrintCall> FakePagePrinter::prints() const {
  std::lock_guard lock(mu_);
  return prints_;
}

std::vector<PageSetup> FakePagePrinter::renders() const {
  std::lock_guard lock(mu_);
  return renders_;
}

// Prints and renders count together: one of each satisfies a count of 2.
bool FakePagePrinter::wait_held(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, timeout, [&] { return held_prints_.size() + held_renders_.size() >= count; });
}

// Call without mu_ held, as the server's printers() may block. Only the accepting flag decides for
// a listed queue; its state is not looked at.
PagePrint FakePagePrinter::outcome_for(const std::string& printer) {
  if (!server_) return PagePrint::Sent;
  for (const auto& p : server_->printers()) {
    if (p.name != printer) continue;
    if (!p.accepting) return PagePrint::Failed;
    return PagePrint::Sent;
  }
  return PagePrint::PrinterUnavailable;
}

PdfRender FakePagePrinter::render_for(const PageSetup& page) {
  std::lock_guard lock(mu_);
  if (render_failure_) return PdfRender{false, {}, *render_failure_};
  if (render_bytes_) return PdfRender{true, *render_bytes_, {}};
  // A point is 1/72 inch and an inch is 25.4 mm, so an 80 by 40 mm page becomes about 226.77 by
  // 113.39 points.
  constexpr double kPtPerMm = 72.0 / 25.4;
  return PdfRender{true, minimal_pdf(page.width_mm * kPtPerMm, page.height_mm * kPtPerMm, "Tavrena"), {}};
}

void FakePagePrinter::print_page(std::string printer, PageSetup page, OneShot<PagePrint>::Sender done) {
  // The outer optional tells whether a script entry was taken, the inner one whether that entry
  // holds an outcome or asks for a drop.
  std::optional<std::optional<PagePrint>> scripted;
  {
    std::lock_guard lock(mu_);
    prints_.push_back({printer, page});
    if (held_) {
      held_prints_.emplace_back(std::move(printer), std::move(done));
      cv_.notify_all();
      return;
    }
    if (!scripted_.empty()) {
      scripted = scripted_.front();
      scripted_.pop_front();
    }
  }
  if (scripted) {
    if (*scripted) done.send(**scripted);
    return;  // a scripted drop lets the sender go without a value
  }
  done.send(outcome_for(printer));
}

void FakePagePrinter::render_pdf(PageSetup page, OneShot<PdfRender>::Sender done) {
  {
    std::lock_guard lock(mu_);
    renders_.push_back(page);
    if (held_) {
      held_renders_.emplace_back(page, std::move(done));
      cv_.notify_all();
      return;
    }
  }
  done.send(render_for(page));
}

// Builds the file front to back, noting byte offsets as it goes, because the cross-reference table
// must give the exact position of each object.
std::string minimal_pdf(double width_pt, double height_pt, std::string_view text) {
  std::string safe;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) {
      safe += '?';
    } else {
      if (c == '(' || c == ')' || c == '\\') safe += '\\';
      safe += c;
    }
  }
  char box[96];
  std::snprintf(box, sizeof box, "[0 0 %.2f %.2f]", width_pt, height_pt);
  char pos[64];
  // The baseline sits 20 points below the top edge, 93.39 on a page 113.39 high; pages of 24
  // points or less use 4 so that it stays on the page.
  std::snprintf(pos, sizeof pos, "%.2f", height_pt > 24 ? height_pt - 20 : 4.0);
  const std::string content = "BT /F1 10 Tf 8 " + std::string(pos) + " Td (" + safe + ") Tj ET";
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) +
          " /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < std::size(objects); ++i) {
    // Taken before the object is appended: the first one starts at 9, right after the header line.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (auto off : offsets) {
    char line[32];
    // A cross-reference entry must be exactly 20 bytes, so the space before the newline is needed.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// ---- Save dialog -------------------------------------------------------------------------

FakeSaveDialog::FakeSaveDialog(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

void FakeSaveDialog::script(SaveChoice choice) {
  std::lock_guard lock(mu_);
  scripted_.push_back(std::move(choice));
}

std::vector<SaveRequest> FakeSaveDialog::requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

// A scripted answer wins over the folder and is used once. With neither, the default-constructed
// choice is sent.
void FakeSaveDialog::ask(SaveRequest request, OneShot<SaveChoice>::Sender done) {
  SaveChoice choice;
  {
    std::lock_guard lock(mu_);
    requests_.push_back(request);
    if (!scripted_.empty()) {
      choice = std::move(scripted_.front());
      scripted_.pop_front();
    } else if (folder_) {
      choice.kind = SaveChoice::Kind::Chosen;
      choice.path = (*folder_ / request.suggested_name).string();
    }
  }
  done.send(std::move(choice));
}

}  // namespace tavrena::desktop
