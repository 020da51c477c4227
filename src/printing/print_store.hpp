// Printing preferences ("printing.json"), the print ledger ("printed.json") and the table of
// open print jobs, kept together in `PrintStore`, one part of the running desk.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "base/clock.hpp"
#include "base/records.hpp"

namespace tavrena {

enum class PaperSize : std::uint8_t { A4, Roll80, Roll58 };
constexpr auto choices(PaperSize) {
  using records::Choice;
  return std::array{Choice{PaperSize::A4, "A4"}, Choice{PaperSize::Roll80, "80"}, Choice{PaperSize::Roll58, "58"}};
}
std::string_view paper_text(PaperSize p);

// As "printing.json" keeps them and the interface receives them.
struct PrintPrefs {
  std::optional<std::string> printer_name;
  PaperSize paper = PaperSize::Roll80;
  bool auto_print = false;
  bool auto_kitchen = true;
  bool auto_receipt = false;
  bool operator==(const PrintPrefs&) const = default;
  static constexpr auto fields() {
    using R = PrintPrefs;
    using records::field;
    return std::tuple{field("printerName", &R::printer_name), field("paper", &R::paper),
                      field("autoPrint", &R::auto_print), field("autoKitchen", &R::auto_kitchen),
                      field("autoReceipt", &R::auto_receipt)};
  }
};

// Every key may be missing (its default then holds); a wrong type, a null other than the
// printer's name or an unknown paper fails.
std::optional<PrintPrefs> read_print_prefs(const nlohmann::json& value);
inline constexpr std::string_view kBadPrinterName = "Printer nomi noto'g'ri.";
// Trims the name (none when empty); refuses more than 256 characters or a control character.
std::optional<PrintPrefs> check_printer_name(PrintPrefs prefs);

enum class PrintKind : std::uint8_t { Kitchen, Receipt };
constexpr auto choices(PrintKind) {
  using records::Choice;
  return std::array{Choice{PrintKind::Kitchen, "kitchen"}, Choice{PrintKind::Receipt, "receipt"}};
}
std::optional<PrintKind> parse_print_kind(std::string_view text);
// "<order id>:<kind>", the ledger key of one ticket.
std::string ledger_key(std::string_view order_id, PrintKind kind);

struct LedgerEntry {
  std::uint32_t count = 0;
  std::string last_at;
  bool operator==(const LedgerEntry&) const = default;
  static constexpr auto fields() {
    using R = LedgerEntry;
    using records::required;
    return std::tuple{required("count", &R::count), required("lastAt", &R::last_at)};
  }
};
using PrintLedger = std::map<std::string, LedgerEntry, std::less<>>;

// Reads the text of "printed.json"; nullopt when it is not a readable ledger.
std::optional<PrintLedger> read_ledger(std::string_view text);
nlohmann::ordered_json to_json(const PrintLedger& ledger);
std::string write_ledger(const PrintLedger& ledger);
// Drops entries not later than three days before `now` (or unreadable), then keeps the 3000
// printed last (by moment, ties by key).
void prune_ledger(PrintLedger& ledger, clock::SysTime now);
inline constexpr std::size_t kLedgerLimit = 3000;

// A job older than this many whole seconds is gone.
inline constexpr std::int64_t kJobLifeSeconds = 89;
inline constexpr std::string_view kJobExpired = "Chop etish navbati eskirdi. Qayta urinib ko'ring.";

struct PrintJob {
  std::string key;
  std::chrono::steady_clock::time_point created;
  bool automatic = false;
  // A print or a PDF save is carrying the job out: nobody else may, and it does not age.
  bool running = false;
};

enum class BeginResult : std::uint8_t { Ready, Skipped };
constexpr auto choices(BeginResult) {
  using records::Choice;
  return std::array{Choice{BeginResult::Ready, "ready"}, Choice{BeginResult::Skipped, "skipped"}};
}
// Why no job was opened: the ticket's job is open already, or an automatic ticket was printed.
enum class SkipReason : std::uint8_t { InProgress, AlreadyPrinted };
constexpr auto choices(SkipReason) {
  using records::Choice;
  return std::array{Choice{SkipReason::InProgress, "inProgress"}, Choice{SkipReason::AlreadyPrinted, "alreadyPrinted"}};
}

// The answer of opening a job: ready with its id and how often the ticket printed before, or
// skipped with the reason.
struct BeginOutcome {
  BeginResult outcome = BeginResult::Skipped;
  std::optional<std::string> job_id;
  std::optional<bool> reprint;
  std::optional<std::uint32_t> printed_before;
  std::optional<SkipReason> reason;
  static BeginOutcome ready(std::string job_id, std::uint32_t printed_before) {
    return {BeginResult::Ready, std::move(job_id), printed_before > 0, printed_before, std::nullopt};
  }
  static BeginOutcome skipped(SkipReason reason) {
    return {BeginResult::Skipped, std::nullopt, std::nullopt, std::nullopt, reason};
  }
  static constexpr auto fields() {
    using R = BeginOutcome;
    using records::field, records::omitted_when_absent;
    return std::tuple{field("outcome", &R::outcome), omitted_when_absent("jobId", &R::job_id),
                      omitted_when_absent("reprint", &R::reprint),
                      omitted_when_absent("printedBefore", &R::printed_before),
                      omitted_when_absent("reason", &R::reason)};
  }
};

// A job taken by the one operation that carries it out.
struct ClaimedJob {
  std::string key;
  bool automatic = false;
};

// How long each step of a print may take; tests shorten them.
struct PrintDeadlines {
  std::chrono::milliseconds listing = std::chrono::seconds(30);  // a question to the print server
  std::chrono::milliseconds print = std::chrono::seconds(120);
  std::chrono::milliseconds file_print = std::chrono::seconds(600);  // a printer that asks where to save
  std::chrono::milliseconds pdf = std::chrono::seconds(60);
};

// The clocks of job ages and of ledger times; tests turn them by hand.
struct PrintClocks {
  std::function<std::chrono::steady_clock::time_point()> steady = [] { return std::chrono::steady_clock::now(); };
  std::function<clock::SysTime()> system = [] { return clock::now(); };
};

class PrintStore {
 public:
  // Registered at set-up on its own, and refused under this name while it is not.
  static constexpr std::string_view kPartName = "PrintStore";
  using Clocks = PrintClocks;

