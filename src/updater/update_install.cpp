/*
 * Replaces the running executable with a downloaded one and hands over to it. install_update keeps
 * a fixed order: download fills a PackageFile and an Arrival, verify_signature and check_package
 * judge them, and then the file is sealed, renamed over the program and started. PackageFile
 * deletes its file on an early return; only a successful rename stops that. verify_signature must
 * come before seal, which closes the descriptor it may map. Separately, remove_stale_package_files
 * clears what a killed process left, recognising files by the name PackageFile gives them.
 */
#include "updater/update_install.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "updater/event_names.hpp"
#include "base/files.hpp"
#include "base/log.hpp"
#include "events/event_sink.hpp"
#include "desktop/process/handover.hpp"
#include "updater/minisign.hpp"
#include "updater/update_file_checks.hpp"
#include "updater/transfer.hpp"

namespace tavrena {

namespace {

// Redirects are followed at hops 0 to 4; a sixth answer that still redirects is reported as a
// failed download status.
constexpr int kMaxRedirects = 5;

using Clock = std::chrono::steady_clock;

UpdateFailure connection(std::string cause) { return {UpdateFailureKind::Connection, std::move(cause)}; }
UpdateFailure signature(std::string cause) { return {UpdateFailureKind::Signature, std::move(cause)}; }

std::string errno_text(int err) { return std::strerror(err); }

// The package on its way: a file of its own beside the program, removed unless it was put in
// the program's place.
class PackageFile {
 public:
  // The file lies in the program's own folder because rename() works only within one filesystem.
  // mkostemp rewrites the X's in the name itself, so the text must be mutable and holds the final
  // path afterwards. The new file is open to its owner alone until seal sets the mode.
  static Result<PackageFile, UpdateFailure> create(const std::filesystem::path& program) {
    std::string name = (program.parent_path() / (package_file_prefix(program) + "XXXXXX")).string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
      return UpdateFailure::other("cannot write beside the program in " + program.parent_path().string() + ": " +
                                  errno_text(errno));
    }
    return PackageFile(fd, name);
  }
  // The moved-from object is emptied by hand, or its destructor would close the descriptor and
  // delete the file that the new owner still uses.
  PackageFile(PackageFile&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)) {
    o.fd_ = -1;
    o.path_.clear();
  }
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;
  PackageFile& operator=(PackageFile&&) = delete;
  ~PackageFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  const std::filesystem::path& path() const { return path_; }
  int fd() const { return fd_; }

  // An error text, or none.
  std::optional<std::string> write(std::string_view bytes) { return files::write_all(fd_, bytes); }

  // Gives it the program's permissions and puts it on the disk for good.
  std::optional<std::string> seal(mode_t mode) {
    // fsync comes before the rename in move_over; otherwise a power cut could leave the program's
    // name on a file whose contents never reached the disk.
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) return errno_text(errno);
    const int fd = fd_;
    // Given up before close(), which must not be tried twice even when it fails; the destructor
    // then has only the path to remove.
    fd_ = -1;
    if (::close(fd) != 0) return errno_text(errno);
    return std::nullopt;
  }

  // Puts it in place of `target` at once; afterwards nothing removes it.
  std::optional<std::string> move_over(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno_text(errno);
    path_.clear();
    return std::nullopt;
  }

 private:
  PackageFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::filesystem::path path_;
};

