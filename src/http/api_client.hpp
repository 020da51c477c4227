// The platform API client: one HTTP client, the stored session's cookie on every request,
// the GET response cache and the connection health.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "http/api_error.hpp"
#include "http/base_url.hpp"
#include "http/http_client.hpp"

namespace tavrena {

class SessionStore;

// What the API client tells the rest of the program.
class ApiListener {
 public:
  virtual ~ApiListener() = default;
  virtual void expire_session() = 0;
  virtual void emit_connection_status(bool online) = 0;
};

class ApiClient {
 public:
  ApiClient(http::BaseUrl base_url, std::chrono::milliseconds timeout, std::unique_ptr<http::Client> client,
            std::shared_ptr<SessionStore> sessions, std::shared_ptr<ApiListener> listener, bool debug)
      : base_url_(std::move(base_url)),
        timeout_(timeout),
        client_(std::move(client)),
        sessions_(std::move(sessions)),
        listener_(std::move(listener)),
        debug_(debug) {}

  const http::BaseUrl& base_url() const { return base_url_; }
  bool debug() const { return debug_; }
  bool offline() const { return offline_.load(); }
  std::optional<std::string> last_success_at() const {
    std::lock_guard lock(success_mu_);
    return last_success_;
  }
  std::optional<ApiErrorKind> last_error_kind() const {
    std::lock_guard lock(kind_mu_);
    return last_error_kind_;
  }
  const http::Client& http() const { return *client_; }

 private:
  http::BaseUrl base_url_;
  std::chrono::milliseconds timeout_;
  std::unique_ptr<http::Client> client_;
  std::shared_ptr<SessionStore> sessions_;
  std::shared_ptr<ApiListener> listener_;
  bool debug_;
  std::atomic<bool> offline_{false};
  mutable std::mutex success_mu_;
  std::optional<std::string> last_success_;
  mutable std::mutex kind_mu_;
  std::optional<ApiErrorKind> last_error_kind_;
};

}  // namespace tavrena
