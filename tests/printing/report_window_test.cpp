// The printed report for real: the program's own interface in a real window (Xvfb), signed in
// to the platform double's sample restaurant, shows the report of the last seven days and
// prints it as the reports screen does: the page calls window.print(), the window gives the
// print its page set-up, and the test stands in for the print dialog by sending the print to
// GTK's file printer, so the PDF is exactly what the engine laid out. The PDF is then read
// with poppler's tools: A4 across on every page, no text nearer than 11 mm to an edge, the
// report's figures as text, every ledger row whole on one page, and a week in a few pages.
// A picture of its first pages goes to the screenshots folder given as the argument.
// Runs under Xvfb beside with_cupsd.sh's print server (so GTK sees no printer of the machine).
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/files.hpp"
#include "base/one_shot.hpp"
#include "finance_book.hpp"
#include "finance_routes.hpp"
#include "demo_data.hpp"
#include "desk_window.hpp"
#include "desktop/gtk/gtk_shell.hpp"
#include "platform_double.hpp"
#include "temp_dir.hpp"
#include "window_checks.hpp"

namespace fs = std::filesystem;
using namespace tavrena;
using namespace tavrena::testing;
using namespace tavrena::testing::window_checks;
using namespace std::chrono_literals;
using namespace tavrena::testing::desk_window;

namespace {

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// --- The print dialog's part -----------------------------------------------------------------

// GTK's own printer that writes a file, found by what it can do (its name is translated).
std::optional<std::string> file_printer(GtkShell& shell) {
  auto [sender, answer] = OneShot<std::optional<std::string>>::make();
  auto boxed = std::make_shared<OneShot<std::optional<std::string>>::Sender>(std::move(sender));
  shell.post_to_main([boxed] {
    struct Quest {
      std::shared_ptr<OneShot<std::optional<std::string>>::Sender> out;
      std::optional<std::string> name;
    };
    gtk_enumerate_printers(
        [](GtkPrinter* printer, gpointer data) -> gboolean {
          auto* q = static_cast<Quest*>(data);
          if (!gtk_printer_is_virtual(printer) || !gtk_printer_accepts_pdf(printer)) return FALSE;
          q->name = gtk_printer_get_name(printer);
          return TRUE;
        },
        new Quest{boxed, std::nullopt},
        [](gpointer data) {
          std::unique_ptr<Quest> q(static_cast<Quest*>(data));
          q->out->send(q->name);
        },
        FALSE);
  });
  return answer.wait_for(60s).value_or(std::nullopt);
}

// What the dialog would do once the user pressed Print: the page's print, with the page
// set-up the window gave it, goes to the file printer. Connected after the window's own
// handler, so that one has run first.
struct DialogStandIn {
  std::string printer;
  std::string uri;
  std::shared_ptr<OneShot<std::string>::Sender> done;  // "" or the failure
  std::string failure;
  std::string page_setup;  // the paper the print was given
};

gboolean print_without_dialog(WebKitWebView*, WebKitPrintOperation* op, gpointer data) {
  auto* d = static_cast<DialogStandIn*>(data);
  if (GtkPageSetup* setup = webkit_print_operation_get_page_setup(op)) {
    char text[160];
    std::snprintf(
        text, sizeof text, "%.1f x %.1f mm, margins %.1f %.1f %.1f %.1f mm",
        gtk_page_setup_get_paper_width(setup, GTK_UNIT_MM), gtk_page_setup_get_paper_height(setup, GTK_UNIT_MM),
        gtk_page_setup_get_top_margin(setup, GTK_UNIT_MM), gtk_page_setup_get_right_margin(setup, GTK_UNIT_MM),
        gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_MM), gtk_page_setup_get_left_margin(setup, GTK_UNIT_MM));
    d->page_setup = text;
  }
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, d->printer.c_str());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, d->uri.c_str());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set_n_copies(settings, 1);
  gtk_print_settings_set_scale(settings, 100.0);
  webkit_print_operation_set_print_settings(op, settings);
  g_object_unref(settings);
  g_object_ref(op);
  g_signal_connect(op, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer p) {
                     static_cast<DialogStandIn*>(p)->failure = error ? error->message : "failed";
                   }),
                   d);
  g_signal_connect(op, "finished", G_CALLBACK(+[](WebKitPrintOperation* o, gpointer p) {
                     auto* stand_in = static_cast<DialogStandIn*>(p);
                     stand_in->done->send(stand_in->failure);
                     g_idle_add(
                         [](gpointer op2) -> gboolean {
                           g_object_unref(op2);
                           return G_SOURCE_REMOVE;
                         },
                         o);
                   }),
                   d);
  webkit_print_operation_print(op);
  return TRUE;
}

