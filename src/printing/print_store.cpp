#include "printing/print_store.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "base/files.hpp"
#include "base/strict_json.hpp"
#include "base/text.hpp"

namespace tavrena {

std::string_view paper_text(PaperSize p) {
  switch (p) {
    case PaperSize::A4: return "A4";
    case PaperSize::Roll80: return "80";
    case PaperSize::Roll58: return "58";
  }
  return "80";
}

std::optional<PaperSize> parse_paper(std::string_view text) {
  if (text == "A4") return PaperSize::A4;
  if (text == "80") return PaperSize::Roll80;
  if (text == "58") return PaperSize::Roll58;
  return std::nullopt;
}

nlohmann::ordered_json to_json(const PrintPrefs& p) {
  nlohmann::ordered_json out;
  out["printerName"] = p.printer_name ? nlohmann::ordered_json(*p.printer_name) : nullptr;
  out["paper"] = paper_text(p.paper);
  out["autoPrint"] = p.auto_print;
  out["autoKitchen"] = p.auto_kitchen;
  out["autoReceipt"] = p.auto_receipt;
  return out;
}

std::optional<PrintPrefs> read_print_prefs(const nlohmann::json& value) {
  strict_json::ObjectReader r(value);
  // Only the printer name may be null; a null elsewhere is a value of the wrong type.
  for (const char* key : {"paper", "autoPrint", "autoKitchen", "autoReceipt"}) {
    if (r.has(key) && r.raw(key) == nullptr) return std::nullopt;
  }
  PrintPrefs p;
  p.printer_name = r.opt_text("printerName");
  if (auto paper = r.opt_text("paper")) {
    auto parsed = parse_paper(*paper);
    if (!parsed) return std::nullopt;
    p.paper = *parsed;
  }
  if (auto v = r.opt_boolean("autoPrint")) p.auto_print = *v;
  if (auto v = r.opt_boolean("autoKitchen")) p.auto_kitchen = *v;
  if (auto v = r.opt_boolean("autoReceipt")) p.auto_receipt = *v;
  if (!r.ok()) return std::nullopt;
  return p;
}

std::optional<PrintPrefs> check_printer_name(PrintPrefs prefs) {
  if (!prefs.printer_name) return prefs;
  const std::string trimmed = text::trim(*prefs.printer_name);
  if (trimmed.empty()) {
    prefs.printer_name.reset();
    return prefs;
  }
  auto cps = text::decode_utf8(trimmed);
  if (!cps || cps->size() > 256) return std::nullopt;
  for (char32_t c : *cps) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return std::nullopt;
  }
  prefs.printer_name = trimmed;
  return prefs;
}

std::string_view kind_text(PrintKind k) { return k == PrintKind::Kitchen ? "kitchen" : "receipt"; }

std::optional<PrintKind> parse_print_kind(std::string_view text) {
  if (text == "kitchen") return PrintKind::Kitchen;
  if (text == "receipt") return PrintKind::Receipt;
  return std::nullopt;
}

std::optional<PrintLedger> read_ledger(std::string_view text) {
  auto doc = strict_json::parse(text);
  if (!doc || !doc->is_object()) return std::nullopt;
  PrintLedger ledger;
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    strict_json::ObjectReader r(it.value());
    const auto count = r.integer("count");
    auto last_at = r.text("lastAt");
    if (!r.ok() || count < 0 || count > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    ledger.emplace(it.key(), LedgerEntry{static_cast<std::uint32_t>(count), std::move(last_at)});
  }
  return ledger;
}

std::string write_ledger(const PrintLedger& ledger) {
  if (ledger.empty()) return "{}";
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [key, entry] : ledger) {
    nlohmann::ordered_json e;
    e["count"] = entry.count;
    e["lastAt"] = entry.last_at;
    out[key] = std::move(e);
  }
  return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void prune_ledger(PrintLedger& ledger, clock::SysTime now) {
  const auto cutoff = now - std::chrono::hours(72);
  for (auto it = ledger.begin(); it != ledger.end();) {
    auto t = clock::parse_rfc3339(it->second.last_at);
    if (!t || *t <= cutoff) {
      it = ledger.erase(it);
    } else {
      ++it;
    }
  }
  if (ledger.size() <= kLedgerLimit) return;
  std::vector<std::pair<std::string_view, std::string_view>> order;
  order.reserve(ledger.size());
  for (const auto& [key, entry] : ledger) order.emplace_back(entry.last_at, key);
  std::sort(order.begin(), order.end());
  const std::size_t drop = ledger.size() - kLedgerLimit;
  std::vector<std::string> doomed;
  doomed.reserve(drop);
  for (std::size_t i = 0; i < drop; ++i) doomed.emplace_back(order[i].second);
  for (const auto& key : doomed) ledger.erase(key);
}

std::shared_ptr<PrintStore> PrintStore::load(std::optional<std::filesystem::path> config_dir) {
  auto store = std::make_shared<PrintStore>();
  store->config_dir_ = std::move(config_dir);
  if (store->config_dir_) {
    if (auto text = files::read_file(*store->config_dir_ / "printing.json")) {
      if (auto doc = strict_json::parse(*text)) {
        if (auto prefs = read_print_prefs(*doc)) {
          if (auto checked = check_printer_name(*prefs)) store->prefs_ = *checked;
        }
      }
    }
    if (auto text = files::read_file(*store->config_dir_ / "printed.json")) {
      if (auto ledger = read_ledger(*text)) store->ledger_ = std::move(*ledger);
    }
  }
  prune_ledger(store->ledger_, clock::now());
  return store;
}

PrintPrefs PrintStore::prefs() const {
  std::lock_guard lock(prefs_mu_);
  return prefs_;
}

PrintLedger PrintStore::ledger() const {
  std::lock_guard lock(ledger_mu_);
  return ledger_;
}

}  // namespace tavrena
