// The Save dialog of GTK, owned by the main window.
#pragma once

#include "desktop/printing/save_dialog.hpp"

namespace tavrena::desktop::gtk {

class GtkShell;

class GtkSaveDialog final : public SaveDialog {
 public:
  explicit GtkSaveDialog(GtkShell& shell) : shell_(shell) {}
  void ask(SaveRequest request, OneShot<SaveChoice>::Sender done) override;

 private:
  GtkShell& shell_;
};

}  // namespace tavrena::desktop::gtk
