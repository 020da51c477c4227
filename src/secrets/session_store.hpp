// The platform session kept in the desktop's credential store.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tavrena {

struct StoredSession {
  std::string cookie;
  std::optional<std::string> expires_at;
  std::string saved_at;
  std::optional<std::string> api_host;
  bool operator==(const StoredSession&) const = default;
};

enum class StoreStatus { Ok, Unavailable, Unreadable };

struct LoadResult {
  StoreStatus status = StoreStatus::Ok;
  std::optional<StoredSession> session;
};

class SessionStore {
 public:
  virtual ~SessionStore() = default;
  virtual LoadResult load() = 0;
  virtual StoreStatus save(const StoredSession& session) = 0;
  virtual StoreStatus remove() = 0;
};

// The Secret Service store of this desktop (service: the application identifier, account
// "staff-session"). There is no plain-file fallback.
std::shared_ptr<SessionStore> make_secret_service_store();

}  // namespace tavrena