  // Reads "printing.json" and "printed.json" from `config_dir` (any failure gives the
  // defaults or an empty ledger), then prunes the ledger once. Nothing is written.
  static std::shared_ptr<PrintStore> load(std::optional<std::filesystem::path> config_dir, Clocks clocks = {});

  const std::optional<std::filesystem::path>& config_dir() const { return config_dir_; }
  PrintPrefs prefs() const;
  // Replaces the preferences (already checked) and writes "printing.json".
  void set_prefs(const PrintPrefs& prefs);
  PrintLedger ledger() const;

  // Opens a job for the ticket, or says why not. Sweeps out the aged jobs first.
  BeginOutcome begin(std::string_view key, bool automatic);
  // Takes an open job for the one operation that carries it out; none when the job is
  // unknown, aged, or already being carried out.
  std::optional<ClaimedJob> claim(std::string_view job_id);
  // Gives a claimed job back, open as before (it ages again from its opening).
  void release(std::string_view job_id);
  // Closes a job; with `counted` the ticket's print is recorded and "printed.json" saved.
  // An unknown job changes nothing.
  void finish(std::string_view job_id, bool counted);
  // Drops a job nobody carries out; one being carried out is closed by its own operation,
  // which alone knows whether the ticket printed.
  void cancel(std::string_view job_id);

  const PrintDeadlines& deadlines() const { return deadlines_; }
  void set_deadlines(PrintDeadlines d) { deadlines_ = d; }
  void set_clocks(Clocks clocks) { clocks_ = std::move(clocks); }

 private:
  bool aged(const PrintJob& job) const;
  void save_ledger();

  std::optional<std::filesystem::path> config_dir_;
  Clocks clocks_;
  PrintDeadlines deadlines_;
  mutable std::mutex prefs_mu_;
  PrintPrefs prefs_;
  // Held over each change of the preferences and its save of "printing.json".
  std::mutex prefs_save_mu_;
  mutable std::mutex ledger_mu_;
  PrintLedger ledger_;
  // Lock order: jobs, then ledger, then counter (only opening a job holds more than one).
  mutable std::mutex jobs_mu_;
  std::unordered_map<std::string, PrintJob> jobs_;
  std::mutex counter_mu_;
  std::uint64_t job_counter_ = 0;
  // Puts the saves of "printed.json" in order: each writes a copy taken after the one before.
  std::mutex save_mu_;
};

}  // namespace tavrena
