// The desktop shell on Linux: GTK 3 window with a WebKitGTK view that serves the embedded
// interface from tavrena://localhost/ and carries the command bridge. The window is here; the
// bridge is in page_bridge.hpp, the origin's scheme and what the view may do in scheme_policy.hpp.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/shell.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace tavrena::desktop::gtk {

// One file of the page's origin as the shell serves it.
struct ServedFile {
  std::string body;
  std::string content_type;
  bool is_page = false;                         // the page itself: served with its policy
  std::vector<std::string_view> script_hashes;  // the page's script hashes, for its policy
};

struct ShellOptions {
  bool developer_tools = false;
  // Only the automation build (its start-up compiled with TAVRENA_AUTOMATION) sets it: WebKit's
  // WebDriver may then drive the main window. The program itself never can be driven.
  bool automation = false;
  // The page's policy with the given script hashes added to script-src.
  std::function<std::string(const std::vector<std::string_view>&)> page_policy;
  // The file of the app's origin at a request path; none when it cannot be served.
  std::function<std::optional<ServedFile>(std::string_view path)> serve;
  // The window's icon as PNG bytes; none leaves the desktop's default.
  std::function<std::optional<std::string>()> icon_png;
};

class GtkShell final : public Shell {
 public:
  using InvokeHandler = std::function<bool(Invoke)>;

  explicit GtkShell(ShellOptions options);
  ~GtkShell() override;

  // gtk_init_check: false when there is no display.
  static bool init();

  void set_invoke_handler(InvokeHandler handler) { invoke_handler_ = std::move(handler); }
  void set_window_destroyed_handler(std::function<void()> fn) { on_destroyed_ = std::move(fn); }
  // Test builds only: called on the main thread each time the page finishes loading.
  void set_load_finished_hook(std::function<void(GtkShell&)> fn) { on_loaded_ = std::move(fn); }

  // Runs `setup` once the loop runs, then the loop until the main window is gone.
  void run(std::function<void()> setup);
  void quit();

  std::optional<std::string> create_window(const WindowConfig& config) override;
  void post_to_main(std::function<void()> fn) override;
  void emit(std::string_view event, std::string payload_json) override;
  bool main_window_exists() const override { return window_exists_.load(); }
  bool main_window_minimized() const override { return minimized_.load(); }
  bool main_window_focused() const override { return focused_.load(); }
  void present_main_window() override;
  void request_attention() override;

  // For tests of the shell itself.
  WebKitWebView* web_view() const { return view_; }
  GtkWidget* window() const { return window_; }
  std::string last_page_policy() const;
  int refused_navigations() const { return refused_navigations_.load(); }

 private:
  friend struct WindowCallbacks;
  friend struct PageBridge;
  friend struct SchemePolicy;
  void drain_events();

  ShellOptions options_;
  // Known only to the bridge injected into the main frame: a message without it was not
  // sent through that bridge (a subframe's handler, for one).
  std::string bridge_token_;
  InvokeHandler invoke_handler_;
  std::function<void()> on_destroyed_;
  std::function<void(GtkShell&)> on_loaded_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::atomic<bool> window_exists_{false};
  std::atomic<bool> minimized_{false};
  std::atomic<bool> focused_{false};
  std::atomic<int> refused_navigations_{0};
  std::atomic<bool> page_ready_{false};

  std::mutex events_mu_;
  std::deque<std::pair<std::string, std::string>> events_;
  bool drain_scheduled_ = false;

  mutable std::mutex policy_mu_;
  std::string last_policy_;
};

}  // namespace tavrena::desktop::gtk
