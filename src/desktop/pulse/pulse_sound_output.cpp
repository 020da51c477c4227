/*
 * Plays one WAV sound at a time on PulseAudio's threaded mainloop. A start parses the bytes,
 * connects to the server if needed, opens a stream and waits until it is ready; from there
 * callbacks on the loop's thread feed the samples, drain the stream and move the playback's state
 * on, signalling whoever waits. The context, the current sound and the stop counter are shared
 * under the mainloop lock, which is released during waits, so they have to be looked at again
 * after each one.
 */
#include "desktop/pulse/pulse_sound_output.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>

#include <pulse/pulseaudio.h>

#include "desktop/sound/wav.hpp"

namespace tavrena::desktop {

namespace {

// How long a play may run past the sound's own length before it counts as broken off (a
// stream the server holds back, for example corked by another application's role).
constexpr auto kPlayGrace = std::chrono::seconds(10);
// The server's buffer for our streams: small, so a stop is heard at once.
constexpr pa_usec_t kTargetLatencyUsec = 100 * 1000;

// For threads other than the loop's own: a callback already runs with the lock held and must not
// take it.
class MainloopLock {
 public:
  explicit MainloopLock(pa_threaded_mainloop* ml) : ml_(ml) { pa_threaded_mainloop_lock(ml_); }
  ~MainloopLock() { pa_threaded_mainloop_unlock(ml_); }
  MainloopLock(const MainloopLock&) = delete;
  MainloopLock& operator=(const MainloopLock&) = delete;

 private:
  pa_threaded_mainloop* ml_;
};

// WAV holds 8-bit samples unsigned and wider ones signed, little-endian. Other widths, such as 12
// or 20 bits, give none and the sound is refused.
std::optional<pa_sample_format_t> sample_format(unsigned bits) {
  switch (bits) {
    case 8: return PA_SAMPLE_U8;
    case 16: return PA_SAMPLE_S16LE;
    case 24: return PA_SAMPLE_S24LE;
    case 32: return PA_SAMPLE_S32LE;
    default: return std::nullopt;
  }
}

class PulseSoundOutput final : public SoundOutput {
 public:
  explicit PulseSoundOutput(PulseSoundOptions options) : options_(std::move(options)) {}
  ~PulseSoundOutput() override;
  PulseSoundOutput(const PulseSoundOutput&) = delete;
  PulseSoundOutput& operator=(const PulseSoundOutput&) = delete;

  // Returns once the stream plays, not when the sound is over; current_ then keeps the playback
  // alive for the callbacks.
  bool start(std::span<const std::uint8_t> wav) override { return static_cast<bool>(begin(wav)); }
  void stop() override;
  bool play(std::span<const std::uint8_t> wav) override;
  SoundFailure last_failure() const override { return failure_.load(); }

 private:
  // Starting leads to Playing, and either can turn into one of the last three, which are final.
  enum class State { Starting, Playing, Ended, Failed, Stopped };

  // One sound on its own output stream. Touched only under the mainloop lock (the callbacks
  // run with it held).
  struct Playback {
    pa_threaded_mainloop* ml = nullptr;
    pa_stream* stream = nullptr;
    // Set from the moment the last samples are handed over until the server has played them; null
    // otherwise.
    pa_operation* drain = nullptr;
    // A view, not a copy: the bytes must stay in place until the sound has ended or was released.
    std::span<const std::uint8_t> samples;
    std::size_t written = 0;
    State state = State::Starting;
  };

  using Clock = std::chrono::steady_clock;

  pa_threaded_mainloop* loop();
  pa_threaded_mainloop* existing_loop();
  std::shared_ptr<Playback> begin(std::span<const std::uint8_t> wav);
  std::shared_ptr<Playback> try_begin(std::span<const std::uint8_t> wav);
  bool connect_locked(Clock::time_point deadline, std::uint64_t stops);
  void drop_context_locked();
  void release_locked();
  template <class Pred>
  bool wait_locked(Pred pred, Clock::time_point deadline);

  static void on_context_state(pa_context* c, void* self);
  static void on_stream_state(pa_stream* s, void* playback);
  static void on_stream_write(pa_stream* s, std::size_t nbytes, void* playback);
  static void on_drained(pa_stream* s, int success, void* playback);

