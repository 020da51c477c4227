// Dish photos as pure rules: the image reference and the media paths built from it, the kind
// of a picture told from its first bytes, data URLs, and the multipart body of an upload.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/errors.hpp"

namespace tavrena::menu {

// A dish names its photo "/api/media/<id>", optionally followed by "?" and anything.
inline constexpr std::string_view kMediaPrefix = "/api/media/";
inline constexpr std::string_view kBadImageRef = "Rasm manzili noto'g'ri.";

// The request path of a photo ("/api/media/<id>") or of its thumbnail ("…?v=thumb"); the
// reference's own query is dropped.
Result<std::string> media_path(std::string_view reference, bool thumb);
// The image-reference rule as the dish checks apply it.
std::optional<ApiError> check_image_ref(std::string_view reference);

struct ImageKind {
  std::string_view content_type;  // "image/jpeg"
  std::string_view extension;     // "jpg"
  bool operator==(const ImageKind&) const = default;
};
// JPEG (FF D8 FF), PNG (89 50 4E 47) or WebP ("RIFF", 4 bytes, "WEBP"), tested in that order.
std::optional<ImageKind> sniff_image_type(std::string_view bytes);

// "data:<type>;base64,<standard Base64 with padding>".
std::string data_url(std::string_view content_type, std::string_view bytes);

// "----TavrenaDesktop" and the time as nanoseconds since 1970 in steps of 100 ns (0 before 1970).
std::string upload_boundary(std::chrono::system_clock::time_point now);
// The boundary, or when either part holds it, the boundary with "-1", "-2", … appended until
// neither does: a boundary inside a part would cut the part short on the platform's side.
std::string boundary_outside(std::string boundary, std::string_view first, std::string_view second);

struct UploadPart {
  std::string_view name;  // "image", "thumb"
  ImageKind kind;
  std::string_view bytes;
};
// The form with the two parts, each with its file name (name.ext) and content type.
std::string multipart_body(std::string_view boundary, const UploadPart& first, const UploadPart& second);

}  // namespace tavrena::menu
