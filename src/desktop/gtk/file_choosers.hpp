// The desktop's file choosers as this program opens them: the Save dialog starts in the
// Documents folder, and a page's file picker asks for a photo in Uzbek with a filter of the
// picture types it takes. The settings are plain functions; the choosers are made from them.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "desktop/printing/save_dialog.hpp"

namespace tavrena::desktop::gtk {

// The folder the Save dialog opens in: `documents` when it names a folder that is there, else
// `home`. Either may be null.
std::string save_folder(const char* documents, const char* home);
// The same from the desktop's user folders (user-dirs.dirs, through GLib).
std::string save_folder();

struct OpenChooserSettings {
  std::string title;
  std::string filter_name;            // empty: no filter, every file is offered
  std::vector<std::string> patterns;  // file name patterns of the filter, any letter case
};

// The chooser for a page's file input that accepts these MIME types: a photo chooser when each
// of them is a picture type this program names, else a plain file chooser without a filter.
OpenChooserSettings open_chooser_settings(const std::vector<std::string>& mime_types);

// The choosers themselves, not shown yet; the caller connects "response", shows and unrefs.
GtkFileChooserNative* new_save_chooser(GtkWindow* parent, const SaveRequest& request);
GtkFileChooserNative* new_open_chooser(GtkWindow* parent, const OpenChooserSettings& settings, bool multiple);

}  // namespace tavrena::desktop::gtk
