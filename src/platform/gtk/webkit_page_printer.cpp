/*
 * Prints the shell's web view, either to a named printer or into a PDF whose bytes are handed
 * back. Both paths end in start_operation, which runs one WebKitGTK print operation on the main
 * thread and reports through a callback when it is over. Waiting on the print server and file
 * reading go to blocking workers, so the GTK loop keeps running. A paper print counts as sent only
 * when the server shows a newer job than before; a PDF goes through GTK's file printer into a
 * temporary folder that is then removed. Each outcome reaches the caller through the one-shot
 * sender.
 */
#include "platform/gtk/webkit_page_printer.hpp"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/runtime.hpp"
#include "platform/gtk/gtk_shell.hpp"

namespace tavrena::platform::gtk {

namespace {

auto printing_log() { return logger("printing"); }

// Yields text of the form "GError(domain:code): message", for example
// "GError(g-file-error-quark:2): ..."; a null error gives "unknown error" and a null message
// leaves the end empty.
std::string gerror_text(const GError* error) {
  if (error == nullptr) return "unknown error";
  return "GError(" + std::string(g_quark_to_string(error->domain)) + ":" + std::to_string(error->code) +
         "): " + (error->message ? error->message : "");
}

// A page of exactly the ticket's size, never turned on its side.
GtkPageSetup* page_setup_for(const PageSetup& page) {
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* paper =
      gtk_paper_size_new_custom("tavrena-ticket", "Tavrena", page.width_mm, page.height_mm, GTK_UNIT_MM);
  gtk_page_setup_set_paper_size(setup, paper);
  // The setup keeps its own copy of the paper size, so this one can be freed at once.
  gtk_paper_size_free(paper);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup, page.margin_mm, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, page.margin_mm, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, page.margin_mm, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, page.margin_mm, GTK_UNIT_MM);
  return setup;
}

// One print operation from its start to its "finished" signal.
struct Operation {
  WebKitPrintOperation* op = nullptr;
  std::optional<std::string> failure;  // the GError text of "failed"
  bool printer_missing = false;
  std::function<void(Operation&)> finished;
};

// Only records the outcome. The callback waits for "finished", which follows "failed", so it runs
// once in either case.
void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto* o = static_cast<Operation*>(data);
  o->failure = gerror_text(error);
  o->printer_missing =
      error != nullptr && error->domain == WEBKIT_PRINT_ERROR && error->code == WEBKIT_PRINT_ERROR_PRINTER_NOT_FOUND;
}

void on_finished(WebKitPrintOperation* op, gpointer data) {
  auto* o = static_cast<Operation*>(data);
  if (o->finished) {
    // Moving the callback out first leaves the field empty, so it cannot run a second time, and
    // its captures are released when this block ends.
    auto finished = std::move(o->finished);
    finished(*o);
  }
  // The operation goes once its signal has returned.
  g_idle_add(
      [](gpointer p) -> gboolean {
        g_object_unref(p);
        return G_SOURCE_REMOVE;
      },
      op);
}

// Starts `settings` + `page` on the view; `finished` runs on the main thread once the
// operation is over (after "failed", when it failed).
void start_operation(WebKitWebView* view, GtkPrintSettings* settings, const PageSetup& page,
                     std::function<void(Operation&)> finished) {
  // This changes the settings object of the view itself, so it stays on after the print is over.
  webkit_settings_set_print_backgrounds(webkit_web_view_get_settings(view), TRUE);
  GtkPageSetup* setup = page_setup_for(page);
  WebKitPrintOperation* op = webkit_print_operation_new(view);
  // The operation holds its own references to the settings and the page setup, so start_operation
  // and its callers can drop theirs while printing goes on.
  webkit_print_operation_set_print_settings(op, settings);
  webkit_print_operation_set_page_setup(op, setup);
  g_object_unref(setup);
  auto* o = new Operation{op, std::nullopt, false, std::move(finished)};
  g_signal_connect(op, "failed", G_CALLBACK(on_failed), o);
  // The destroy notify on this handler alone frees the Operation. Giving it to the "failed"
  // handler as well would delete the same object twice.
  g_signal_connect_data(
      op, "finished", G_CALLBACK(on_finished), o, [](gpointer p, GClosure*) { delete static_cast<Operation*>(p); },
      GConnectFlags(0));
  webkit_print_operation_print(op);
}

