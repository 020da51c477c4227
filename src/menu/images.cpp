/*
 * Prepares dish images for transport in both directions: it turns image references into media
 * paths, recognises photo types from their leading bytes, makes data URLs and assembles the
 * two-part upload form. For a form, `upload_boundary` gives a starting boundary,
 * `boundary_outside` changes it until neither text contains it, and `multipart_body` writes it as
 * given, without looking for it in the bytes.
 */
#include "menu/images.hpp"

#include <sodium.h>

#include <cstdint>

namespace tavrena::menu {

Result<std::string> media_path(std::string_view reference, bool thumb) {
  if (reference.substr(0, kMediaPrefix.size()) != kMediaPrefix) return invalid_input(kBadImageRef);
  std::string_view id = reference.substr(kMediaPrefix.size());
  // Without a '?' `find` gives npos and the whole id stays; with one, the query is dropped, so a
  // reference ending in "?v=thumb" can still yield the full image's path.
  id = id.substr(0, id.find('?'));
  if (auto bad = check_id(id)) return *bad;
  std::string path = std::string(kMediaPrefix) + std::string(id);
  if (thumb) path += "?v=thumb";
  return path;
}

std::optional<ApiError> check_image_ref(std::string_view reference) {
  auto path = media_path(reference, false);
  if (!path) return path.error();
  return std::nullopt;
}

std::optional<ImageKind> sniff_image_type(std::string_view b) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  // Each length test runs first, so `byte` does not read past a short buffer.
  if (b.size() >= 3 && byte(0) == 0xFF && byte(1) == 0xD8 && byte(2) == 0xFF) return ImageKind{"image/jpeg", "jpg"};
  if (b.size() >= 4 && byte(0) == 0x89 && byte(1) == 0x50 && byte(2) == 0x4E && byte(3) == 0x47) {
    return ImageKind{"image/png", "png"};
  }
  if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP") return ImageKind{"image/webp", "webp"};
  return std::nullopt;
}

std::string data_url(std::string_view content_type, std::string_view bytes) {
  const std::string prefix = "data:" + std::string(content_type) + ";base64,";
  // The length includes the terminating NUL: 3 bytes need 4 characters plus 1.
  const std::size_t encoded = sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string out(prefix.size() + encoded, '\0');
  out.replace(0, prefix.size(), prefix);
  sodium_bin2base64(out.data() + prefix.size(), encoded, reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL the encoder writes
  return out;
}

std::string upload_boundary(std::chrono::system_clock::time_point now) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  // Rounds down to 100 ns, so 1234567 becomes 1234500; times before the epoch give 0.
  const std::int64_t steps = ns < 0 ? 0 : ns / 100 * 100;
  return "----TavrenaDesktop" + std::to_string(steps);
}

std::string boundary_outside(std::string boundary, std::string_view first, std::string_view second) {
  const std::string base = boundary;
  for (unsigned n = 1;
       first.find(boundary) != std::string_view::npos || second.find(boundary) != std::string_view::npos; ++n) {
    // Built from `base`, so the tries run X-1, X-2 and not X-1-2.
    boundary = base + "-" + std::to_string(n);
  }
  return boundary;
}

std::string multipart_body(std::string_view boundary, const UploadPart& first, const UploadPart& second) {
  std::string body;
  body.reserve(first.bytes.size() + second.bytes.size() + 512);
  for (const UploadPart* part : {&first, &second}) {
    body.append("--").append(boundary).append("\r\n");
    body.append("Content-Disposition: form-data; name=\"").append(part->name);
    body.append("\"; filename=\"").append(part->name).append(".").append(part->kind.extension).append("\"\r\n");
    body.append("Content-Type: ").append(part->kind.content_type).append("\r\n");
    // The empty line ends the part's headers; without it the bytes would be read as headers.
    body.append("\r\n");
    body.append(part->bytes);
    body.append("\r\n");
  }
  body.append("--").append(boundary).append("--\r\n");
  return body;
}

}  // namespace tavrena::menu
