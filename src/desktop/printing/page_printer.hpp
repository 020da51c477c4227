// Printing the ticket the window's page has laid out (in its ticket host): on a named print
// queue, silently, or into PDF bytes.
#pragma once

#include <cstdint>
#include <string>

#include "base/one_shot.hpp"

namespace tavrena::desktop {

// The page of one print, in millimetres; portrait always, one margin for all four sides.
struct PageSetup {
  double width_mm = 80;
  double height_mm = 40;
  double margin_mm = 2;
  bool operator==(const PageSetup&) const = default;
};

enum class PagePrint : std::uint8_t {
  Sent = 0,                // the queue took the job
  PrinterUnavailable = 1,  // the queue is not there
  Failed = 2,              // anything else
};

// PDF bytes, or the failure text when none could be made.
struct PdfRender {
  bool ok = false;
  std::string bytes;
  std::string failure;
};

// Both calls may come from any thread and return at once; the work happens on the window's
// main thread and its one outcome goes through the sender (dropping the sender without a
// value means failed). A page printer never shows a dialog.
class PagePrinter {
 public:
  virtual ~PagePrinter() = default;
  virtual void print_page(std::string printer, PageSetup page, OneShot<PagePrint>::Sender done) = 0;
  virtual void render_pdf(PageSetup page, OneShot<PdfRender>::Sender done) = 0;
};

}  // namespace tavrena::desktop
