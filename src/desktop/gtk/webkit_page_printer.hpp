// Printing the ticket the main window's page has laid out through WebKitGTK's print operation:
// on a CUPS queue with no dialog, or through GTK's file printer into PDF bytes. The ticket is
// printed from a hidden view of its own, so the window's page never changes its layout for it.
#pragma once

#include <chrono>
#include <memory>

#include "desktop/printing/page_printer.hpp"
#include "desktop/printing/printer_source.hpp"

typedef struct _GtkPageSetup GtkPageSetup;

namespace tavrena::desktop::gtk {

// The paper of the page's own print (the report): A4 across with 12 mm margins. The engine
// lays the pages out inside the set-up's margins, and a PDF queue's own set-up has none.
// A new reference.
GtkPageSetup* report_page_setup();

class GtkShell;

class WebKitPagePrinter final : public PagePrinter {
 public:
  // `server` confirms each print: WebKitGTK reports a job that the queue refused as
  // finished, so a print counts as sent only once the queue shows a newer job, within
  // `confirm_within`.
  WebKitPagePrinter(GtkShell& shell, std::shared_ptr<PrinterSource> server,
                    std::chrono::milliseconds confirm_within = std::chrono::seconds(5));

  void print_page(std::string printer, PageSetup page_setup, OneShot<PagePrint>::Sender done) override;
  void render_pdf(PageSetup page_setup, OneShot<PdfRender>::Sender done) override;

 private:
  GtkShell& shell_;
  std::shared_ptr<PrinterSource> server_;
  std::chrono::milliseconds confirm_within_;
};

}  // namespace tavrena::desktop::gtk
