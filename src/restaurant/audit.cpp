#include "restaurant/audit.hpp"

#include <algorithm>

#include "auth/session.hpp"
#include "base/strict_json.hpp"
#include "http/api_client.hpp"
#include "restaurant/reading.hpp"

namespace tavrena {

namespace {

std::optional<AuditEntry> read_entry(const nlohmann::json& value) {
  strict_json::ObjectReader r(value);
  AuditEntry e;
  e.id = reading::text_or_empty(r, "id");
  e.at = reading::text_or_empty(r, "at");
  e.actor = r.opt_text("actor");
  e.actor_role = r.opt_text("actorRole");
  e.action = reading::text_or_empty(r, "action");
  e.target_type = r.opt_text("targetType");
  e.summary = reading::text_or_empty(r, "summary");
  e.reason = r.opt_text("reason");
  if (!r.ok()) return std::nullopt;
  return e;
}

nlohmann::ordered_json to_json(const AuditEntry& e) {
  using reading::or_null;
  nlohmann::ordered_json out;
  out["id"] = e.id;
  out["at"] = e.at;
  out["actor"] = or_null(e.actor);
  out["actorRole"] = or_null(e.actor_role);
  out["action"] = e.action;
  out["targetType"] = or_null(e.target_type);
  out["summary"] = e.summary;
  out["reason"] = or_null(e.reason);
  return out;
}

bool cursor_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == ':' || c == '_';
}

}  // namespace

std::optional<AuditPage> read_audit_page(const nlohmann::json& value) {
  strict_json::ObjectReader r(value);
  AuditPage page;
  page.entries = reading::list_or_empty(r, value, "entries", read_entry);
  page.next_cursor = r.opt_text("nextCursor");
  if (!r.ok()) return std::nullopt;
  return page;
}

nlohmann::ordered_json to_json(const AuditPage& page) {
  auto entries = nlohmann::ordered_json::array();
  for (const auto& e : page.entries) entries.push_back(to_json(e));
  nlohmann::ordered_json out;
  out["entries"] = std::move(entries);
  out["nextCursor"] = reading::or_null(page.next_cursor);
  return out;
}

bool is_valid_audit_cursor(std::string_view cursor) {
  return !cursor.empty() && cursor.size() <= kCursorLimit && std::all_of(cursor.begin(), cursor.end(), cursor_char);
}

std::string audit_path(const std::optional<std::string>& before) {
  std::string path = "/api/restaurant/audit?limit=" + std::to_string(kAuditPageSize);
  if (before) path += "&before=" + *before;
  return path;
}

Result<AuditPage> settings_audit(ApiClient& api, const SessionSlot& session, const std::optional<std::string>& before) {
  if (auto id = session_restaurant_id(session); !id) return id.error();
  if (before && !is_valid_audit_cursor(*before)) return invalid_input(kBadCursor);
  auto fetched = api.get_json<AuditPage>(audit_path(before), read_audit_page);
  if (!fetched) return fetched.error();
  return std::move(fetched->value);
}

}  // namespace tavrena
