#include "live/watcher.hpp"

namespace tavrena {

void order_watcher(LiveFeed&, LiveTasks&, WakeNotifier&, const CancelToken&) {}

}  // namespace tavrena
