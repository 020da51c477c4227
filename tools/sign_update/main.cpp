// tavrena-sign-update: makes an update signing key and signs update packages.
//
//   tavrena-sign-update keygen SECRET_KEY_FILE
//       writes a new secret key (mode 0600; never into a repository) and prints the value of
//       the build setting TAVRENA_UPDATER_PUBKEY
//   tavrena-sign-update sign SECRET_KEY_FILE PACKAGE [--legacy] [--comment TEXT]
//       prints the package's signature as the update endpoint serves it (the base64 of the
//       signature file's text); prehashed unless --legacy
//   tavrena-sign-update pubkey SECRET_KEY_FILE
//       prints the TAVRENA_UPDATER_PUBKEY value of an existing key
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "signer.hpp"

namespace {

using namespace tavrena;

int usage() {
  std::cerr << "usage: tavrena-sign-update keygen SECRET_KEY_FILE\n"
               "       tavrena-sign-update sign SECRET_KEY_FILE PACKAGE [--legacy] [--comment TEXT]\n"
               "       tavrena-sign-update pubkey SECRET_KEY_FILE\n";
  return 2;
}

std::optional<signing::SigningKey> load_key(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  auto key = in ? signing::read_secret_key_text(text.str()) : std::nullopt;
  if (!key) std::cerr << "tavrena-sign-update: " << path << " is not a secret key of this tool\n";
  return key;
}

int keygen(const std::string& path) {
  const auto key = signing::make_key();
  const std::string text = signing::secret_key_text(key);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::perror(path.c_str());
    return 1;
  }
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (::close(fd) != 0 || !written) {
    std::perror(path.c_str());
    return 1;
  }
  std::cout << signing::public_key_setting(key) << "\n";
  return 0;
}

int sign(const std::string& key_path, const std::string& package, bool legacy, std::string comment) {
  const auto key = load_key(key_path);
  if (!key) return 1;
  const auto algorithm = legacy ? minisign::Algorithm::Legacy : minisign::Algorithm::Prehashed;
  if (comment.empty()) {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    comment = "timestamp:" + std::to_string(now.count()) +
              "\tfile:" + std::filesystem::path(package).filename().string() + (legacy ? "" : "\thashed");
  }
  const auto text = signing::signature_text_of_file(*key, package, algorithm, comment);
  if (!text) {
    std::cerr << "tavrena-sign-update: cannot read " << package << "\n";
    return 1;
  }
  std::cout << signing::base64(*text) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "keygen") return keygen(args[1]);
  if (args.size() == 2 && args[0] == "pubkey") {
    const auto key = load_key(args[1]);
    if (!key) return 1;
    std::cout << signing::public_key_setting(*key) << "\n";
    return 0;
  }
  if (args.size() >= 3 && args[0] == "sign") {
    bool legacy = false;
    std::string comment;
    for (std::size_t i = 3; i < args.size(); ++i) {
      if (args[i] == "--legacy") {
        legacy = true;
      } else if (args[i] == "--comment" && i + 1 < args.size()) {
        comment = args[++i];
      } else {
        return usage();
      }
    }
    return sign(args[1], args[2], legacy, comment);
  }
  return usage();
}
