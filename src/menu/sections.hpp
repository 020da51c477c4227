// The restaurant's own menu sections: list, create, rename or show/hide, delete, reorder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/session_slot.hpp"
#include "base/errors.hpp"
#include "menu/records.hpp"

namespace tavrena {
class ApiClient;
}

namespace tavrena::menu {

Result<std::vector<MenuSection>> list_sections(ApiClient& api, const SessionSlot& session);
Result<MenuSection> create_section(ApiClient& api, const SessionSlot& session, std::string_view name);
// Sends only what is given; neither given is "O'zgarish yo'q.".
Status<> update_section(ApiClient& api, const SessionSlot& session, std::string_view section_id,
                        const std::optional<std::string>& name, std::optional<bool> is_active);
Status<> delete_section(ApiClient& api, const SessionSlot& session, std::string_view section_id);
// The identifiers go out as given: any length, repeats kept.
Status<> order_sections(ApiClient& api, const SessionSlot& session, const std::vector<std::string>& ids);

}  // namespace tavrena::menu
