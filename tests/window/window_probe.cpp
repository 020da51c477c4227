// The real program with a probe attached: once the page has loaded, a script checks what the
// page can and cannot do and the result is printed as one JSON line ("PROBE {...}"); then the
// window is closed. Used by the real-window tests under Xvfb.
#include <gtk/gtk.h>
#include <sodium.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "package/embedded_assets.hpp"
#include "app/run.hpp"
#include "desktop/gtk/gtk_shell.hpp"

namespace {

// This text runs as the body of an async function, which is why await and return stand at its top
// level. It needs SCRIPT_ASSETS, which main puts in front of it. Findings gather in one object,
// and refusals that are expected are caught and stored as values, because an uncaught one would
// end the script and lose everything gathered so far. The result goes back as a JSON string, so
// the native side has only one string to read.
constexpr const char* kProbe = R"JS(
const wait = (ms) => new Promise((r) => setTimeout(r, ms));
const out = {};
const deadline = Date.now() + 15000;
while (!document.documentElement.dataset.appInfo && Date.now() < deadline) await wait(50);
out.appInfoState = document.documentElement.dataset.appInfo || null;
out.shownVersion = document.querySelector('[data-testid=app-version]')?.textContent ?? null;
out.shownApi = document.querySelector('[data-testid=api-base-url]')?.textContent ?? null;
out.styleSheets = document.styleSheets.length;
out.origin = location.origin;
out.perf = performance.getEntriesByType('resource').map((e) => [e.name, e.transferSize, e.decodedBodySize, e.responseStatus]);
try { out.cssRules = document.styleSheets[0].cssRules.length; out.firstRule = document.styleSheets[0].cssRules[0]?.cssText?.slice(0, 80); } catch (e) { out.cssRules = String(e); }
out.bodyFont = getComputedStyle(document.body).fontFamily;
out.bodyBackground = getComputedStyle(document.body).backgroundColor;
out.fontsLoaded = await document.fonts.ready.then(() => Array.from(document.fonts).filter((f) => f.status === 'loaded').map((f) => f.family));
const bridge = window.__TAVRENA_INTERNALS__;
out.appInfo = await bridge.invoke('app_info', {});
out.appInfoExtraKeys = await bridge.invoke('app_info', { unexpected: 1 });
const refusal = async (cmd, args) => { try { await bridge.invoke(cmd, args); return null; } catch (e) { return e; } };
out.unknownCommand = await refusal('no_such_command', {});
out.caseDiffers = await refusal('App_Info', {});
out.missingArgument = await refusal('get_order', {});
out.wrongType = await refusal('get_order', { orderId: 5 });
// The sound's state is told to the page when it changes, not again at each attempt that finds it
// the same (no sound server here: each test sound fails alike); a page asks for the last word.
const soundWords = [];
const soundListener = bridge.listen('alert:sound', (word) => soundWords.push(word));
out.testSounds = [];
for (let i = 0; i < 3; i++) out.testSounds.push(await bridge.invoke('play_test_sound', {}));
out.soundOutput = await bridge.invoke('sound_output', {});
await wait(300);
bridge.unlisten('alert:sound', soundListener);
out.soundWords = soundWords;
// Hostile messages straight to the message handler, past the bridge.
const handler = window.webkit.messageHandlers.tavrena;
const raw = async (text) => { try { return { answer: await handler.postMessage(text) }; } catch (e) { return { thrown: String(e) }; } };
out.deepMessage = await raw('{"cmd":"app_info","args":' + '['.repeat(100000) + ']'.repeat(100000) + '}');
out.nulMessage = await raw('{"cmd":"app_info","args":{}}\u0000junk');
out.unsignedMessage = await raw('{"cmd":"app_info","args":{}}');
out.oversizedMessage = await raw('{"cmd":"app_info","args":{"pad":"' + 'x'.repeat(17 * 1024 * 1024) + '"}}');
out.deepArgumentsThroughBridge = await refusal('app_info', JSON.parse('{"a":' + '['.repeat(200) + ']'.repeat(200) + '}'));
// A subframe of the app's own origin reaching for the handler.
const frame = document.createElement('iframe');
frame.srcdoc = '<p>frame</p>';
document.body.appendChild(frame);
await new Promise((r) => { frame.onload = r; setTimeout(r, 2000); });
try {
  const h = frame.contentWindow.webkit?.messageHandlers?.tavrena;
  out.subframeMessage = h ? await h.postMessage('{"cmd":"app_info","args":{}}').then((a) => ({ answer: a }), (e) => ({ thrown: String(e) })) : 'no handler';
} catch (e) { out.subframeMessage = { thrown: String(e) }; }
frame.remove();
// A new window, a navigation started by the page and a permission request: all refused.
out.newWindow = window.open('https://example.org/') === null ? 'refused' : 'opened';
out.notificationPermission = await Notification.requestPermission().catch((e) => String(e));
out.geolocation = await new Promise((r) => navigator.geolocation.getCurrentPosition(() => r('granted'), (e) => r('denied ' + e.code), { timeout: 3000 }));
const before = location.href;
location.href = 'https://example.org/';
await wait(700);
out.pageNavigation = location.href === before ? 'stayed' : location.href;
const violations = [];
document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
try { await fetch('https://example.com/'); out.outsideFetch = 'allowed'; } catch (e) { out.outsideFetch = 'blocked'; }
const s = document.createElement('script');
s.textContent = 'window.__inlineRan = true;';
document.body.appendChild(s);
await wait(100);
out.inlineScriptRan = window.__inlineRan === true;
out.violations = violations;
// Every script the build carries loads under the page's policy (the screens' files as import() reads them).
out.scriptsRead = [];
for (const key of SCRIPT_ASSETS) {
  try { await import(key); out.scriptsRead.push(key); } catch (e) { out.scriptsRead.push(key + ': ' + e); }
}
return JSON.stringify(out);
)JS";

