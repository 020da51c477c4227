/*
 * Runs HTTP exchanges over libcurl, each blocking its caller, and sorts the end into a Response, a
 * TransportFailure or Cancelled. Client::build checks the fixed headers and sets up a share handle
 * through which the client's transfers can reuse DNS answers, TLS sessions and connections.
 * Client::perform checks the address, fills an easy handle and drives it with run_transfer.
 * Meanwhile on_header, on_body and on_progress write into one Transfer, whose flags keep the
 * reason a callback stopped, since libcurl's result code alone does not tell it. outcome_of reads
 * those flags last.
 */
#include "http/http_client.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <optional>

#include <curl/curl.h>

#include "base/text.hpp"
#include "http/curl_url.hpp"

namespace tavrena::http {

namespace {

// Compares header names without regard to case. The sizes come first because std::equal reads as
// many bytes of `b` as `a` has; the casts are needed because tolower is undefined for a negative
// char.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// State of one transfer. It lives on perform's stack and reaches the callbacks as their user
// pointer, so it must outlast run_transfer; `request` and `handle` are borrowed.
struct Transfer {
  const Request* request = nullptr;
  CURL* handle = nullptr;
  bool aborted_by_caller = false;
  Response response;
  Headers pending;  // headers of the block being read
  std::uint16_t pending_status = 0;
  bool head_done = false;
  bool too_large = false;
  std::size_t cap = 0;
  bool consumer_stopped = false;
  bool head_refused = false;
  bool streams_body = false;  // the success body goes to on_success_body
  std::size_t streamed = 0;   // bytes passed to on_success_body
};

// Takes one header line per call. Lines gather in `pending` and reach the response only at the
// blank line that ends a block with a status of 200 or more; after that, head_done keeps later
// lines, such as trailers, out of it. Returning anything but the line's length makes libcurl end
// the transfer with an error.
std::size_t on_header(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t len = size * n;
  std::string_view line(data, len);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new status line starts a new block (1xx answers and proxies come before the final one).
    t->pending.clear();
    t->pending_status = 0;
    const auto sp = line.find(' ');
    // In "HTTP/1.1 200 OK" the space is at 8 and the digits at 9 to 11. A line too short for three
    // digits leaves the status at 0, so its block is never taken for the final head.
    if (sp != std::string_view::npos && sp + 4 <= line.size()) {
      int code = 0;
      for (std::size_t i = sp + 1; i < sp + 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return 0;
        code = code * 10 + (line[i] - '0');
      }
      t->pending_status = static_cast<std::uint16_t>(code);
    }
    return len;
  }
  if (line == "\r\n" || line == "\n") {
    if (t->pending_status >= 200 && !t->head_done) {
      t->head_done = true;
      t->response.status = t->pending_status;
      t->response.headers = t->pending;
      long version = 0;
      curl_easy_getinfo(t->handle, CURLINFO_HTTP_VERSION, &version);
      switch (version) {
        case CURL_HTTP_VERSION_1_0: t->response.http_version = "HTTP/1.0"; break;
        case CURL_HTTP_VERSION_2_0: t->response.http_version = "HTTP/2.0"; break;
        case CURL_HTTP_VERSION_3: t->response.http_version = "HTTP/3.0"; break;
        default: t->response.http_version = "HTTP/1.1"; break;
      }
      const bool success = t->response.status >= 200 && t->response.status <= 299;
      // The cap must be set here, before the first body byte, because on_body subtracts from it.
      t->cap = (!success && t->request->error_body_cap != 0) ? t->request->error_body_cap : t->request->body_cap;
      t->streams_body = success && t->request->on_success_body;
      if (t->request->on_head) t->request->on_head(t->response);
      // on_head has already run by now, so it also sees a head that is refused here.
      if (t->request->accept_head && !t->request->accept_head(t->response)) {
        t->head_refused = true;
        return 0;
      }
      // A body announced larger than its cap is refused before any of it is read.
      if (auto declared = t->response.header("content-length")) {
        std::uint64_t announced = 0;
        bool ok = !declared->empty();
        for (char c : *declared) {
          // The limit is tested before multiplying: up to (UINT64_MAX - 9) / 10, ten times the
          // value plus nine still fits. A malformed or larger length only clears `ok`; the size
          // then counts as unknown and on_body alone enforces the cap.
          if (c < '0' || c > '9' || announced > (UINT64_MAX - 9) / 10) {
            ok = false;
            break;
          }
          announced = announced * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (ok && announced > t->cap && !t->request->on_chunk) {
          t->too_large = true;
          return 0;
        }
        // A body of announced size is read into one buffer of that size: no copies while it
        // grows, and no more memory than the body itself.
        if (ok && !t->request->on_chunk && !t->streams_body) {
          // A size above the cap has returned already, so the server's announcement cannot make
          // this reserve more than the cap.
          t->response.body.reserve(static_cast<std::size_t>(announced));
        }
      }
    }
    return len;
  }
  const auto colon = line.find(':');
  if (colon != std::string_view::npos) {
    t->pending.emplace_back(text::trim_ascii(line.substr(0, colon)), text::trim_ascii(line.substr(colon + 1)));
  }
  return len;
}

// Hands each piece to on_chunk, to on_success_body or to the collected body. on_chunk goes first:
// it gets the body whatever the status, and no cap applies to it.
std::size_t on_body(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t len = size * n;
  if (t->request->on_chunk) {
    if (!t->request->on_chunk(std::string_view(data, len))) {
      t->consumer_stopped = true;
      return 0;
    }
    return len;
  }
  const std::size_t held = t->streams_body ? t->streamed : t->response.body.size();
  // `held` never exceeds the cap, so the subtraction cannot wrap. With a cap of 10 and 8 bytes
  // held, a piece of 3 is more than the 2 left and is refused whole.
  if (len > t->cap - held) {
    t->too_large = true;
    return 0;
  }
  if (t->streams_body) {
    t->streamed += len;
    if (!t->request->on_success_body(std::string_view(data, len))) {
      t->consumer_stopped = true;
      return 0;
    }
    return len;
  }
  t->response.body.append(data, len);
  return len;
}

// A non-zero answer makes libcurl abort the transfer. Only should_abort leaves a flag, because
// outcome_of asks the cancel token itself.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->request->cancel && t->request->cancel->cancelled()) return 1;
  if (t->request->should_abort && t->request->should_abort()) {
    t->aborted_by_caller = true;
    return 1;
  }
  return 0;
}

// Failures to resolve, to connect or to agree on TLS, certificate errors included, count as
// connection errors. outcome_of asks this only when no final head arrived.
bool is_connect_error(CURLcode c) {
  switch (c) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CIPHER: return true;
    default: return false;
  }
}

}  // namespace

