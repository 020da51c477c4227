// The platform session kept in the desktop's credential store, and nowhere else.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.hpp"

namespace tavrena {

struct StoredSession {
  std::string cookie;
  std::optional<std::string> expires_at;
  std::string saved_at;
  std::optional<std::string> api_host;
  bool operator==(const StoredSession&) const = default;
};

// {"cookie","expires_at","saved_at","api_host"}, compact, absent values as null.
std::string encode_stored_session(const StoredSession& s);
// Keys in any order, unknown keys ignored; nullopt on any decoding failure.
std::optional<StoredSession> decode_stored_session(std::string_view text);

enum class SessionStoreError { Unavailable, Unreadable };
std::string_view store_error_text(SessionStoreError e);

// A stored session, nothing stored, or a failure.
using LoadResult = Result<std::optional<StoredSession>, SessionStoreError>;
using StoreResult = Status<SessionStoreError>;

// The largest secret: 1280 UTF-16 code units of the JSON form.
inline constexpr std::size_t kMaxSecretUnits = 1280;
std::size_t utf16_units(std::string_view utf8);

class SessionStore {
 public:
  virtual ~SessionStore() = default;
  virtual LoadResult load_stored_session() = 0;
  virtual StoreResult save_stored_session(const StoredSession& session) = 0;
  virtual StoreResult delete_stored_session() = 0;
  // Reads the credential store itself even where a copy is kept (a session's start).
  virtual LoadResult reload_stored_session() { return load_stored_session(); }
};

// Keeps the stored session in memory once read or written, so a request does not ask the
// credential store each time; every save and delete goes through to the store first, so what
// is kept and what is stored never differ. Nothing stored is not kept: while signed out each
// load asks the store again.
class CachedSessionStore final : public SessionStore {
 public:
  explicit CachedSessionStore(std::shared_ptr<SessionStore> inner) : inner_(std::move(inner)) {}
  LoadResult load_stored_session() override;
  StoreResult save_stored_session(const StoredSession& session) override;
  StoreResult delete_stored_session() override;
  LoadResult reload_stored_session() override;

 private:
  std::shared_ptr<SessionStore> inner_;
  std::mutex mu_;  // held across the store's calls, so a load never overtakes a write
  std::optional<StoredSession> kept_;
};

// Secret Service (service: the application identifier, account "staff-session"). There is
// no plain-file fallback: without a credential store the session simply is not kept.
std::shared_ptr<SessionStore> make_secret_service_store();

// A store in memory, for tests and the developer tools; can be told to fail.
class MemorySessionStore final : public SessionStore {
 public:
  LoadResult load_stored_session() override;
  StoreResult save_stored_session(const StoredSession& session) override;
  StoreResult delete_stored_session() override;

  // The raw secret as the credential store would hold it (tests may put damaged text here).
  void set_raw(std::optional<std::string> secret);
  std::optional<std::string> raw() const;
  void fail_all(bool fail);
  // Operations in order: "load", "save", "delete".
  std::vector<std::string> operations() const;
  void clear_operations();

 private:
  mutable std::mutex mu_;
  std::optional<std::string> secret_;
  bool fail_ = false;
  std::vector<std::string> ops_;
};

// Shared by every store: decoding of the secret with removal of a damaged entry.
LoadResult load_from_secret(SessionStore& store, std::optional<std::string> secret);

}  // namespace tavrena
