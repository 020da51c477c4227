/*
 * Shows the save chooser on the main thread and passes the outcome to a one-shot sender. ask only
 * posts the work and returns; the sender then travels in a heap object to the response handler,
 * which answers and releases both that object and the chooser.
 */
#include "desktop/gtk/gtk_save_dialog.hpp"

#include <gtk/gtk.h>

#include "desktop/gtk/file_choosers.hpp"
#include "desktop/gtk/gtk_shell.hpp"

namespace tavrena::desktop::gtk {

namespace {

struct Asking {
  OneShot<SaveChoice>::Sender done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Asking> asking(static_cast<Asking*>(data));
  // Stays at its default for any response other than accept, the same answer ask sends when there
  // is no window.
  SaveChoice choice;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      choice.kind = SaveChoice::Kind::Chosen;
      choice.path = path;
      g_free(path);
    } else {
      choice.kind = SaveChoice::Kind::Failed;
      choice.error = "the chosen place is not a local file";
    }
  }
  asking->done.send(std::move(choice));
  g_object_unref(dialog);
}

}  // namespace

void GtkSaveDialog::ask(SaveRequest request, OneShot<SaveChoice>::Sender done) {
  GtkShell* shell = &shell_;
  // Captures the shell pointer instead of this, so the posted work needs the shell to be alive but
  // not this dialog object.
  shell->post_to_main([shell, request = std::move(request), done = std::move(done)] {
    GtkWidget* window = shell->window();
    if (window == nullptr) {
      done.send(SaveChoice{});
      return;
    }
    GtkFileChooserNative* chooser = new_save_chooser(GTK_WINDOW(window), request);
    g_signal_connect(chooser, "response", G_CALLBACK(on_response), new Asking{done});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  });
}

}  // namespace tavrena::desktop::gtk