  const PulseSoundOptions options_;
  std::mutex init_mu_;
  pa_threaded_mainloop* ml_ = nullptr;  // created with the first sound, then fixed
  // A loop that could not be created or started is not tried again by this object.
  bool loop_failed_ = false;
  // Under the mainloop lock:
  pa_context* ctx_ = nullptr;
  // play() holds a second reference, so it can still read the final state after another thread has
  // replaced the sound here.
  std::shared_ptr<Playback> current_;
  std::uint64_t stops_ = 0;  // calls of stop(); a start gives up when it changes
  std::atomic<SoundFailure> failure_{SoundFailure::None};
};

// The stream goes before the context it belongs to. The lock must be given up before the loop is
// stopped, since stopping waits for the loop's thread, which needs that lock to finish.
PulseSoundOutput::~PulseSoundOutput() {
  pa_threaded_mainloop* ml = existing_loop();
  if (ml == nullptr) return;
  {
    MainloopLock lock(ml);
    release_locked();
    drop_context_locked();
  }
  pa_threaded_mainloop_stop(ml);
  pa_threaded_mainloop_free(ml);
}

// Stores the loop in ml_ only once its thread runs, so a half-made one cannot be seen by other
// callers.
pa_threaded_mainloop* PulseSoundOutput::loop() {
  std::lock_guard guard(init_mu_);
  if (ml_ != nullptr || loop_failed_) return ml_;
  pa_threaded_mainloop* ml = pa_threaded_mainloop_new();
  if (ml == nullptr) {
    loop_failed_ = true;
    return nullptr;
  }
  pa_threaded_mainloop_set_name(ml, "sound-output");
  if (pa_threaded_mainloop_start(ml) < 0) {
    pa_threaded_mainloop_free(ml);
    loop_failed_ = true;
    return nullptr;
  }
  ml_ = ml;
  return ml_;
}

// Does not create the loop, so a stop or a destruction before the first sound starts no thread.
pa_threaded_mainloop* PulseSoundOutput::existing_loop() {
  std::lock_guard guard(init_mu_);
  return ml_;
}

// Waits (the mainloop lock held, released while waiting) until `pred` holds or `deadline` has
// passed; answers `pred`.
template <class Pred>
bool PulseSoundOutput::wait_locked(Pred pred, Clock::time_point deadline) {
  if (pred()) return true;
  const auto now = Clock::now();
  // The timer below is made on the context, so without one there is no waiting.
  if (now >= deadline || ctx_ == nullptr) return false;
  struct Alarm {
    pa_threaded_mainloop* ml;
    bool rang = false;
  } alarm{ml_};
  const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
  // pa_threaded_mainloop_wait has no time limit of its own, so a timer signals the loop when the
  // deadline comes. It points at `alarm` on this stack and must be freed before the function
  // returns.
  pa_time_event* ev = pa_context_rttime_new(
      ctx_, pa_rtclock_now() + static_cast<pa_usec_t>(usec),
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
        auto* a = static_cast<Alarm*>(data);
        a->rang = true;
        pa_threaded_mainloop_signal(a->ml, 0);
      },
      &alarm);
  if (ev == nullptr) return pred();
  while (!pred() && !alarm.rang) pa_threaded_mainloop_wait(ml_);
  // Freed through the loop rather than the context, which another thread may have dropped during
  // the wait.
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(ml_);
  api->time_free(ev);
  // Asked once more, so a condition that came true just as the alarm rang still counts.
  return pred();
}

void PulseSoundOutput::on_context_state(pa_context*, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseSoundOutput*>(self)->ml_, 0);
}

// True when the context is ready and no stop came meanwhile. `stops` must be the counter as read
// under the lock now held, or an earlier stop would go unnoticed.
bool PulseSoundOutput::connect_locked(Clock::time_point deadline, std::uint64_t stops) {
  if (ctx_ != nullptr) {
    const pa_context_state_t st = pa_context_get_state(ctx_);
    if (st == PA_CONTEXT_READY) return true;
    // A context that is still connecting is kept and waited for; one that failed or was closed is
    // replaced.
    if (!PA_CONTEXT_IS_GOOD(st)) drop_context_locked();
  }
  if (ctx_ == nullptr) {
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, options_.app_name.c_str());
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, options_.app_id.c_str());
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
    ctx_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(ml_), options_.app_name.c_str(), props);
    pa_proplist_free(props);
    if (ctx_ == nullptr) return false;
    pa_context_set_state_callback(ctx_, &PulseSoundOutput::on_context_state, this);
    // Never start a sound server of our own: without one the sound simply cannot play.
    if (pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      drop_context_locked();
      return false;
    }
  }
  // The wait releases the lock, so another thread may put a different context in ctx_; `c`
  // remembers which one this call waits for.
  pa_context* c = ctx_;
  wait_locked(
      [&] {
        // This comparison must come first: a dropped context may already be freed and cannot be
        // asked for its state.
        if (ctx_ != c || stops_ != stops) return true;
        const pa_context_state_t st = pa_context_get_state(c);
        return st == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(st);
      },
      deadline);
  // Another thread has dropped it already, and what ctx_ holds now is not this call's to drop.
  if (ctx_ != c) return false;
  if (pa_context_get_state(c) == PA_CONTEXT_READY) return stops_ == stops;
  // Failed, timed out or given up: the next sound connects afresh.
  drop_context_locked();
  return false;
}

