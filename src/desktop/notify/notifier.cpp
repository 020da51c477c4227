#include "desktop/notify/notifier.hpp"

#include <array>

namespace tavrena::desktop {

namespace {
// The settings as log records print them, in the order of the enumeration.
constexpr std::array<std::string_view, 4> kSettingLogNames{
    "Enabled",
    "DisabledForApplication",
    "DisabledForUser",
    "Unavailable",
};

std::size_t index(NotificationSetting s) {
  const auto i = static_cast<std::size_t>(s);
  return i < kSettingLogNames.size() ? i : kSettingLogNames.size() - 1;
}
}  // namespace

// A value outside the enumeration reads as "unavailable", in both forms.
std::string_view json_name(NotificationSetting setting) {
  return records::text_of(static_cast<NotificationSetting>(index(setting)));
}
std::string_view log_name(NotificationSetting setting) { return kSettingLogNames[index(setting)]; }

std::string_view json_name(ServerPresence presence) { return records::text_of(presence); }

}  // namespace tavrena::desktop
