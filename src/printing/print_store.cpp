/*
 * Keeps the preferences, the ledger of printed tickets and the table of open jobs in memory, each
 * behind its own mutex, and mirrors the first two to files. A job goes from begin to claim to
 * finish; release makes it open again, and cancel drops it while unclaimed. After loading, only
 * finish with counted set changes the ledger, and begin reads it to tell a first print from a
 * reprint. A failed save is logged, and the values in memory stay in force.
 */
#include "printing/print_store.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/strict_json.hpp"
#include "base/text.hpp"

namespace tavrena {

std::string_view paper_text(PaperSize p) { return records::text_of(p); }

std::optional<PrintPrefs> read_print_prefs(const nlohmann::json& value) {
  return records::read_record<PrintPrefs>(value);
}

// An empty result means the name was refused, whereas a blank name is accepted and simply clears
// the choice.
std::optional<PrintPrefs> check_printer_name(PrintPrefs prefs) {
  if (!prefs.printer_name) return prefs;
  const std::string trimmed = text::trim(*prefs.printer_name);
  if (trimmed.empty()) {
    prefs.printer_name.reset();
    return prefs;
  }
  // The limit counts code points, not bytes: 256 Cyrillic letters take 512 bytes and still pass.
  // Text that is not valid UTF-8 is refused.
  auto cps = text::decode_utf8(trimmed);
  if (!cps || cps->size() > 256) return std::nullopt;
  for (char32_t c : *cps) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return std::nullopt;
  }
  prefs.printer_name = trimmed;
  return prefs;
}

std::string ledger_key(std::string_view order_id, PrintKind kind) {
  return std::string(order_id) + ":" + std::string(records::text_of(kind));
}

std::optional<PrintKind> parse_print_kind(std::string_view text) { return records::choice_of<PrintKind>(text); }

// One unreadable entry rejects the whole ledger, so no partly read ledger is ever returned.
std::optional<PrintLedger> read_ledger(std::string_view text) {
  auto doc = strict_json::parse(text);
  if (!doc || !doc->is_object()) return std::nullopt;
  PrintLedger ledger;
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    auto entry = records::read_record<LedgerEntry>(it.value());
    if (!entry) return std::nullopt;
    ledger.emplace(it.key(), std::move(*entry));
  }
  return ledger;
}

nlohmann::ordered_json to_json(const PrintLedger& ledger) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [key, entry] : ledger) out[key] = records::write_record(entry);
  return out;
}

