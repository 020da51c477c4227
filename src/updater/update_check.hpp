// The update check against the platform's update endpoint, and the one translation of the
// updater's failures into the error record.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/errors.hpp"
#include "updater/update_store.hpp"

namespace tavrena {

// What the check and the installation work with: fixed by the build, narrowed by tests.
struct UpdaterSettings {
  std::string api_origin;            // the platform's https origin, no trailing slash
  bool allow_loopback_http = false;  // debug builds: http to a loopback host is accepted
  std::string pubkey;                // the base64 of the release key's text
  std::string current_version;
  bool package_build = false;                      // the package manager updates this copy
  std::chrono::milliseconds check_timeout{30000};  // the whole check, connection to last byte
  std::chrono::milliseconds connect_timeout{30000};
  // A download that receives nothing for this long is broken off; a slow one goes on.
  std::chrono::milliseconds stall_limit{30000};
  std::chrono::milliseconds download_limit{std::chrono::minutes(30)};
  std::uint64_t package_cap = 512ull << 20;
  std::size_t answer_cap = 1u << 20;
};

// The platform's name for this operating system and for this machine's processor.
inline constexpr std::string_view kUpdateTarget = "linux";
std::string_view update_arch();

enum class UpdateFailureKind : std::uint8_t {
  Connection,      // no connection, TLS, time-out, broken body
  DownloadStatus,  // the package download answered outside 2xx
  Signature,       // the signature or the key does not read or does not verify
  Other,
};
struct UpdateFailure {
  UpdateFailureKind kind = UpdateFailureKind::Other;
  std::string cause;  // for the log

  static UpdateFailure other(std::string cause) { return {UpdateFailureKind::Other, std::move(cause)}; }
};

inline constexpr std::string_view kUpdateServerUnreachable = "Yangilanish serveriga ulanib bo'lmadi.";
inline constexpr std::string_view kUpdateSignatureFailed =
    "Yangilanish fayli raqamli imzodan o'tmadi va o'rnatilmadi. Ilova eski versiyada ishlashda davom etadi.";
inline constexpr std::string_view kUpdateFailed =
    "Yangilanishni bajarib bo'lmadi. Ilova eski versiyada ishlashda davom etadi; keyinroq qayta urinib ko'ring.";

// Logs "update: <cause>" and answers the error the caller fails with.
ApiError update_failed(const UpdateFailure& failure);

// The endpoint for a channel, with the target, the architecture and the running version
// percent-encoded into its query.
std::string update_endpoint(std::string_view api_origin, UpdateChannel channel, std::string_view current_version);

// A publication date (RFC 3339) as the offer shows it: the offset it was given in, "Z" for
// zero, the fraction without trailing zeros and only when not zero. Outer none: not a date.
std::optional<std::string> release_date_text(std::string_view pub_date);

// Reads a 2xx answer of the endpoint. None when the offered version is not higher than the
// running one.
Result<std::optional<FoundUpdate>, UpdateFailure> read_release(std::string_view body,
                                                               const std::string& current_version);

// What the interface is shown of a found update.
struct UpdateOffer {
  std::string version;
  std::string current_version;
  std::optional<std::string> notes;
  std::optional<std::string> date;
  static constexpr auto fields() {
    using R = UpdateOffer;
    using records::field;
    return std::tuple{field("version", &R::version), field("currentVersion", &R::current_version),
                      field("notes", &R::notes), field("date", &R::date)};
  }
};
UpdateOffer offer_of(const FoundUpdate& update);

// Asks the endpoint of the current channel; keeps what it finds in the store. A check that a
// change of channel overtook is asked again on the new channel.
Result<std::optional<FoundUpdate>> check_for_update(UpdateStore& store, const UpdaterSettings& settings);

}  // namespace tavrena
