/*
 * Asks the update endpoint whether a newer version exists and turns the answer into a FoundUpdate,
 * nothing, or an error for the caller. check_for_update takes the channel from the store,
 * ask_endpoint sends the request and sorts the outcomes, and read_release validates the body and
 * compares versions. Inside, failures travel as UpdateFailure with a cause for the log;
 * update_failed turns them into the caller's error at the end. A result reaches the store only
 * after the channel has been checked again.
 */
#include "updater/update_check.hpp"

#include <cstdio>

#include "base/log.hpp"
#include "base/strict_json.hpp"
#include "base/text.hpp"
#include "updater/transfer.hpp"

namespace tavrena {

namespace {

// Bounds the repeats in check_for_update: the answer of the third round is taken even if the
// channel changed again meanwhile.
constexpr int kMaxCheckRounds = 3;

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    // Without the cast a byte above 127 could be negative where char is signed, and the shift
    // below would index outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (is_unreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// Reads `count` digits at `at` as a number; none when any is not a digit.
std::optional<int> digits(std::string_view s, std::size_t at, std::size_t count) {
  // A field that reaches past the end counts as unreadable, so release_date_text can ask for fixed
  // positions without first checking the length.
  if (at + count > s.size()) return std::nullopt;
  int n = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    n = n * 10 + (s[i] - '0');
  }
  return n;
}

// The month must already be within 1 to 12, as it indexes the table. 2000 is a leap year, 1900 is
// not.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The platform's entry for this program: "linux-<arch>-elf" (the bare executable), then
// "linux-<arch>".
const nlohmann::json* platform_entry(const nlohmann::json& platforms) {
  const std::string base = std::string(kUpdateTarget) + "-" + std::string(update_arch());
  // The more specific name wins when both are present. The returned pointer leads into the given
  // JSON and lives only as long as it does.
  for (const auto& name : {base + "-elf", base}) {
    auto it = platforms.find(name);
    if (it != platforms.end()) return &*it;
  }
  return nullptr;
}

Result<std::optional<FoundUpdate>, UpdateFailure> ask_endpoint(UpdateChannel channel, const UpdaterSettings& s) {
  auto client = updater_transfer::make_client(s);
  if (!client) return UpdateFailure::other("no HTTP client for the update check");
  http::Request request;
  request.url = update_endpoint(s.api_origin, channel, s.current_version);
  // Checked before anything is sent, so a wrongly configured origin fails without a request.
  if (!updater_transfer::address_allowed(request.url, s.allow_loopback_http)) {
    return UpdateFailure::other("the update endpoint " + request.url + " is not https");
  }
  request.headers = {{"Accept", "application/json"}};
  request.timeout = s.check_timeout;
  request.body_cap = s.answer_cap;
  request.error_body_cap = 64u << 10;
  const auto outcome = client->perform(request);
  const auto* response = std::get_if<http::Response>(&outcome);
  if (response == nullptr)
    return UpdateFailure{UpdateFailureKind::Connection, "the update endpoint could not be reached"};
  // 204 means there is no update. It lies within 2xx, so it must be handled before the body is
  // read, as an empty body would fail as JSON.
  if (response->status == 204) return std::optional<FoundUpdate>();
  if (response->status < 200 || response->status > 299) {
    return UpdateFailure::other("the update endpoint answered " + std::to_string(response->status));
  }
  // A body over answer_cap counts as a bad answer, while one that broke off counts as a connection
  // failure; the two lead to different messages for the user.
  if (response->body_too_large) return UpdateFailure::other("the update endpoint's answer is larger than its limit");
  if (response->body_error)
    return UpdateFailure{UpdateFailureKind::Connection, "the update endpoint's answer broke off"};
  return read_release(response->body, s.current_version);
}

}  // namespace

std::string_view update_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#else
  return "unknown";
#endif
}

ApiError update_failed(const UpdateFailure& failure) {
  // The detailed cause goes only to the log; the returned error has one of the fixed messages.
  logger("module_commands")->warn("update: {}", failure.cause);
  switch (failure.kind) {
    case UpdateFailureKind::Connection:
    case UpdateFailureKind::DownloadStatus:
      return with_message(ApiError(ApiErrorKind::Network), kUpdateServerUnreachable);
    case UpdateFailureKind::Signature: return with_message(ApiError(ApiErrorKind::Invalid), kUpdateSignatureFailed);
    case UpdateFailureKind::Other: break;
  }
  return with_message(ApiError(ApiErrorKind::Invalid), kUpdateFailed);
}

// Trailing slashes are dropped so the path does not begin with two. Encoding matters for build
// metadata: "1.2.0+5" is sent as "1.2.0%2B5", since a bare plus in a query is commonly read as a
// space.
std::string update_endpoint(std::string_view api_origin, UpdateChannel channel, std::string_view current_version) {
  std::string url(text::without_trailing_slashes(api_origin));
  url += "/api/desktop/update?channel=";
  url += channel_text(channel);
  url += "&target=" + percent_encode(kUpdateTarget);
  url += "&arch=" + percent_encode(update_arch());
  url += "&current=" + percent_encode(current_version);
  return url;
}

