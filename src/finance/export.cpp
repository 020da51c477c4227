#include "finance/export.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <glib.h>

#include "auth/session.hpp"
#include "base/files.hpp"
#include "base/log.hpp"
#include "base/text.hpp"
#include "http/api_client.hpp"
#include "platform/downloads/downloads.hpp"

namespace tavrena::finance {

namespace {

bool ends_with_xlsx(std::string_view name) {
  const std::string lower = text::lower_ascii(name);
  return lower.size() >= 5 && lower.compare(lower.size() - 5, 5, ".xlsx") == 0;
}

std::string as_text(const std::filesystem::path& path) {
  gchar* valid = g_utf8_make_valid(path.c_str(), -1);
  std::string out(valid);
  g_free(valid);
  return out;
}

// Writes all of `bytes`, flushes them to disk and closes `fd`; the reason of the first failure.
std::optional<std::string> write_all_and_close(int fd, std::string_view bytes) {
  if (auto failed = files::write_all(fd, bytes)) {
    ::close(fd);
    return failed;
  }
  // A full disk or a lost network folder may only show here.
  if (::fsync(fd) != 0 && errno != EINVAL) {
    const int failure = errno;
    ::close(fd);
    return std::strerror(failure);
  }
  if (::close(fd) != 0) return std::strerror(errno);
  return std::nullopt;
}

ApiError cannot_save(std::string_view why, std::string_view name) {
  logger("finance")->warn("report could not be saved as \"{}\": {}", name, why);
  return invalid_input(export_text::kCannotSave);
}

}  // namespace

std::string choose_export_name(const std::optional<std::string>& suggested) {
  if (suggested && ends_with_xlsx(*suggested)) return *suggested;
  return std::string(kDefaultExportName);
}

std::string numbered_name(std::string_view name, int n) {
  const auto dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
}

Result<std::filesystem::path> save_new_file(const std::filesystem::path& folder, std::string_view name,
                                            std::string_view bytes) {
  for (int n = 1; n <= kLastNumberedName; ++n) {
    const std::string candidate = n == 1 ? std::string(name) : numbered_name(name, n);
    const std::filesystem::path path = folder / candidate;
    // Exclusive creation is the existence test: a file, a folder or a link (even a dangling
    // one) under the name makes it taken, and nothing is ever opened through a link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return cannot_save(std::strerror(errno), candidate);
    }
    if (auto failure = write_all_and_close(fd, bytes)) {
      ::unlink(path.c_str());
      return cannot_save(*failure, candidate);
    }
    return path;
  }
  return cannot_save("every numbered name is taken", name);
}

nlohmann::ordered_json to_json(const ExportedReport& exported) {
  nlohmann::ordered_json out;
  out["fileName"] = exported.file_name;
  out["folder"] = exported.folder;
  out["bytes"] = exported.bytes;
  return out;
}

Result<ExportedReport> report_export(ApiClient& api, const SessionSlot& session, platform::Downloads& downloads,
                                     LastExport& last, const ReportQuery& query) {
  if (auto manager = require_manager(session); !manager) return manager.error();
  auto period = period_query(query);
  if (!period) return period.error();
  auto body = api.get_bytes("/api/restaurant/report/export?" + *period, kSpreadsheetType,
                            {std::string(kSpreadsheetType)}, kMaxExportBytes);
  if (!body) return body.error();
  if (!std::string_view(body->bytes).starts_with(kZipSignature)) return ApiError(ApiErrorKind::Invalid);
  const std::string name = choose_export_name(body->file_name);
  const auto folder = downloads.folder();
  if (!folder) return invalid_input(export_text::kNoDownloads);
  auto saved = save_new_file(*folder, name, body->bytes);
  if (!saved) return saved.error();
  logger("module_commands")->info("report exported ({} bytes)", body->bytes.size());
  last.set(*saved);
  return ExportedReport{saved->filename().string(), as_text(*folder), body->bytes.size()};
}

Status<> report_reveal_export(const LastExport& last, platform::Downloads* downloads) {
  const auto path = last.get();
  if (!path) return ApiError(ApiErrorKind::NotFound);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) return ApiError(ApiErrorKind::NotFound);
  if (downloads == nullptr) return ApiError(ApiErrorKind::Invalid);
  if (auto failed = downloads->reveal(*path)) {
    logger("finance")->warn("the exported report could not be shown: {}", *failed);
    return ApiError(ApiErrorKind::Invalid);
  }
  return Done{};
}

}  // namespace tavrena::finance
