// The application's origin and what the view may do there: the scheme that serves the
// embedded interface with its policy, and the refusal of everything else (navigation away,
// new windows, permissions, the context menu without the developer tools).
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace tavrena::desktop::gtk {

class GtkShell;

inline constexpr std::string_view kOrigin = "tavrena://localhost";

// Whether `uri` names a page or file of the application's origin.
bool on_app_origin(const char* uri);

struct SchemePolicy {
  // Serves the application's origin in `context` from the shell's files.
  static void register_scheme(WebKitWebContext* context, GtkShell& shell);
  // Keeps `view` on the application's origin, with nothing more than the page needs.
  static void guard_view(WebKitWebView* view, GtkShell& shell);

 private:
  static void serve(WebKitURISchemeRequest* request, gpointer data);
  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer data);
  static gboolean context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer data);
};

}  // namespace tavrena::desktop::gtk