void PulseSoundOutput::drop_context_locked() {
  if (ctx_ == nullptr) return;
  // Disconnecting changes the state, which would call the callback again, so it is taken off
  // first.
  pa_context_set_state_callback(ctx_, nullptr, nullptr);
  pa_context_disconnect(ctx_);
  pa_context_unref(ctx_);
  ctx_ = nullptr;
}

// Moves only a playback that is not over: a connection lost after the sound has drained leaves
// Ended as it is.
void PulseSoundOutput::on_stream_state(pa_stream* s, void* data) {
  auto* p = static_cast<Playback*>(data);
  const pa_stream_state_t st = pa_stream_get_state(s);
  if (st == PA_STREAM_READY) {
    if (p->state == State::Starting) p->state = State::Playing;
  } else if (!PA_STREAM_IS_GOOD(st)) {
    if (p->state == State::Starting || p->state == State::Playing) p->state = State::Failed;
  }
  pa_threaded_mainloop_signal(p->ml, 0);
}

// Hands over at most what the server asks for. With 100000 bytes and requests of 17640, five full
// writes leave 11800, which the sixth sends before the drain begins. No free function is passed,
// so PulseAudio copies the data.
void PulseSoundOutput::on_stream_write(pa_stream* s, std::size_t nbytes, void* data) {
  auto* p = static_cast<Playback*>(data);
  const std::size_t left = p->samples.size() - p->written;
  const std::size_t n = std::min(nbytes, left);
  if (n > 0) {
    if (pa_stream_write(s, p->samples.data() + p->written, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
      p->state = State::Failed;
      pa_threaded_mainloop_signal(p->ml, 0);
      return;
    }
    p->written += n;
  }
  if (p->written == p->samples.size()) {
    // Taken off so that a further request cannot start a second drain. A sound without samples
    // gets here on its first request.
    pa_stream_set_write_callback(s, nullptr, nullptr);
    p->drain = pa_stream_drain(s, &PulseSoundOutput::on_drained, p);
  }
}

void PulseSoundOutput::on_drained(pa_stream*, int success, void* data) {
  auto* p = static_cast<Playback*>(data);
  if (p->drain != nullptr) {
    // Cleared along with its reference, so that release_locked() does not cancel and release it a
    // second time.
    pa_operation_unref(p->drain);
    p->drain = nullptr;
  }
  if (p->state == State::Playing || p->state == State::Starting) p->state = success ? State::Ended : State::Failed;
  pa_threaded_mainloop_signal(p->ml, 0);
}

// Lets go of the current sound's stream; its state becomes Stopped unless it was over.
void PulseSoundOutput::release_locked() {
  // The local reference keeps the playback alive to the end of this function, although current_ is
  // already empty.
  std::shared_ptr<Playback> p = std::move(current_);
  current_.reset();
  if (!p) return;
  if (p->drain != nullptr) {
    pa_operation_cancel(p->drain);  // its callback is not called any more
    pa_operation_unref(p->drain);
    p->drain = nullptr;
  }
  if (p->stream != nullptr) {
    // The callbacks hold a plain pointer to the playback, which may be gone soon after this
    // returns, so they come off before the disconnect.
    pa_stream_set_state_callback(p->stream, nullptr, nullptr);
    pa_stream_set_write_callback(p->stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(p->stream))) pa_stream_disconnect(p->stream);
    pa_stream_unref(p->stream);
    p->stream = nullptr;
  }
  if (p->state == State::Starting || p->state == State::Playing) p->state = State::Stopped;
  // Wakes a play() or a start waiting on this sound, so it sees the new state.
  pa_threaded_mainloop_signal(ml_, 0);
}

std::shared_ptr<PulseSoundOutput::Playback> PulseSoundOutput::begin(std::span<const std::uint8_t> wav) {
  // Failed unless the start tells a better reason; a start that a stop gave up on is no
  // failure at all.
  failure_.store(SoundFailure::Failed);
  auto p = try_begin(wav);
  if (p) failure_.store(SoundFailure::None);
  return p;
}

