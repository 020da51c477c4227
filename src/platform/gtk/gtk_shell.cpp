#include "platform/gtk/gtk_shell.hpp"

#include <sys/random.h>

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/strict_json.hpp"
#include "platform/gtk/file_choosers.hpp"
#include "platform/gtk/webkit_page_printer.hpp"

namespace tavrena::platform::gtk {

namespace {

constexpr const char* kScheme = "tavrena";
constexpr std::string_view kOrigin = "tavrena://localhost";
constexpr const char* kHandler = "tavrena";

// Injected before any of the page's own scripts, into the main frame only: the page's only
// way to the native side. It captures the message handler up front, so later page code cannot
// redirect calls, and signs every call with a token no other frame has.
constexpr std::string_view kBridgeScript = R"JS((() => {
  if (window.__TAVRENA_INTERNALS__) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tavrena;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const listeners = new Map();
  let next = 1;
  const has = (o, k) => Object.prototype.hasOwnProperty.call(o, k);
  const internals = Object.freeze({
    invoke(cmd, args) {
      let message;
      try {
        message = JSON.stringify({
          cmd: String(cmd), args: args === undefined || args === null ? {} : args, bridge: '@TOKEN@' });
      } catch (e) {
        return Promise.reject('arguments are not serialisable');
      }
      return post(message).then((reply) => {
        const r = JSON.parse(reply);
        if (has(r, 'ok')) return r.ok;
        throw has(r, 'error') ? r.error : r.refusal;
      });
    },
    listen(event, fn) {
      const id = next++;
      let m = listeners.get(event);
      if (!m) { m = new Map(); listeners.set(event, m); }
      m.set(id, fn);
      return id;
    },
    unlisten(event, id) {
      const m = listeners.get(event);
      if (!m) return;
      m.delete(id);
      if (m.size === 0) listeners.delete(event);
    },
  });
  const dispatch = (event, payload) => {
    const m = listeners.get(event);
    if (!m) return;
    for (const fn of Array.from(m.values())) {
      try { fn(payload); } catch (e) { console.error(e); }
    }
  };
  Object.defineProperty(window, '__TAVRENA_INTERNALS__', { value: internals });
  Object.defineProperty(window, '__TAVRENA_DISPATCH__', { value: dispatch });
})();)JS";

// 128 random bits as hex.
std::string random_token() {
  unsigned char bytes[16] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

std::string bridge_script(const std::string& token) {
  std::string script(kBridgeScript);
  const auto at = script.find("@TOKEN@");
  script.replace(at, 7, token);
  return script;
}

bool on_app_origin(const char* uri) {
  if (uri == nullptr) return false;
  const std::string_view u(uri);
  return u.size() > kOrigin.size() && u.substr(0, kOrigin.size()) == kOrigin && u[kOrigin.size()] == '/';
}

std::string json_string(std::string_view s) { return nlohmann::json(std::string(s)).dump(); }

// A command call's answer, sent on the main thread whatever thread answers.
class WebReply final : public Reply {
 public:
  WebReply(GtkShell* shell, WebKitScriptMessageReply* reply, JSCContext* ctx)
      : shell_(shell), reply_(webkit_script_message_reply_ref(reply)), ctx_(JSC_CONTEXT(g_object_ref(ctx))) {}
  ~WebReply() override {
    if (!sent_.exchange(true)) send_now(R"({"refusal":"the command ended without an answer"})");
  }
  void value(std::string json_text) override { send("{\"ok\":" + json_text + "}"); }
  void error(std::string json_text) override { send("{\"error\":" + json_text + "}"); }
  void refusal(std::string text) override { send("{\"refusal\":" + json_string(text) + "}"); }

 private:
  void send(std::string envelope) {
    if (sent_.exchange(true)) return;
    send_now(std::move(envelope));
  }
  void send_now(std::string envelope) {
    auto* reply = reply_;
    auto* ctx = ctx_;
    reply_ = nullptr;
    ctx_ = nullptr;
    shell_->post_to_main([reply, ctx, envelope = std::move(envelope)] {
      JSCValue* v = jsc_value_new_string(ctx, envelope.c_str());
      webkit_script_message_reply_return_value(reply, v);
      g_object_unref(v);
      webkit_script_message_reply_unref(reply);
      g_object_unref(ctx);
    });
  }
  GtkShell* shell_;
  WebKitScriptMessageReply* reply_;
  JSCContext* ctx_;
  std::atomic<bool> sent_{false};
};

}  // namespace

