/*
 * Carries a claimed print job through to a PDF file: the page is rendered, checked for
 * completeness, offered in the Save dialog and written to the chosen path. Each step that fails
 * ends the run with its own reason, and a cancelled dialog counts as an outcome, not a failure.
 * The job is claimed before the first step and closed after the last, whatever the outcome, so
 * another attempt needs a new job.
 */
#include "printing/pdf_save.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "auth/session.hpp"
#include "base/files.hpp"
#include "base/log.hpp"
#include "printing/print_jobs.hpp"

namespace tavrena {

std::string_view json_name(SaveFailure f) { return records::text_of(f); }

// Filtering leaves no dot, space or slash from the label: "Stol 12/3" becomes "Stol123". The day
// is taken after adding five hours, so 20:30 UTC is already 01:30 of the next day in the name.
std::string suggested_pdf_name(std::string_view order_label, PrintKind kind, clock::SysTime now) {
  std::string label;
  for (char c : order_label) {
    const bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (keep && label.size() < 40) label += c;
  }
  if (label.empty()) label = "Buyurtma";
  const auto tashkent = std::chrono::floor<std::chrono::days>(now + std::chrono::hours(5));
  const std::chrono::year_month_day ymd{tashkent};
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return label + "-" + (kind == PrintKind::Kitchen ? "Oshxona" : "Mijoz") + "-cheki-" + date + ".pdf";
}

// Both ends are checked because a truncated file still starts correctly. The end marker may be
// followed by other bytes such as a newline, so it is searched for: in 3000 bytes the search
// starts at offset 1976.
bool is_complete_pdf(std::string_view bytes) {
  if (bytes.size() < 5 || bytes.substr(0, 5) != "%PDF-") return false;
  const std::string_view tail = bytes.size() > 1024 ? bytes.substr(bytes.size() - 1024) : bytes;
  return tail.find("%%EOF") != std::string_view::npos;
}

// A missing folder or a path through something that is not a folder counts as no access, and a
// file size limit counts as a full disk. Unlisted numbers become Other.
SaveFailure save_failure_reason(int error_number) {
  switch (error_number) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR: return SaveFailure::NoAccess;
    case EBUSY:
    case ETXTBSY: return SaveFailure::InUse;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return SaveFailure::DiskFull;
    default: return SaveFailure::Other;
  }
}

Result<std::uintmax_t, SaveFailure> write_pdf_file(const std::filesystem::path& target, std::string_view bytes) {
  // A rename replaces a read-only file as long as its folder is writable: refuse it first,
  // also for a user whose rights would let the write through.
  struct stat st {};
  // The mode bits are tested as well because access() lets root write to a read-only file: 0444 &
  // 0222 is 0 and is refused, while 0644 & 0222 is 0200 and passes. A target that does not exist
  // skips the test.
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      (::access(target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)) {
    return SaveFailure::NoAccess;
  }
  if (auto ec = files::replace_file(target, bytes, 0644)) return save_failure_reason(ec.value());
  // errno must be read right after the failed call, before another call can change it.
  if (::stat(target.c_str(), &st) != 0) return save_failure_reason(errno);
  return static_cast<std::uintmax_t>(st.st_size);
}

namespace {

// Renders, asks and writes; the job stays with the caller.
SaveOutcome save(const PrintStore& store, const desktop::PrintDevices& devices, double content_height_mm,
                 PrintKind kind, std::string_view order_label) {
  // One copy of the preferences serves the whole run, so a change made meanwhile does not affect
  // this file.
  const PrintPrefs prefs = store.prefs();

  auto [rendered, render] = OneShot<desktop::PdfRender>::make();
  devices.pages->render_pdf(page_geometry(prefs.paper, content_height_mm), std::move(rendered));
  auto pdf = render.wait_for(store.deadlines().pdf);
  // No value means the deadline passed or no answer came; both that and a reported failure end as
  // Engine.
  if (!pdf || !pdf->ok) {
    logger("printing")->warn("pdf: WebKitGTK could not make the file: {}", pdf ? pdf->failure : "timed out");
    return SaveOutcome::failed(SaveFailure::Engine);
  }
  // Checked before the dialog opens, so the person is not asked to name a file that cannot be
  // delivered.
  if (!is_complete_pdf(pdf->bytes)) return SaveOutcome::failed(SaveFailure::Engine);

  desktop::SaveRequest request{"Chekni PDF sifatida saqlash", suggested_pdf_name(order_label, kind, clock::now()),
                               "PDF fayl", "*.pdf"};
  auto [chosen, choice] = OneShot<desktop::SaveChoice>::make();
  devices.save_dialog->ask(std::move(request), std::move(chosen));
  // The person takes the time they need: no deadline.
  auto answer = choice.wait();
  if (!answer) return SaveOutcome::failed(SaveFailure::Dialog);
  if (answer->kind == desktop::SaveChoice::Kind::Failed) {
    logger("printing")->warn("pdf: the Save dialog failed: {}", answer->error);
    return SaveOutcome::failed(SaveFailure::Dialog);
  }
  if (answer->kind == desktop::SaveChoice::Kind::Cancelled) return SaveOutcome::cancelled();

  auto written = write_pdf_file(answer->path, pdf->bytes);
  if (!written) return SaveOutcome::failed(written.error());
  return SaveOutcome::saved(answer->path, *written);
}

}  // namespace

Result<SaveOutcome> print_pdf_save(const SessionSlot& session, PrintStore& store, const desktop::PrintDevices& devices,
                                   std::string_view job_id, double content_height_mm, PrintKind kind,
                                   std::string_view order_label) {
  // The session is checked before the claim, so a call without a user leaves the job open.
  if (auto user = session_snapshot(session); !user) return user.error();
  // A claimed job does not age, which lets the dialog stay open longer than a job's normal life.
  if (!store.claim(job_id)) return invalid_input(kJobExpired);
  SaveOutcome outcome = save(store, devices, content_height_mm, kind, order_label);
  // A saved PDF is not a print: the ledger stays as it is.
  store.finish(job_id, false);
  switch (outcome.outcome) {
    case SaveResult::Saved: logger("module_commands")->info("pdf: saved {} bytes", outcome.bytes.value_or(0)); break;
    case SaveResult::Cancelled: logger("module_commands")->info("pdf: cancelled"); break;
    case SaveResult::Failed:
      logger("module_commands")->info("pdf: failed: {}", json_name(outcome.reason.value_or(SaveFailure::Other)));
      break;
  }
  return outcome;
}

}  // namespace tavrena
