#include "secrets/session_store.hpp"

namespace tavrena {

namespace {
// Placeholder until the credential-store backend lands: it keeps nothing and reports the
// store as unavailable, so nothing secret is ever written anywhere else.
class UnavailableStore final : public SessionStore {
 public:
  LoadResult load() override { return {StoreStatus::Ok, std::nullopt}; }
  StoreStatus save(const StoredSession&) override { return StoreStatus::Unavailable; }
  StoreStatus remove() override { return StoreStatus::Ok; }
};
}  // namespace

std::shared_ptr<SessionStore> make_secret_service_store() { return std::make_shared<UnavailableStore>(); }

}  // namespace tavrena
