// Installing the update the last check found. On Linux the package is the program's
// new executable, signed as a whole: it is streamed into a file beside the running program,
// checked (signature, a program for this machine, the offered version and newer than this
// one), and only then put in the running program's place, after which the new program starts
// and this one ends. Any failure before that leaves the program file and the live desk as
// they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/errors.hpp"
#include "base/records.hpp"
#include "updater/update_check.hpp"
#include "updater/update_store.hpp"

namespace tavrena {

class EventSink;
namespace desktop {
class ProcessHandover;
}

inline constexpr std::string_view kAnswerOrdersFirst = "Avval yangi buyurtmalarga javob bering, keyin yangilang.";
inline constexpr std::string_view kCheckFirst = "Avval yangilanishni tekshiring.";

// What installing touches of the live desk.
struct DeskControl {
  std::function<std::uint32_t()> waiting_orders;  // new orders that wait for an answer
  std::function<void()> silence;                  // stops the live-events stream and resets the order alerts
};

// The progress event's payload: the bytes arrived, of how many when the platform said.
struct UpdateProgress {
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;
  static constexpr auto fields() {
    using R = UpdateProgress;
    using records::field;
    return std::tuple{field("downloaded", &R::downloaded), field("total", &R::total)};
  }
};

// ".<program's file name>.update-", how the file an arriving package is written to begins; six
// letters or digits follow.
std::string package_file_prefix(const std::filesystem::path& program);
// Removes the package files beside `program` that an install ended mid-way (a killed download)
// left behind: regular files named by package_file_prefix and six letters or digits, nothing
// else. Call with the single-instance lock held, so no install of a running copy is under way.
// Answers how many were removed.
std::size_t remove_stale_package_files(const std::filesystem::path& program);

// Whether this copy of the program may replace itself. It writes only beside a program the
// user's own install put in a folder the user can write: a package build (the package manager
// updates it) never, nor a program in a folder the user cannot write (a system-wide install).
enum class SelfUpdate : std::uint8_t { Enabled, PackageBuild, FolderNotWritable };
SelfUpdate self_update(bool package_build, const std::filesystem::path& program);
// Why, for the log.
std::string_view self_update_text(SelfUpdate state);

// Answers only when `handover` did not end the process (a fake), or with the failure.
Status<> install_update(UpdateStore& store, const UpdaterSettings& settings, const DeskControl& desk, EventSink& events,
                        desktop::ProcessHandover* handover);

}  // namespace tavrena
