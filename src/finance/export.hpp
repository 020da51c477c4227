// Saving the platform's spreadsheet of a period into the user's Downloads folder, and showing
// the last saved one in the file manager.
//
// A saved report never replaces anything: the file is created exclusively under the first free
// name ("tavrena-hisobot.xlsx", then "tavrena-hisobot (2).xlsx" … "(9999)"), so two exports at
// once, another program or a link standing under the name each push it to the next number.
// The report is written into a temporary file in the folder as it arrives (memory stays flat
// whatever its size) and gets its name only once it is whole and flushed: a report cut off,
// refused or not written in full leaves nothing behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/errors.hpp"
#include "base/records.hpp"
#include "finance/last_export.hpp"
#include "finance/period.hpp"

namespace tavrena {
class ApiClient;
class SessionSlot;
namespace desktop {
class Downloads;
}
}  // namespace tavrena

namespace tavrena::finance {

inline constexpr std::string_view kSpreadsheetType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
inline constexpr std::size_t kMaxExportBytes = 26214400;  // 25 MiB; exactly this much is accepted
inline constexpr std::string_view kZipSignature = "PK\x03\x04";
inline constexpr std::string_view kDefaultExportName = "tavrena-hisobot.xlsx";
inline constexpr int kLastNumberedName = 9999;

namespace export_text {
inline constexpr std::string_view kNoDownloads = "Yuklab olish papkasi topilmadi.";
inline constexpr std::string_view kCannotSave = "Faylni saqlab bo'lmadi.";
}  // namespace export_text

// The platform's (already cleaned) name when it ends in ".xlsx" in any letter case, kept in
// its own case; otherwise the default name.
std::string choose_export_name(const std::optional<std::string>& suggested);
// The n-th form of a name: "report.2024 (n).xlsx"; a name without a dot gets " (n)" at its end.
std::string numbered_name(std::string_view name, int n);

// Creates a new file in `folder` under `name` or its first free numbered form holding all of
// `bytes` (flushed to disk). Never opens an existing entry; when the write fails nothing is
// left behind. `invalid` "Yuklab olish papkasi topilmadi." when `folder` is not there (or is no
// folder), "Faylni saqlab bo'lmadi." on any other failure, also when all 9,999 names are taken.
Result<std::filesystem::path> save_new_file(const std::filesystem::path& folder, std::string_view name,
                                            std::string_view bytes);

// The answer of `report_export`.
struct ExportedReport {
  std::string file_name;  // the saved file's name, the numbered form when numbered
  std::string folder;     // the folder as text, invalid UTF-8 shown as U+FFFD
  std::uint64_t bytes = 0;
  static constexpr auto fields() {
    using R = ExportedReport;
    using records::field;
    return std::tuple{field("fileName", &R::file_name), field("folder", &R::folder), field("bytes", &R::bytes)};
  }
};

// Manager only: GET "/api/restaurant/report/export?<period>", checks that the body is a ZIP
// package, saves it in the Downloads folder as it arrives and remembers where in `last`.
Result<ExportedReport> report_export(ApiClient& api, const SessionSlot& session, desktop::Downloads& downloads,
                                     LastExport& last, const ReportQuery& query);

// Shows the last exported file in the file manager: `notFound` when nothing was exported or
// the file is no longer a regular file there, `invalid` when nothing could be started.
Status<> report_reveal_export(const LastExport& last, desktop::Downloads* downloads);

}  // namespace tavrena::finance
