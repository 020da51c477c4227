// The print server through libcups.
#include <cups/cups.h>

#include <algorithm>
#include <cstring>

#include "desktop/printing/printer_source.hpp"

namespace tavrena::desktop {

namespace {

// An option the destination lacks reads as "", so callers can't tell it from one that is set but
// empty.
std::string option(const cups_dest_t& dest, const char* name) {
  const char* v = cupsGetOption(name, dest.num_options, dest.options);
  return v != nullptr ? std::string(v) : std::string();
}

// Cuts at commas, trims spaces and drops blank parts and the word "none": "paused,
// media-empty-error" gives two reasons, while "none" and "" give an empty list.
std::vector<std::string> split_reasons(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto comma = text.find(',', start);
    const auto end = comma == std::string::npos ? text.size() : comma;
    std::string part = text.substr(start, end - start);
    const auto first = part.find_first_not_of(' ');
    const auto last = part.find_last_not_of(' ');
    if (first != std::string::npos) part = part.substr(first, last - first + 1);
    if (first != std::string::npos && part != "none") out.push_back(std::move(part));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

class CupsPrinterSource final : public PrinterSource {
 public:
  std::vector<PrinterFacts> printers() override {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<PrinterFacts> out;
    std::string default_base;
    for (int i = 0; i < n; ++i) {
      const cups_dest_t& d = dests[i];
      if (d.name == nullptr || *d.name == '\0') continue;
      // An instance is a set of options over its queue: the queue itself is what prints.
      if (d.instance != nullptr) {
        // The user's default can be an instance such as "office/draft"; its queue name is kept so
        // that "office" is reported as the default.
        if (d.is_default) default_base = d.name;
        continue;
      }
      PrinterFacts f;
      f.name = d.name;
      f.driver = option(d, "printer-make-and-model");
      f.device_uri = option(d, "device-uri");
      const std::string state = option(d, "printer-state");
      // A queue that reports no state counts as idle; text that is not a number would give 0.
      f.state = state.empty() ? IPP_PSTATE_IDLE : std::atoi(state.c_str());
      f.reasons = split_reasons(option(d, "printer-state-reasons"));
      // Only the literal "false" means refusing, so a queue without this option counts as
      // accepting.
      f.accepting = option(d, "printer-is-accepting-jobs") != "false";
      f.is_default = d.is_default != 0;
      out.push_back(std::move(f));
    }
    // Applied after the loop because the result must not depend on whether a queue is listed
    // before or after its instance. It overwrites the flags set above, leaving queues of other
    // names not default.
    if (!default_base.empty()) {
      for (auto& f : out) f.is_default = f.name == default_base;
    }
    // The facts hold their own string copies, so they outlive the destinations freed here.
    cupsFreeDests(n, dests);
    return out;
  }

  std::vector<MediaSize> paper_sizes(const std::string& printer) override {
    std::vector<MediaSize> out;
    if (printer.empty()) return out;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (dest == nullptr) return out;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
      const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
      for (int i = 0; i < count; ++i) {
        cups_size_t size{};
        if (cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
          // CUPS also measures in hundredths of a millimetre, so 80 mm arrives as 8000 and needs
          // no conversion.
          out.push_back({size.width, size.length});
        }
      }
      cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return out;
  }

  std::optional<int> newest_job(const std::string& printer) override {
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, and finished jobs are included; otherwise a short job
    // could complete and vanish before the caller looks.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.c_str(), 0, CUPS_WHICHJOBS_ALL);
    if (n < 0) {
      // A queue the server does not know has taken no job; printing on it finds it missing.
      if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return 0;
      return std::nullopt;
    }
    // Takes the maximum so that the order of the list does not matter: ids 12, 15 and 9 give 15,
    // and an empty list gives 0.
    int newest = 0;
    for (int i = 0; i < n; ++i) newest = std::max(newest, jobs[i].id);
    cupsFreeJobs(n, jobs);
    return newest;
  }
};

}  // namespace

std::shared_ptr<PrinterSource> make_cups_printer_source() { return std::make_shared<CupsPrinterSource>(); }

}  // namespace tavrena::desktop
