/*
 * Answers whether notifications will reach the user by combining two sources: a D-Bus call to the
 * notification server and boolean GSettings keys. The probe yields a presence, the reader yields
 * optional flags, and decide_setting turns both into one setting without any I/O of its own. A
 * flag that can't be read stays empty all the way through and never counts as switched off.
 */
#include "desktop/notify/desktop_setting.hpp"

#include <gio/gio.h>

namespace tavrena::desktop {

namespace {

constexpr const char* kSchema = "org.gnome.desktop.notifications";
constexpr const char* kAppSchema = "org.gnome.desktop.notifications.application";
constexpr const char* kAppPathPrefix = "/org/gnome/desktop/notifications/application/";

// A boolean key of a schema, or none when the schema or the key is not installed.
// g_settings_new on a schema that is not installed ends the process, so the schema is looked
// up first.
struct Prefs {
  // GSettings wants a path for a relocatable schema and none for one with a fixed path. A mismatch
  // leaves settings_ null, so each later flag() gives none instead of GLib reporting a programming
  // error.
  explicit Prefs(const char* schema_id, const char* path = nullptr) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) return;
    schema_ = g_settings_schema_source_lookup(source, schema_id, TRUE);
    if (schema_ == nullptr) return;
    const bool relocatable = g_settings_schema_get_path(schema_) == nullptr;
    if (relocatable != (path != nullptr)) return;
    settings_ = g_settings_new_full(schema_, nullptr, path);
  }
  ~Prefs() {
    if (settings_ != nullptr) g_object_unref(settings_);
    if (schema_ != nullptr) g_settings_schema_unref(schema_);
  }
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // The key and its type are checked first because g_settings_get_boolean treats an unknown key or
  // another type as a programming error, not as a failure it can return.
  std::optional<bool> flag(const char* key) const {
    if (settings_ == nullptr || !g_settings_schema_has_key(schema_, key)) return std::nullopt;
    GSettingsSchemaKey* k = g_settings_schema_get_key(schema_, key);
    const bool boolean = g_variant_type_equal(g_settings_schema_key_get_value_type(k), G_VARIANT_TYPE_BOOLEAN);
    g_settings_schema_key_unref(k);
    if (!boolean) return std::nullopt;
    return g_settings_get_boolean(settings_, key) != FALSE;
  }

 private:
  GSettingsSchema* schema_ = nullptr;
  GSettings* settings_ = nullptr;
};

bool is_off(const std::optional<bool>& v) { return v.has_value() && !*v; }

}  // namespace

NotificationSetting decide_setting(ServerPresence presence, const DesktopNotificationPrefs& prefs) {
  switch (presence) {
    case ServerPresence::Absent: return NotificationSetting::DisabledForUser;
    case ServerPresence::Unknown: return NotificationSetting::Unavailable;
    case ServerPresence::Present: break;
  }
  // The user-wide switch is tested before the program's own, so when both are off the result is
  // DisabledForUser.
  if (is_off(prefs.show_banners)) return NotificationSetting::DisabledForUser;
  if (is_off(prefs.app_enabled) || is_off(prefs.app_show_banners)) return NotificationSetting::DisabledForApplication;
  return NotificationSetting::Enabled;
}

std::string desktop_settings_id(std::string_view app_id) {
  std::string out;
  out.reserve(app_id.size());
  for (char c : app_id) {
    // Only ASCII letters are lowered, independent of the locale. Each byte outside a-z, 0-9 and
    // '-' becomes one '-', so "Org.App_1" gives "org-app-1" and the length never changes.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    out.push_back(keep ? c : '-');
  }
  return out;
}

DesktopNotificationPrefs read_desktop_notification_prefs(std::string_view app_id) {
  DesktopNotificationPrefs prefs;
  {
    Prefs user(kSchema);
    prefs.show_banners = user.flag("show-banners");
  }
  const std::string id = desktop_settings_id(app_id);
  // An empty id would make a path ending in "//", which GSettings does not accept, so both program
  // flags stay none.
  if (!id.empty()) {
    const std::string path = std::string(kAppPathPrefix) + id + "/";
    Prefs app(kAppSchema, path.c_str());
    prefs.app_enabled = app.flag("enable");
    prefs.app_show_banners = app.flag("show-banners");
  }
  return prefs;
}

ServerPresence probe_notification_server(GDBusConnection* bus, std::chrono::milliseconds timeout) {
  // Zero or less must not reach GDBus, where -1 stands for its default time-out and would block
  // far longer than the caller allowed.
  if (bus == nullptr || timeout.count() <= 0) return ServerPresence::Unknown;
  GError* err = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                "org.freedesktop.Notifications", "GetServerInformation", nullptr,
                                                G_VARIANT_TYPE("(ssss)"), G_DBUS_CALL_FLAGS_NONE,
                                                static_cast<int>(timeout.count()), nullptr, &err);
  if (reply != nullptr) {
    g_variant_unref(reply);
    return ServerPresence::Present;
  }
  // Only the bus saying that nobody owns the name proves absence. A time-out, a lost connection or
  // a reply of another type than (ssss) leaves the answer Unknown.
  ServerPresence out = ServerPresence::Unknown;
  if (err != nullptr) {
    gchar* remote = g_dbus_error_get_remote_error(err);
    if (remote != nullptr) {
      const std::string_view name(remote);
      if (name == "org.freedesktop.DBus.Error.ServiceUnknown" || name == "org.freedesktop.DBus.Error.NameHasNoOwner") {
        out = ServerPresence::Absent;
      }
      g_free(remote);
    }
    g_error_free(err);
  }
  return out;
}

}  // namespace tavrena::desktop
