// The desktop shell as the rest of the program sees it: one main window hosting the
// interface, a main thread to post work to, commands in, events out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/errors.hpp"

namespace tavrena::desktop {

struct WindowConfig {
  std::string label = "main";
  std::string url = "index.html";
  std::string title;
  int width = 1280;
  int height = 800;
  int min_width = 1024;
  int min_height = 660;
  bool centered = true;
  bool resizable = true;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
  bool light_theme = true;
  std::uint32_t background_rgba = 0xFAF9FCFF;
};

// Answers one command call exactly once, from any thread.
class Reply {
 public:
  virtual ~Reply() = default;
  virtual void value(std::string json_text) = 0;  // the command's JSON value
  virtual void error(std::string json_text) = 0;  // the error record as JSON
  virtual void refusal(std::string text) = 0;     // a plain-text refusal
};

// One command call from the page.
struct Invoke {
  std::string command;
  nlohmann::json args;  // always an object
  std::shared_ptr<Reply> reply;
};

// A command call as the page sends it: {"cmd": text, "args": object, "bridge": text}, read
// by the strict reader. Arguments that are not an object count as none.
struct CommandCall {
  std::string command;
  nlohmann::json args;
  std::optional<std::string> bridge;  // the sending bridge's token
};
// The largest command call read: a dish photo and its thumbnail as byte lists fit well within.
inline constexpr std::size_t kMaxCommandCallBytes = 16u << 20;
// The call, or the plain-text refusal of a message too large or not of that form.
Result<CommandCall, std::string> read_command_call(std::string_view message);

class Shell {
 public:
  virtual ~Shell() = default;
  // Builds a window from its configuration (main thread); the error text on failure.
  virtual std::optional<std::string> create_window(const WindowConfig& config) = 0;
  // Runs `fn` on the main thread (the window event loop), in posting order.
  virtual void post_to_main(std::function<void()> fn) = 0;
  // Sends an event to the page. Any thread; never blocks; events arrive in emission order.
  virtual void emit(std::string_view event, std::string payload_json) = 0;
  // Window state of the main window (main thread or any thread; answers are snapshots).
  virtual bool main_window_exists() const = 0;
  virtual bool main_window_minimized() const = 0;
  virtual bool main_window_focused() const = 0;
  // Shows, restores and focuses the main window (any thread).
  virtual void present_main_window() = 0;
  // Flags the main window for attention until it gets the focus (any thread).
  virtual void request_attention() = 0;
};

}  // namespace tavrena::desktop