// --- The PDF ----------------------------------------------------------------------------------

struct Word {
  int page = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string text;
};

struct PdfText {
  std::vector<std::pair<double, double>> pages;  // width, height in points
  std::vector<Word> words;
};

double attribute(const std::string& s, std::size_t from, const std::string& name) {
  const auto at = s.find(name + "=\"", from);
  return at == std::string::npos ? -1 : std::atof(s.c_str() + at + name.size() + 2);
}

std::string unescape(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
      s.replace(at, std::strlen(from), to);
  }
  return s;
}

// Every page's size and every word's box, from `pdftotext -bbox`.
PdfText read_words(const fs::path& pdf) {
  const std::string xml = shell_out("pdftotext -bbox " + quoted(pdf) + " - 2>/dev/null");
  PdfText out;
  std::size_t at = 0;
  for (;;) {
    const auto page = xml.find("<page ", at);
    const auto word = xml.find("<word ", at);
    if (page == std::string::npos && word == std::string::npos) break;
    if (page != std::string::npos && (word == std::string::npos || page < word)) {
      out.pages.emplace_back(attribute(xml, page, "width"), attribute(xml, page, "height"));
      at = page + 1;
      continue;
    }
    Word w;
    w.page = static_cast<int>(out.pages.size());
    w.x0 = attribute(xml, word, "xMin");
    w.y0 = attribute(xml, word, "yMin");
    w.x1 = attribute(xml, word, "xMax");
    w.y1 = attribute(xml, word, "yMax");
    const auto open_end = xml.find('>', word);
    const auto close = xml.find("</word>", open_end);
    if (open_end == std::string::npos || close == std::string::npos) break;
    w.text = unescape(xml.substr(open_end + 1, close - open_end - 1));
    out.words.push_back(std::move(w));
    at = close;
  }
  return out;
}

// The text with every kind of space taken out, so "14 783 000 so'm" is found however the
// reader spaced its digits.
std::string squeezed(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\n' || c == '\t' || c == '\f') continue;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
      ++i;  // U+00A0
      continue;
    }
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        static_cast<unsigned char>(text[i + 2]) == 0xAF) {
      i += 2;  // U+202F
      continue;
    }
    out += text[i];
  }
  return out;
}

// A sum as the report writes it, without its sign (the locale's minus is not always "-").
std::string money(std::int64_t amount) { return std::to_string(std::llabs(amount)) + "so'm"; }

// A line of one page: the words whose boxes share a baseline.
struct Line {
  int page = 0;
  double baseline = 0;
  std::vector<std::string> words;
};

std::vector<Line> lines_of(const PdfText& pdf) {
  std::vector<Line> lines;
  for (const auto& w : pdf.words) {
    Line* into = nullptr;
    for (auto& l : lines) {
      if (l.page == w.page && std::abs(l.baseline - w.y1) < 1.5) into = &l;
    }
    if (into == nullptr) into = &lines.emplace_back(Line{w.page, w.y1, {}});
    into->words.push_back(w.text);
  }
  return lines;
}

// The pixels of a picture (binary PPM) whose colour is not a grey; -1 when it cannot be read.
int coloured_pixels(const fs::path& ppm) {
  const auto bytes = files::read_file(ppm);
  if (!bytes) return -1;
  int width = 0, height = 0, depth = 0, header = 0;
  if (std::sscanf(bytes->c_str(), "P6 %d %d %d%n", &width, &height, &depth, &header) != 3 || depth != 255) return -1;
  const std::size_t start = static_cast<std::size_t>(header) + 1;
  if (bytes->size() < start + static_cast<std::size_t>(width) * height * 3) return -1;
  int coloured = 0;
  for (std::size_t i = start; i + 2 < bytes->size(); i += 3) {
    const int r = static_cast<unsigned char>((*bytes)[i]), g = static_cast<unsigned char>((*bytes)[i + 1]),
              b = static_cast<unsigned char>((*bytes)[i + 2]);
    if (std::max({r, g, b}) - std::min({r, g, b}) > 24) ++coloured;
  }
  return coloured;
}

