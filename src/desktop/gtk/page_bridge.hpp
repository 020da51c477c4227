// The command bridge between the page and the shell: the script injected into the main frame,
// the calls it posts and their replies, and the events sent to the page.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <string>
#include <utility>

namespace tavrena::desktop::gtk {

class GtkShell;

struct PageBridge {
  // A content manager that injects the bridge, signed with a fresh token, into the shell's main
  // frame and hands the calls it posts to the shell's invoke handler.
  static WebKitUserContentManager* new_content_manager(GtkShell& shell);

  // One script for the batch: the page's listeners get the events in the order of emission.
  static std::string dispatch_script(const std::deque<std::pair<std::string, std::string>>& batch);

 private:
  static gboolean message_with_reply(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                     gpointer data);
};

}  // namespace tavrena::desktop::gtk
