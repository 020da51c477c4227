/*
 * Hands out one cached logger per module and decides where they all write. A logger copies the
 * current outputs when it is made, so changing them means replacing the shared list and then the
 * list in each cached logger. GLib messages join the same path through a handler that asks for a
 * logger by domain.
 */
#include "base/log.hpp"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <glib.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "base/files.hpp"

namespace tavrena {

namespace {
// Guards g_sinks and g_loggers.
std::mutex g_mu;
std::vector<spdlog::sink_ptr> g_sinks;
std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> g_loggers;

constexpr std::string_view kTargetRoot = "tavrena_restaurant_lib";

// The caller must hold g_mu, which cannot be locked twice by one thread. Before any configuration,
// standard output is the fallback.
std::vector<spdlog::sink_ptr>& sinks_locked() {
  if (g_sinks.empty()) g_sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
  return g_sinks;
}
}  // namespace

std::shared_ptr<spdlog::logger> logger(std::string_view module) {
  std::string name(kTargetRoot);
  if (!module.empty()) {
    name += "::";
    name += module;
  }
  // Lookup and insertion share one lock, so two threads asking for the same module get the same
  // logger.
  std::lock_guard lock(g_mu);
  auto it = g_loggers.find(name);
  if (it != g_loggers.end()) return it->second;
  auto& sinks = sinks_locked();
  auto lg = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
  lg->set_level(spdlog::level::info);
  // Flushes after each record of info or above, so little is lost if the process dies.
  lg->flush_on(spdlog::level::info);
  g_loggers.emplace(name, lg);
  return lg;
}

namespace log {

void configure(const std::optional<std::filesystem::path>& folder, std::string_view product) {
  std::vector<spdlog::sink_ptr> sinks;
  sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
  if (folder) {
    files::ensure_dir(*folder);
    try {
      const auto file = *folder / (std::string(product) + ".log");
      // At 40,000 bytes the file is rotated, and one older file is kept, so the two hold about
      // 80,000 bytes together.
      sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), kFileLimit, 1));
    } catch (const spdlog::spdlog_ex&) {
      // Without a writable log folder the program still logs to standard output.
    }
  }
  for (auto& s : sinks) {
    // Each sink owns its formatter, hence a new one per turn; the literal Z is true because the
    // pattern uses UTC.
    s->set_formatter(
        std::make_unique<spdlog::pattern_formatter>("%Y-%m-%dT%H:%M:%S.%fZ %l %n: %v", spdlog::pattern_time_type::utc));
  }
  std::lock_guard lock(g_mu);
  g_sinks = sinks;
  for (auto& [name, lg] : g_loggers) lg->sinks() = g_sinks;
}

void use_stderr() {
  auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  std::lock_guard lock(g_mu);
  // Replaces the outputs rather than adding one; a later configure would bring standard output
  // back.
  g_sinks = {sink};
  for (auto& [name, lg] : g_loggers) lg->sinks() = g_sinks;
}

namespace {
void glib_handler(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  const std::string target = domain ? domain : "glib";
  auto lg = logger(target);
  // The level is a set of bits that may carry extra flags, so it is tested by mask, not equality.
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) {
    // The message is passed as an argument, so braces in it are not read as format fields.
    lg->error("{}", message ? message : "");
  } else if (level & G_LOG_LEVEL_WARNING) {
    lg->warn("{}", message ? message : "");
  }
  // Messages below warn from the windowing, browser and credential libraries are dropped.
}
}  // namespace

void route_glib_messages() { g_log_set_default_handler(glib_handler, nullptr); }

}  // namespace log
}  // namespace tavrena
