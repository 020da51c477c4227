/*
 * Turns notification settings and server presence into fixed texts; a value outside the known ones
 * still gets the text for unavailable or unknown.
 */
#include "platform/notify/notifier.hpp"

#include <array>

namespace tavrena::platform {

namespace {
struct SettingNames {
  std::string_view json;
  std::string_view log;
};
// Rows are found by the setting's numeric value, so reordering them changes the names.
constexpr std::array<SettingNames, 6> kSettingNames{{
    {"enabled", "Enabled"},
    {"disabledForApplication", "DisabledForApplication"},
    {"disabledForUser", "DisabledForUser"},
    {"disabledByGroupPolicy", "DisabledByGroupPolicy"},
    {"disabledByManifest", "DisabledByManifest"},
    {"unavailable", "Unavailable"},
}};

// Keeps the lookup inside the table: 2 gives row 2, while 9 gives row 5, the last of six.
std::size_t index(NotificationSetting s) {
  const auto i = static_cast<std::size_t>(s);
  return i < kSettingNames.size() ? i : kSettingNames.size() - 1;
}
}  // namespace

std::string_view json_name(NotificationSetting setting) { return kSettingNames[index(setting)].json; }
std::string_view log_name(NotificationSetting setting) { return kSettingNames[index(setting)].log; }

std::string_view json_name(ServerPresence presence) {
  switch (presence) {
    case ServerPresence::Present: return "present";
    case ServerPresence::Absent: return "absent";
    case ServerPresence::Unknown: return "unknown";
  }
  return "unknown";
}

}  // namespace tavrena::platform
