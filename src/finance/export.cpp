#include "finance/export.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <glib.h>

#include "auth/session.hpp"
#include "base/files.hpp"
#include "base/log.hpp"
#include "base/text.hpp"
#include "http/api_client.hpp"
#include "desktop/downloads/downloads.hpp"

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

ApiError cannot_save(std::string_view why, std::string_view name) {
  logger("finance")->warn("report could not be saved as \"{}\": {}", name, why);
  return invalid_input(export_text::kCannotSave);
}

// The Downloads folder the desktop names is not there (or is no folder): said as such, since
// making a file somewhere else, or the folder itself, is not this program's call.
ApiError no_downloads_folder(const std::filesystem::path& folder, std::string_view why) {
  logger("finance")->warn("report could not be saved: no Downloads folder at \"{}\": {}", folder.string(), why);
  return invalid_input(export_text::kNoDownloads);
}

// A report on its way into a folder: its bytes go into a temporary file there as they come, and
// only a whole, flushed file gets a name, so a report cut off, refused or not written in full
// is never seen under any name. The temporary is unnamed where the file system allows it
// (gone with the process, whatever happens); elsewhere it is a hidden file that is removed
// again on every road out.
class ArrivingReport {
 public:
  explicit ArrivingReport(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ArrivingReport(const ArrivingReport&) = delete;
  ArrivingReport& operator=(const ArrivingReport&) = delete;
  ~ArrivingReport() { discard(); }

  // Appends a piece; false once the bytes cannot be kept (keep() then says why).
  bool write(std::string_view piece) {
    if (failure_) return false;
    if (fd_ < 0 && !open_temporary()) return false;
    if (auto failed = files::write_all(fd_, piece)) {
      failure_ = *failed;
      return false;
    }
    return true;
  }

  // Flushes the bytes to disk and gives them `name` or its first free numbered form; the
  // temporary is gone either way.
  Result<std::filesystem::path> keep(std::string_view name) {
    if (fd_ < 0 && !failure_) open_temporary();  // an empty report is still a file
    if (failure_) {
      discard();
      if (folder_missing_) return no_downloads_folder(folder_, *failure_);
      return cannot_save(*failure_, name);
    }
    // A full disk or a lost network folder may only show here.
    if (::fsync(fd_) != 0 && errno != EINVAL) {
      const int err = errno;
      discard();
      return cannot_save(std::strerror(err), name);
    }
    bool linkable = true;
    for (int n = 1; n <= kLastNumberedName; ++n) {
      const std::string candidate = n == 1 ? std::string(name) : numbered_name(name, n);
      const std::filesystem::path path = folder_ / candidate;
      // Making the name is the existence test: a file, a folder or a link (even a dangling
      // one) under it makes it taken, and nothing is ever opened through a link.
      if (linkable) {
        if (link_as(path) == 0) {
          discard();
          return path;
        }
        if (errno == EEXIST) continue;
        // A file system without links (or without /proc): the bytes are copied under the name.
        linkable = false;
      }
      const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (out < 0) {
        if (errno == EEXIST) continue;
        const int err = errno;
        discard();
        return cannot_save(std::strerror(err), candidate);
      }
      if (auto failed = copy_into(out)) {
        ::unlink(path.c_str());
        discard();
        return cannot_save(*failed, candidate);
      }
      discard();
      return path;
    }
    discard();
    return cannot_save("every numbered name is taken", name);
  }

 private:
  bool open_temporary() {
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return failed_to_open(errno);
    std::string pattern = (folder_ / ".tavrena-hisobot-XXXXXX").string();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) return failed_to_open(errno);
    temporary_name_ = std::move(pattern);
    return true;
  }

  bool failed_to_open(int err) {
    failure_ = std::strerror(err);
    folder_missing_ = err == ENOENT || err == ENOTDIR;
    return false;
  }

  // 0 when the bytes now stand under `path`; -1 with errno otherwise.
  int link_as(const std::filesystem::path& path) const {
    if (temporary_name_) return ::link(temporary_name_->c_str(), path.c_str());
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
  }

  // Copies the temporary's bytes into `out`, flushes and closes it; the first failure's reason.
  std::optional<std::string> copy_into(int out) const {
    std::string buffer(1u << 16, '\0');
    off_t at = 0;
    while (true) {
      const ssize_t got = ::pread(fd_, buffer.data(), buffer.size(), at);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const int err = errno;
        ::close(out);
        return std::strerror(err);
      }
      if (got == 0) break;
      if (auto failed = files::write_all(out, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
        ::close(out);
        return failed;
      }
      at += got;
    }
    if (::fsync(out) != 0 && errno != EINVAL) {
      const int err = errno;
      ::close(out);
      return std::strerror(err);
    }
    if (::close(out) != 0) return std::strerror(errno);
    return std::nullopt;
  }

  void discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (temporary_name_) ::unlink(temporary_name_->c_str());
    temporary_name_.reset();
  }

  std::filesystem::path folder_;
  int fd_ = -1;
  std::optional<std::string> temporary_name_;  // set for a named temporary only
  std::optional<std::string> failure_;
  bool folder_missing_ = false;  // the failure was that the folder is not there
};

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
  ArrivingReport report(folder);
  report.write(bytes);
  return report.keep(name);
}

Result<ExportedReport> report_export(ApiClient& api, const SessionSlot& session, desktop::Downloads& downloads,
                                     LastExport& last, const ReportQuery& query) {
  if (auto manager = require_manager(session); !manager) return manager.error();
  auto period = period_query(query);
  if (!period) return period.error();
  // The workbook goes to disk as it arrives: memory stays flat whatever its size. Its first
  // bytes wait for the ZIP signature, so what is not a workbook is never written. Without a
  // Downloads folder the body is still read and checked, so a failed download says so first.
  const auto folder = downloads.folder();
  std::optional<ArrivingReport> report;
  if (folder) report.emplace(*folder);
  std::string start;
  bool not_zip = false;
  auto take = [&](std::string_view piece) {
    if (start.size() < kZipSignature.size()) {
      const std::size_t wanted = std::min(kZipSignature.size() - start.size(), piece.size());
      start.append(piece.substr(0, wanted));
      piece.remove_prefix(wanted);
      if (!kZipSignature.starts_with(start)) {
        not_zip = true;
        return false;
      }
      if (start.size() < kZipSignature.size()) return true;
      if (report && !report->write(start)) return false;
    }
    return !report || piece.empty() || report->write(piece);
  };
  auto body = api.stream_bytes("/api/restaurant/report/export?" + *period, kSpreadsheetType,
                               {std::string(kSpreadsheetType)}, kMaxExportBytes, take);
  if (!body) return body.error();
  if (not_zip || start.size() < kZipSignature.size()) return ApiError(ApiErrorKind::Invalid);
  const std::string name = choose_export_name(body->file_name);
  if (!folder) return invalid_input(export_text::kNoDownloads);
  auto saved = report->keep(name);
  if (!saved) return saved.error();
  logger("module_commands")->info("report exported ({} bytes)", body->size);
  last.set(*saved);
  return ExportedReport{saved->filename().string(), as_text(*folder), body->size};
}

Status<> report_reveal_export(const LastExport& last, desktop::Downloads* downloads) {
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
