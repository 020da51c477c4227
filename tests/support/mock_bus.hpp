// The mocks of python3-dbusmock on a session bus, as tests read them.
#pragma once

#include <vector>

#include <gio/gio.h>

namespace tavrena::testing {

// Whether some connection owns `name` on the bus.
inline bool name_has_owner(GDBusConnection* bus, const char* name) {
  GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                            G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (r == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(r, "(b)", &owned);
  g_variant_unref(r);
  return owned != FALSE;
}

// The calls of `method` the mock at `name` and `path` received so far, each as its argument
// list (an "av" value the caller unrefs).
inline std::vector<GVariant*> mock_calls(GDBusConnection* bus, const char* name, const char* path, const char* method) {
  std::vector<GVariant*> out;
  GVariant* r = g_dbus_connection_call_sync(bus, name, path, "org.freedesktop.DBus.Mock", "GetMethodCalls",
                                            g_variant_new("(s)", method), G_VARIANT_TYPE("(a(tav))"),
                                            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (r == nullptr) return out;
  GVariant* list = g_variant_get_child_value(r, 0);
  for (gsize i = 0; i < g_variant_n_children(list); ++i) {
    GVariant* call = g_variant_get_child_value(list, i);
    out.push_back(g_variant_get_child_value(call, 1));
    g_variant_unref(call);
  }
  g_variant_unref(list);
  g_variant_unref(r);
  return out;
}

}  // namespace tavrena::testing