std::optional<std::string> release_date_text(std::string_view s) {
  // YYYY-MM-DD(T|t| )HH:MM:SS[.fraction](Z|z|±HH:MM)
  const auto year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
  const auto hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
  // The digit tests come first for a reason: once the seconds at 17 and 18 were read, the text has
  // at least 19 characters and the separators can be indexed.
  if (!year || !month || !day || !hour || !minute || !second || s[4] != '-' || s[7] != '-' ||
      (s[10] != 'T' && s[10] != 't' && s[10] != ' ') || s[13] != ':' || s[16] != ':') {
    return std::nullopt;
  }
  // The month's range is tested before days_in_month is called, which relies on it.
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month) || *hour > 23 || *minute > 59 ||
      *second > 59) {
    return std::nullopt;
  }
  // The fixed part, up to the seconds, is 19 characters long; a fraction or the zone starts here.
  std::size_t at = 19;
  std::string fraction;
  if (at < s.size() && s[at] == '.') {
    ++at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') fraction += s[at++];
    // The digits are counted before trailing zeros go, so ten digits are refused even if the last
    // is 0. Then ".250" becomes ".25", and ".000" becomes empty and is left out.
    if (fraction.empty() || fraction.size() > 9) return std::nullopt;
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  }
  std::string offset;
  const auto zone = s.substr(std::min(at, s.size()));
  if (zone == "Z" || zone == "z") {
    offset = "Z";
  } else {
    const auto oh = digits(zone, 1, 2), om = digits(zone, 4, 2);
    // The length is tested before the sign and the colon are indexed. A missing zone is refused
    // here too, because a time without an offset is not a full RFC 3339 date.
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' || !oh || !om || *oh > 23 ||
        *om > 59) {
      return std::nullopt;
    }
    // Both "+00:00" and "-00:00" become "Z"; any other offset is kept as given and the time is not
    // converted.
    offset = *oh == 0 && *om == 0 ? "Z" : std::string(zone);
  }
  char head[32];
  std::snprintf(head, sizeof head, "%04d-%02d-%02dT%02d:%02d:%02d", *year, *month, *day, *hour, *minute, *second);
  std::string out(head);
  if (!fraction.empty()) out += "." + fraction;
  return out + offset;
}

Result<std::optional<FoundUpdate>, UpdateFailure> read_release(std::string_view body,
                                                               const std::string& current_version) {
  const auto doc = strict_json::parse(body);
  if (!doc || !doc->is_object()) return UpdateFailure::other("the update endpoint's answer is not a JSON object");
  strict_json::ObjectReader r(*doc);
  FoundUpdate found;
  found.version_text = r.text("version");
  found.current_version = current_version;
  auto notes = r.opt_text("notes");
  auto pub_date = r.opt_text("pub_date");
  // One check after the three reads covers them all: the version is required, the notes and the
  // date may be absent.
  if (!r.ok())
    return UpdateFailure::other("the update endpoint's answer lacks a version or has keys of the wrong type");
  auto version = parse_semver(found.version_text);
  if (!version)
    return UpdateFailure::other("the offered version \"" + found.version_text + "\" is not a semantic version");
  found.version = *version;
  // Blank notes are treated as absent.
  if (notes && !text::is_blank(*notes)) found.notes = std::move(notes);
  // A missing date is fine, but an unreadable one refuses the whole answer.
  if (pub_date) {
    found.date = release_date_text(*pub_date);
    if (!found.date) return UpdateFailure::other("the publication date \"" + *pub_date + "\" is not an RFC 3339 date");
  }

  // The address and signature come from the top level of the answer, or from this machine's entry
  // when there is a "platforms" object. With "platforms" present there is no falling back to the
  // top level.
  const nlohmann::json* source = &*doc;
  if (const auto* platforms = r.raw("platforms")) {
    if (!platforms->is_object())
      return UpdateFailure::other("\"platforms\" of the update endpoint's answer is not an object");
    source = platform_entry(*platforms);
    if (source == nullptr) {
      return UpdateFailure::other("the update endpoint offers nothing for " + std::string(kUpdateTarget) + "-" +
                                  std::string(update_arch()));
    }
  }
  strict_json::ObjectReader entry(*source);
  found.url = entry.text("url");
  found.signature = entry.text("signature");
  if (!entry.ok()) return UpdateFailure::other("the offered update has no download address or signature");

  // Compared last, so an answer without a usable address or signature is a failure even when its
  // version is not newer. Build metadata counts: 1.2.0+2 is an update for 1.2.0+1, while an equal
  // version is none. If the running version does not parse, no comparison is made and the offer
  // stands.
  const auto current = parse_semver(current_version);
  if (current && compare(found.version, *current) <= 0) return std::optional<FoundUpdate>();
  return std::optional<FoundUpdate>(std::move(found));
}

// Leaves out the download address and the signature, which the interface is not shown.
UpdateOffer offer_of(const FoundUpdate& update) {
  return UpdateOffer{update.version_text, update.current_version, update.notes, update.date};
}

Result<std::optional<FoundUpdate>> check_for_update(UpdateStore& store, const UpdaterSettings& settings) {
  for (int round = 1;; ++round) {
    // The channel and its change count are read in one call, so the count belongs to the channel
    // being asked about.
    const auto [channel, changes] = store.channel_and_changes();
    auto outcome = ask_endpoint(channel, settings);
    // A change of channel while the endpoint was asked: that answer is for the old channel.
    if (store.channel_changes() != changes && round < kMaxCheckRounds) continue;
    // A failure returns before the store is touched. An overtaken round never gets this far while
    // rounds remain, so an error from the old channel is not reported either.
    if (!outcome) return update_failed(outcome.error());
    auto& found = outcome.value();
    if (found) {
      logger("module_commands")->info("update available: {} -> {}", found->current_version, found->version_text);
    }
    // The store is also given an empty result when there is no update. This has to come before the
    // move below, which empties found.
    store.put_found(found);
    return std::move(found);
  }
}

}  // namespace tavrena
