/*
 * Turns the raw facts about print queues into a sorted listing with one state per queue, and
 * judges from a queue's media sizes which paper it offers. The classifying and size functions work
 * on plain data; the two commands at the end check the session first, then query the printer
 * source inside a time limit. Choosing a default queue for the paper command goes through the same
 * listing, so both commands agree on which queue that is.
 */
#include "printing/printer_listing.hpp"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "auth/session.hpp"
#include "base/runtime.hpp"
#include "base/text.hpp"

namespace tavrena {

std::string_view log_name(PrinterState s) {
  switch (s) {
    case PrinterState::Ready: return "Ready";
    case PrinterState::Offline: return "Offline";
    case PrinterState::Paused: return "Paused";
    case PrinterState::PaperOut: return "PaperOut";
    case PrinterState::PaperJam: return "PaperJam";
    case PrinterState::DoorOpen: return "DoorOpen";
    case PrinterState::Error: return "Error";
  }
  return "Error";
}

namespace {

// A state reason without its severity suffix, and the suffix.
struct Reason {
  std::string_view base;
  std::string_view severity;  // "", "-error", "-warning" or "-report"
};

// The size test is strict, so a reason that is nothing but a suffix stays whole.
// "media-empty-warning" splits into "media-empty" and "-warning"; "door-open" ends in no known
// suffix and keeps an empty severity.
Reason split(std::string_view reason) {
  for (std::string_view suffix : {"-error", "-warning", "-report"}) {
    if (reason.size() > suffix.size() && reason.substr(reason.size() - suffix.size()) == suffix) {
      return {reason.substr(0, reason.size() - suffix.size()), suffix};
    }
  }
  return {reason, ""};
}

// With `serious_only`, a reason counts when it has no suffix or "-error": "media-empty-warning" is
// passed over, "media-empty" is not. Without it the severity is ignored.
bool has_reason(const desktop::PrinterFacts& f, std::initializer_list<std::string_view> bases, bool serious_only) {
  for (const auto& r : f.reasons) {
    const Reason parts = split(r);
    if (serious_only && parts.severity != "" && parts.severity != "-error") continue;
    for (auto b : bases)
      if (parts.base == b) return true;
  }
  return false;
}

constexpr int kStopped = 5;

}  // namespace

// The order matters, since a queue can meet several conditions at once: a stopped queue that
// reports "media-jam-error" must come out as PaperJam, so the test for Paused stands after the
// physical causes.
PrinterState classify_state(const desktop::PrinterFacts& f) {
  if (!f.accepting || has_reason(f, {"offline", "shutdown"}, false)) return PrinterState::Offline;
  if (has_reason(f, {"media-empty", "media-needed"}, true)) return PrinterState::PaperOut;
  if (has_reason(f, {"media-jam"}, true)) return PrinterState::PaperJam;
  if (has_reason(f, {"door-open", "cover-open", "interlock-open"}, true)) return PrinterState::DoorOpen;
  if (f.state == kStopped || has_reason(f, {"paused"}, false)) return PrinterState::Paused;
  // Reached only when no named condition matched. Here "other" counts with any severity, while
  // remaining warnings and reports leave the queue Ready.
  for (const auto& r : f.reasons) {
    const Reason parts = split(r);
    if (parts.severity == "-error" || parts.base == "other") return PrinterState::Error;
  }
  return PrinterState::Ready;
}

bool is_file_printer(const desktop::PrinterFacts& f) {
  // Only the part before the first colon is compared, in lower case; a URI without a colon falls
  // through to the driver and name tests.
  const auto colon = f.device_uri.find(':');
  if (colon != std::string::npos && text::lower_full(f.device_uri.substr(0, colon)) == "cups-pdf") return true;
  const std::string driver = text::lower_full(f.driver);
  const std::string name = text::lower_full(f.name);
  return driver.find("pdf") != std::string::npos || name.find("pdf") != std::string::npos ||
         driver.find("xps") != std::string::npos || name.find("onenote") != std::string::npos;
}

// Compares case exactly. The pointer leads into `statuses`, so it is valid only while this listing
// lives and that vector is unchanged.
const PrinterEntry* PrinterListing::find(std::string_view name) const {
  for (const auto& e : statuses)
    if (e.name == name) return &e;
  return nullptr;
}

PrinterListing build_listing(const std::vector<desktop::PrinterFacts>& printers) {
  PrinterListing out;
  // Exact duplicates go before sorting, so a name that differs only in case between two
  // copies cannot keep both copies apart.
  std::vector<std::pair<std::string, const desktop::PrinterFacts*>> unique;
  std::unordered_set<std::string> seen;
  for (const auto& f : printers) {
    // The first queue flagged as default wins. This runs before the duplicate test, so the flag is
    // honoured even on a repeated name.
    if (f.is_default && !out.default_printer) out.default_printer = f.name;
    // Keeps a pointer into `printers`, which outlives this function's use of it, beside the
    // lower-cased name as sort key.
    if (seen.insert(f.name).second) unique.emplace_back(text::lower_full(f.name), &f);
  }
  std::stable_sort(unique.begin(), unique.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Both vectors are filled in the same pass, so `printers[i]` and `statuses[i]` describe the same
  // queue.
  for (const auto& [key, f] : unique) {
    out.printers.push_back(f->name);
    out.statuses.push_back(PrinterEntry{f->name, classify_state(*f), is_file_printer(*f)});
  }
  return out;
}

// Sizes are in hundredths of a millimetre. Flags add up over all sizes, and `known` is true for
// any non-empty list, even when no size matches.
PaperSupport paper_support_from_sizes(const std::vector<desktop::MediaSize>& sizes) {
  PaperSupport p;
  p.known = !sizes.empty();
  for (const auto& s : sizes) {
    if (std::abs(s.width - 21000) <= 200 && std::abs(s.length - 29700) <= 200) p.a4 = true;
    // Rolls are judged by width alone, bounds included: 8000 sets `mm80`, 5800 sets `mm58`, and
    // 6500 sets neither.
    if (s.width >= 7200 && s.width <= 8300) p.mm80 = true;
    if (s.width >= 4800 && s.width <= 6000) p.mm58 = true;
  }
  return p;
}

std::optional<PrinterListing> list_printers(std::shared_ptr<desktop::PrinterSource> source,
                                            std::chrono::milliseconds limit) {
  // The lambda holds its own shared pointer, so the source stays alive as long as the lambda does.
  return runtime::blocking_within(limit, [source] { return build_listing(source->printers()); });
}

Result<PrinterListing> print_printers(const SessionSlot& session, std::shared_ptr<desktop::PrinterSource> source,
                                      std::chrono::milliseconds limit) {
  if (auto user = session_snapshot(session); !user) return user.error();
  auto listing = list_printers(std::move(source), limit);
  if (!listing) return ApiError(ApiErrorKind::Invalid);
  return std::move(*listing);
}

Result<PaperSupport> print_paper_support(const SessionSlot& session, std::shared_ptr<desktop::PrinterSource> source,
                                         const std::optional<std::string>& printer, std::chrono::milliseconds limit) {
  if (auto user = session_snapshot(session); !user) return user.error();
  // Finding the default queue and reading its sizes share one limit. No usable name gives a result
  // with `known` false, not an error.
  auto support = runtime::blocking_within(limit, [source, printer] {
    std::optional<std::string> name = printer;
    if (!name) name = build_listing(source->printers()).default_printer;
    // An empty name is no printer at all, never the default one.
    if (!name || name->empty()) return PaperSupport{};
    return paper_support_from_sizes(source->paper_sizes(*name));
  });
  if (!support) return ApiError(ApiErrorKind::Invalid);
  return *support;
}

}  // namespace tavrena
