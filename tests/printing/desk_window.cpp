/*
 * Builds the program around a real window on the calling thread and lets a test's driver work it
 * from a second thread, started by the first finished page load. Commands from the page and from
 * Desk::call meet in one dispatcher. The page helpers all rest on run_js, which posts a script to
 * the window's thread and blocks until its value comes back; they belong on the driver's thread,
 * since the window's loop has to keep turning to deliver that value.
 */
#include "desk_window.hpp"

#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <variant>

#include "app/command_table.hpp"
#include "app/headless.hpp"
#include "app/run.hpp"
#include "app/setup.hpp"
#include "base/one_shot.hpp"
#include "http/base_url.hpp"
#include "http/http_client.hpp"
#include "desktop/gtk/gtk_shell.hpp"
#include "desktop/gtk/webkit_page_printer.hpp"
#include "desktop/printing/fake_printing.hpp"
#include "window_checks.hpp"

namespace tavrena::testing::desk_window {

using namespace std::chrono_literals;
using window_checks::check;

// Lives as a static inside run, while Desk holds just a reference. shell stays null until run has
// made the window, and dispatcher.parts is filled in during set-up, so commands have to wait for
// that.
struct Desk::Parts {
  desktop::Services services;
  commands::Parts registered;
  commands::Dispatcher dispatcher;
  AppConfig config;
  GtkShell* shell = nullptr;
};

GtkShell& Desk::shell() { return *parts_.shell; }

nlohmann::ordered_json Desk::call(const std::string& name, nlohmann::json args) {
  return call_command(parts_.dispatcher, name, std::move(args));
}

desktop::PrintDevices& Desk::devices() { return *parts_.services.print_devices; }

commands::Parts& Desk::registered() { return parts_.registered; }

int run(WindowOptions window, std::function<int(Desk&)> driver) {
  http::global_init();
  if (!GtkShell::init()) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  // Static because the lambdas below capture nothing and reach these objects directly. The window
  // too is built by the first call alone, which is why run works once per process.
  static Desk::Parts parts;
  static Desk desk(parts);
  static WindowOptions chosen;
  chosen = std::move(window);
  // An origin that check_base_url turns down makes std::get throw std::bad_variant_access.
  const auto base = std::get<http::BaseUrl>(http::check_base_url(chosen.origin, true));
  parts.config = build_app_config();

  desktop::gtk::ShellOptions options;
  if (chosen.page) {
    // Both names of the start page give the test's text; any other path is answered with nothing.
    options.serve = [](std::string_view path) -> std::optional<desktop::gtk::ServedFile> {
      if (path != "/index.html" && path != "/") return std::nullopt;
      return desktop::gtk::ServedFile{*chosen.page, "text/html; charset=utf-8", true, {}};
    };
  } else {
    options.page_policy = [](const std::vector<std::string_view>& hashes) { return parts.config.csp(hashes); };
    options.serve = serve_embedded;
  }
  static GtkShell shell(std::move(options));
  parts.shell = &shell;
  // The window's page printer on the print server of the environment; the rest are fakes.
  auto printers = desktop::make_cups_printer_source();
  // Set before fake_services is given the services, and build_core then takes the result. The
  // listing and the page printer share one printer source.
  parts.services.print_devices = std::make_shared<desktop::PrintDevices>(
      desktop::PrintDevices{printers, std::make_shared<desktop::gtk::WebKitPagePrinter>(shell, printers),
                            std::make_shared<desktop::FakeSaveDialog>(chosen.work)});
  parts.services = fake_services(parts.services);
  parts.registered = *build_core(base, true, "0.0.0", parts.services);
  parts.dispatcher.table = &commands::command_table();
  shell.set_invoke_handler(
      [](desktop::Invoke inv) { return commands::invoke_handler(std::move(inv), parts.dispatcher); });

  // Stays 1 when the loop ends before any page has loaded, as no driver has run then.
  static int exit_code = 1;
  static std::thread driving;
  static bool started = false;
  static std::function<int(Desk&)> drive;
  drive = std::move(driver);
  // Runs at every finished load, also those that reload causes. Without `started` a second load
  // would assign to a thread that is still joinable, which ends the process.
  shell.set_load_finished_hook([](GtkShell& s) {
    if (started) return;
    started = true;
    driving = std::thread([&s] {
      exit_code = drive(desk);
      s.quit();
    });
  });
  shell.run([] {
    if (auto err = setup(parts.config, shell, parts.registered, parts.services, chosen.config_dir)) {
      std::fprintf(stderr, "set-up failed: %s\n", err->c_str());
      std::_Exit(2);
    }
    // The app handle is set on a copy first and the finished copy then given to the dispatcher;
    // after_setup comes last, so it can already call commands.
    auto registered = std::make_shared<commands::Parts>(parts.registered);
    registered->set_app(AppHandle{&parts.config, &shell});
    parts.dispatcher.parts = std::move(registered);
    if (chosen.after_setup) chosen.after_setup(desk);
  });
  // The join makes the driver's exit_code visible here; the thread is not joinable if no page ever
  // loaded.
  if (driving.joinable()) driving.join();
  std::fflush(stdout);
  return exit_code;
}

// The sender crosses WebKit's C callback as a raw pointer, and the callback takes it back into a
// unique_ptr, so each path frees it. The script is captured by value because after 30 seconds this
// function returns "error: no answer" while the call may still be pending.
std::string run_js(GtkShell& shell, const std::string& body) {
  auto [sender, answer] = OneShot<std::string>::make();
  auto boxed = std::make_shared<OneShot<std::string>::Sender>(std::move(sender));
  shell.post_to_main([&shell, body, boxed] {
    webkit_web_view_call_async_javascript_function(
        shell.web_view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* res, gpointer data) {
          std::unique_ptr<OneShot<std::string>::Sender> out(static_cast<OneShot<std::string>::Sender*>(data));
          GError* err = nullptr;
          JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), res, &err);
          if (v == nullptr) {
            out->send(std::string("error: ") + (err ? err->message : "unknown"));
            if (err) g_error_free(err);
            return;
          }
          char* text = jsc_value_to_string(v);
          out->send(text ? text : "");
          g_free(text);
          g_object_unref(v);
        },
        new OneShot<std::string>::Sender(*boxed));
  });
  return answer.wait_for(30s).value_or("error: no answer");
}

