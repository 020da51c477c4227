/*
 * Decides by an exclusive file lock which process is the running copy, and uses a Unix socket
 * beside the lock only to wake that copy. The process that gets the lock replaces the socket and,
 * once listen is called, watches it from the GLib main loop; a later start connects to it instead.
 * release may run before the destructor, which then leaves the lock descriptor and the socket's
 * name alone.
 */
#include "desktop/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <glib-unix.h>
#include <glib.h>

#include "base/log.hpp"

namespace tavrena::desktop {

namespace {

// False when the path and its terminating zero do not fit in `sun_path`: with Linux's 108 bytes,
// 107 characters pass and 108 fail.
bool fill_address(sockaddr_un& addr, const std::filesystem::path& path) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string p = path.string();
  if (p.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
  return true;
}

// Knocks on the running copy's socket; a short wait covers a first copy still starting.
void knock(const std::filesystem::path& socket_path) {
  sockaddr_un addr{};
  if (!fill_address(addr, socket_path)) return;
  // Up to 20 tries with 100 ms after each failed one, about 2 seconds; after that it gives up
  // without telling the caller.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      const char msg[] = "show\n";
      (void)::send(fd, msg, sizeof msg - 1, MSG_NOSIGNAL);
      ::close(fd);
      return;
    }
    ::close(fd);
    ::usleep(100 * 1000);
  }
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::optional<std::filesystem::path>& folder,
                                                        const std::string& name, Role& role) {
  std::unique_ptr<SingleInstance> self(new SingleInstance());
  role = Role::Primary;
  if (!folder) return self;
  std::error_code ec;
  std::filesystem::create_directories(*folder, ec);
  const auto lock_path = *folder / (name + ".lock");
  self->socket_path_ = *folder / (name + ".sock");
  self->lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (self->lock_fd_ < 0) {
    logger("")->warn("single instance lock unavailable: {}", std::strerror(errno));
    return self;
  }
  // The kernel drops this lock when its holder ends, even by a crash, so a leftover lock file
  // blocks nobody. A leftover socket file would make bind fail, so it is unlinked below, once the
  // lock is held.
  if (::flock(self->lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    role = Role::Secondary;
    knock(self->socket_path_);
    return self;
  }
  ::unlink(self->socket_path_.c_str());
  sockaddr_un addr{};
  // From here on a failure leaves this process primary with the lock held but no socket, and
  // listen then does nothing.
  if (!fill_address(addr, self->socket_path_)) return self;
  self->listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (self->listen_fd_ >= 0 && (::bind(self->listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
                                ::listen(self->listen_fd_, 4) != 0)) {
    ::close(self->listen_fd_);
    self->listen_fd_ = -1;
  }
  return self;
}

SingleInstance::~SingleInstance() {
  if (source_ != 0) g_source_remove(source_);
  const bool released = released_.load();
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    // After a release the name may belong to the copy that runs now.
    if (!released) ::unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0 && !released) ::close(lock_fd_);
}

void SingleInstance::release() {
  if (released_.exchange(true)) return;
  // The listening socket stays open (the main loop may be watching it); only its name goes,
  // so that the next copy binds its own.
  if (listen_fd_ >= 0) ::unlink(socket_path_.c_str());
  // Closed last: the next copy can bind as soon as the lock goes, and an unlink after that could
  // remove its new socket.
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

void SingleInstance::listen(std::function<void()> on_second_start) {
  if (listen_fd_ < 0) return;
  callback_ = std::move(on_second_start);
  source_ = g_unix_fd_add(
      listen_fd_, G_IO_IN,
      [](gint fd, GIOCondition, gpointer data) -> gboolean {
        auto* self = static_cast<SingleInstance*>(data);
        // Accepts until the non-blocking socket has nothing pending. The connection itself is the
        // signal and its text is not read; three waiting connections run the callback three times.
        for (;;) {
          const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
          if (c < 0) break;
          ::close(c);
          if (self->callback_) self->callback_();
        }
        return G_SOURCE_CONTINUE;
      },
      this);
}

}  // namespace tavrena::desktop
