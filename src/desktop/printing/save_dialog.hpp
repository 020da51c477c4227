// The desktop's Save dialog: asks the person where to save a file.
#pragma once

#include <cstdint>
#include <string>

#include "base/one_shot.hpp"

namespace tavrena::desktop {

struct SaveRequest {
  std::string title;
  std::string suggested_name;
  std::string filter_name;     // "PDF fayl"
  std::string filter_pattern;  // "*.pdf"
};

struct SaveChoice {
  enum class Kind : std::uint8_t { Chosen, Cancelled, Failed };
  Kind kind = Kind::Cancelled;
  std::string path;   // the chosen file, for Chosen
  std::string error;  // the failure text, for Failed
};

// Any thread; returns at once. The dialog runs on the window's main thread, asks before it
// replaces a file, and answers once through the sender; closing it, or the window going
// away, answers Cancelled.
class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  virtual void ask(SaveRequest request, OneShot<SaveChoice>::Sender done) = 0;
};

}  // namespace tavrena::desktop
