#include "printing/commands.hpp"

#include "printing/print_store.hpp"

namespace tavrena::commands {

namespace {
using enum ArgType;
using enum Obj;
constexpr auto S = Mode::Sync;
constexpr auto A = Mode::Async;

bool is_print_kind(const nlohmann::json& v) { return v.is_string() && parse_print_kind(v.get<std::string>()); }
bool is_print_prefs(const nlohmann::json& v) { return read_print_prefs(v).has_value(); }
}  // namespace

Rows printing_rows() {
  const auto job = req("jobId", Text);
  const auto kind = checked("kind", "\"kitchen\" or \"receipt\"", is_print_kind);
  const auto height = req("contentHeightMm", Number);
  return {
      {"print_prefs", S, {}, {State, PrintStore}, not_built},
      {"print_set_prefs", S, {checked("prefs", "a PrintPrefs record", is_print_prefs)}, {State, PrintStore}, not_built},
      {"print_printers", A, {}, {State}, not_built},
      {"print_paper_support", A, {opt("printer", Text)}, {State}, not_built},
      {"print_begin", S, {req("orderId", Text), kind, req("automatic", Bool)}, {State, PrintStore}, not_built},
      {"print_run", A, {job, height}, {WebView, State, PrintStore}, not_built},
      {"print_cancel", S, {job}, {PrintStore}, not_built},
      {"print_pdf_save", A, {job, height, kind, req("orderLabel", Text)}, {WebView, State, PrintStore}, not_built},
  };
}

}  // namespace tavrena::commands
