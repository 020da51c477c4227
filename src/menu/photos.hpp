// Dish photos through the platform: shown as data URLs kept in the image cache, and uploaded
// as a full image with its thumbnail.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "auth/session_slot.hpp"
#include "base/errors.hpp"
#include "menu/image_cache.hpp"
#include "menu/records.hpp"

namespace tavrena {
class ApiClient;
}

namespace tavrena::menu {

inline constexpr std::size_t kPhotoMaxBytes = 1'048'576;
inline constexpr std::size_t kUploadImageMaxBytes = 716'800;
inline constexpr std::size_t kUploadThumbMaxBytes = 204'800;
inline constexpr std::string_view kUploadKindMessage = "Faqat JPG, PNG yoki WebP rasm yuklash mumkin.";
inline constexpr std::string_view kUploadTooLargeMessage = "Rasm juda katta.";

// The photo (or its thumbnail) of a reference as a data URL: from the cache, else fetched
// and kept. An empty answer is shown but not kept, so the next showing asks again.
Result<std::string> fetch_menu_image(ApiClient& api, const SessionSlot& session, ImageCache& images,
                                     std::string_view src, bool thumb);

// Sends the two renditions as one multipart form; `now` makes the form's boundary.
Result<UploadedImage> upload_menu_image(ApiClient& api, const SessionSlot& session, std::string_view image,
                                        std::string_view thumb, std::chrono::system_clock::time_point now);

}  // namespace tavrena::menu