int check_pdf(const fs::path& pdf, const Json& report, const Json& finance, const fs::path& shots) {
  const PdfText text = read_words(pdf);
  const std::size_t pages = text.pages.size();
  std::printf("the printed PDF (%zu pages):\n", pages);

  bool a4_across = pages > 0;
  std::string sizes;
  for (const auto& [w, h] : text.pages) {
    if (std::abs(w - 841.89) > 1 || std::abs(h - 595.28) > 1) a4_across = false;
    sizes +=
        std::to_string(static_cast<int>(std::lround(w))) + "x" + std::to_string(static_cast<int>(std::lround(h))) + " ";
  }
  check(a4_across, "every page is A4 across (842 x 595 pt)", sizes);

  // 12 mm margins: no word within 11 mm of an edge.
  const double margin = 11 * 72 / 25.4;
  int outside = 0;
  std::string first_outside;
  double nearest = 1e9;
  for (const auto& w : text.words) {
    const auto& [pw, ph] = text.pages.at(static_cast<std::size_t>(w.page - 1));
    nearest = std::min({nearest, w.x0, w.y0, pw - w.x1, ph - w.y1});
    if (w.x0 < margin || w.y0 < margin || w.x1 > pw - margin || w.y1 > ph - margin) {
      if (outside++ == 0) {
        char where[160];
        std::snprintf(where, sizeof where, "\"%s\" on page %d at %.1f,%.1f-%.1f,%.1f pt", w.text.c_str(), w.page, w.x0,
                      w.y0, w.x1, w.y1);
        first_outside = where;
      }
    }
  }
  check(text.words.size() > 200 && outside == 0, "no text within 11 mm of a page's edge",
        std::to_string(outside) + " words in the margin, the first " + first_outside + "; the nearest " +
            std::to_string(nearest * 25.4 / 72) + " mm");

  // The figures are text a reader can search and copy.
  std::string all;
  for (const auto& w : text.words) all += w.text + " ";
  const std::string flat = squeezed(all);
  const auto& money_of = report["money"];
  const auto& restaurant = finance["restaurant"];
  const std::vector<std::pair<std::string, std::int64_t>> figures = {
      {"the takings", money_of["deliveredTotal"].get<std::int64_t>()},
      {"the average check", money_of["averageCheck"].get<std::int64_t>()},
      {"the cash by courier", money_of["cashByCourier"].get<std::int64_t>()},
      {"the balance", restaurant["balance"].get<std::int64_t>()},
      {"the commission", restaurant["commission"].get<std::int64_t>()},
      {"the first day's takings", report["days"][0]["deliveredTotal"].get<std::int64_t>()},
      {"the first dish's amount", report["dishes"][0]["amount"].get<std::int64_t>()},
  };
  for (const auto& [what, amount] : figures) {
    check(flat.find(money(amount)) != std::string::npos, what + " is in the PDF's text", money(amount));
  }
  int digits = 0;
  for (char c : flat) digits += (c >= '0' && c <= '9') ? 1 : 0;
  check(digits > 1000, "the PDF's text holds the figures' digits", std::to_string(digits) + " digits");

  // Every ledger row whole on one page: its order number once, on a line with both its sums.
  std::map<std::string, int> wanted;
  for (const auto& line : finance["ledger"]) {
    if (line["orderNumber"].is_string()) ++wanted[line["orderNumber"].get<std::string>()];
  }
  std::map<std::string, int> found;
  int incomplete = 0;
  std::string first_incomplete;
  for (const auto& line : lines_of(text)) {
    std::string number;
    int sums = 0;
    for (const auto& w : line.words) {
      if (wanted.count(w)) number = w;
      if (w == "so'm") ++sums;
    }
    if (number.empty()) continue;
    ++found[number];
    if (sums < 2) {
      if (incomplete++ == 0) first_incomplete = number + " on page " + std::to_string(line.page);
    }
  }
  int rows = 0, misplaced = 0;
  std::string first_misplaced;
  for (const auto& [number, count] : wanted) {
    rows += count;
    if (found[number] != count) {
      if (misplaced++ == 0) {
        first_misplaced =
            number + " " + std::to_string(found[number]) + " times for " + std::to_string(count) + " rows";
      }
    }
  }
  check(rows > 100, "the week's ledger has rows of orders to print", std::to_string(rows) + " rows");
  check(misplaced == 0, "each ledger row's order is printed once per row", first_misplaced);
  check(incomplete == 0, "each ledger row is whole on its page: its order with both its sums", first_incomplete);

  // A busy week in a few pages: the cards, then about 35 rows a page.
  const std::size_t most = 3 + (static_cast<std::size_t>(rows) + report["dishes"].size()) / 35;
  check(pages >= 2 && pages <= most, "the week takes a few pages",
        std::to_string(pages) + " pages, at most " + std::to_string(most));

  // Black on white: no pixel of any page has a colour.
  int coloured = 0;
  for (std::size_t page = 1; page <= pages; ++page) {
    const auto picture = pdf.parent_path() / ("page-" + std::to_string(page));
    shell_out("pdftoppm -r 40 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile " +
              quoted(pdf) + " " + quoted(picture));
    coloured += coloured_pixels(picture.string() + ".ppm");
  }
  check(coloured == 0, "every page is black on white", std::to_string(coloured) + " coloured pixels");

  // Pictures of the first page and of a page of the ledger, to look at.
  std::error_code ec;
  fs::create_directories(shots, ec);
  fs::copy_file(pdf, shots / "report-window.pdf", fs::copy_options::overwrite_existing, ec);
  for (int page : {1, static_cast<int>(std::min<std::size_t>(3, pages))}) {
    const auto png = shots / ("report-window-page-" + std::to_string(page));
    shell_out("pdftoppm -png -r 80 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile " +
              quoted(pdf) + " " + quoted(png));
    check(fs::exists(png.string() + ".png"), "a picture of page " + std::to_string(page), png.string() + ".png");
  }
  return failures == 0 ? 0 : 1;
}

