/*
 * Fetches one page of the audit journal. The command checks the session and then the cursor before
 * it builds the path, because the cursor is joined to the query unescaped.
 */
#include "restaurant/audit.hpp"

#include <algorithm>

#include "auth/session.hpp"
#include "http/api_client.hpp"

namespace tavrena {

namespace {

bool cursor_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == ':' || c == '_';
}

}  // namespace

std::optional<AuditPage> read_audit_page(const nlohmann::json& value) { return records::read_record<AuditPage>(value); }

nlohmann::ordered_json to_json(const AuditPage& page) { return records::write_record(page); }

bool is_valid_audit_cursor(std::string_view cursor) {
  // The explicit empty test is needed: `all_of` is true for an empty range.
  return !cursor.empty() && cursor.size() <= kCursorLimit && std::all_of(cursor.begin(), cursor.end(), cursor_char);
}

std::string audit_path(const std::optional<std::string>& before) {
  std::string path = "/api/restaurant/audit?limit=" + std::to_string(kAuditPageSize);
  // Callers must have validated `before`; a "&" in it would start another query parameter.
  if (before) path += "&before=" + *before;
  return path;
}

Result<AuditPage> settings_audit(ApiClient& api, const SessionSlot& session, const std::optional<std::string>& before) {
  // The restaurant identifier only has to exist; it is not part of the request.
  if (auto id = session_restaurant_id(session); !id) return id.error();
  if (before && !is_valid_audit_cursor(*before)) return invalid_input(kBadCursor);
  auto fetched = api.get_json<AuditPage>(audit_path(before), read_audit_page);
  if (!fetched) return fetched.error();
  return std::move(fetched->value);
}

}  // namespace tavrena
