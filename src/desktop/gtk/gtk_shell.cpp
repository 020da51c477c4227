#include "desktop/gtk/gtk_shell.hpp"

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
#include "desktop/gtk/file_choosers.hpp"
#include "desktop/gtk/page_bridge.hpp"
#include "desktop/gtk/scheme_policy.hpp"
#include "desktop/gtk/webkit_page_printer.hpp"

namespace tavrena::desktop::gtk {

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

struct WindowCallbacks {
  // Automation build: a WebDriver session drives the main window's view instead of a new one.
  static void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    logger("")->info("automation session {} started", webkit_automation_session_get_id(session));
    g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), data);
  }

  static WebKitWebView* automation_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<GtkShell*>(data)->view_;
  }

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

  // The page's own print (the reports screen) opens the print dialog on A4 across with 12 mm
  // margins: the engine lays pages out by the page set-up's margins, not the page's @page rule,
  // and a PDF queue's own set-up has none. The dialog still lets the user change it.
  static gboolean page_print(WebKitWebView*, WebKitPrintOperation* op, gpointer) {
    GtkPageSetup* setup = report_page_setup();
    webkit_print_operation_set_page_setup(op, setup);
    g_object_unref(setup);
    return FALSE;  // the view's own handler runs the dialog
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
  SchemePolicy::register_scheme(context, *this);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(WindowCallbacks::automation_started), this);
  }

  WebKitUserContentManager* content = PageBridge::new_content_manager(*this);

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
                   "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr);
  auto* view = WEBKIT_WEB_VIEW(created);
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(context);

  GdkRGBA bg{static_cast<double>((config.background_rgba >> 24) & 0xFF) / 255.0,
             static_cast<double>((config.background_rgba >> 16) & 0xFF) / 255.0,
             static_cast<double>((config.background_rgba >> 8) & 0xFF) / 255.0,
             static_cast<double>(config.background_rgba & 0xFF) / 255.0};
  webkit_web_view_set_background_color(view, &bg);
  SchemePolicy::guard_view(view, *this);
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(WindowCallbacks::run_file_chooser), this);
  g_signal_connect(view, "print", G_CALLBACK(WindowCallbacks::page_print), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(WindowCallbacks::load_changed), this);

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
  g_signal_connect(window, "window-state-event", G_CALLBACK(WindowCallbacks::window_state), this);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(WindowCallbacks::active_changed), this);
  g_signal_connect(window, "destroy", G_CALLBACK(WindowCallbacks::destroyed), this);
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
  const std::string script = PageBridge::dispatch_script(batch);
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

}  // namespace tavrena::desktop::gtk
