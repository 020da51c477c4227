// The print server as the rest of the program sees it: the installed print queues with what
// the server says about each, the paper sizes a queue offers, and the jobs it took.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrena::desktop {

// One print queue as the server describes it.
struct PrinterFacts {
  std::string name;
  std::string driver;                // the queue's make and model ("" when unknown)
  std::string device_uri;            // where the queue sends its output ("" when unknown)
  int state = 3;                     // 3 idle, 4 printing, 5 stopped
  std::vector<std::string> reasons;  // the state reasons ("paused", "media-empty-error", …)
  bool accepting = true;             // the queue takes new jobs
  bool is_default = false;           // the user's default queue
  bool operator==(const PrinterFacts&) const = default;
};

// One paper size, in hundredths of a millimetre.
struct MediaSize {
  int width = 0;
  int length = 0;
  bool operator==(const MediaSize&) const = default;
};

// Every call blocks on the print server and may take long when it does not answer, so
// callers run them on the blocking pool under a deadline. None of them raises an error: a
// failed question gives an empty answer. Safe from any thread.
class PrinterSource {
 public:
  virtual ~PrinterSource() = default;
  // The queues in the server's order.
  virtual std::vector<PrinterFacts> printers() = 0;
  // The paper sizes the queue offers; empty for an unknown queue or one that lists none.
  virtual std::vector<MediaSize> paper_sizes(const std::string& printer) = 0;
  // The highest job number the queue has taken so far (0 when none, also for a queue the
  // server does not know), or none when the server does not answer. A newer number after a print shows that the queue
  // took the job.
  virtual std::optional<int> newest_job(const std::string& printer) = 0;
};

// The print server the CUPS_SERVER setting of the environment (or the system) names.
std::shared_ptr<PrinterSource> make_cups_printer_source();

}  // namespace tavrena::desktop
