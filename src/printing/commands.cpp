#include "printing/commands.hpp"

#include "auth/session_slot.hpp"
#include "platform/printing/print_devices.hpp"
#include "printing/pdf_save.hpp"
#include "printing/print_jobs.hpp"
#include "printing/print_store.hpp"
#include "printing/printer_listing.hpp"

namespace tavrena::commands {

namespace {
using enum ArgType;
using enum Obj;
constexpr auto S = Mode::Sync;
constexpr auto A = Mode::Async;

bool is_print_kind(const nlohmann::json& v) { return v.is_string() && parse_print_kind(v.get<std::string>()); }
bool is_print_prefs(const nlohmann::json& v) { return read_print_prefs(v).has_value(); }
PrintKind kind_of(const Call& c) { return *parse_print_kind(c.text("kind")); }

// The longest the printer list and the paper question wait for the print server.
constexpr std::chrono::seconds kServerLimit{30};
}  // namespace

Rows printing_rows() {
  const auto job = req("jobId", Text);
  const auto kind = checked("kind", "\"kitchen\" or \"receipt\"", is_print_kind);
  const auto height = req("contentHeightMm", Number);
  return {
      {"print_prefs",
       S,
       {},
       {State, PrintStore},
       [](Call& c) -> Outcome { return answer_with(print_prefs(c.get<SessionSlot>(), c.get<tavrena::PrintStore>())); }},
      {"print_set_prefs",
       S,
       {checked("prefs", "a PrintPrefs record", is_print_prefs)},
       {State, PrintStore},
       [](Call& c) -> Outcome {
         return answer_with(
             print_set_prefs(c.get<SessionSlot>(), c.get<tavrena::PrintStore>(), *read_print_prefs(c.raw("prefs"))));
       }},
      {"print_printers",
       A,
       {},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(
             print_printers(c.get<SessionSlot>(), c.get<platform::PrintDevices>().printers, kServerLimit));
       }},
      {"print_paper_support",
       A,
       {opt("printer", Text)},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(print_paper_support(c.get<SessionSlot>(), c.get<platform::PrintDevices>().printers,
                                                c.opt_text("printer"), kServerLimit));
       }},
      {"print_begin",
       S,
       {req("orderId", Text), kind, req("automatic", Bool)},
       {State, PrintStore},
       [](Call& c) -> Outcome {
         return answer_with(print_begin(c.get<SessionSlot>(), c.get<tavrena::PrintStore>(), c.text("orderId"),
                                        kind_of(c), c.boolean("automatic")));
       }},
      {"print_run",
       A,
       {job, height},
       {WebView, State, PrintStore},
       [](Call& c) -> Outcome {
         return answer_with(print_run(c.get<SessionSlot>(), c.get<tavrena::PrintStore>(),
                                      c.get<platform::PrintDevices>(), c.text("jobId"), c.number("contentHeightMm")));
       }},
      {"print_cancel",
       S,
       {job},
       {PrintStore},
       [](Call& c) -> Outcome {
         print_cancel(c.get<tavrena::PrintStore>(), c.text("jobId"));
         return nlohmann::ordered_json(nullptr);
       }},
      {"print_pdf_save",
       A,
       {job, height, kind, req("orderLabel", Text)},
       {WebView, State, PrintStore},
       [](Call& c) -> Outcome {
         return answer_with(print_pdf_save(c.get<SessionSlot>(), c.get<tavrena::PrintStore>(),
                                           c.get<platform::PrintDevices>(), c.text("jobId"),
                                           c.number("contentHeightMm"), kind_of(c), c.text("orderLabel")));
       }},
  };
}

}  // namespace tavrena::commands