// The window and taskbar icon.
static void set_window_icon(GtkWindow* window, const std::string& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return;
  GError* err = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), &err) &&
      gdk_pixbuf_loader_close(loader, &err)) {
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window, icon);
  } else {
    logger("")->warn("loading the window icon failed: {}", err ? err->message : "unknown error");
  }
  if (err) g_error_free(err);
  g_object_unref(loader);
}

struct Callbacks {
  static void serve(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    auto fail = [request](GIOErrorEnum code, const char* why) {
      GError* err = g_error_new_literal(G_IO_ERROR, code, why);
      webkit_uri_scheme_request_finish_error(request, err);
      g_error_free(err);
    };
    if (!on_app_origin(uri)) return fail(G_IO_ERROR_PERMISSION_DENIED, "not the application origin");
    std::optional<ServedFile> served;
    if (self->options_.serve) served = self->options_.serve(path ? path : "");
    if (!served) return fail(G_IO_ERROR_NOT_FOUND, "asset unavailable");

    auto* owned = new std::string(std::move(served->body));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    g_bytes_unref(bytes);
    g_object_unref(stream);
    const std::string& type = served->content_type;
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (served->is_page && self->options_.page_policy) {
      std::string policy = self->options_.page_policy(served->script_hashes);
      soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
      std::lock_guard lock(self->policy_mu_);
      self->last_policy_ = policy;
    }
    // The headers replace the response's own, so they carry the content type too.
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
  }

  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
        WebKitURIRequest* req = webkit_navigation_action_get_request(action);
        const char* uri = webkit_uri_request_get_uri(req);
        if (on_app_origin(uri)) {
          webkit_policy_decision_use(decision);
        } else {
          self->refused_navigations_.fetch_add(1);
          logger("")->warn("navigation away from the application refused");
          webkit_policy_decision_ignore(decision);
        }
        return TRUE;
      }
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        self->refused_navigations_.fetch_add(1);
        webkit_policy_decision_ignore(decision);
        return TRUE;
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      default: return FALSE;
    }
  }

  static GtkWidget* create_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

#if defined(TAVRENA_AUTOMATION)
  // Automation build: a WebDriver session drives the main window's view instead of a new one.
  static void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    logger("")->info("automation session {} started", webkit_automation_session_get_id(session));
    g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), data);
  }

  static WebKitWebView* automation_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<GtkShell*>(data)->view_;
  }
