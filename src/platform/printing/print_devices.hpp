// What printing reaches of the desktop: the print server, the page printer of the main
// window and the Save dialog. The composition chooses each backend.
#pragma once

#include <memory>

#include "platform/printing/page_printer.hpp"
#include "platform/printing/printer_source.hpp"
#include "platform/printing/save_dialog.hpp"

namespace tavrena::platform {

struct PrintDevices {
  std::shared_ptr<PrinterSource> printers;
  std::shared_ptr<PagePrinter> pages;
  std::shared_ptr<SaveDialog> save_dialog;
};

}  // namespace tavrena::platform
