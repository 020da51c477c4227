#include "desktop/gtk/webkit_page_printer.hpp"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/runtime.hpp"
#include "desktop/gtk/gtk_shell.hpp"

namespace tavrena::desktop::gtk {

namespace {

auto printing_log() { return logger("printing"); }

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

void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto* o = static_cast<Operation*>(data);
  o->failure = gerror_text(error);
  o->printer_missing =
      error != nullptr && error->domain == WEBKIT_PRINT_ERROR && error->code == WEBKIT_PRINT_ERROR_PRINTER_NOT_FOUND;
}

void on_finished(WebKitPrintOperation* op, gpointer data) {
  auto* o = static_cast<Operation*>(data);
  if (o->finished) {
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
// operation is over (after "failed", when it failed). The view is kept until the operation is gone.
void start_operation(WebKitWebView* view, GtkPrintSettings* settings, const PageSetup& page,
                     std::function<void(Operation&)> finished) {
  webkit_settings_set_print_backgrounds(webkit_web_view_get_settings(view), TRUE);
  GtkPageSetup* setup = page_setup_for(page);
  WebKitPrintOperation* op = webkit_print_operation_new(view);
  g_object_set_data_full(G_OBJECT(op), "tavrena-view", g_object_ref(view), g_object_unref);
  webkit_print_operation_set_print_settings(op, settings);
  webkit_print_operation_set_page_setup(op, setup);
  g_object_unref(setup);
  auto* o = new Operation{op, std::nullopt, false, std::move(finished)};
  g_signal_connect(op, "failed", G_CALLBACK(on_failed), o);
  g_signal_connect_data(
      op, "finished", G_CALLBACK(on_finished), o, [](gpointer p, GClosure*) { delete static_cast<Operation*>(p); },
      GConnectFlags(0));
  webkit_print_operation_print(op);
}

// A ticket is printed from a view of its own, never from the window's page: a print lays the
// printed page out for paper until it is over (a fraction of a second, longer on a busy
// machine), and the desk's clicks in that time would find the window's page without its
// sidebar and screens. The view shares the window's web process and its origin's assets, shows
// only a copy of the ticket the page has laid out (in its ticket host, `.print-ticket`) with the
// page's style sheets, runs none of the copy's scripts, and loads nothing but the program's own
// style sheets, fonts and images.

constexpr const char* kCopyWorld = "tavrena-print";
constexpr const char* kCopyAddress = "tavrena://localhost/ticket";

// Run in a script world of its own, out of the page's reach: the document of the copy, or null
// when the page shows no ticket.
constexpr std::string_view kCopyTicket = R"JS((() => {
  const host = document.querySelector(".print-ticket");
  if (!host || !host.firstElementChild) return null;
  const copy = document.implementation.createHTMLDocument("");
  const keep = (from, to) => { for (const a of Array.from(from.attributes)) to.setAttribute(a.name, a.value); };
  keep(document.documentElement, copy.documentElement);
  keep(document.body, copy.body);
  const policy = copy.createElement("meta");
  policy.setAttribute("http-equiv", "Content-Security-Policy");
  policy.setAttribute("content", "default-src 'none'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; " +
    "img-src 'self' data:; base-uri 'none'; form-action 'none'");
  copy.head.replaceChildren(policy);
  for (const sheet of document.head.querySelectorAll('link[rel~="stylesheet"], style')) {
    copy.head.append(copy.importNode(sheet, true));
  }
  copy.body.append(copy.importNode(host, true));
  return "<!DOCTYPE html>" + copy.documentElement.outerHTML;
})())JS";

// Made ready once its fonts are in; a view that is not ready within this is let go.
constexpr guint kCopyWithinSeconds = 30;

// One copy from the page's answer to the moment its view is ready or has failed. Its signal
// handlers, its guard and a script under way each hold a reference of their own.
struct TicketCopy {
  explicit TicketCopy(std::function<void(WebKitWebView*, std::string)> r) : ready(std::move(r)) {}
  TicketCopy(const TicketCopy&) = delete;
  TicketCopy& operator=(const TicketCopy&) = delete;
  ~TicketCopy() {
    if (view != nullptr) g_object_unref(view);
  }

  std::function<void(WebKitWebView*, std::string)> ready;
  WebKitWebView* view = nullptr;  // held
  std::vector<gulong> handlers;
  guint guard = 0;
};
using CopyRef = std::shared_ptr<TicketCopy>;

