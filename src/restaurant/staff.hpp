// The manager's staff commands: list the restaurant's accounts, create one, change one. Each
// checks the whole input before it sends anything; the first broken rule is the answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.hpp"
#include "restaurant/staff_records.hpp"

namespace tavrena {

class ApiClient;
class SessionSlot;

inline constexpr std::string_view kStaffPath = "/api/restaurant/staff";

Result<std::vector<StaffAccount>> staff_list(ApiClient& api, const SessionSlot& session);
Result<StaffAccount> staff_create(ApiClient& api, const SessionSlot& session, const NewStaff& input);
// `login` is the account's current login as the caller knows it: it serves the password rule
// alone and is neither sent nor checked.
Result<StaffAccount> staff_update(ApiClient& api, const SessionSlot& session, std::string_view staff_id,
                                  const StaffPatch& patch, const std::optional<std::string>& login);

}  // namespace tavrena
