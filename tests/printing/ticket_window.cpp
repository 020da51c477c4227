/*
 * Opens a desk window on a given page with a session already set, and lets a driver operate it
 * from another thread. run passes the desk layer its options and a wrapper that builds a
 * TicketWindow around the live desk; call and devices go straight through to that desk. page_value
 * has to cross threads: it posts the script to the main loop and blocks until the JSON result
 * comes back. ticket_page builds HTML that can be given to run.
 */
#include "ticket_window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>

#include "auth/session_slot.hpp"
#include "base/one_shot.hpp"
#include "commands/parts.hpp"
#include "desktop/gtk/gtk_shell.hpp"

namespace tavrena::testing {

nlohmann::ordered_json TicketWindow::call(const std::string& name, nlohmann::json args) {
  return desk_.call(name, std::move(args));
}

desktop::PrintDevices& TicketWindow::devices() { return desk_.devices(); }

// Call it from the driver's thread. On the main thread the wait would hold up the very loop that
// has to run the script.
std::string TicketWindow::page_value(const std::string& script) {
  auto [sent, answer] = OneShot<std::string>::make();
  desktop::gtk::GtkShell* shell = &desk_.shell();
  shell->post_to_main([shell, script, sent] {
    webkit_web_view_evaluate_javascript(
        shell->web_view(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          // Takes ownership of the heap copy of the sender that travelled as the callback's data
          // pointer, so it is freed when the callback returns.
          std::unique_ptr<OneShot<std::string>::Sender> to(static_cast<OneShot<std::string>::Sender*>(data));
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          char* json = value != nullptr ? jsc_value_to_json(value, 0) : nullptr;
          to->send(json != nullptr ? json : "null");
          g_free(json);
          if (value != nullptr) g_object_unref(value);
        },
        new OneShot<std::string>::Sender(sent));
  });
  // No answer within 30 seconds also gives "null", so a caller cannot tell a timeout from a script
  // that yielded null.
  return answer.wait_for(std::chrono::seconds(30)).value_or("null");
}

int TicketWindow::run(std::string html, std::filesystem::path save_dir, std::function<int(TicketWindow&)> driver) {
  desk_window::WindowOptions options;
  options.origin = "https://127.0.0.1:1";
  options.work = std::move(save_dir);
  options.page = std::move(html);
  // Signed in without a platform: the print commands need a session.
  options.after_setup = [](desk_window::Desk& desk) {
    SessionUser user;
    user.id = "u1";
    user.role = "RESTAURANT_ADMIN";
    user.restaurant_id = "r1";
    desk.registered().get<SessionSlot>().set(user);
  };
  return desk_window::run(std::move(options), [driver = std::move(driver)](desk_window::Desk& desk) {
    TicketWindow window(desk);
    return driver(window);
  });
}

// The ticket's height is fixed and its overflow hidden, so lines that do not fit are cut off and
// never make the ticket taller.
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