// Gives the hash in the form a Content-Security-Policy source takes, single quotes included, so it
// can be compared with the policy text directly.
std::string sha256_policy_hash(const std::string& data) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  // The length macro counts the closing NUL as well: 32 digest bytes make 44 base64 characters, so
  // the buffer has 45. That NUL is what lets b64 be appended as a C string below.
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return std::string("'sha256-") + b64 + "'";
}

// Set by the first call of the page-loaded hook, so that a later call does not start a second
// probe and print a second result.
bool probed = false;

// The keys of the scripts the build carries, as JSON.
std::string script_assets() {
  nlohmann::ordered_json keys = nlohmann::ordered_json::array();
  for (const auto& a : tavrena::assets::table()) {
    // The size test comes first because size() - 3 is unsigned: for a key of two characters it
    // would wrap round to a huge position and substr would throw.
    if (a.key.size() > 3 && a.key.substr(a.key.size() - 3) == ".js") keys.push_back(a.key);
  }
  // A JSON array of strings is also a valid JavaScript literal, so main can paste this text
  // straight into the script.
  return keys.dump();
}

// Adds what only the native side knows to the page's findings, tries one last navigation, then
// prints and quits from a timer. It also takes a result holding just probeError, so a failed
// script still leads to a printed line and a closed window.
void finish(tavrena::desktop::gtk::GtkShell& shell, nlohmann::ordered_json result) {
  result["policy"] = shell.last_page_policy();
  // Parsed back from text so that it lands in the result as an array, not as one quoted string.
  result["scriptAssets"] = nlohmann::ordered_json::parse(script_assets());
  for (const auto& a : tavrena::assets::table()) {
    if (a.key.starts_with("/assets/index-") && a.key.ends_with(".js")) {
      // The hash is taken over the decompressed script, since a policy hash covers the text the
      // page runs, not the bytes as stored.
      result["bundleHash"] = sha256_policy_hash(tavrena::assets::decompress(a).value_or(""));
    }
  }
  // A navigation away from the application must be refused.
  webkit_web_view_load_uri(shell.web_view(), "https://example.org/");
  // The load call returns before the navigation has been decided, so the outcome is read 1.5
  // seconds later, while the main loop goes on running.
  g_timeout_add(
      1500,
      [](gpointer p) -> gboolean {
        // The callback takes over the pair allocated at the end of this call and must delete it
        // once.
        auto* ctx = static_cast<std::pair<tavrena::desktop::gtk::GtkShell*, nlohmann::ordered_json>*>(p);
        auto& [sh, res] = *ctx;
        res["uriAfterNavigation"] = webkit_web_view_get_uri(sh->web_view());
        res["refusedNavigations"] = sh->refused_navigations();
        std::printf("PROBE %s\n", res.dump().c_str());
        // Standard output into a pipe is buffered in blocks, so without the flush a reader would
        // not see the line while the window is held open.
        std::fflush(stdout);
        // When set, this keeps the window open that many milliseconds after the result is printed:
        // 5000 holds it for five seconds. Text that is not a number counts as 0 and quits almost
        // at once.
        if (const char* shot = g_getenv("TAVRENA_PROBE_HOLD_MS")) {
          // The shell pointer itself is handed over, not the pair, so this inner timer still works
          // after the pair is deleted below.
          g_timeout_add(
              static_cast<guint>(std::atoi(shot)),
              [](gpointer s) -> gboolean {
                static_cast<tavrena::desktop::gtk::GtkShell*>(s)->quit();
                return G_SOURCE_REMOVE;
              },
              sh);
        } else {
          sh->quit();
        }
        delete ctx;
        // Makes the timer fire once. A repeat would use the pair just deleted.
        return G_SOURCE_REMOVE;
      },
      new std::pair<tavrena::desktop::gtk::GtkShell*, nlohmann::ordered_json>(&shell, std::move(result)));
}

}  // namespace

int main() {
  // Must come before the hashing in finish. A negative answer is the only failure; 1 means the
  // library was already initialised.
  if (sodium_init() < 0) return 1;
  // The hook is set before run, so it is in place when the page loads.
  tavrena::set_page_loaded_hook([](tavrena::desktop::gtk::GtkShell& shell) {
    if (probed) return;
    probed = true;
    // With a single script /assets/a.js the text would begin: const SCRIPT_ASSETS =
    // ["/assets/a.js"]; and the probe follows on the next line.
    static const std::string probe = "const SCRIPT_ASSETS = " + script_assets() + ";\n" + kProbe;
    // The length -1 means the text ends at its NUL. No world name is given, so the script runs in
    // the page's own world and sees the same bridge object and message handlers as the page's
    // code.
    webkit_web_view_call_async_javascript_function(
        shell.web_view(), probe.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* obj, GAsyncResult* res, gpointer data) {
          auto* sh = static_cast<tavrena::desktop::gtk::GtkShell*>(data);
          GError* err = nullptr;
          JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(obj), res, &err);
          nlohmann::ordered_json result;
          // Null means the script threw or could not run. The reason is kept as probeError and the
          // error freed here, as the caller owns it.
          if (v == nullptr) {
            result["probeError"] = err ? err->message : "unknown";
            if (err) g_error_free(err);
          } else {
            // The string and the value both belong to this callback, so each is released once the
            // text has been parsed.
            char* text = jsc_value_to_string(v);
            result = nlohmann::ordered_json::parse(text, nullptr, false);
            g_free(text);
            g_object_unref(v);
          }
          finish(*sh, std::move(result));
        },
        &shell);
  });
  // The findings travel only in the printed line; a normal return from here gives exit status 0
  // whatever the probe found.
  tavrena::run();
}