gpointer hold(const CopyRef& copy) { return new CopyRef(copy); }
void let_go(gpointer p) { delete static_cast<CopyRef*>(p); }
void let_go_closure(gpointer p, GClosure*) { let_go(p); }
CopyRef held(gpointer p) { return *static_cast<CopyRef*>(p); }

// Answers once: the ready view, or none with why. The handlers and the guard go with the answer.
void end_copy(const CopyRef& copy, bool ok, std::string failure) {
  if (!copy->ready) return;
  auto ready = std::move(copy->ready);
  copy->ready = nullptr;
  if (copy->guard != 0) g_source_remove(copy->guard);
  copy->guard = 0;
  for (gulong id : copy->handlers) g_signal_handler_disconnect(copy->view, id);
  copy->handlers.clear();
  ready(ok ? copy->view : nullptr, std::move(failure));
}

void copy_laid_out(GObject* view, GAsyncResult* result, gpointer data) {
  const CopyRef copy = held(data);
  let_go(data);
  GError* err = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &err);
  if (value != nullptr) g_object_unref(value);
  if (err != nullptr) {
    end_copy(copy, false, gerror_text(err));
    g_error_free(err);
    return;
  }
  end_copy(copy, true, {});
}

void copy_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // Printing draws what is laid out: the ticket's fonts must be in by then.
  constexpr std::string_view kLayOut =
      "document.body.getBoundingClientRect(); await document.fonts.ready; return true;";
  webkit_web_view_call_async_javascript_function(view, kLayOut.data(), static_cast<gssize>(kLayOut.size()), nullptr,
                                                 kCopyWorld, nullptr, nullptr, copy_laid_out, hold(held(data)));
}

gboolean copy_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  end_copy(held(data), false, gerror_text(error));
  return TRUE;
}

void copy_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  end_copy(held(data), false, "the web process ended");
}

// The copy's own document is the only page it ever shows.
gboolean copy_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitURIRequest* req =
        webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(nav));
    if (g_strcmp0(webkit_uri_request_get_uri(req), kCopyAddress) == 0) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void show_copy(WebKitWebView* page, const std::string& html, const CopyRef& copy) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript_markup(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_enable_media(settings, FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Related to the window's view: the same web process and web context, so the same origin's
  // assets; none of the window's scripts or its bridge.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", page, "settings", settings,
                                            "user-content-manager", content, nullptr));
  g_object_ref_sink(view);
  g_object_unref(settings);
  g_object_unref(content);
  copy->view = view;
  g_signal_connect(view, "decide-policy", G_CALLBACK(copy_policy), nullptr);
  auto connect = [&](const char* signal, GCallback fn) {
    copy->handlers.push_back(g_signal_connect_data(view, signal, fn, hold(copy), let_go_closure, GConnectFlags(0)));
  };
  connect("load-changed", G_CALLBACK(copy_load_changed));
  connect("load-failed", G_CALLBACK(copy_load_failed));
  connect("web-process-terminated", G_CALLBACK(copy_process_gone));
  copy->guard = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, kCopyWithinSeconds,
      [](gpointer p) -> gboolean {
        const CopyRef c = held(p);
        c->guard = 0;
        end_copy(c, false, "the ticket's copy was not ready in time");
        return G_SOURCE_REMOVE;
      },
      hold(copy), let_go);
  webkit_web_view_load_html(view, html.c_str(), kCopyAddress);
}

void page_copied(GObject* page, GAsyncResult* result, gpointer data) {
  const CopyRef copy = held(data);
  let_go(data);
  GError* err = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(page), result, &err);
  std::optional<std::string> html;
  std::string failure = "the page shows no ticket";
  if (err != nullptr) {
    failure = gerror_text(err);
    g_error_free(err);
  } else if (value != nullptr && jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    html = text;
    g_free(text);
  }
  if (value != nullptr) g_object_unref(value);
  if (!html) return end_copy(copy, false, failure);
  show_copy(WEBKIT_WEB_VIEW(page), *html, copy);
}

// Main thread: `ready` gets a view that shows the ticket of `page`, laid out with its fonts, or
// none with why; it takes a reference of its own to keep the view past its call.
void copy_ticket(WebKitWebView* page, std::function<void(WebKitWebView*, std::string)> ready) {
  const auto copy = std::make_shared<TicketCopy>(std::move(ready));
  webkit_web_view_evaluate_javascript(page, kCopyTicket.data(), static_cast<gssize>(kCopyTicket.size()), kCopyWorld,
                                      nullptr, nullptr, page_copied, hold(copy));
}