// Gives a playback whose stream got ready, or null; null with no reason stored here leaves the
// Failed set by begin(). One deadline covers both waits: of the default 1000 ms, a connection that
// takes 700 leaves 300 for the stream.
std::shared_ptr<PulseSoundOutput::Playback> PulseSoundOutput::try_begin(std::span<const std::uint8_t> wav) {
  const auto deadline = Clock::now() + options_.start_timeout;
  const auto pcm = sound::pcm_sound(wav);
  if (!pcm) return nullptr;
  const auto format = sample_format(pcm->format.bits_per_sample);
  if (!format) return nullptr;
  pa_sample_spec spec{};
  spec.format = *format;
  spec.rate = pcm->format.sample_rate;
  spec.channels = static_cast<std::uint8_t>(pcm->format.channels);
  if (pa_sample_spec_valid(&spec) == 0) return nullptr;

  pa_threaded_mainloop* ml = loop();
  if (ml == nullptr) return nullptr;
  MainloopLock lock(ml);
  // Read under the lock before the first wait, so a later difference means that stop() was called
  // during this start.
  const std::uint64_t stops = stops_;
  release_locked();  // a new sound replaces the one that plays
  if (!connect_locked(deadline, stops)) {
    failure_.store(stops_ != stops ? SoundFailure::None : SoundFailure::NoServer);
    return nullptr;
  }

  auto p = std::make_shared<Playback>();
  p->ml = ml_;
  p->samples = pcm->samples;
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
  p->stream = pa_stream_new_with_proplist(ctx_, "sound", &spec, nullptr, props);
  pa_proplist_free(props);
  if (p->stream == nullptr) {
    failure_.store(SoundFailure::NoDevice);
    return nullptr;
  }
  pa_stream_set_state_callback(p->stream, &PulseSoundOutput::on_stream_state, p.get());
  pa_stream_set_write_callback(p->stream, &PulseSoundOutput::on_stream_write, p.get());
  pa_buffer_attr attr{};
  // The largest value leaves the choice to the server. Only tlength is set: 100 ms of 16-bit
  // stereo at 44100 Hz is 17640 bytes.
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLatencyUsec, &spec));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  // Set before connecting, so a stop or a newer start can find and release this stream while this
  // one waits.
  current_ = p;
  if (pa_stream_connect_playback(p->stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
    release_locked();
    failure_.store(SoundFailure::NoDevice);
    return nullptr;
  }
  wait_locked([&] { return p->state != State::Starting || stops_ != stops; }, deadline);
  if (stops_ != stops && current_ == p) release_locked();
  // A very short sound may have drained before this thread wakes, so Ended counts as started too.
  if (p->state == State::Playing || p->state == State::Ended) return p;
  // Stopped or replaced on purpose; or failed, or not ready in time: the server has no
  // device it would play on.
  const bool on_purpose = stops_ != stops || p->state == State::Stopped;
  // on_purpose is worked out before this, because the release turns a start that timed out from
  // Starting into Stopped, which would pass for a stop. Without the release the stream could still
  // begin to play late.
  if (current_ == p) release_locked();
  failure_.store(on_purpose ? SoundFailure::None : SoundFailure::NoDevice);
  return nullptr;
}

void PulseSoundOutput::stop() {
  pa_threaded_mainloop* ml = existing_loop();
  if (ml == nullptr) return;
  MainloopLock lock(ml);
  // A start that is still connecting has no current sound to release; the counter is what tells it
  // to give up.
  ++stops_;
  release_locked();
  // release_locked() does not signal when there is no current sound, so a start waiting for the
  // server is woken here.
  pa_threaded_mainloop_signal(ml, 0);
}

// Blocks until the sound is over. One cut short by stop() or by a newer sound counts as played.
bool PulseSoundOutput::play(std::span<const std::uint8_t> wav) {
  std::shared_ptr<Playback> p = begin(wav);
  if (!p) return false;
  // A sound of 3 seconds may take up to 13, counted from when its stream was ready.
  const auto deadline = Clock::now() + sound::wav_length(wav) + kPlayGrace;
  MainloopLock lock(ml_);
  wait_locked([&] { return p->state != State::Playing; }, deadline);
  // Read before the release, which would turn a sound held back too long from Playing into Stopped
  // and so report it as played.
  const State end = p->state;
  if (current_ == p) release_locked();  // over (or held back too long): let the stream go
  const bool played = end == State::Ended || end == State::Stopped;
  if (!played) failure_.store(SoundFailure::Failed);  // broke off: the server went away
  return played;
}

}  // namespace

std::shared_ptr<SoundOutput> make_pulse_sound_output(PulseSoundOptions options) {
  return std::make_shared<PulseSoundOutput>(std::move(options));
}

}  // namespace tavrena::desktop
