#include "ticket_window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <thread>
#include <variant>

#include "app/command_table.hpp"
#include "app/headless.hpp"
#include "app/setup.hpp"
#include "base/one_shot.hpp"
#include "http/base_url.hpp"
#include "http/http_client.hpp"
#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/webkit_page_printer.hpp"
#include "platform/printing/fake_printing.hpp"

namespace tavrena::testing {

struct TicketWindow::Parts {
  platform::gtk::GtkShell* shell = nullptr;
  platform::Services services;
  commands::Parts registered;
  commands::Dispatcher dispatcher;
  AppConfig config;
};

nlohmann::ordered_json TicketWindow::call(const std::string& name, nlohmann::json args) {
  return call_command(parts_.dispatcher, name, std::move(args));
}

platform::PrintDevices& TicketWindow::devices() { return *parts_.services.print_devices; }

std::string TicketWindow::page_value(const std::string& script) {
  auto [sent, answer] = OneShot<std::string>::make();
  platform::gtk::GtkShell* shell = parts_.shell;
  shell->post_to_main([shell, script, sent] {
    webkit_web_view_evaluate_javascript(
        shell->web_view(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          std::unique_ptr<OneShot<std::string>::Sender> to(static_cast<OneShot<std::string>::Sender*>(data));
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          char* json = value != nullptr ? jsc_value_to_json(value, 0) : nullptr;
          to->send(json != nullptr ? json : "null");
          g_free(json);
          if (value != nullptr) g_object_unref(value);
        },
        new OneShot<std::string>::Sender(sent));
  });
  return answer.wait_for(std::chrono::seconds(30)).value_or("null");
}

int TicketWindow::run(std::string html, std::filesystem::path save_dir, std::function<int(TicketWindow&)> driver) {
  http::global_init();
  if (!platform::gtk::GtkShell::init()) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  static Parts parts;
  const auto base = std::get<http::BaseUrl>(http::check_base_url("https://127.0.0.1:1", true));
  parts.config = build_app_config();

  platform::gtk::ShellOptions options;
  options.serve = [html](std::string_view path) -> std::optional<platform::gtk::ServedFile> {
    if (path != "/index.html" && path != "/") return std::nullopt;
    return platform::gtk::ServedFile{html, "text/html; charset=utf-8", true, {}};
  };
  static platform::gtk::GtkShell shell(std::move(options));
  parts.shell = &shell;
  // The window's page printer on the print server of the environment; the rest are fakes.
  auto printers = platform::make_cups_printer_source();
  parts.services.print_devices = std::make_shared<platform::PrintDevices>(
      platform::PrintDevices{printers, std::make_shared<platform::gtk::WebKitPagePrinter>(shell, printers),
                             std::make_shared<platform::FakeSaveDialog>(save_dir)});
  parts.services = fake_services(parts.services);
  parts.registered = *build_core(base, true, "0.0.0", parts.services);
  parts.dispatcher.table = &commands::command_table();

  static int exit_code = 1;
  static std::thread driving;
  static bool started = false;
  shell.set_load_finished_hook([driver](platform::gtk::GtkShell& s) {
    if (started) return;
    started = true;
    driving = std::thread([driver, &s] {
      TicketWindow window(parts);
      exit_code = driver(window);
      s.quit();
    });
  });
  shell.run([] {
    if (auto err = setup(parts.config, *parts.shell, parts.registered, parts.services, std::nullopt)) {
      std::fprintf(stderr, "set-up failed: %s\n", err->c_str());
      std::_Exit(2);
    }
    auto registered = std::make_shared<commands::Parts>(parts.registered);
    registered->set_app(AppHandle{&parts.config, parts.shell});
    parts.dispatcher.parts = std::move(registered);
    SessionUser user;
    user.id = "u1";
    user.role = "RESTAURANT_ADMIN";
    user.restaurant_id = "r1";
    parts.registered.get<SessionSlot>().set(user);
  });
  if (driving.joinable()) driving.join();
  return exit_code;
}

std::string ticket_page(double height_mm, const std::vector<std::string>& lines) {
  std::string body;
  for (const auto& l : lines) body += "<div>" + l + "</div>";
  char style[768];
  std::snprintf(style, sizeof style,
                "html,body{margin:0;background:#fff}"
                "#sidebar{position:fixed;top:0;bottom:0;left:0;width:220px;background:#eee}"
                "@media screen{.print-ticket{position:fixed;top:0;left:-10000px;visibility:hidden}}"
                "@media print{#sidebar{display:none}.print-ticket{position:absolute;top:0;left:0}}"
                ".ticket{width:54mm;height:%.2fmm;font:11pt sans-serif;color:#000;overflow:hidden}",
                height_mm);
  return "<!doctype html><html><head><meta charset=utf-8><style>" + std::string(style) +
         "</style></head><body><nav id=sidebar>Buyurtmalar</nav>"
         "<div class=\"print-only print-ticket\" aria-hidden=true><div class=ticket>" +
         body + "</div></div></body></html>";
}

}  // namespace tavrena::testing
