// The restaurant's audit journal: who changed what and when, read page by page, newest
// first, exactly as the platform sends it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/records.hpp"

#include "base/errors.hpp"

namespace tavrena {

class ApiClient;
class SessionSlot;

struct AuditEntry {
  std::string id;
  std::string at;
  std::optional<std::string> actor;
  std::optional<std::string> actor_role;
  std::string action;
  std::optional<std::string> target_type;
  std::string summary;
  std::optional<std::string> reason;
  bool operator==(const AuditEntry&) const = default;
  static constexpr auto fields() {
    using R = AuditEntry;
    using records::field;
    return std::tuple{field("id", &R::id),           field("at", &R::at),
                      field("actor", &R::actor),     field("actorRole", &R::actor_role),
                      field("action", &R::action),   field("targetType", &R::target_type),
                      field("summary", &R::summary), field("reason", &R::reason)};
  }
};

struct AuditPage {
  std::vector<AuditEntry> entries;
  std::optional<std::string> next_cursor;
  bool operator==(const AuditPage&) const = default;
  static constexpr auto fields() {
    using R = AuditPage;
    using records::field;
    return std::tuple{field("entries", &R::entries), field("nextCursor", &R::next_cursor)};
  }
};

inline constexpr std::size_t kAuditPageSize = 30;
inline constexpr std::size_t kCursorLimit = 200;
inline constexpr std::string_view kBadCursor = "Sahifa belgisi noto'g'ri.";

std::optional<AuditPage> read_audit_page(const nlohmann::json& value);
nlohmann::ordered_json to_json(const AuditPage& page);

// 1 to 200 characters, each an ASCII letter, digit, "-", ".", ":" or "_"; such a cursor
// goes into the query as it is.
bool is_valid_audit_cursor(std::string_view cursor);
// "/api/restaurant/audit?limit=30", with "&before=<cursor>" for a later page.
std::string audit_path(const std::optional<std::string>& before);

// Open to every restaurant role.
Result<AuditPage> settings_audit(ApiClient& api, const SessionSlot& session, const std::optional<std::string>& before);

}  // namespace tavrena
