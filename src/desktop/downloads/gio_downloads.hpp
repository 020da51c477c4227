// The desktop's Downloads folder and file manager through GLib and GIO: the folder is the
// XDG user directory for downloads (falling back to ~/Downloads); a file is revealed with
// org.freedesktop.FileManager1.ShowItems on the session bus, and where no file manager answers
// there, its folder is opened with the desktop's default handler. No command line is built.
#pragma once

#include <chrono>
#include <memory>

#include "desktop/downloads/downloads.hpp"

namespace tavrena::desktop {

// How long a file manager may take to answer ShowItems before the request is given up.
inline constexpr std::chrono::milliseconds kShowItemsTimeout{10000};

std::shared_ptr<Downloads> make_gio_downloads();

// The file's URI (percent-encoded) as ShowItems receives it; none when the path has no URI.
std::optional<std::string> file_uri(const std::filesystem::path& path);

}  // namespace tavrena::desktop