// --- The window -------------------------------------------------------------------------------

int drive(Desk& desk, PlatformDouble& platform, const fs::path& work, const fs::path& shots) {
  GtkShell& shell = desk.shell();
  std::printf("the manager signs in and opens the report of the last seven days:\n");
  auto signed_in = desk.call("login", {{"login", demo::kManagerLogin}, {"password", demo::kPassword}});
  check(signed_in.contains("answer"), "the manager is signed in", signed_in.dump().substr(0, 200));
  // The page comes again, as at a start with a session kept: the desk.
  if (!reload(shell)) return 1;
  if (!click(shell, "nav-reports")) return 1;
  if (!click(shell, "reports-period-last7")) return 1;
  if (!wait_page(shell,
                 by_id("reports-period-line") + "?.textContent.includes('· 7 kun') && !" + by_id("reports-loading") +
                     " && " + by_id("reports-print") + " && !" + by_id("reports-print") + ".disabled",
                 "the week's report")) {
    return 1;
  }

  const auto printer = file_printer(shell);
  check(printer.has_value(), "GTK has its file printer", printer.value_or(""));
  if (!printer) return 1;
  const fs::path pdf = work / "report.pdf";
  gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
  auto [sender, printed] = OneShot<std::string>::make();
  DialogStandIn stand_in{*printer, uri, std::make_shared<OneShot<std::string>::Sender>(std::move(sender)), {}, {}};
  g_free(uri);
  shell.post_to_main([&shell, &stand_in] {
    g_signal_connect(shell.web_view(), "print", G_CALLBACK(print_without_dialog), &stand_in);
  });

  std::printf("the report is printed as the reports screen prints it:\n");
  if (!click(shell, "reports-print")) return 1;
  const auto outcome = printed.wait_for(120s);
  check(outcome.has_value() && outcome->empty(), "the print finished", outcome.value_or("no outcome"));
  check(stand_in.page_setup.rfind("297.0 x 210.0 mm, margins 12.0 12.0 12.0 12.0 mm", 0) == 0,
        "the print was given A4 across with 12 mm margins", stand_in.page_setup);
  wait_page(shell, "!" + by_id("reports-print-area"), "the report without its print copy");
  if (!outcome || !fs::exists(pdf)) return 1;

  const auto today = platform.finance().book().today();
  const auto period =
      std::get<finance_demo::Period>(finance_demo::resolve_period("last7", std::nullopt, std::nullopt, today));
  const Json report = platform.finance().book().report(period)["report"];
  const Json finance = platform.finance().book().finance(period);
  return check_pdf(pdf, report, finance, shots);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SCREENSHOTS_DIR\n", argv[0]);
    return 2;
  }
  const fs::path shots = argv[1];
  static PlatformDouble platform;
  demo::seed(platform);
  platform.start();
  static TempDir work;
  WindowOptions options;
  options.origin = platform.origin();
  options.work = work.path();
  const int exit_code = desk_window::run(std::move(options), [&shots](Desk& desk) {
    const int code = drive(desk, platform, work.path(), shots);
    std::printf("%s\n", code == 0 ? "all checks passed" : "some checks failed");
    return code;
  });
  std::error_code ec;
  fs::remove_all(work.path(), ec);
  // The double and the window's objects are left to the process's end.
  std::_Exit(exit_code);
}
