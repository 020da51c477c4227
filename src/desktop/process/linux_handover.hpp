// The handover on Linux: /proc/self/exe, posix_spawn and _exit.
#pragma once

#include <functional>
#include <memory>

#include "desktop/process/handover.hpp"

namespace tavrena::desktop {

// `release_instance` lets go of the single-instance lock (the composition owns it).
std::unique_ptr<ProcessHandover> make_linux_handover(std::function<void()> release_instance);

}  // namespace tavrena::desktop