struct Client::Shared {
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  // The destructor body runs before the members are destroyed, so the mutexes still exist while
  // curl_share_cleanup may call the lock callbacks.
  ~Shared() {
    if (share) curl_share_cleanup(share);
  }
};

// Later calls do nothing, and a thread that arrives during the first call waits until it is done.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Refusing CR and LF keeps a value from starting a header line of its own. An empty value passes,
// and so do bytes from 128 up, thanks to the unsigned cast.
bool is_valid_header_value(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char ch) {
    const auto b = static_cast<unsigned char>(ch);
    return b == '\t' || (b >= 32 && b != 127);
  });
}

// A version "1.4.0" gives "linux/1.4.0"; one with a line break falls back to "linux", so the
// result always passes the check in Client::build.
std::string client_header_value(std::string_view version) {
  std::string v = "linux/" + std::string(version);
  return is_valid_header_value(v) ? v : "linux";
}

std::string user_agent(std::string_view version) {
  std::string v = "TavrenaRestaurant/" + std::string(version) + " (Linux; WebKitGTK)";
  return is_valid_header_value(v) ? v : "TavrenaRestaurant";
}

// Returns a copy of the value; a header that is present but empty gives an empty string, not
// nullopt.
std::optional<std::string> Response::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return v;
  return std::nullopt;
}

std::vector<std::string> Response::all(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) out.push_back(v);
  return out;
}

Client::Client(ClientConfig config) : config_(std::move(config)), shared_(std::make_unique<Shared>()) {}
// Defined here because Shared is complete only in this file, and unique_ptr needs the complete
// type to delete it.
Client::~Client() = default;

