#include "ring/ring.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

#include "ring/event_names.hpp"
#include "events/event_sink.hpp"
#include "base/log.hpp"
#include "base/runtime.hpp"
#include "ring/ring_sound.hpp"

namespace tavrena {

namespace {
constexpr auto kStopPoll = std::chrono::milliseconds(5);
constexpr char kThreadName[] = "new-order-ring";

std::shared_ptr<spdlog::logger> log_ring() { return logger("ring"); }
}  // namespace

void remember_handled_order(HandledOrders& handled, const std::string& id) {
  if (!handled.ids.insert(id).second) return;
  handled.queue.push_back(id);
  while (handled.queue.size() > HandledOrders::kLimit) {
    handled.ids.erase(handled.queue.front());
    handled.queue.pop_front();
  }
}

bool is_waiting_order(const std::string& id, bool waits, const HandledOrders& handled) {
  return waits && !handled.ids.contains(id);
}

SoundState sound_state(desktop::SoundFailure failure) {
  if (failure == desktop::SoundFailure::None) return SoundState{};
  return SoundState{false, failure};
}

Ring::Ring(std::shared_ptr<EventSink> events, std::shared_ptr<RingPlayer> player)
    : events_(std::move(events)), player_(std::move(player)) {
  // "alert:sound" tells the page whether the ring can be heard when that changes, and only then:
  // a ring that keeps failing says so once, not at each retry. A page that loads later asks for
  // the last word (sound_output).
  player_->set_audibility_observer(
      // The sink is held weakly: it can own this ring in turn, and the player outlives neither.
      [weak_events = std::weak_ptr<EventSink>(events_), word = sound_](desktop::SoundFailure failure) {
        word->audible.store(failure == desktop::SoundFailure::None);
        // The ring's thread and the test sound can both tell: one at a time, so the page hears
        // the changes in the order they happened.
        std::lock_guard lock(word->mu);
        if (word->last == failure) return;
        word->last = failure;
        if (auto sink = weak_events.lock()) sink->emit(ring_events::kAlertSound, sound_state(failure));
      });
}

Ring::Ring(std::shared_ptr<EventSink> events, std::shared_ptr<desktop::SoundOutput> output)
    : Ring(std::move(events), std::make_shared<RingPlayer>(std::move(output))) {}

Ring::~Ring() {
  std::lock_guard lock(mu_);
  if (ring_thread_) {
    RingThread t = std::move(*ring_thread_);
    ring_thread_.reset();
    stop_thread(t);
  }
}

void Ring::set_ring_enabled(bool enabled) {
  std::lock_guard lock(mu_);
  if (enabled == enabled_) return;
  enabled_ = enabled;
  set_ring_state();
}

bool Ring::enabled() const {
  std::lock_guard lock(mu_);
  return enabled_;
}

void Ring::reset_order_alerts() {
  std::lock_guard lock(mu_);
  pending_.clear();
  handled_.ids.clear();
  handled_.queue.clear();
  set_ring_state();
}

void Ring::track_order(const std::string& id, bool waits) {
  std::lock_guard lock(mu_);
  if (!waits) {
    remember_handled_order(handled_, id);
    if (pending_.erase(id) == 0) return;
  } else {
    if (handled_.ids.contains(id)) return;
    if (!pending_.insert(id).second) return;
  }
  set_ring_state();
}

OrderListOutcome Ring::apply_order_list(const std::vector<OrderWait>& orders) {
  std::lock_guard lock(mu_);
  for (const auto& [id, waits] : orders) {
    if (!waits) remember_handled_order(handled_, id);
  }
  std::set<std::string> waiting;
  for (const auto& [id, waits] : orders) {
    if (is_waiting_order(id, waits, handled_)) waiting.insert(id);
  }
  OrderListOutcome out;
  if (waiting != pending_) {
    pending_ = std::move(waiting);
    out.changed = true;
    set_ring_state();
  }
  out.waiting.assign(pending_.begin(), pending_.end());
  out.ringing = ring_thread_.has_value();
  return out;
}

std::set<std::string> Ring::waiting_orders() const {
  std::lock_guard lock(mu_);
  return pending_;
}

bool Ring::ringing() const {
  std::lock_guard lock(mu_);
  return ring_thread_.has_value();
}

std::optional<desktop::SoundFailure> Ring::sound_output() const {
  std::lock_guard lock(sound_->mu);
  return sound_->last;
}

RingState Ring::state() const {
  std::lock_guard lock(mu_);
  RingState s;
  s.ringing = ring_thread_.has_value();
  s.waiting =
      static_cast<std::uint32_t>(std::min<std::size_t>(pending_.size(), std::numeric_limits<std::uint32_t>::max()));
  s.enabled = enabled_;
  return s;
}

void Ring::set_ring_state() {
  RingState s;
  s.waiting =
      static_cast<std::uint32_t>(std::min<std::size_t>(pending_.size(), std::numeric_limits<std::uint32_t>::max()));
  s.enabled = enabled_;
  s.ringing = enabled_ && s.waiting > 0;
  if (s.ringing) {
    if (!ring_thread_) {
      start_thread_locked();
      log_ring()->info("ring: started ({} waiting)", s.waiting);
    }
  } else if (ring_thread_) {
    RingThread t = std::move(*ring_thread_);
    ring_thread_.reset();
    stop_thread(t);
    log_ring()->info("ring: stopped ({} waiting, sound {})", s.waiting, enabled_ ? "on" : "off");
  }
  if (events_) events_->emit(ring_events::kAlertRing, s);
}

void Ring::start_thread_locked() {
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto done = std::make_shared<std::promise<void>>();
  RingThread t;
  t.stop = stop;
  t.finished = done->get_future();
  // Named from both sides: the name is there when the ring reports "started" and before its
  // first sound.
  t.thread = runtime::start_thread(kThreadName, [stop, done, player = player_] {
    try {
      ring_loop(stop, player);
    } catch (...) {
      // An abnormal end only ends this ringing period; the stop that follows joins it.
    }
    done->set_value();
  });
  ring_thread_ = std::move(t);
}

void Ring::stop_thread(RingThread& t) {
  t.stop->store(true);
  // The thread may be between two plays when the flag is set: stop again until it has ended.
  // Each stop_ring ends a play or a retry pause at once.
  while (t.finished.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    player_->stop_ring();
    t.finished.wait_for(kStopPoll);
  }
  if (t.thread.joinable()) t.thread.join();
  player_->stop_ring();
}

void Ring::ring_loop(const std::shared_ptr<std::atomic<bool>>& stop, const std::shared_ptr<RingPlayer>& player) {
  bool reported = false;
  while (!stop->load()) {
    const bool played = player->play_ring_once();
    if (!played && !stop->load()) {
      if (!reported) {
        reported = true;
        log_ring()->error(
            "ring: PulseAudio could not play {} (no audio device?) — retrying every second, no other sound is used",
            sound::kRingSoundName);
      }
      player->pause_after_failure(*stop);
    }
  }
}

bool Ring::play_test_sound() {
  {
    std::lock_guard lock(mu_);
    // The ring already plays the sound: the test is whether it can be heard.
    if (ring_thread_) return sound_->audible.load();
  }
  auto result = std::make_shared<std::promise<bool>>();
  std::future<bool> answer = result->get_future();
  runtime::spawn_blocking([result, player = player_] {
    try {
      result->set_value(player->play_embedded_sound());
    } catch (...) {
      try {
        result->set_exception(std::current_exception());
      } catch (...) {
      }
    }
  });
  try {
    return answer.get();
  } catch (...) {
    return false;  // the blocking task failed or was dropped
  }
}

}  // namespace tavrena
