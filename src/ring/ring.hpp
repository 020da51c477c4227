// The new-order ring: while an order waits for the restaurant's answer and the sound is on,
// the ring sound plays again and again on a thread of its own ("new-order-ring").
//
// Lock order: the ring's lock is taken before any lock of the event sink ("alert:ring" is
// emitted while it is held); the event sink never takes the ring's lock, so no caller may hold
// a lock of the event sink while it calls into the ring. The ring thread never takes the
// ring's lock: it only uses its stop flag and the player.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ring/ring_player.hpp"
#include "ring/ring_state.hpp"

namespace tavrena {

class EventSink;

// The memory of orders answered from this desk: the ids and the order they came in. At most
// kLimit ids; past that the oldest is forgotten.
struct HandledOrders {
  static constexpr std::size_t kLimit = 1024;
  std::unordered_set<std::string> ids;
  std::deque<std::string> queue;  // oldest first
};

// Remembers `id` as answered; an id already held changes nothing.
void remember_handled_order(HandledOrders& handled, const std::string& id);

// The ring knows no order statuses: whoever hands it an order tells whether that order waits for
// the restaurant's answer (the order rules say). An order rings when it waits and was not
// answered from this desk.
bool is_waiting_order(const std::string& id, bool waits, const HandledOrders& handled);

// One order of a list, and whether it waits for an answer.
struct OrderWait {
  std::string id;
  bool waits = false;
};

// What the order-list refresh learns from apply_order_list.
struct OrderListOutcome {
  std::vector<std::string> waiting;  // the waiting order ids after the update, sorted
  bool changed = false;              // the set of waiting orders changed ("alert:ring" was emitted)
  bool ringing = false;              // the ring sounds after the update
};

class Ring {
 public:
  // The embedded ring sound through `output`, which the composition chooses.
  Ring(std::shared_ptr<EventSink> events, std::shared_ptr<desktop::SoundOutput> output);
  // A ring with its own player.
  Ring(std::shared_ptr<EventSink> events, std::shared_ptr<RingPlayer> player);
  // Stops a running ring thread (without an event).
  ~Ring();
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  // The sound switch (on at creation). A change starts or stops the ring and emits
  // "alert:ring"; setting the value it already has does nothing and emits nothing.
  void set_ring_enabled(bool enabled);
  bool enabled() const;

  // Forgets every waiting and every answered order, so the ring falls silent, and emits
  // "alert:ring" {false, 0, enabled} (also when nothing changed). For sign-in, session restore,
  // logout, session end, the window's destruction and an update's installation.
  void reset_order_alerts();

  // Keeps the waiting set in step with one order an action answered (or read). An order that
  // no longer waits is remembered as answered and taken out of the waiting set; one that waits
  // is added unless it was answered from this desk. The ring is recomputed ("alert:ring") only
  // when the waiting set changed; a ring thread that stops is joined before this returns.
  void track_order(const std::string& id, bool waits);
  // An order's status is no answer to whether it waits: the order rules give that.
  void track_order(const std::string& id, const char* status) = delete;

  // The order-list refresh, for a current answer (never for one that lost the race), with the
  // list's orders in page order. Under the ring's lock: every order that does not wait is
  // remembered as answered; then the ids of the waiting orders (is_waiting_order), sorted and
  // without duplicates, replace the waiting set only when they differ from it, and only then is
  // the ring recomputed and "alert:ring" emitted.
  OrderListOutcome apply_order_list(const std::vector<OrderWait>& orders);

  // The ids of the orders that wait now.
  std::set<std::string> waiting_orders() const;
  // Whether the ring sounds at this moment ("soundPlayed" of "orders:new").
  bool ringing() const;
  // Whether the last attempt to sound could be heard, or why not; nothing before the first
  // attempt. What "alert:sound" last told, for a page that loads after it.
  std::optional<desktop::SoundFailure> sound_output() const;
  // The state as "alert:ring" would tell it now.
  RingState state() const;

  // The test sound: while the ring sounds, at once whether it can be heard; otherwise the
  // sound is played once on the blocking pool and the answer is whether it played (false also
  // when the blocking task failed).
  bool play_test_sound();

  const std::shared_ptr<RingPlayer>& player() const { return player_; }

 private:
  struct RingThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> stop;
    std::future<void> finished;
  };

  // Starts or stops the ring thread for the current contents and emits "alert:ring". The caller
  // holds mu_.
  void set_ring_state();
  void start_thread_locked();
  void stop_thread(RingThread& t);
  static void ring_loop(const std::shared_ptr<std::atomic<bool>>& stop, const std::shared_ptr<RingPlayer>& player);

  const std::shared_ptr<EventSink> events_;
  const std::shared_ptr<RingPlayer> player_;
  // Whether the last attempt to sound could be heard, and why not: "alert:sound" tells each change.
  struct SoundWord {
    // Orders the changes and their events; never taken with the ring's lock held.
    std::mutex mu;
    std::optional<desktop::SoundFailure> last;  // under mu; nothing before the first attempt
    std::atomic<bool> audible{true};            // true until an attempt could not be heard
  };
  const std::shared_ptr<SoundWord> sound_ = std::make_shared<SoundWord>();
  mutable std::mutex mu_;
  // Under mu_:
  std::set<std::string> pending_;
  HandledOrders handled_;
  std::optional<RingThread> ring_thread_;
  bool enabled_ = true;
};

}  // namespace tavrena