std::unique_ptr<Client> Client::build(ClientConfig config) {
  global_init();
  // The default values are checked once here; header_list checks only the request's own.
  for (const auto& [k, v] : config.default_headers) {
    if (k.empty() || !is_valid_header_value(v)) return nullptr;
  }
  if (!is_valid_header_value(config.user_agent)) return nullptr;
  std::unique_ptr<Client> client(new Client(std::move(config)));
  auto* sh = curl_share_init();
  if (sh == nullptr) return nullptr;
  client->shared_->share = sh;
  // The unary plus turns the lambda into a plain function pointer, which a variadic setopt call
  // needs. Each kind of shared data has its own mutex, picked by the curl_lock_data value.
  curl_share_setopt(
      sh, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data d, curl_lock_access, void* u) {
        static_cast<Shared*>(u)->locks.at(static_cast<std::size_t>(d)).lock();
      });
  curl_share_setopt(
      sh, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data d, void* u) {
        static_cast<Shared*>(u)->locks.at(static_cast<std::size_t>(d)).unlock();
      });
  // The callbacks get the heap-allocated Shared, whose address stays the same for the client's
  // whole life.
  curl_share_setopt(sh, CURLSHOPT_USERDATA, client->shared_.get());
  curl_share_setopt(sh, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(sh, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(sh, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  return client;
}

namespace {

// How long the transfer's wait may last before the caller's idle check must run again: until
// the moment it names, or a second when it names none. libcurl ends the wait sooner for the
// transfer's own timeouts and for arriving bytes.
int poll_timeout_ms(const Request& request) {
  using namespace std::chrono;
  if (!request.next_check) return 1000;
  // The cast drops fractions of a millisecond, so one is added to keep the wait from ending just
  // before the moment. With 2500 ms left the wait is 2501 ms; a moment already past gives 10 ms.
  const auto left = duration_cast<milliseconds>(request.next_check() - steady_clock::now()).count();
  // Never a busy loop past the moment, nor a wait longer than a day.
  return static_cast<int>(std::clamp<std::int64_t>(left + 1, 10, 24 * 3600 * 1000));
}

// Runs one transfer to its end. A cancellation wakes the transfer's wait at once, so a stop
// never waits for the next progress call; the wait still ends for the caller's idle checks
// (each second, or at the moment the request names).
CURLcode run_transfer(CURL* h, const Request& request) {
  CURLM* m = curl_multi_init();
  if (m == nullptr) return CURLE_OUT_OF_MEMORY;
  if (curl_multi_add_handle(m, h) != CURLM_OK) {
    curl_multi_cleanup(m);
    return CURLE_FAILED_INIT;
  }
  std::optional<std::uint64_t> waker;
  // The waker is added before the loop first looks at the token, so a cancellation in between is
  // still seen. A wakeup sent while no poll is running makes the next poll return at once.
  if (request.cancel) waker = request.cancel->add_waker([m] { curl_multi_wakeup(m); });
  // This result stands when the loop is left on a cancellation, before libcurl has reported any.
  CURLcode rc = CURLE_ABORTED_BY_CALLBACK;
  int running = 1;
  while (running > 0) {
    if (request.cancel && request.cancel->cancelled()) break;
    if (curl_multi_perform(m, &running) != CURLM_OK) {
      rc = CURLE_FAILED_INIT;
      break;
    }
    // Without this a finished transfer would still sit through one more poll.
    if (running == 0) break;
    if (curl_multi_poll(m, nullptr, 0, poll_timeout_ms(request), nullptr) != CURLM_OK) {
      rc = CURLE_FAILED_INIT;
      break;
    }
  }
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) rc = msg->data.result;
  }
  // The waker captures `m`, so it must be removed before `m` is cleaned up.
  if (waker) request.cancel->remove_waker(*waker);
  curl_multi_remove_handle(m, h);
  curl_multi_cleanup(m);
  return rc;
}

}  // namespace

