#pragma once
// Native file choosers, shown on the GTK thread while the asking task waits.
#include "platform/dialogs.hpp"

namespace platform::gtk {

class GtkDialogs : public Dialogs {
 public:
  std::optional<std::filesystem::path> show(DialogKind kind, const DialogOptions& options) override;
};

}  // namespace platform::gtk
