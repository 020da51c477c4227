/*
 * Serves scripted answers over the shared server core: each request takes the front of the queue,
 * or the default once the queue is empty, and the handler turns it into the server's own answer
 * type. One mutex and one condition variable cover the script, the counters and the flags, and
 * they connect the server's threads with a test that waits for requests or for held answers. The
 * recorded requests come from the server's journal instead.
 */
#include "weather_double.hpp"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>

#include "double_core.hpp"
#include "double_server.hpp"
#include "http_text.hpp"

namespace tavrena::testing {

WeatherAnswer WeatherAnswer::ok(std::string json_body) {
  WeatherAnswer a;
  a.body = std::move(json_body);
  a.headers = {{"Content-Type", "application/json"}};
  return a;
}

WeatherAnswer WeatherAnswer::status_only(int status, std::vector<std::pair<std::string, std::string>> headers) {
  WeatherAnswer a;
  a.status = status;
  a.headers = std::move(headers);
  return a;
}

std::string WeatherRequest::header(const std::string& name) const { return header_in(headers, name).value_or(""); }

bool WeatherRequest::has_header(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& kv) { return iequals(kv.first, name); });
}

// The double's server core with no routes of its own: every request is answered by the next
// scripted answer, written as it was scripted.
struct WeatherDouble::Impl {
  Impl() {
    server.routes().set_fallback([this](const Call&) { return next_answer(); });
    server.on_request([this](const RecordedRequest&) {
      {
        std::lock_guard lock(mu);
        ++arrived;
      }
      cv.notify_all();
    });
  }

  Answer next_answer() {
    WeatherAnswer next;
    {
      std::unique_lock lock(mu);
      // The answer leaves the queue before any holding, so a request that comes in while this one
      // is held gets the next scripted answer.
      if (!scripted.empty()) {
        next = std::move(scripted.front());
        scripted.pop_front();
      } else {
        next = fallback;
      }
      if (next.hold) {
        // Counted and announced before waiting, so that wait_for_held wakes up. The wait gives up
        // the mutex, which lets other requests and release_held proceed. Once released is set, the
        // wait returns at once without unlocking, so a later held answer is never seen in the
        // count.
        ++held;
        cv.notify_all();
        cv.wait(lock, [this] { return released || stopping; });
        --held;
      }
    }
    Answer answer;
    answer.as_sent = true;
    answer.drop = next.drop;
    answer.status = next.status;
    answer.body = next.gzip ? WeatherDouble::gzip(next.body) : next.body;
    // Cleared so that an answer scripted without a Content-Type gets none from the Answer's
    // initial value.
    answer.content_type.clear();
    for (auto& [name, value] : next.headers) {
      // The content type has a field of its own and must not land among the headers too. If it is
      // scripted twice, the last one wins.
      if (iequals(name, "Content-Type")) {
        answer.content_type = value;
      } else {
        answer.headers.emplace_back(name, value);
      }
    }
    if (next.gzip) answer.headers.emplace_back("Content-Encoding", "gzip");
    return answer;
  }

  // Must stay above the server, which is constructed from it; members are initialized in the order
  // they are declared.
  PlatformDoubleOptions options;
  DoubleServer server{options};
  mutable std::mutex mu;
  mutable std::condition_variable cv;
  bool stopping = false;
  bool released = false;
  std::size_t held = 0;
  std::size_t arrived = 0;
  std::deque<WeatherAnswer> scripted;
  WeatherAnswer fallback = WeatherAnswer::status_only(503);
};

WeatherDouble::WeatherDouble() : impl_(std::make_unique<Impl>()) {}
// Stopping first matters: the mutex and the condition variable are declared after the server and
// so are destroyed before it, while its threads could still use them.
WeatherDouble::~WeatherDouble() { stop(); }

int WeatherDouble::start() { return impl_->server.start(); }

void WeatherDouble::stop() {
  {
    std::lock_guard lock(impl_->mu);
    // Set before the server is stopped, because a handler waiting on a held answer would otherwise
    // keep its thread from finishing.
    impl_->stopping = true;
  }
  impl_->cv.notify_all();
  impl_->server.stop();
}

std::string WeatherDouble::origin() const { return impl_->server.origin(); }

void WeatherDouble::script(WeatherAnswer answer) {
  std::lock_guard lock(impl_->mu);
  impl_->scripted.push_back(std::move(answer));
}

void WeatherDouble::set_default(WeatherAnswer answer) {
  std::lock_guard lock(impl_->mu);
  impl_->fallback = std::move(answer);
}

void WeatherDouble::release_held() {
  {
    std::lock_guard lock(impl_->mu);
    // The flag is never reset, so holding cannot be used again on this object after a release.
    impl_->released = true;
  }
  impl_->cv.notify_all();
}

std::vector<WeatherRequest> WeatherDouble::requests() const {
  std::vector<WeatherRequest> out;
  for (auto& r : impl_->server.journal()) out.push_back(WeatherRequest{r.method, r.target, r.headers});
  return out;
}

std::size_t WeatherDouble::request_count() const { return impl_->server.journal().size(); }

bool WeatherDouble::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mu);
  return impl_->cv.wait_for(lock, timeout, [&] { return impl_->arrived >= count; });
}

bool WeatherDouble::wait_for_held(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mu);
  return impl_->cv.wait_for(lock, timeout, [&] { return impl_->held >= count; });
}

std::string WeatherDouble::gzip(const std::string& body) {
  z_stream zs{};
  // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead of
  // its own.
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("weather double: deflateInit2");
  }
  std::string out;
  // Room for the worst case, so a single deflate call with Z_FINISH can complete the stream; any
  // result but Z_STREAM_END is treated as a failure.
  out.resize(deflateBound(&zs, static_cast<uLong>(body.size())) + 32);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  zs.avail_in = static_cast<uInt>(body.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  // Frees zlib's state before the result is checked, so the throw below does not leak it.
  // total_out stays readable afterwards.
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("weather double: deflate");
  out.resize(zs.total_out);
  return out;
}

}  // namespace tavrena::testing
