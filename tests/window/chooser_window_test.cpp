// The real file choosers in a real window under Xvfb: the PDF Save dialog opens in the Documents
// folder that user-dirs.dirs names (under a translated name, as GLib reads it), in the home folder
// once that folder is gone; the photo chooser is titled in Uzbek and offers only the picture types
// the dish editor takes. A screenshot of each dialog goes to the folder given.
//
//   tavrena-chooser-window-test SCREENSHOT_DIR
//
// Runs on a display with a session bus of its own (xvfb-run, dbus-run-session); its home and
// XDG folders are its own temporary ones.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/gtk/file_choosers.hpp"

namespace fs = std::filesystem;
using namespace tavrena::desktop;
using namespace tavrena::desktop::gtk;

namespace {

constexpr auto kOpenTimeout = std::chrono::seconds(60);
int failures = 0;

void check(bool ok, const std::string& what, const std::string& detail = "") {
  std::printf("  %s %s%s\n", ok ? "ok  " : "FAIL", what.c_str(), detail.empty() ? "" : (": " + detail).c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

// The chooser's own dialog once it is on the screen and its folder has been read in (what a
// person waits for before choosing), or null.
GtkWidget* shown_dialog() {
  const auto deadline = std::chrono::steady_clock::now() + kOpenTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* w = windows; w != nullptr; w = w->next) {
      auto* widget = GTK_WIDGET(w->data);
      if (GTK_IS_FILE_CHOOSER_DIALOG(widget) && gtk_widget_get_mapped(widget)) found = widget;
    }
    g_list_free(windows);
    if (found != nullptr) {
      // Let the dialog draw before it is looked at.
      while (gtk_events_pending()) gtk_main_iteration();
      return found;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  return nullptr;
}

void screenshot(GtkWidget* dialog, const fs::path& file) {
  GdkWindow* window = gtk_widget_get_window(dialog);
  if (window == nullptr) return;
  gdk_display_sync(gdk_window_get_display(window));
  while (gtk_events_pending()) gtk_main_iteration();
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
  if (shot == nullptr) return;
  gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
  std::printf("  screenshot %s\n", file.c_str());
}

std::string current_folder(GtkWidget* dialog) {
  gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
  std::string out = folder ? folder : "";
  g_free(folder);
  return out;
}

// Shows the chooser, runs `look` on its dialog, then closes it as Cancel does and checks the
// answer arrives as a cancellation.
template <typename Look>
void with_shown(GtkFileChooserNative* chooser, const char* what, Look look) {
  gint answer = 0;
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog*, gint response, gpointer data) {
                     *static_cast<gint*>(data) = response;
                   }),
                   &answer);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  GtkWidget* dialog = shown_dialog();
  check(dialog != nullptr, std::string(what) + " is on the screen");
  if (dialog != nullptr) {
    look(dialog);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    const auto deadline = std::chrono::steady_clock::now() + kOpenTimeout;
    while (answer == 0 && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
    check(answer == GTK_RESPONSE_CANCEL, std::string(what) + " answers Cancel", std::to_string(answer));
  }
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser));
  g_object_unref(chooser);
  while (gtk_events_pending()) gtk_main_iteration();
}

bool passes(GtkFileFilter* filter, const char* name) {
  GtkFileFilterInfo info{};
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = name;
  return gtk_file_filter_filter(filter, &info) != FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavrena-chooser-window-test SCREENSHOT_DIR\n");
    return 2;
  }
  const fs::path shots = argv[1];
  fs::create_directories(shots);

  // A home of its own, set before GLib reads it: Documents under a translated name.
  char pattern[] = "/tmp/tavrena-choosers-XXXXXX";
  const fs::path base = ::mkdtemp(pattern);
  const fs::path home = base / "home";
  const fs::path documents = home / "Hujjatlar";
  for (const char* sub : {"config", "data", "cache", "state"}) fs::create_directories(base / sub);
  fs::create_directories(documents);
  std::ofstream(base / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Hujjatlar\"\n";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (base / "cache").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (base / "state").c_str(), 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  ::setenv("NO_AT_BRIDGE", "1", 1);
  ::unsetenv("GTK_USE_PORTAL");
  // Started from elsewhere, as the program is from its source folder.
  fs::current_path(base);

  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 900, 640);
  gtk_widget_show_all(window);

  SaveRequest request{"PDF sifatida saqlash", "chek-1041.pdf", "PDF fayl", "*.pdf"};
  std::puts("the Save dialog with a Documents folder:");
  with_shown(new_save_chooser(GTK_WINDOW(window), request), "the Save dialog", [&](GtkWidget* dialog) {
    check(current_folder(dialog) == documents.string(), "it opens in the Documents folder", current_folder(dialog));
    gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dialog));
    check(name != nullptr && std::string(name) == "chek-1041.pdf", "with the suggested name", name ? name : "");
    g_free(name);
    screenshot(dialog, shots / "chooser-save-documents.png");
  });

  std::puts("the Save dialog once the Documents folder is gone:");
  fs::remove(documents);
  g_reload_user_special_dirs_cache();
  with_shown(new_save_chooser(GTK_WINDOW(window), request), "the Save dialog", [&](GtkWidget* dialog) {
    check(current_folder(dialog) == home.string(), "it opens in the home folder", current_folder(dialog));
  });

  std::puts("the photo chooser:");
  const auto settings = open_chooser_settings({"image/jpeg", "image/png", "image/webp"});
  with_shown(new_open_chooser(GTK_WINDOW(window), settings, false), "the photo chooser", [&](GtkWidget* dialog) {
    check(std::string(gtk_window_get_title(GTK_WINDOW(dialog))) == "Rasm tanlash", "titled in Uzbek",
          gtk_window_get_title(GTK_WINDOW(dialog)));
    GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog));
    check(g_slist_length(filters) == 1, "one filter");
    GtkFileFilter* chosen = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
    check(chosen != nullptr && std::string(gtk_file_filter_get_name(chosen)) == "Rasmlar (JPG, PNG, WebP)",
          "the picture filter is the one in use", chosen ? gtk_file_filter_get_name(chosen) : "none");
    if (chosen != nullptr) {
      for (const char* name : {"osh.jpg", "OSH.JPG", "somsa.jpeg", "lavash.Png", "manti.webp"}) {
        check(passes(chosen, name), std::string("it offers ") + name);
      }
      for (const char* name : {"menu.gif", "chek.pdf", "notes.txt", "jpg"}) {
        check(!passes(chosen, name), std::string("it hides ") + name);
      }
    }
    g_slist_free(filters);
    check(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(dialog)) == FALSE, "one photo at a time");
    screenshot(dialog, shots / "chooser-photo.png");
  });

  gtk_widget_destroy(window);
  fs::remove_all(base);
  std::printf("file choosers: %s\n", failures == 0 ? "all checks passed" : "checks failed");
  return failures == 0 ? 0 : 1;
}
