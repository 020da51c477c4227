// The printing commands: printers, paper, preferences, jobs, printing and PDF.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {
Rows printing_rows();
}
