// Saving a ticket as a PDF file where the person chooses: the page rendered to PDF bytes,
// the Save dialog, and a write that never leaves a half-written file under the chosen name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/session_slot.hpp"
#include "base/clock.hpp"
#include "base/errors.hpp"
#include "base/records.hpp"
#include "desktop/printing/print_devices.hpp"
#include "printing/print_store.hpp"

namespace tavrena {

enum class SaveFailure : std::uint8_t { Engine, Dialog, NoAccess, InUse, DiskFull, Other };
constexpr auto choices(SaveFailure) {
  using F = SaveFailure;
  using records::Choice;
  return std::array{Choice{F::Engine, "engine"}, Choice{F::Dialog, "dialog"},     Choice{F::NoAccess, "noAccess"},
                    Choice{F::InUse, "inUse"},   Choice{F::DiskFull, "diskFull"}, Choice{F::Other, "other"}};
}
std::string_view json_name(SaveFailure f);

enum class SaveResult : std::uint8_t { Saved, Cancelled, Failed };
constexpr auto choices(SaveResult) {
  using records::Choice;
  return std::array{Choice{SaveResult::Saved, "saved"}, Choice{SaveResult::Cancelled, "cancelled"},
                    Choice{SaveResult::Failed, "failed"}};
}

// {"outcome":"saved","path","bytes"}, {"outcome":"cancelled"} or {"outcome":"failed","reason"}.
struct SaveOutcome {
  SaveResult outcome = SaveResult::Cancelled;
  std::optional<std::string> path;
  std::optional<std::uintmax_t> bytes;
  std::optional<SaveFailure> reason;
  static SaveOutcome saved(std::string path, std::uintmax_t bytes) {
    return {SaveResult::Saved, std::move(path), bytes, std::nullopt};
  }
  static SaveOutcome cancelled() { return {}; }
  static SaveOutcome failed(SaveFailure reason) { return {SaveResult::Failed, std::nullopt, std::nullopt, reason}; }
  static constexpr auto fields() {
    using R = SaveOutcome;
    using records::field, records::omitted_when_absent;
    return std::tuple{field("outcome", &R::outcome), omitted_when_absent("path", &R::path),
                      omitted_when_absent("bytes", &R::bytes), omitted_when_absent("reason", &R::reason)};
  }
};

// "<label>-<Oshxona|Mijoz>-cheki-<YYYY-MM-DD>.pdf": the label kept to its first 40 ASCII
// letters, digits, "_" and "-" ("Buyurtma" when none is left), the date in Tashkent.
std::string suggested_pdf_name(std::string_view order_label, PrintKind kind, clock::SysTime now);
// Begins with "%PDF-" and ends in "%%EOF" within its last 1024 bytes.
bool is_complete_pdf(std::string_view bytes);
// The reason for a failure of the file system with this error number.
SaveFailure save_failure_reason(int error_number);
// Writes the bytes under `target` through a temporary file beside it, replacing what is
// there unless that is read-only; answers the size the file system reports.
Result<std::uintmax_t, SaveFailure> write_pdf_file(const std::filesystem::path& target, std::string_view bytes);

// The command.
Result<SaveOutcome> print_pdf_save(const SessionSlot& session, PrintStore& store, const desktop::PrintDevices& devices,
                                   std::string_view job_id, double content_height_mm, PrintKind kind,
                                   std::string_view order_label);

}  // namespace tavrena
