/*
 * Carries command calls from the page to the shell's invoke handler, brings the answers back, and
 * builds the script that delivers events. Setting up the content manager draws a token, stores it
 * in the shell and writes the same token into the injected script. An incoming call must pass the
 * origin check, the string check, the parse and the token comparison, in that order, before the
 * handler sees it. Its reply object is shared between the callback and the handler: the first
 * answer wins and goes to WebKit through the shell's main-thread queue.
 */
#include "desktop/gtk/page_bridge.hpp"

#include <sys/random.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "base/log.hpp"
#include "base/strict_json.hpp"
#include "desktop/gtk/gtk_shell.hpp"
#include "desktop/gtk/scheme_policy.hpp"

namespace tavrena::desktop::gtk {

namespace {

// Must match the name the script looks up in messageHandlers and the detail after "::" in the
// signal connected below.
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
  // getrandom may fill less than asked, so each round continues at `got`. `n` is signed: a -1 adds
  // nothing and the call is repeated.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    // High half first: 0x3f becomes "3f". The 16 bytes give 32 characters, none of which needs
    // escaping inside the script's quotes.
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

std::string bridge_script(const std::string& token) {
  std::string script(kBridgeScript);
  const auto at = script.find("@TOKEN@");
  // 7 is the length of "@TOKEN@". The placeholder has to stay in the script: without it `at` would
  // be npos and replace would throw.
  script.replace(at, 7, token);
  return script;
}

// Quotes and escapes plain text, so it can stand in JSON or in script source. The text must be
// UTF-8, as dump throws on anything else.
std::string json_string(std::string_view s) { return nlohmann::json(std::string(s)).dump(); }

// A command call's answer, sent on the main thread whatever thread answers.
class WebReply final : public Reply {
 public:
  // Takes its own references on the reply and the context, because the answer may come long after
  // the signal handler has returned.
  WebReply(GtkShell* shell, WebKitScriptMessageReply* reply, JSCContext* ctx)
      : shell_(shell), reply_(webkit_script_message_reply_ref(reply)), ctx_(JSC_CONTEXT(g_object_ref(ctx))) {}
  // Runs when the last holder lets go. If nobody answered, the page still gets a refusal, so its
  // promise does not stay pending.
  ~WebReply() override {
    if (!sent_.exchange(true)) send_now(R"({"refusal":"the command ended without an answer"})");
  }
  // The text is pasted in as it is and must already be valid JSON: "5" gives {"ok":5}. The same
  // holds for error(), while refusal() takes plain text and quotes it.
  void value(std::string json_text) override { send("{\"ok\":" + json_text + "}"); }
  void error(std::string json_text) override { send("{\"error\":" + json_text + "}"); }
  void refusal(std::string text) override { send("{\"refusal\":" + json_string(text) + "}"); }

 private:
  void send(std::string envelope) {
    // The exchange is atomic, so of several threads answering at once just one reads false and
    // sends; later answers are dropped.
    if (sent_.exchange(true)) return;
    send_now(std::move(envelope));
  }
  void send_now(std::string envelope) {
    // The pointers move into the closure, which does not capture `this`: the WebReply may be
    // destroyed before the main thread gets to it. The closure then releases both references.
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
  // Borrowed, so the shell must outlive its replies.
  GtkShell* shell_;
  WebKitScriptMessageReply* reply_;
  JSCContext* ctx_;
  std::atomic<bool> sent_{false};
};

}  // namespace

// The caller receives the manager's reference. A further call for the same shell replaces the
// stored token, and calls signed with the earlier one are then refused.
WebKitUserContentManager* PageBridge::new_content_manager(GtkShell& shell) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The script is injected only into documents whose address matches this null-terminated list.
  const gchar* allow[] = {"tavrena://localhost/*", nullptr};
  shell.bridge_token_ = random_token();
  WebKitUserScript* bridge =
      webkit_user_script_new(bridge_script(shell.bridge_token_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);
  // Connected before the handler is registered, so no message can arrive without a receiver.
  g_signal_connect(content, "script-message-with-reply-received::tavrena", G_CALLBACK(message_with_reply), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler, nullptr);
  return content;
}

gboolean PageBridge::message_with_reply(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                        gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  // Shared, because the handler may keep it and answer later. Returning TRUE tells WebKit that the
  // reply is taken care of, even if it is still to come.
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
  // `bytes` points into `raw`, so the text is read before the unref. A null `raw` is read as empty
  // text.
  auto call = read_command_call(std::string_view(bytes ? bytes : "", bytes ? size : 0));
  if (raw) g_bytes_unref(raw);
  if (!call) {
    answer->refusal(call.error());
    return TRUE;
  }
  // The token travels inside the message, so it can be compared only after parsing.
  if (call->bridge != self->bridge_token_) {
    logger("")->warn("command call from outside the application's main frame refused");
    answer->refusal("calls are accepted only from the application's main frame");
    return TRUE;
  }
  Invoke inv;
  inv.command = std::move(call->command);
  inv.args = std::move(call->args);
  inv.reply = answer;
  // Copied before `inv` is moved away, for the refusal text below.
  const std::string name = inv.command;
  // A missing handler and one that returns false end in the same refusal. If the handler has
  // already answered, this refusal is dropped by send().
  if (!self->invoke_handler_ || !self->invoke_handler_(std::move(inv))) {
    answer->refusal("unknown command \"" + name + "\"");
  }
  return TRUE;
}

// Names are quoted here, but payloads are pasted in as source and must be valid JSON. An event
// "saved" with payload {"id":1} becomes d("saved", {"id":1}); in the script. Where the page has no
// bridge, the script returns early and the batch is lost; an empty batch does nothing.
std::string PageBridge::dispatch_script(const std::deque<std::pair<std::string, std::string>>& batch) {
  std::string script = "(() => { const d = window.__TAVRENA_DISPATCH__; if (!d) return;";
  for (const auto& [name, payload] : batch) {
    script += " d(" + json_string(name) + ", " + payload + ");";
  }
  script += " })();";
  return script;
}

}  // namespace tavrena::desktop::gtk