bool wait_page(GtkShell& shell, const std::string& condition, const std::string& what, std::chrono::seconds within) {
  const auto until = std::chrono::steady_clock::now() + within;
  std::string last;
  while (std::chrono::steady_clock::now() < until) {
    // Boolean() turns a found element into true. A script error gives an "error: …" text, which
    // counts as not yet, so the page may be between two loads. One call can itself take 30
    // seconds, so a wait of 60 may end only near 90.
    last = run_js(shell, "return Boolean(" + condition + ");");
    if (last == "true") return true;
    std::this_thread::sleep_for(100ms);
  }
  check(false, "the page shows " + what, last);
  return false;
}

std::string by_id(const std::string& test_id) { return "document.querySelector('[data-testid=\"" + test_id + "\"]')"; }

bool click(GtkShell& shell, const std::string& test_id) {
  // The && keeps .disabled from being read on a missing element; an element without that property
  // counts as enabled.
  if (!wait_page(shell, by_id(test_id) + " && !" + by_id(test_id) + ".disabled", test_id)) return false;
  run_js(shell, by_id(test_id) + ".click(); return true;");
  return true;
}

bool reload(GtkShell& shell) {
  // The mark sits on the old page's window object and vanishes with it. Without it the old
  // document, still 'complete', would pass the wait before the reload had begun.
  run_js(shell, "window.__beforeReload = true; return true;");
  shell.post_to_main([&shell] { webkit_web_view_reload(shell.web_view()); });
  return wait_page(shell, "!window.__beforeReload && document.readyState === 'complete'", "itself again");
}

}  // namespace tavrena::testing::desk_window
