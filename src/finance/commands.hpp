// The finance commands: the finance page, period reports and their export.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {
Rows finance_rows();
}
