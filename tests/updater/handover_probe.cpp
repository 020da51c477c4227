// A test helper started through the handover: writes what it inherited to the file named by
// TAVRENA_PROBE_OUT: whether it leads a session of its own, what its standard input is, and
// which files it has open.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main() {
  const char* out_path = std::getenv("TAVRENA_PROBE_OUT");
  if (out_path == nullptr) return 2;
  std::string fds;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.' || std::atoi(e->d_name) == own) continue;
      fds += std::string(fds.empty() ? "" : " ") + e->d_name;
    }
    ::closedir(d);
  }
  char stdin_target[256] = {};
  const ssize_t n = ::readlink("/proc/self/fd/0", stdin_target, sizeof stdin_target - 1);
  std::ofstream out(std::string(out_path) + ".tmp");
  out << "session-leader " << (::getsid(0) == ::getpid() ? "yes" : "no") << "\n"
      << "stdin " << (n > 0 ? stdin_target : "?") << "\n"
      << "fds " << fds << "\n";
  out.close();
  std::rename((std::string(out_path) + ".tmp").c_str(), out_path);
  return 0;
}
