/*
 * Finds the downloads folder through GLib and shows a file by an asynchronous D-Bus call whose
 * reply arrives after reveal has returned. Without a session bus the folder is opened at once and
 * the caller gets that result; when the call itself fails, the reply handler opens the folder and
 * can only log a further failure. A small heap object carries the folder from the call to the
 * handler.
 */
#include "desktop/downloads/gio_downloads.hpp"

#include <gio/gio.h>

#include "base/log.hpp"
#include "desktop/open/web_page.hpp"

namespace tavrena::desktop {

namespace {

// Serves both as the bus name and as the interface name of the call.
constexpr const char* kFileManager = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";

// Takes over the error and frees it after copying its message, so the caller must finish with the
// error first and not touch it afterwards.
std::string error_text(GError* err, const char* fallback) {
  std::string text = err != nullptr && err->message != nullptr ? err->message : fallback;
  if (err != nullptr) g_error_free(err);
  return text;
}

// Opens the folder with the desktop's default handler for folders.
std::optional<std::string> open_folder(const std::filesystem::path& folder) {
  auto uri = file_uri(folder);
  if (!uri) return "the folder has no URI";
  return open_with_default_handler(*uri);
}

struct PendingReveal {
  std::filesystem::path folder;
};

void on_show_items_reply(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes ownership back from the call's user data, so each return below frees it.
  std::unique_ptr<PendingReveal> pending(static_cast<PendingReveal*>(data));
  GError* err = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &err);
  if (reply != nullptr) {
    g_variant_unref(reply);
    return;
  }
  // A file manager that is merely slow may still show the file; opening the folder as well
  // would give the user two windows.
  if (g_error_matches(err, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
    logger("")->warn("file manager did not answer: {}", error_text(err, "time-out"));
    return;
  }
  logger("")->info("no file manager to show the file ({}); opening its folder", error_text(err, "no answer"));
  if (auto failed = open_folder(pending->folder)) logger("")->warn("folder could not be opened: {}", *failed);
}

class GioDownloads final : public Downloads {
 public:
  std::optional<std::filesystem::path> folder() override {
    const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    // A value that is not an absolute path is passed over for the home folder: with home /home/u
    // the answer is /home/u/Downloads.
    if (special != nullptr && special[0] == '/') return std::filesystem::path(special);
    const char* home = g_get_home_dir();
    if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / "Downloads";
    return std::nullopt;
  }

  std::optional<std::string> reveal(const std::filesystem::path& file) override {
    auto uri = file_uri(file);
    if (!uri) return "the file has no URI";
    GError* err = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (bus == nullptr) {
      logger("")->info("no session bus ({}); opening the folder", error_text(err, "unavailable"));
      return open_folder(file.parent_path());
    }
    const gchar* uris[] = {uri->c_str(), nullptr};
    // The variant copies the URI strings, so the local array may go out of scope before the reply;
    // the folder is copied into the pending object for the same reason.
    g_dbus_connection_call(bus, kFileManager, kFileManagerPath, kFileManager, "ShowItems",
                           g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           static_cast<gint>(kShowItemsTimeout.count()), nullptr, on_show_items_reply,
                           new PendingReveal{file.parent_path()});
    g_object_unref(bus);
    return std::nullopt;
  }
};

}  // namespace

std::optional<std::string> file_uri(const std::filesystem::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) return std::nullopt;
  std::string out(uri);
  g_free(uri);
  return out;
}

std::shared_ptr<Downloads> make_gio_downloads() { return std::make_shared<GioDownloads>(); }

}  // namespace tavrena::desktop