// The letters mkostemp puts in place of "XXXXXX".
bool temporary_suffix(std::string_view s) {
  return s.size() == 6 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

// Everything learnt about the package while it arrives.
struct Arrival {
  std::optional<std::uint64_t> total;
  std::uint64_t downloaded = 0;
  minisign::FileDigest digest;
  ElfHeaderCheck elf;
  VersionMarkerScan markers;
};

// Streams the package from `url` (following https redirects) into `file`, with a progress
// event per piece.
Status<UpdateFailure> download(const std::string& start_url, const UpdaterSettings& s, PackageFile& file,
                               Arrival& arrival, EventSink& events) {
  auto client = updater_transfer::make_client(s);
  if (!client) return UpdateFailure::other("no HTTP client for the download");
  std::string url = start_url;
  for (int hop = 0;; ++hop) {
    // Asked again at every hop, so an https address cannot redirect to one that would be refused
    // as a start address.
    if (!updater_transfer::address_allowed(url, s.allow_loopback_http)) {
      return UpdateFailure::other("the package address " + url + " is not https");
    }
    std::uint16_t status = 0;
    std::optional<std::string> location;
    bool over_cap = false;
    std::optional<std::string> write_error;
    bool stalled = false;
    // Starts before the request, so waiting for the first piece counts towards the stall limit
    // too.
    auto last_bytes_at = Clock::now();

    http::Request request;
    request.url = url;
    request.headers = {{"Accept", "application/octet-stream"}};
    request.timeout = s.download_limit;
    request.on_head = [&](const http::Response& head) {
      status = head.status;
      location = head.header("location");
      if (status < 200 || status > 299) return;
      if (auto len = head.header("content-length")) arrival.total = updater_transfer::content_length(*len);
      if (arrival.total && *arrival.total > s.package_cap) over_cap = true;
    };
    request.on_chunk = [&](std::string_view piece) {
      // Only a successful answer's body is the package; anything else is not read.
      if (status < 200 || status > 299 || over_cap) return false;
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size());
      // Counts the real bytes as well, since the length header may be missing or too small. The
      // piece that would cross the cap is refused whole; a package of exactly the cap passes.
      if (arrival.downloaded + bytes.size() > s.package_cap) {
        over_cap = true;
        return false;
      }
      // Written first: the count, the digest and both checks then cover only pieces the file has
      // accepted, and so describe what it holds.
      if ((write_error = file.write(piece))) return false;
      arrival.downloaded += bytes.size();
      arrival.digest.update(bytes);
      arrival.elf.update(bytes);
      arrival.markers.update(bytes);
      last_bytes_at = Clock::now();
      events.emit(updater_events::kUpdateProgress, UpdateProgress{arrival.downloaded, arrival.total});
      return true;
    };
    request.should_abort = [&] {
      // Stops an answer whose announced length is over the cap even if no piece has arrived yet.
      if (over_cap) return true;
      stalled = Clock::now() - last_bytes_at > s.stall_limit;
      return stalled;
    };

    const auto outcome = client->perform(request);
    const auto* response = std::get_if<http::Response>(&outcome);
    if (response == nullptr) return connection("the package could not be downloaded from " + url);
    if (status >= 300 && status <= 399 && location && hop < kMaxRedirects) {
      auto next = updater_transfer::resolve_location(url, *location);
      if (!next) return UpdateFailure::other("the package's redirect to \"" + *location + "\" does not read");
      url = std::move(*next);
      continue;
    }
    if (status < 200 || status > 299) {
      return UpdateFailure{UpdateFailureKind::DownloadStatus,
                           "the package download answered " + std::to_string(status)};
    }
    // The causes noted by the callbacks are read before body_error, so a full disk or an oversized
    // package is not blamed on the connection.
    if (over_cap) return UpdateFailure::other("the package is larger than " + std::to_string(s.package_cap) + " bytes");
    if (write_error) return UpdateFailure::other("the package could not be written: " + *write_error);
    if (stalled) return connection("the package download stalled");
    if (response->body_error) return connection("the package download broke off");
    if (arrival.total && *arrival.total != arrival.downloaded) return connection("the package arrived incomplete");
    return Done{};
  }
}

Status<UpdateFailure> verify_signature(const FoundUpdate& update, const UpdaterSettings& s, const PackageFile& file,
                                       Arrival& arrival) {
  const auto key = minisign::parse_public_key_base64(s.pubkey);
  if (!key) return signature("the configured public key does not read");
  const auto sig = minisign::parse_signature_base64(update.signature);
  if (!sig) return signature("the package's signature does not read");
  minisign::Failure failure;
  if (sig->algorithm == minisign::Algorithm::Prehashed) {
    failure = minisign::verify_digest(*key, *sig, arrival.digest.finish());
  } else {
    // The legacy form signs the bytes themselves: read them from the file, not into memory.
    const auto size = static_cast<std::size_t>(arrival.downloaded);
    // mmap refuses a length of 0, so an empty package is verified as an empty span, with no
    // mapping to undo.
    void* map = size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd(), 0);
    if (map == MAP_FAILED) return UpdateFailure::other("the package cannot be read back: " + errno_text(errno));
    failure = minisign::verify(*key, *sig, std::span(static_cast<const std::uint8_t*>(map), size));
    if (map != nullptr) ::munmap(map, size);
  }
  if (failure) return signature("the package's signature does not verify: " + *failure);
  return Done{};
}

// A valid signature does not say that the file suits this machine or is the one offered. With
// 1.4.0 offered, a signed package marked 1.3.0 fails the first comparison; if 1.3.0 is offered to
// a running 1.3.0, the second one refuses it.
Status<UpdateFailure> check_package(const FoundUpdate& update, const UpdaterSettings& s, const Arrival& arrival) {
  if (auto not_a_program = arrival.elf.verdict())
    return UpdateFailure::other("the package is not a program for this machine: " + *not_a_program);
  const auto& versions = arrival.markers.versions();
  // The set holds distinct texts: the same marker twice counts as one, while no marker or two
  // different ones leave the version undecided.
  if (versions.size() != 1) {
    return UpdateFailure::other("the package carries " + std::to_string(versions.size()) +
                                " version marks instead of one");
  }
  const std::string& marked = *versions.begin();
  const auto version = parse_semver(marked);
  if (!version || compare(*version, update.version) != 0) {
    return UpdateFailure::other("the package is version " + marked + ", not the offered " + update.version_text);
  }
  const auto current = parse_semver(s.current_version);
  if (current && compare(*version, *current) <= 0) {
    return UpdateFailure::other("the package's version " + marked + " is not newer than " + s.current_version);
  }
  return Done{};
}

