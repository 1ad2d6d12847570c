#pragma once
// Dialogs where no window can show them: every dialog answers as dismissed,
// unless DORVO_DIALOG_ANSWERS names a JSON file holding an array, in which
// case each dialog takes the next element (a path text, or null for
// dismissed). The file is read again at each dialog, so a test may add
// answers while the program runs; once the array is used up every dialog is
// dismissed.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/dialogs.hpp"

namespace platform {

class ScriptedDialogs : public Dialogs {
 public:
  explicit ScriptedDialogs(std::filesystem::path answers) : answers_(std::move(answers)) {}
  std::optional<std::filesystem::path> show(DialogKind kind, const DialogOptions& options) override;

 private:
  std::filesystem::path answers_;
  std::mutex mutex_;
  std::size_t next_ = 0;
};

class DismissingDialogs : public Dialogs {
 public:
  std::optional<std::filesystem::path> show(DialogKind, const DialogOptions&) override {
    return std::nullopt;
  }
};

// The scripted dialogs when DORVO_DIALOG_ANSWERS is set, else none.
std::unique_ptr<Dialogs> scripted_dialogs_from_environment();

}  // namespace platform