// GTK's own printer that writes a file, found by what it can do: its name is translated.
struct FileQuest {
  std::function<void(std::optional<std::string>)> found;
  std::optional<std::string> name;
};

// Returning TRUE ends the enumeration at the first virtual printer that accepts PDF; if none
// matches, the name stays empty.
gboolean take_file_printer(GtkPrinter* printer, gpointer data) {
  auto* q = static_cast<FileQuest*>(data);
  if (gtk_printer_is_virtual(printer) && gtk_printer_accepts_pdf(printer)) {
    q->name = gtk_printer_get_name(printer);
    return TRUE;
  }
  return FALSE;
}

std::optional<std::string>& cached_file_printer() {
  static std::optional<std::string> name;  // main thread only
  return name;
}

void find_file_printer(std::function<void(std::optional<std::string>)> found) {
  // With a cached name the callback runs before this function returns; otherwise it runs later
  // from the main loop. Callers must cope with both.
  if (cached_file_printer()) return found(cached_file_printer());
  auto* q = new FileQuest{std::move(found), std::nullopt};
  gtk_enumerate_printers(
      take_file_printer, q,
      [](gpointer p) {
        auto* quest = static_cast<FileQuest*>(p);
        // Only a successful search is remembered, so after a failed one the next call enumerates
        // again.
        if (quest->name) cached_file_printer() = quest->name;
        // Answer from the loop, never from inside the enumeration.
        g_idle_add(
            [](gpointer qp) -> gboolean {
              // Takes ownership of the quest, which is freed after its callback has returned.
              std::unique_ptr<FileQuest> q2(static_cast<FileQuest*>(qp));
              q2->found(q2->name);
              return G_SOURCE_REMOVE;
            },
            quest);
      },
      FALSE);
}

}  // namespace

// The caller owns the returned setup.
GtkPageSetup* report_page_setup() {
  // A sheet 297 mm wide and 210 mm high, upright: the engine lays its pages out on A4 turned
  // on its side by orientation unevenly (blank pages, or upright pages shrunk to fit), while
  // a paper that is itself across gives A4-across pages every time.
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* across = gtk_paper_size_new_custom("tavrena-a4-across", "A4", 297, 210, GTK_UNIT_MM);
  gtk_page_setup_set_paper_size(setup, across);
  gtk_paper_size_free(across);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  // Leaves 273 by 186 mm of the sheet for content.
  constexpr double margin_mm = 12;
  gtk_page_setup_set_top_margin(setup, margin_mm, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, margin_mm, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, margin_mm, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, margin_mm, GTK_UNIT_MM);
  return setup;
}

WebKitPagePrinter::WebKitPagePrinter(GtkShell& shell, std::shared_ptr<PrinterSource> server,
                                     std::chrono::milliseconds confirm_within)
    : shell_(shell), server_(std::move(server)), confirm_within_(confirm_within) {}

