/*
 * Answers requests for the application's scheme from the shell's file callback, and decides what
 * the view may open or ask for. The scheme is registered on a web context and the guards are
 * connected to a view; both hand WebKit a plain pointer to the shell, which must therefore outlive
 * them. Serving and navigation rest on the same origin test, which the command bridge uses as
 * well. Along the way the shell's record of the last page policy and its count of refused
 * navigations are updated.
 */
#include "desktop/gtk/scheme_policy.hpp"

#include <mutex>
#include <optional>
#include <string>

#include "base/log.hpp"
#include "desktop/gtk/gtk_shell.hpp"

namespace tavrena::desktop::gtk {

namespace {

// Must stay the same as the scheme part of kOrigin, or the origin test would refuse the requests
// registered under it.
constexpr const char* kScheme = "tavrena";

// Returning no widget tells WebKit that no new view is made.
GtkWidget* create_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// The request is answered at once, and TRUE stops WebKit's own handling of it.
gboolean permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

}  // namespace

bool on_app_origin(const char* uri) {
  if (uri == nullptr) return false;
  const std::string_view u(uri);
  return u.size() > kOrigin.size() && u.substr(0, kOrigin.size()) == kOrigin && u[kOrigin.size()] == '/';
}

void SchemePolicy::register_scheme(WebKitWebContext* context, GtkShell& shell) {
  webkit_web_context_register_uri_scheme(context, kScheme, serve, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure lets the page count as a secure context; CORS-enabled lets requests to the scheme take
  // part in cross-origin checks.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

void SchemePolicy::guard_view(WebKitWebView* view, GtkShell& shell) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), &shell);
  g_signal_connect(view, "create", G_CALLBACK(create_view), &shell);
  g_signal_connect(view, "permission-request", G_CALLBACK(permission_request), &shell);
  g_signal_connect(view, "context-menu", G_CALLBACK(context_menu), &shell);
}

void SchemePolicy::serve(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // Finishes the request with an error. The GError remains ours to free afterwards.
  auto fail = [request](GIOErrorEnum code, const char* why) {
    GError* err = g_error_new_literal(G_IO_ERROR, code, why);
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
  };
  if (!on_app_origin(uri)) return fail(G_IO_ERROR_PERMISSION_DENIED, "not the application origin");
  std::optional<ServedFile> served;
  // Without a callback `served` stays empty, and the request ends as not found, just as when the
  // callback has no file.
  if (self->options_.serve) served = self->options_.serve(path ? path : "");
  if (!served) return fail(G_IO_ERROR_NOT_FOUND, "asset unavailable");

  // The body moves to the heap and is handed to the GBytes without a copy. Its free function
  // deletes the string when the last reference goes, which may be well after this function
  // returns, once the stream has been read.
  auto* owned = new std::string(std::move(served->body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  // The stream holds its own reference to the bytes and the response holds the stream, so ours can
  // go here.
  g_bytes_unref(bytes);
  g_object_unref(stream);
  const std::string& type = served->content_type;
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (served->is_page && self->options_.page_policy) {
    // The policy is built before the lock is taken, so policy_mu_ is not held during the callback.
    std::string policy = self->options_.page_policy(served->script_hashes);
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    std::lock_guard lock(self->policy_mu_);
    self->last_policy_ = policy;
  }
  // The headers replace the response's own, so they carry the content type too.
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  // With nosniff WebKit keeps to the declared type, so a script or style sheet served under a
  // wrong content_type is not used.
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // The response takes ownership of the headers, so they are not released here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// TRUE means the decision has been made here; FALSE leaves it to WebKit.
gboolean SchemePolicy::decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
      WebKitURIRequest* req = webkit_navigation_action_get_request(action);
      const char* uri = webkit_uri_request_get_uri(req);
      // Any address outside the origin is refused and counted, "about:blank" included.
      if (on_app_origin(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        self->refused_navigations_.fetch_add(1);
        logger("")->warn("navigation away from the application refused");
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    // Refused whatever the address, even one on the application's own origin.
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      self->refused_navigations_.fetch_add(1);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
    default: return FALSE;
  }
}

gboolean SchemePolicy::context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                    gpointer data) {
  // TRUE suppresses the menu, FALSE lets WebKit show it.
  return static_cast<GtkShell*>(data)->options_.developer_tools ? FALSE : TRUE;
}

}  // namespace tavrena::desktop::gtk
