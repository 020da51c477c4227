// The managed objects every command reaches shared state through, as set-up creates them.
#pragma once

#include <memory>

#include "auth/session_life.hpp"
#include "auth/session_slot.hpp"
#include "commands/managed.hpp"
#include "events/event_sink.hpp"
#include "events/toaster.hpp"
#include "finance/last_export.hpp"
#include "http/api_client.hpp"
#include "live/feed.hpp"
#include "live/live_desk.hpp"
#include "live/watcher.hpp"
#include "menu/image_cache.hpp"
#include "platform/downloads/downloads.hpp"
#include "platform/printing/print_devices.hpp"
#include "printing/print_store.hpp"
#include "ring/ring.hpp"
#include "settings/settings_store.hpp"
#include "sse/live_tasks.hpp"
#include "updater/update_store.hpp"
#include "weather/weather_state.hpp"

namespace tavrena {

// The shared parts; each guards its own state, no lock covers two of them.
struct AppState {
  std::shared_ptr<ApiClient> api;
  std::shared_ptr<LiveTasks> live;
  std::shared_ptr<AppEventSink> events;
  std::shared_ptr<SeenPending> seen;
  std::shared_ptr<LiveFeed> feed;
  std::shared_ptr<WatcherControl> watcher;
  std::shared_ptr<SettingsStore> settings;
  std::shared_ptr<Ring> ring;
  std::shared_ptr<SessionSlot> session;
  std::shared_ptr<SessionLife> life;
  std::shared_ptr<ImageCache> images;
  std::shared_ptr<LiveDesk> desk;
  std::shared_ptr<platform::Downloads> downloads;
  std::shared_ptr<platform::PrintDevices> print_devices;
  std::shared_ptr<finance::LastExport> last_export;  // empty at start; kept across sign-outs
};

// The managed objects, registered once each at set-up in this order and fixed afterwards.
struct Managed {
  std::shared_ptr<Toaster> toaster;
  std::shared_ptr<PrintStore> print_store;
  std::shared_ptr<UpdateStore> update_store;
  std::shared_ptr<WeatherState> weather;
  std::shared_ptr<AppState> state;
};

// The parts commands reach, by type, from the managed objects registered so far.
std::shared_ptr<const commands::Parts> parts_of(const Managed& managed, AppHandle app = {});

}  // namespace tavrena
