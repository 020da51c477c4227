// What printing reaches of the desktop: the print server, the page printer of the main
// window and the Save dialog. The composition chooses each backend.
#pragma once

#include <memory>

#include "desktop/printing/page_printer.hpp"
#include "desktop/printing/printer_source.hpp"
#include "desktop/printing/save_dialog.hpp"

namespace tavrena::desktop {

struct PrintDevices {
  std::shared_ptr<PrinterSource> printers;
  std::shared_ptr<PagePrinter> pages;
  std::shared_ptr<SaveDialog> save_dialog;
};

}  // namespace tavrena::desktop
