/*
 * Moves dish photos between the platform and the interface. Both functions return the first error
 * met, starting with a session that gives no restaurant identifier. A fetch goes through the image
 * cache, while an upload checks both pictures before it builds a form and posts it.
 */
#include "menu/photos.hpp"

#include "auth/session.hpp"
#include "http/api_client.hpp"
#include "menu/images.hpp"

namespace tavrena::menu {

Result<std::string> fetch_menu_image(ApiClient& api, const SessionSlot& session, ImageCache& images,
                                     std::string_view src, bool thumb) {
  // Only a gate here: the identifier enters no path, yet without it not even a cached photo is
  // answered.
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  auto path = media_path(src, thumb);
  if (!path) return path.error();
  // The key is the built path, so "/api/media/a?x=1" and "/api/media/a" share one entry, while the
  // thumbnail has its own.
  if (auto kept = images.get(*path)) return std::move(*kept);

  // Taken before the request, so that insert receives the generation the download began under.
  const auto generation = images.generation();
  auto fetched = api.get_bytes(*path, "image/webp,image/jpeg,image/png", {"image/webp", "image/jpeg", "image/png"},
                               kPhotoMaxBytes);
  if (!fetched) return fetched.error();
  std::string url = data_url(fetched->content_type, fetched->bytes);
  if (!fetched->bytes.empty()) images.insert(*path, url, generation);
  return url;
}

Result<UploadedImage> upload_menu_image(ApiClient& api, const SessionSlot& session, std::string_view image,
                                        std::string_view thumb, std::chrono::system_clock::time_point now) {
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  std::string boundary = upload_boundary(now);
  const auto image_kind = sniff_image_type(image);
  if (!image_kind) return invalid_input(kUploadKindMessage);
  const auto thumb_kind = sniff_image_type(thumb);
  if (!thumb_kind) return invalid_input(kUploadKindMessage);
  // The limits are inclusive: an image of 716800 bytes passes, 716801 does not.
  if (image.size() > kUploadImageMaxBytes || thumb.size() > kUploadThumbMaxBytes) {
    return invalid_input(kUploadTooLargeMessage);
  }
  // Settled before the body is built, since body and content type must carry the same boundary.
  boundary = boundary_outside(std::move(boundary), image, thumb);
  std::string body = multipart_body(boundary, {"image", *image_kind, image}, {"thumb", *thumb_kind, thumb});
  if (auto bad = check_id(*restaurant)) return *bad;
  const std::string path = "/api/admin/restaurants/" + *restaurant + "/media";
  return api.send_json<UploadedImage>("POST", path,
                                      RequestBody::raw("multipart/form-data; boundary=" + boundary, std::move(body)),
                                      read_upload_response);
}

}  // namespace tavrena::menu
