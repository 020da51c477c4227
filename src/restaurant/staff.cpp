/*
 * Lists, creates and updates staff accounts, for managers only. Each command checks the role
 * first, and the two that write then validate their input before sending. Both writes go through
 * one helper, which keeps the password out of error messages handed back to the interface.
 */
#include "restaurant/staff.hpp"

#include "auth/session.hpp"
#include "base/text.hpp"
#include "http/api_client.hpp"
#include "restaurant/text_rules.hpp"

namespace tavrena {

namespace {

// The platform's own message goes to the interface, unless it repeats the password.
ApiError without_password(ApiError error, const std::string& password) {
  // The empty test matters: searching for empty text succeeds in every string, so an update
  // without a password would lose every message.
  if (error.message && !password.empty() && error.message->find(password) != std::string::npos) {
    error.message.reset();
  }
  return error;
}

// Takes the password beside the body only to filter a failed answer.
Result<StaffAccount> send_account(ApiClient& api, std::string_view method, const std::string& path,
                                  const nlohmann::ordered_json& body, const std::string& password) {
  auto sent = api.send_json<StaffAccount>(method, path, RequestBody::json(body), read_staff_one);
  if (!sent) return without_password(std::move(sent.error()), password);
  return std::move(*sent);
}

}  // namespace

Result<std::vector<StaffAccount>> staff_list(ApiClient& api, const SessionSlot& session) {
  if (auto manager = require_manager(session); !manager) return manager.error();
  auto fetched = api.get_json<std::vector<StaffAccount>>(kStaffPath, read_staff_list);
  if (!fetched) return fetched.error();
  return std::move(fetched->value);
}

Result<StaffAccount> staff_create(ApiClient& api, const SessionSlot& session, const NewStaff& input) {
  if (auto manager = require_manager(session); !manager) return manager.error();
  if (auto broken = check_name(input.full_name)) return invalid_input(*broken);
  // Normalized before the password check, which takes the login as well; the normalized form is
  // also what is sent.
  auto login = normalize_login(input.login);
  if (!login) return invalid_input(kLoginRule);
  if (auto broken = check_password(input.password, *login)) return invalid_input(*broken);
  std::optional<std::string> phone;
  if (input.phone) {
    if (auto broken = check_staff_phone(*input.phone)) return invalid_input(*broken);
    // A phone that is blank after trimming is left unset, so "  " is treated like no phone given.
    if (auto trimmed = text::trim(*input.phone); !trimmed.empty()) phone = std::move(trimmed);
  }
  // Name and phone go out trimmed, the password exactly as typed.
  const NewStaff body{text::trim(input.full_name), *login, input.password, phone};
  return send_account(api, "POST", std::string(kStaffPath), to_body(body), input.password);
}

Result<StaffAccount> staff_update(ApiClient& api, const SessionSlot& session, std::string_view staff_id,
                                  const StaffPatch& patch, const std::optional<std::string>& login) {
  if (auto manager = require_manager(session); !manager) return manager.error();
  // Checked before the identifier is joined to the path; a malformed one is answered as not found
  // without asking the platform.
  if (!is_valid_id(staff_id)) return ApiError(ApiErrorKind::NotFound);
  if (patch.gives_nothing()) return invalid_input(kNothingToChange);
  if (patch.full_name) {
    if (auto broken = check_name(*patch.full_name)) return invalid_input(*broken);
  }
  if (patch.phone) {
    if (auto broken = check_staff_phone(*patch.phone)) return invalid_input(*broken);
  }
  if (patch.status && *patch.status != "ACTIVE" && *patch.status != "INACTIVE") return invalid_input(kUnknownState);
  if (patch.password) {
    // `login` serves this check alone and is not sent. When it is absent, the password is checked
    // against an empty login.
    if (auto broken = check_password(*patch.password, login.value_or(""))) return invalid_input(*broken);
  }
  // The values go out as received: trimming served the checks only.
  const std::string path = std::string(kStaffPath) + "/" + std::string(staff_id);
  // Without a new password the helper gets empty text and leaves any error message as it is.
  return send_account(api, "PATCH", path, to_body(patch), patch.password.value_or(""));
}

}  // namespace tavrena