// GTK's own printer that writes a file, found by what it can do: its name is translated.
struct FileQuest {
  std::function<void(std::optional<std::string>)> found;
  std::optional<std::string> name;
};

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
  if (cached_file_printer()) return found(cached_file_printer());
  auto* q = new FileQuest{std::move(found), std::nullopt};
  gtk_enumerate_printers(
      take_file_printer, q,
      [](gpointer p) {
        auto* quest = static_cast<FileQuest*>(p);
        if (quest->name) cached_file_printer() = quest->name;
        // Answer from the loop, never from inside the enumeration.
        g_idle_add(
            [](gpointer qp) -> gboolean {
              std::unique_ptr<FileQuest> q2(static_cast<FileQuest*>(qp));
              q2->found(q2->name);
              return G_SOURCE_REMOVE;
            },
            quest);
      },
      FALSE);
}

}  // namespace

GtkPageSetup* report_page_setup() {
  // A sheet 297 mm wide and 210 mm high, upright: the engine lays its pages out on A4 turned
  // on its side by orientation unevenly (blank pages, or upright pages shrunk to fit), while
  // a paper that is itself across gives A4-across pages every time.
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* across = gtk_paper_size_new_custom("tavrena-a4-across", "A4", 297, 210, GTK_UNIT_MM);
  gtk_page_setup_set_paper_size(setup, across);
  gtk_paper_size_free(across);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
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

void WebKitPagePrinter::print_page(std::string printer, PageSetup page_setup, OneShot<PagePrint>::Sender done) {
  GtkShell* shell = &shell_;
  auto server = server_;
  const auto confirm_within = confirm_within_;
  runtime::spawn_blocking([=] {
    // The queue's newest job before this one: a newer one afterwards is this print.
    const std::optional<int> before = server->newest_job(printer);
    if (!before) {
      printing_log()->warn("print: the print server did not answer for {}", printer);
      done.send(PagePrint::Failed);
      return;
    }
    shell->post_to_main([=] {
      WebKitWebView* page = shell->web_view();
      if (page == nullptr) {
        done.send(PagePrint::Failed);
        return;
      }
      copy_ticket(page, [=](WebKitWebView* view, const std::string& why) {
        if (view == nullptr) {
          printing_log()->warn("print: the ticket could not be laid out for paper ({})", why);
          done.send(PagePrint::Failed);
          return;
        }
        GtkPrintSettings* settings = gtk_print_settings_new();
        gtk_print_settings_set_printer(settings, printer.c_str());
        gtk_print_settings_set_n_copies(settings, 1);
        gtk_print_settings_set_scale(settings, 100.0);
        start_operation(view, settings, page_setup, [=](Operation& o) {
          if (o.failure) {
            if (o.printer_missing) {
              done.send(PagePrint::PrinterUnavailable);
            } else {
              printing_log()->warn("print: WebKitGTK refused the job ({})", *o.failure);
              done.send(PagePrint::Failed);
            }
            return;
          }
          runtime::spawn_blocking([=] {
            const auto until = std::chrono::steady_clock::now() + confirm_within;
            for (;;) {
              const auto newest = server->newest_job(printer);
              if (newest && *newest > *before) {
                done.send(PagePrint::Sent);
                return;
              }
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
  });
}

void WebKitPagePrinter::render_pdf(PageSetup page_setup, OneShot<PdfRender>::Sender done) {
  GtkShell* shell = &shell_;
  shell->post_to_main([=] {
    if (shell->web_view() == nullptr) {
      done.send(PdfRender{false, {}, "not scheduled"});
      return;
    }
    find_file_printer([=](std::optional<std::string> file_printer) {
      WebKitWebView* page = shell->web_view();
      if (page == nullptr) {
        done.send(PdfRender{false, {}, "not scheduled"});
        return;
      }
      if (!file_printer) {
        done.send(PdfRender{false, {}, "no file printer"});
        return;
      }
      copy_ticket(page, [=](WebKitWebView* view, const std::string& why) {
        if (view == nullptr) {
          done.send(PdfRender{false, {}, why});
          return;
        }
        GError* err = nullptr;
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
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
        gtk_print_settings_set_n_copies(settings, 1);
        gtk_print_settings_set_scale(settings, 100.0);
        g_free(uri);
        start_operation(view, settings, page_setup, [=](Operation& o) {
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
            std::filesystem::remove_all(folder, ec);
            done.send(std::move(out));
          });
        });
        g_object_unref(settings);
      });
    });
  });
}

}  // namespace tavrena::desktop::gtk