namespace {

// The request's headers over the client's defaults, and "Expect:" so that libcurl never waits
// for a "100 Continue"; nothing when a value could break the header block.
std::optional<curl_slist*> header_list(const ClientConfig& config, const Request& request) {
  // curl_slist_append copies its string, so the temporaries below may go. The caller owns the
  // returned list and frees it after the transfer.
  curl_slist* list = nullptr;
  auto overridden = [&](const std::string& name) {
    return std::any_of(request.headers.begin(), request.headers.end(),
                       [&](const auto& hv) { return iequals(hv.first, name); });
  };
  for (const auto& [k, v] : config.default_headers) {
    // A default gives way to a request header of the same name, whatever its case, so the two are
    // not both sent.
    if (!overridden(k)) list = curl_slist_append(list, (k + ": " + v).c_str());
  }
  for (const auto& [k, v] : request.headers) {
    if (!is_valid_header_value(v)) {
      curl_slist_free_all(list);
      return std::nullopt;
    }
    list = curl_slist_append(list, (k + ": " + v).c_str());
  }
  return curl_slist_append(list, "Expect:");
}

void set_method_and_body(CURL* h, const Request& request) {
  if (request.method != "GET" && request.method != "HEAD") {
    // A request that changes something goes on a connection of its own: on a reused
    // connection that closes without an answer, libcurl would silently send it again.
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
  }
  if (request.method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    // This changes only the verb; the POSTFIELDS options below are what make libcurl send a body.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (request.body) {
    // The explicit size lets the body hold zero bytes. libcurl does not copy POSTFIELDS, so the
    // request must stay unchanged until the transfer ends.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
  } else if (request.method != "GET" && request.method != "HEAD") {
    // An empty body is set explicitly, so that a POST without one is sent with a length of 0.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
  }
}

// What a finished transfer answers.
Outcome outcome_of(CURLcode rc, Transfer& t, const Request& request) {
  // The token comes before the result code: a transfer that finished is still answered as
  // Cancelled if the token was cancelled by now.
  if (request.cancel && request.cancel->cancelled()) return Cancelled{};
  if (rc == CURLE_OK) return std::move(t.response);
  // Once a final head has arrived the caller gets a Response, even after an error, and must look
  // at body_error before relying on the body. too_large is tested first because libcurl reports it
  // as a mere write error.
  if (t.head_done || t.too_large) {
    // The answer came; its body did not arrive whole.
    if (t.too_large) {
      t.response.body_too_large = true;
      t.response.body_error = TransportFailure{{TransportCause::Body}};
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
      t.response.body_error = TransportFailure{{TransportCause::Body, TransportCause::Timeout}};
    } else if (t.consumer_stopped || t.aborted_by_caller || t.head_refused) {
      t.response.body_error = TransportFailure{{TransportCause::Other}};
    } else {
      t.response.body_error = TransportFailure{{TransportCause::Body}};
    }
    return std::move(t.response);
  }
  if (rc == CURLE_OPERATION_TIMEDOUT) return TransportFailure{{TransportCause::Timeout}};
  if (is_connect_error(rc)) return TransportFailure{{TransportCause::Connect}};
  return TransportFailure{{TransportCause::Other}};
}

}  // namespace

// Blocks until the transfer ends. The request is borrowed throughout, and its callbacks run on the
// calling thread.
Outcome Client::perform(const Request& request) const {
  // Scheme rules first: nothing is sent to a refused address.
  if (!address_allowed(request.url, config_.allow_loopback_http)) return TransportFailure{{TransportCause::Other}};
  const auto list = header_list(config_, request);
  if (!list) return TransportFailure{{TransportCause::Other}};
  CURL* h = curl_easy_init();
  if (h == nullptr) {
    curl_slist_free_all(*list);
    return TransportFailure{{TransportCause::Other}};
  }
  Transfer t;
  t.request = &request;
  t.handle = h;

  curl_easy_setopt(h, CURLOPT_SHARE, shared_->share);
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, *list);
  curl_easy_setopt(h, CURLOPT_USERAGENT, config_.user_agent.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // A redirect comes back as an ordinary 3xx answer, so no address is fetched that address_allowed
  // has not judged.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, config_.allow_loopback_http ? "http,https" : "https");
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config_.connect_timeout.count()));
  // The request's own limit wins over the client's; with neither, no overall limit is set and a
  // long stream can stay open.
  if (auto total = request.timeout ? request.timeout : config_.total_timeout) {
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(total->count()));
  }
  if (config_.gzip) curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  // libcurl calls on_progress only when NOPROGRESS is off.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  set_method_and_body(h, request);

  const CURLcode rc = run_transfer(h, request);
  // libcurl keeps a pointer to the list, not a copy, so it is freed only after the transfer.
  curl_slist_free_all(*list);
  curl_easy_cleanup(h);
  return outcome_of(rc, t, request);
}

}  // namespace tavrena::http