#endif

  // The page's file picker (the dish photo): the desktop's chooser, titled and filtered for what
  // the page accepts, instead of WebKit's untitled one.
  static gboolean run_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    if (self->window_ == nullptr) {
      webkit_file_chooser_request_cancel(request);
      return TRUE;
    }
    std::vector<std::string> types;
    if (const gchar* const* mime = webkit_file_chooser_request_get_mime_types(request)) {
      for (; *mime != nullptr; ++mime) types.emplace_back(*mime);
    }
    GtkFileChooserNative* chooser = new_open_chooser(GTK_WINDOW(self->window_), open_chooser_settings(types),
                                                     webkit_file_chooser_request_get_select_multiple(request) != FALSE);
    g_signal_connect(chooser, "response", G_CALLBACK(file_chosen), g_object_ref(request));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    return TRUE;
  }

  static void file_chosen(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* request = static_cast<WebKitFileChooserRequest*>(data);
    GSList* files =
        response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog)) : nullptr;
    if (files != nullptr) {
      std::vector<const gchar*> names;
      for (GSList* f = files; f != nullptr; f = f->next) names.push_back(static_cast<const gchar*>(f->data));
      names.push_back(nullptr);
      webkit_file_chooser_request_select_files(request, names.data());
      g_slist_free_full(files, g_free);
    } else {
      webkit_file_chooser_request_cancel(request);
    }
    g_object_unref(request);
    g_object_unref(dialog);
  }

  static gboolean permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
  }

  // The page's own print (the reports screen) opens the print dialog on A4 across with 12 mm
  // margins: the engine lays pages out by the page set-up's margins, not the page's @page rule,
  // and a PDF queue's own set-up has none. The dialog still lets the user change it.
  static gboolean page_print(WebKitWebView*, WebKitPrintOperation* op, gpointer) {
    GtkPageSetup* setup = report_page_setup();
    webkit_print_operation_set_page_setup(op, setup);
    g_object_unref(setup);
    return FALSE;  // the view's own handler runs the dialog
  }

  static gboolean context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer data) {
    return static_cast<GtkShell*>(data)->options_.developer_tools ? FALSE : TRUE;
  }

  static void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    if (event == WEBKIT_LOAD_STARTED) self->page_ready_.store(false);
    if (event == WEBKIT_LOAD_FINISHED && on_app_origin(webkit_web_view_get_uri(view))) {
      self->page_ready_.store(true);
      self->drain_events();
      if (self->on_loaded_) self->on_loaded_(*self);
    }
  }

  static gboolean message_with_reply(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                     gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    auto answer = std::make_shared<WebReply>(self, reply, jsc_value_get_context(value));
    // Only the application's own page may call commands.
    if (self->view_ == nullptr || !on_app_origin(webkit_web_view_get_uri(self->view_))) {
      logger("")->warn("command call from outside the application refused");
      answer->refusal("calls are accepted only from the application's own page");
      return TRUE;
    }
    if (!jsc_value_is_string(value)) {
      answer->refusal("malformed command call");
      return TRUE;
    }
    // As bytes with their length: a NUL inside the text reaches the reader, which refuses it.
    GBytes* raw = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* bytes = raw ? static_cast<const char*>(g_bytes_get_data(raw, &size)) : nullptr;
    auto call = read_command_call(std::string_view(bytes ? bytes : "", bytes ? size : 0));
    if (raw) g_bytes_unref(raw);
    if (!call) {
      answer->refusal(call.error());
      return TRUE;
    }
    if (call->bridge != self->bridge_token_) {
      logger("")->warn("command call from outside the application's main frame refused");
      answer->refusal("calls are accepted only from the application's main frame");
      return TRUE;
    }
    Invoke inv;
    inv.command = std::move(call->command);
    inv.args = std::move(call->args);
    inv.reply = answer;
    const std::string name = inv.command;
    if (!self->invoke_handler_ || !self->invoke_handler_(std::move(inv))) {
      answer->refusal("unknown command \"" + name + "\"");
    }
    return TRUE;
  }

  static gboolean window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    self->minimized_.store((event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0);
    return FALSE;
  }

  static void active_changed(GObject* window, GParamSpec*, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    const bool active = gtk_window_is_active(GTK_WINDOW(window));
    self->focused_.store(active);
    if (active) gtk_window_set_urgency_hint(GTK_WINDOW(window), FALSE);
  }

  static void destroyed(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    self->window_exists_.store(false);
    self->view_ = nullptr;
    self->window_ = nullptr;
    if (self->on_destroyed_) self->on_destroyed_();
    gtk_main_quit();
  }
};

GtkShell::GtkShell(ShellOptions options) : options_(std::move(options)) {}
GtkShell::~GtkShell() = default;

