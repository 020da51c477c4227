// The add-on commands of one dish: read its editor, save a draft or send it for review,
// withdraw the proposal, and switch one published option's sale state at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "addons/records.hpp"
#include "auth/session_slot.hpp"
#include "base/errors.hpp"

namespace tavrena {
class ApiClient;
}

namespace tavrena::addons {

// "/api/admin/restaurants/<restaurant>/menu/<dish>/modifiers"; the restaurant is checked first.
Result<std::string> modifiers_path(std::string_view restaurant_id, std::string_view food_id);

Result<AddOnEditor> load_addons(ApiClient& api, const SessionSlot& session, std::string_view food_id);
// The whole configuration is checked before the dish: a broken rule is reported even when
// the dish identifier is bad too.
Result<AddOnEditor> save_addons(ApiClient& api, const SessionSlot& session, std::string_view food_id,
                                const AddOnConfig& config, std::int64_t base_version, bool submit);
Result<AddOnEditor> withdraw_addons(ApiClient& api, const SessionSlot& session, std::string_view food_id);
// Answers the state the platform reports, which need not be the one asked for.
Result<OptionAvailability> set_option_availability(ApiClient& api, const SessionSlot& session,
                                                   std::string_view option_id, bool available);

}  // namespace tavrena::addons