// A rename is recorded in the folder, so the folder is synced too. This is best effort: the new
// program is already in place, and a failure here does not undo that.
void sync_folder(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

SelfUpdate self_update(bool package_build, const std::filesystem::path& program) {
  if (package_build) return SelfUpdate::PackageBuild;
  // As this process's own user (its effective ids), as the install will write.
  const auto folder = program.parent_path().empty() ? std::filesystem::path(".") : program.parent_path();
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0) return SelfUpdate::FolderNotWritable;
  return SelfUpdate::Enabled;
}

std::string_view self_update_text(SelfUpdate state) {
  switch (state) {
    case SelfUpdate::PackageBuild: return "this copy is the Debian package's, which the package manager updates";
    case SelfUpdate::FolderNotWritable:
      return "this copy's folder cannot be written by its user (a system-wide install)";
    case SelfUpdate::Enabled: break;
  }
  return "this copy updates itself";
}

std::string package_file_prefix(const std::filesystem::path& program) {
  std::string prefix = ".";
  prefix += program.filename().string();
  prefix += ".update-";
  return prefix;
}

// Walks the program's folder once. An error in opening or advancing ends the walk quietly, and the
// files removed so far are still counted.
std::size_t remove_stale_package_files(const std::filesystem::path& program) {
  const std::string prefix = package_file_prefix(program);
  std::size_t removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(program.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The prefix test must come first: substr would throw for a name shorter than the prefix.
    if (!name.starts_with(prefix) || !temporary_suffix(std::string_view(name).substr(prefix.size()))) continue;
    // Not through a link: only a file of its own is what an install left.
    std::error_code type_error;
    // is_regular_file follows links, so a link to a regular file is left alone only because of the
    // second test.
    if (!it->is_regular_file(type_error) || it->is_symlink(type_error)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

// A failure up to and including move_over leaves the program file as it was, and PackageFile's
// destructor clears the download. A null handover is refused as a program that cannot be found, so
// its later uses need no test.
Status<> install_update(UpdateStore& store, const UpdaterSettings& settings, const DeskControl& desk, EventSink& events,
                        desktop::ProcessHandover* handover) {
  // Asked before take_found, so a refusal because of waiting orders keeps the found update for the
  // next try.
  if (desk.waiting_orders() > 0) return invalid_input(kAnswerOrdersFirst);
  // Taken out, not copied: after any later failure a new check is needed, and two calls cannot
  // install the same find.
  auto update = store.take_found();
  if (!update) return invalid_input(kCheckFirst);
  auto fail = [](UpdateFailure f) -> Status<> { return update_failed(f); };

  const auto program = handover ? handover->running_program() : std::nullopt;
  if (!program) return fail(UpdateFailure::other("the running program's file cannot be found"));
  struct stat program_stat {};
  if (::stat(program->c_str(), &program_stat) != 0) {
    return fail(
        UpdateFailure::other("the running program " + program->string() + " cannot be read: " + errno_text(errno)));
  }
  // A package build, or a folder this user cannot write (a system-wide install), is updated by
  // the package manager: nothing is downloaded or written.
  if (const auto state = self_update(settings.package_build, *program); state != SelfUpdate::Enabled) {
    return fail(UpdateFailure::other(std::string(self_update_text(state))));
  }
  auto file = PackageFile::create(*program);
  if (!file) return fail(file.error());

  Arrival arrival;
  if (auto got = download(update->url, settings, *file, arrival, events); !got) return fail(got.error());
  if (auto verified = verify_signature(*update, settings, *file, arrival); !verified) return fail(verified.error());
  if (auto fits = check_package(*update, settings, arrival); !fits) return fail(fits.error());
  // The mask drops the file-type bits of st_mode and keeps the permissions with the set-id and
  // sticky bits: 0100755 becomes 0755.
  if (auto err = file->seal(program_stat.st_mode & 07777))
    return fail(UpdateFailure::other("the package could not be saved: " + *err));

  logger("module_commands")->info("update {} downloaded and verified; installing", update->version_text);
  // The live desk is untouched until here, so a failed download or check does not interrupt its
  // events or alerts.
  desk.silence();
  if (auto err = file->move_over(*program)) {
    return fail(UpdateFailure::other("the package could not replace " + program->string() + ": " + *err));
  }
  sync_folder(program->parent_path());
  // Given up before the start below, as the old and the new process run side by side until
  // exit_process.
  handover->release_instance();
  if (auto err = handover->start_detached(*program)) {
    // The new version is in place and starts next time; this copy goes on meanwhile.
    return fail(UpdateFailure::other("the new version was installed but could not be started: " + *err));
  }
  logger("module_commands")->info("update {} installed; the new version starts", update->version_text);
  handover->exit_process(0);
  return Done{};
}

}  // namespace tavrena