bool GtkShell::init() {
  // One identity on the desktop: the program name (the Wayland application id), the X11 window
  // class and the desktop entry's name are the application identifier, so the desktop ties the
  // window, its notifications and the menu entry to one application. GTK takes the class from
  // its --class option as it opens the display (else from the program name with a capital
  // initial), so the option is given here; the program reads no argument of its own.
  std::string app_id(files::kAppId);
  std::string class_option = "--class=" + app_id;
  std::vector<char*> args{app_id.data(), class_option.data(), nullptr};
  int argc = 2;
  char** argv = args.data();
  g_set_prgname(app_id.c_str());
  g_set_application_name("Tavrena Restaurant");
  return gtk_init_check(&argc, &argv) != FALSE;
}

void GtkShell::run(std::function<void()> setup) {
  auto* fn = new std::function<void()>(std::move(setup));
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      fn, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  gtk_main();
}

void GtkShell::quit() {
  post_to_main([this] {
    if (window_ != nullptr) {
      gtk_widget_destroy(window_);
    } else {
      gtk_main_quit();
    }
  });
}

std::optional<std::string> GtkShell::create_window(const WindowConfig& config) {
  if (window_ != nullptr) return "the main window exists already";
  // Setting it reloads the theme, even to the value it has: only a change is set.
  {
    GtkSettings* gtk_settings = gtk_settings_get_default();
    gboolean dark = FALSE;
    g_object_get(gtk_settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    const gboolean want_dark = config.light_theme ? FALSE : TRUE;
    if (dark != want_dark) g_object_set(gtk_settings, "gtk-application-prefer-dark-theme", want_dark, nullptr);
  }

  // One page that lives all day: nothing is kept on disk. The web process keeps WebKit's own
  // memory limit: a lower one saved nothing measurable and the menu screen idled higher with it.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_spell_checking_enabled(context, FALSE);
  webkit_web_context_register_uri_scheme(context, kScheme, Callbacks::serve, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
#if defined(TAVRENA_AUTOMATION)
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(Callbacks::automation_started), this);
#endif

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const gchar* allow[] = {"tavrena://localhost/*", nullptr};
  bridge_token_ = random_token();
  WebKitUserScript* bridge =
      webkit_user_script_new(bridge_script(bridge_token_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);
  g_signal_connect(content, "script-message-with-reply-received::tavrena", G_CALLBACK(Callbacks::message_with_reply),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler, nullptr);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, options_.developer_tools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, options_.developer_tools);
  // A single page that never navigates away and uses no media, 3D, sound or camera: none of
  // what those need is started or kept. Printing only needs the page itself.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_enable_webaudio(settings, FALSE);
  webkit_settings_set_enable_media(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, FALSE);
  webkit_settings_set_enable_mediasource(settings, FALSE);
  webkit_settings_set_enable_encrypted_media(settings, FALSE);
  webkit_settings_set_enable_media_capabilities(settings, FALSE);
  webkit_settings_set_enable_webrtc(settings, FALSE);
  webkit_settings_set_enable_site_specific_quirks(settings, FALSE);
  // The page is drawn without GPU compositing. The desk is text, tables and cards that change
  // a line at a time (the clock every second); compositing redraws the whole window for each
  // change, which on a machine without a GPU (Mesa's software renderer) cost 3-4 times the CPU
  // of painting the changed lines alone and doubled the web process's memory.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  gpointer created =
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings", settings,
#if defined(TAVRENA_AUTOMATION)
                   "is-controlled-by-automation", TRUE,
#endif
                   nullptr);
  auto* view = WEBKIT_WEB_VIEW(created);
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(context);

  GdkRGBA bg{static_cast<double>((config.background_rgba >> 24) & 0xFF) / 255.0,
             static_cast<double>((config.background_rgba >> 16) & 0xFF) / 255.0,
             static_cast<double>((config.background_rgba >> 8) & 0xFF) / 255.0,
             static_cast<double>(config.background_rgba & 0xFF) / 255.0};
  webkit_web_view_set_background_color(view, &bg);
  g_signal_connect(view, "decide-policy", G_CALLBACK(Callbacks::decide_policy), this);
  g_signal_connect(view, "create", G_CALLBACK(Callbacks::create_view), this);
  g_signal_connect(view, "permission-request", G_CALLBACK(Callbacks::permission_request), this);
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(Callbacks::run_file_chooser), this);
  g_signal_connect(view, "context-menu", G_CALLBACK(Callbacks::context_menu), this);
  g_signal_connect(view, "print", G_CALLBACK(Callbacks::page_print), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(Callbacks::load_changed), this);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
  if (options_.icon_png) {
    if (auto png = options_.icon_png()) set_window_icon(GTK_WINDOW(window), *png);
  }
  gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(GTK_WINDOW(window), config.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window), config.decorations);
  gtk_window_set_accept_focus(GTK_WINDOW(window), config.focus);
  if (config.centered) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  {
    GtkCssProvider* css = gtk_css_provider_new();
    char rule[96];
    std::snprintf(rule, sizeof rule, "window { background-color: #%06x; }", config.background_rgba >> 8);
    gtk_css_provider_load_from_data(css, rule, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
  }
  g_signal_connect(window, "window-state-event", G_CALLBACK(Callbacks::window_state), this);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(Callbacks::active_changed), this);
  g_signal_connect(window, "destroy", G_CALLBACK(Callbacks::destroyed), this);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  window_ = window;
  view_ = view;
  window_exists_.store(true);
  const std::string url = std::string(kOrigin) + "/" + config.url;
  webkit_web_view_load_uri(view, url.c_str());
  if (config.visible) gtk_widget_show_all(window);
  return std::nullopt;
}