std::string write_ledger(const PrintLedger& ledger) {
  // The replace handler substitutes invalid UTF-8 where the default one would throw.
  return to_json(ledger).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Age goes first, then number. An entry exactly 72 hours old is dropped, as is one whose time
// cannot be parsed. With 3002 entries left, the two with the earliest moments go.
void prune_ledger(PrintLedger& ledger, clock::SysTime now) {
  const auto cutoff = now - std::chrono::hours(72);
  std::vector<std::pair<clock::SysTime, std::string_view>> order;
  for (auto it = ledger.begin(); it != ledger.end();) {
    auto t = clock::parse_rfc3339(it->second.last_at);
    if (!t || *t <= cutoff) {
      it = ledger.erase(it);
    } else {
      // The view points into the map's own key, which stays valid while other entries are erased.
      order.emplace_back(*t, it->first);
      ++it;
    }
  }
  if (ledger.size() <= kLedgerLimit) return;
  // By the moment each text names, not the text: fraction digits and offsets vary.
  std::sort(order.begin(), order.end());
  const std::size_t drop = ledger.size() - kLedgerLimit;
  // Keys are copied out first because erasing an entry destroys the text its view points to.
  std::vector<std::string> doomed;
  doomed.reserve(drop);
  for (std::size_t i = 0; i < drop; ++i) doomed.emplace_back(order[i].second);
  for (const auto& key : doomed) ledger.erase(key);
}

namespace {

auto printing_log() { return logger("printing"); }

// Writes one local file whole; a failure is only logged.
void save_file(const std::filesystem::path& dir, std::string_view name, const nlohmann::ordered_json& record) {
  files::ensure_dir(dir);
  std::string err;
  // The text is complete before the file is written, so a record that cannot be serialised leaves
  // the old file in place.
  auto text = strict_json::write_pretty(record, &err);
  if (!text) {
    printing_log()->warn("{} not serialisable: {}", name, err);
    return;
  }
  if (auto werr = files::write_file_atomic(dir / std::string(name), *text))
    printing_log()->warn("{} not saved: {}", name, *werr);
}

// The file's text; none when it is missing (silently) or cannot be read (with a warning).
std::optional<std::string> read_local(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  auto text = files::read_file(path);
  if (!text) printing_log()->warn("{} could not be read", path.filename().string());
  return text;
}

}  // namespace

// Fills the store before anyone else holds it, so no lock is taken. Without a folder the store
// works in memory only. The two files are read independently: a bad one does not affect the other.
std::shared_ptr<PrintStore> PrintStore::load(std::optional<std::filesystem::path> config_dir, Clocks clocks) {
  auto store = std::make_shared<PrintStore>();
  store->config_dir_ = std::move(config_dir);
  store->clocks_ = std::move(clocks);
  if (store->config_dir_) {
    if (auto text = read_local(*store->config_dir_ / "printing.json")) {
      auto doc = strict_json::parse(*text);
      auto prefs = doc ? read_print_prefs(*doc) : std::nullopt;
      if (!prefs) {
        printing_log()->warn("printing.json is not a valid record: the printing preferences start from their defaults");
      } else if (auto checked = check_printer_name(*prefs)) {
        store->prefs_ = *checked;
      } else {
        // All five fall back, automatic printing included: say so, or it stops unnoticed.
        printing_log()->warn(
            "printing.json names an invalid printer: the printing preferences start from their defaults");
      }
    }
    if (auto text = read_local(*store->config_dir_ / "printed.json")) {
      if (auto ledger = read_ledger(*text)) {
        store->ledger_ = std::move(*ledger);
      } else {
        printing_log()->warn("printed.json is not a valid ledger: the print ledger starts empty");
      }
    }
  }
  prune_ledger(store->ledger_, store->clocks_.system());
  return store;
}

PrintPrefs PrintStore::prefs() const {
  std::lock_guard lock(prefs_mu_);
  return prefs_;
}

void PrintStore::set_prefs(const PrintPrefs& prefs) {
  // Setting and saving go together under one lock, so the last value kept is the last one
  // written; readers of the kept value only wait for the short assignment.
  std::lock_guard save_lock(prefs_save_mu_);
  {
    std::lock_guard lock(prefs_mu_);
    prefs_ = prefs;
  }
  if (config_dir_) save_file(*config_dir_, "printing.json", to_json(prefs));
}

PrintLedger PrintStore::ledger() const {
  std::lock_guard lock(ledger_mu_);
  return ledger_;
}

// The cast drops fractions: at 89.9 seconds the age is 89 and the job still lives, at 90 it is
// gone. The steady clock keeps changes of the system time out of it.
bool PrintStore::aged(const PrintJob& job) const {
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(clocks_.steady() - job.created).count();
  return age > kJobLifeSeconds;
}

// The jobs lock is held from the sweep to the insertion, so two calls for one ticket cannot both
// open a job. With a count of 2, an automatic request is skipped, while a manual one is ready as a
// reprint with 2 printed before.
BeginOutcome PrintStore::begin(std::string_view key, bool automatic) {
  std::lock_guard jobs_lock(jobs_mu_);
  // A job being carried out never ages: sweeping it would let its ticket print twice.
  std::erase_if(jobs_, [this](const auto& entry) { return !entry.second.running && aged(entry.second); });
  // Jobs are stored by id, so finding one by ticket means going through them all.
  for (const auto& [id, job] : jobs_) {
    if (job.key == key) return BeginOutcome::skipped(SkipReason::InProgress);
  }
  std::uint32_t count = 0;
  {
    std::lock_guard ledger_lock(ledger_mu_);
    auto it = ledger_.find(key);
    if (it != ledger_.end()) count = it->second.count;
  }
  if (automatic && count != 0) return BeginOutcome::skipped(SkipReason::AlreadyPrinted);
  std::string id;
  {
    std::lock_guard counter_lock(counter_mu_);
    id = "job" + std::to_string(++job_counter_);
  }
  jobs_[id] = PrintJob{std::string(key), clocks_.steady(), automatic, false};
  return BeginOutcome::ready(id, count);
}

std::optional<ClaimedJob> PrintStore::claim(std::string_view job_id) {
  std::lock_guard lock(jobs_mu_);
  auto it = jobs_.find(std::string(job_id));
  // Age is tested here too, because the sweep runs only when a job is begun.
  if (it == jobs_.end() || it->second.running || aged(it->second)) return std::nullopt;
  it->second.running = true;
  return ClaimedJob{it->second.key, it->second.automatic};
}

void PrintStore::release(std::string_view job_id) {
  std::lock_guard lock(jobs_mu_);
  auto it = jobs_.find(std::string(job_id));
  if (it != jobs_.end()) it->second.running = false;
}

void PrintStore::cancel(std::string_view job_id) {
  std::lock_guard lock(jobs_mu_);
  auto it = jobs_.find(std::string(job_id));
  if (it != jobs_.end() && !it->second.running) jobs_.erase(it);
}

// Removes the job first and records the print afterwards, with the jobs lock already released.
void PrintStore::finish(std::string_view job_id, bool counted) {
  std::string key;
  {
    std::lock_guard lock(jobs_mu_);
    auto it = jobs_.find(std::string(job_id));
    if (it == jobs_.end()) return;
    // The key is needed for the ledger after the job is erased, so it is moved out beforehand.
    key = std::move(it->second.key);
    jobs_.erase(it);
  }
  if (!counted) return;
  {
    std::lock_guard lock(ledger_mu_);
    // Creates the entry with a count of 0 on the ticket's first print. The count stops at its
    // maximum, since wrapping to 0 would make the ticket look unprinted.
    LedgerEntry& e = ledger_[key];
    if (e.count < std::numeric_limits<std::uint32_t>::max()) ++e.count;
    e.last_at = clock::format_rfc3339(clocks_.system());
    prune_ledger(ledger_, clocks_.system());
  }
  // Must come after the ledger lock is released: saving locks that same mutex again to copy the
  // ledger.
  save_ledger();
}

void PrintStore::save_ledger() {
  if (!config_dir_) return;
  std::lock_guard save_lock(save_mu_);
  // The copy is taken while the save lock is held, so an older copy cannot overwrite a newer file,
  // and the ledger is not locked during the disk write.
  save_file(*config_dir_, "printed.json", to_json(ledger()));
}

}  // namespace tavrena