void WebKitPagePrinter::print_page(std::string printer, PageSetup page, OneShot<PagePrint>::Sender done) {
  // The lambdas copy the shell pointer and the shared server instead of capturing this, so they
  // don't depend on this object living until the print ends. The shell itself must outlive them.
  GtkShell* shell = &shell_;
  auto server = server_;
  const auto confirm_within = confirm_within_;
  // The job number has to be read before printing starts. Read later, it could already be this
  // print's own job, and the wait below would never see a newer one.
  runtime::spawn_blocking([=] {
    // The queue's newest job before this one: a newer one afterwards is this print.
    const std::optional<int> before = server->newest_job(printer);
    if (!before) {
      printing_log()->warn("print: the print server did not answer for {}", printer);
      done.send(PagePrint::Failed);
      return;
    }
    shell->post_to_main([=] {
      WebKitWebView* view = shell->web_view();
      if (view == nullptr) {
        done.send(PagePrint::Failed);
        return;
      }
      GtkPrintSettings* settings = gtk_print_settings_new();
      gtk_print_settings_set_printer(settings, printer.c_str());
      gtk_print_settings_set_n_copies(settings, 1);
      gtk_print_settings_set_scale(settings, 100.0);
      start_operation(view, settings, page, [=](Operation& o) {
        if (o.failure) {
          if (o.printer_missing) {
            done.send(PagePrint::PrinterUnavailable);
          } else {
            printing_log()->warn("print: WebKitGTK refused the job ({})", *o.failure);
            done.send(PagePrint::Failed);
          }
          return;
        }
        // "finished" only says that WebKitGTK is done, so the server is asked for proof. The
        // polling sleeps and therefore needs a worker thread.
        runtime::spawn_blocking([=] {
          const auto until = std::chrono::steady_clock::now() + confirm_within;
          for (;;) {
            const auto newest = server->newest_job(printer);
            // If the newest job was 41 before, 42 confirms the print, while 41 or no answer means
            // asking again until the deadline.
            if (newest && *newest > *before) {
              done.send(PagePrint::Sent);
              return;
            }
            // The deadline is checked after the query, so the server is asked at least once even
            // when confirm_within is zero.
            if (std::chrono::steady_clock::now() >= until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
          }
          printing_log()->warn("print: the print server has no job for {}", printer);
          done.send(PagePrint::Failed);
        });
      });
      g_object_unref(settings);
    });
  });
}

void WebKitPagePrinter::render_pdf(PageSetup page, OneShot<PdfRender>::Sender done) {
  GtkShell* shell = &shell_;
  shell->post_to_main([=] {
    if (shell->web_view() == nullptr) {
      done.send(PdfRender{false, {}, "not scheduled"});
      return;
    }
    find_file_printer([=](std::optional<std::string> file_printer) {
      // Fetched again because the printer search may have returned to the main loop since the
      // first check, and the view may have gone meanwhile.
      WebKitWebView* view = shell->web_view();
      if (view == nullptr) {
        done.send(PdfRender{false, {}, "not scheduled"});
        return;
      }
      if (!file_printer) {
        done.send(PdfRender{false, {}, "no file printer"});
        return;
      }
      GError* err = nullptr;
      // A fresh folder for each render keeps simultaneous renders from writing to the same
      // ticket.pdf.
      gchar* dir = g_dir_make_tmp("tavrena-pdf-XXXXXX", &err);
      if (dir == nullptr) {
        done.send(PdfRender{false, {}, gerror_text(err)});
        g_error_free(err);
        return;
      }
      const std::filesystem::path folder(dir);
      g_free(dir);
      const auto file = folder / "ticket.pdf";
      gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
      GtkPrintSettings* settings = gtk_print_settings_new();
      gtk_print_settings_set_printer(settings, file_printer->c_str());
      // The output is given as a URI, not a path; the settings copy the string, so it can be freed
      // below.
      gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
      gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
      gtk_print_settings_set_n_copies(settings, 1);
      gtk_print_settings_set_scale(settings, 100.0);
      g_free(uri);
      start_operation(view, settings, page, [=](Operation& o) {
        // Copied out because the Operation may be deleted before the worker runs.
        const std::optional<std::string> failure = o.failure;
        // The file is read and removed off the main thread.
        runtime::spawn_blocking([=] {
          PdfRender out;
          if (failure) {
            out.failure = *failure;
          } else if (auto bytes = files::read_file(file)) {
            out.ok = true;
            out.bytes = std::move(*bytes);
          } else {
            out.failure = "no stream";
          }
          std::error_code ec;
          // With an error code, a failed removal does not throw, so the result is still sent. The
          // bytes are already in memory by now.
          std::filesystem::remove_all(folder, ec);
          done.send(std::move(out));
        });
      });
      g_object_unref(settings);
    });
  });
}

}  // namespace tavrena::platform::gtk