void GtkShell::post_to_main(std::function<void()> fn) {
  auto* boxed = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

void GtkShell::emit(std::string_view event, std::string payload_json) {
  std::lock_guard lock(events_mu_);
  events_.emplace_back(std::string(event), std::move(payload_json));
  if (drain_scheduled_) return;
  drain_scheduled_ = true;
  auto* self = this;
  // An idle source, never an inline call: the emitter never waits for the page.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        static_cast<GtkShell*>(p)->drain_events();
        return G_SOURCE_REMOVE;
      },
      self, nullptr);
}

void GtkShell::drain_events() {
  std::deque<std::pair<std::string, std::string>> batch;
  {
    std::lock_guard lock(events_mu_);
    drain_scheduled_ = false;
    batch.swap(events_);
  }
  if (view_ == nullptr || !page_ready_.load() || batch.empty()) return;
  // One script for the batch keeps the order of emission.
  std::string script = "(() => { const d = window.__TAVRENA_DISPATCH__; if (!d) return;";
  for (auto& [name, payload] : batch) {
    script += " d(" + json_string(name) + ", " + payload + ");";
  }
  script += " })();";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void GtkShell::present_main_window() {
  post_to_main([this] {
    if (window_ == nullptr) return;
    gtk_window_deiconify(GTK_WINDOW(window_));
    gtk_widget_show(window_);
    guint32 when = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    // Window managers that prevent focus stealing refuse an activation without a time; the
    // request comes from a click on a notification or from another start of the program, so
    // the X server's current time stands for that action.
    GdkWindow* gdk_window = gtk_widget_get_window(window_);
    if (gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window)) when = gdk_x11_get_server_time(gdk_window);
#endif
    gtk_window_present_with_time(GTK_WINDOW(window_), when);
  });
}

void GtkShell::request_attention() {
  post_to_main([this] {
    if (window_ != nullptr && (minimized_.load() || !gtk_window_is_active(GTK_WINDOW(window_)))) {
      gtk_window_set_urgency_hint(GTK_WINDOW(window_), TRUE);
    }
  });
}

std::string GtkShell::last_page_policy() const {
  std::lock_guard lock(policy_mu_);
  return last_policy_;
}

}  // namespace tavrena::platform::gtk
