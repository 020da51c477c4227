/*
 * Builds native GTK choosers for saving and opening, and works out their settings apart from the
 * widgets. For opening, the accepted MIME types are matched against a fixed table of picture
 * types, which yields a title, a filter name and patterns that new_open_chooser then applies. For
 * saving, the request supplies the texts and save_folder the starting place. Both choosers are
 * returned unshown, and the caller owns the reference.
 */
#include "desktop/gtk/file_choosers.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace tavrena::desktop::gtk {

namespace {

constexpr const char* kPhotoTitle = "Rasm tanlash";
constexpr const char* kFileTitle = "Fayl tanlash";

struct PictureType {
  const char* mime;
  const char* label;
  std::vector<const char*> endings;
};

// Built once and never changed, which lets open_chooser_settings keep pointers to its entries and
// use their addresses as an order.
const std::vector<PictureType>& picture_types() {
  static const std::vector<PictureType> types = {
      {"image/jpeg", "JPG", {"jpg", "jpeg"}},
      {"image/png", "PNG", {"png"}},
      {"image/webp", "WebP", {"webp"}},
  };
  return types;
}

// "*.[jJ][pP][gG]": GTK's patterns tell letter cases apart, photos come named either way.
std::string any_case_pattern(std::string_view ending) {
  std::string pattern = "*.";
  for (char c : ending) {
    // The character functions are undefined for negative values, which a plain char can hold.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u) != 0) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(u));
      pattern += static_cast<char>(std::toupper(u));
      pattern += ']';
    } else {
      // Characters that are not letters stand for themselves: mp4 gives *.[mM][pP]4.
      pattern += c;
    }
  }
  return pattern;
}

bool is_folder(const char* path) {
  std::error_code ec;
  // The error code overload keeps an unreadable or missing path from throwing; it counts as no
  // folder.
  return path != nullptr && *path != '\0' && std::filesystem::is_directory(path, ec);
}

}  // namespace

std::string save_folder(const char* documents, const char* home) {
  if (is_folder(documents)) return documents;
  // Home is not checked for existence. An empty result means no folder is known, and
  // new_save_chooser then leaves the starting folder to GTK.
  return home != nullptr ? home : "";
}

std::string save_folder() { return save_folder(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS), g_get_home_dir()); }

OpenChooserSettings open_chooser_settings(const std::vector<std::string>& mime_types) {
  const auto& known = picture_types();
  std::vector<const PictureType*> asked;
  for (const auto& mime : mime_types) {
    const auto it = std::find_if(known.begin(), known.end(), [&](const PictureType& t) { return mime == t.mime; });
    if (it == known.end()) return {kFileTitle, {}, {}};
    // A type listed twice is kept once, so its label and patterns don't repeat.
    if (std::find(asked.begin(), asked.end(), &*it) == asked.end()) asked.push_back(&*it);
  }
  if (asked.empty()) return {kFileTitle, {}, {}};
  // In the order the program names them, whatever order the page gave.
  std::sort(asked.begin(), asked.end());
  OpenChooserSettings settings{kPhotoTitle, "Rasmlar (", {}};
  for (std::size_t i = 0; i < asked.size(); ++i) {
    settings.filter_name += (i > 0 ? ", " : "") + std::string(asked[i]->label);
    for (const char* ending : asked[i]->endings) settings.patterns.push_back(any_case_pattern(ending));
  }
  settings.filter_name += ")";
  return settings;
}

GtkFileChooserNative* new_save_chooser(GtkWindow* parent, const SaveRequest& request) {
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(request.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  // Keeps the choice to local files, as the result is read as a file name and not as a URI.
  gtk_file_chooser_set_local_only(fc, TRUE);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, request.filter_name.c_str());
  gtk_file_filter_add_pattern(filter, request.filter_pattern.c_str());
  gtk_file_chooser_add_filter(fc, filter);  // takes the filter
  // Not the process's working folder, which GTK would start in.
  const std::string folder = save_folder();
  if (!folder.empty()) gtk_file_chooser_set_current_folder(fc, folder.c_str());
  // Fills in the name field only; the file need not exist yet.
  gtk_file_chooser_set_current_name(fc, request.suggested_name.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  return chooser;
}

GtkFileChooserNative* new_open_chooser(GtkWindow* parent, const OpenChooserSettings& settings, bool multiple) {
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(settings.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_local_only(fc, TRUE);
  gtk_file_chooser_set_select_multiple(fc, multiple ? TRUE : FALSE);
  // The plain chooser has an empty filter name, and a filter without patterns would match no file,
  // so none is added.
  if (!settings.filter_name.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, settings.filter_name.c_str());
    for (const auto& pattern : settings.patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
    gtk_file_chooser_add_filter(fc, filter);  // takes the filter, and offers it first
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  return chooser;
}

}  // namespace tavrena::desktop::gtk
