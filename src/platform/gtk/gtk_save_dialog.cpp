/*
 * Shows the desktop's save dialog and sends the user's choice through a one-shot sender. ask posts
 * the work to the main thread, where the dialog is built and shown without waiting; on_response
 * later sends the result and releases the dialog.
 */
#include "platform/gtk/gtk_save_dialog.hpp"

#include <gtk/gtk.h>

#include "platform/gtk/gtk_shell.hpp"

namespace tavrena::platform::gtk {

namespace {

struct Asking {
  OneShot<SaveChoice>::Sender done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back the Asking allocated in ask, so it is freed on return.
  std::unique_ptr<Asking> asking(static_cast<Asking*>(data));
  // Any response but accept sends this default choice, the same one ask sends when there is no
  // window.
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
  // Drops the reference the dialog was created with, which kept it alive while it was shown.
  g_object_unref(dialog);
}

}  // namespace

void GtkSaveDialog::ask(SaveRequest request, OneShot<SaveChoice>::Sender done) {
  GtkShell* shell = &shell_;
  shell->post_to_main([shell, request = std::move(request), done = std::move(done)] {
    GtkWidget* window = shell->window();
    // Checked here, on the main thread, as the window may have been destroyed since ask was
    // called.
    if (window == nullptr) {
      done.send(SaveChoice{});
      return;
    }
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(request.title.c_str(), GTK_WINDOW(window),
                                                                GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
    gtk_file_chooser_set_local_only(fc, TRUE);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter_name.c_str());
    gtk_file_filter_add_pattern(filter, request.filter_pattern.c_str());
    gtk_file_chooser_add_filter(fc, filter);  // takes the filter
    gtk_file_chooser_set_current_name(fc, request.suggested_name.c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    g_signal_connect(chooser, "response", G_CALLBACK(on_response), new Asking{done});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  });
}

}  // namespace tavrena::platform::gtk
