// The program as it ships, steerable from standard input for bench/idle_cpu: built against the
// platform double at the benchmark's own loopback address, it prints
//   FIRST_COMMAND command=<name>
// when the page's first command arrives and
//   COMMAND command=<name>
// for each one after it (the benchmark counts what the page asks while it idles); it reads one
// script a line on standard input, runs it in the page and prints one line with its result as JSON:
//   RESULT <json>        or        ERROR <message>
// Between two scripts nothing of it runs, so the page idles exactly as the program's would.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "app/run.hpp"
#include "desktop/gtk/gtk_shell.hpp"

namespace {

WebKitWebView* g_view = nullptr;
bool g_seen = false;

void print_line(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void on_evaluated(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value == nullptr) {
    std::string message = error != nullptr ? error->message : "no value";
    for (char& c : message) {
      if (c == '\n') c = ' ';
    }
    print_line("ERROR " + message);
    if (error != nullptr) g_error_free(error);
    return;
  }
  char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
  print_line(std::string("RESULT ") + (json != nullptr ? json : "null"));
  g_free(json);
  g_object_unref(value);
}

gboolean on_stdin(GIOChannel* channel, GIOCondition condition, gpointer) {
  if ((condition & G_IO_IN) != 0) {
    gchar* line = nullptr;
    gsize length = 0;
    const GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
    if (status == G_IO_STATUS_NORMAL && line != nullptr) {
      std::string script(line, length);
      while (!script.empty() && (script.back() == '\n' || script.back() == '\r')) script.pop_back();
      if (g_view == nullptr) {
        print_line("ERROR the page has not loaded");
      } else if (!script.empty()) {
        webkit_web_view_evaluate_javascript(g_view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, on_evaluated, nullptr);
      }
    }
    g_free(line);
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) return G_SOURCE_REMOVE;
    return G_SOURCE_CONTINUE;
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
  tavrena::set_page_loaded_hook([](tavrena::desktop::gtk::GtkShell& shell) {
    if (g_view != nullptr) return;
    g_view = shell.web_view();
    GIOChannel* channel = g_io_channel_unix_new(0);
    g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin, nullptr);
    g_io_channel_unref(channel);
  });
  tavrena::set_command_observer([](const std::string& command) {
    print_line((g_seen ? "COMMAND command=" : "FIRST_COMMAND command=") + command);
    g_seen = true;
  });
  tavrena::run();
}
