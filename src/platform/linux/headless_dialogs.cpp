/*
 * Plays back dialog answers from a JSON array, one per call, with a mutex guarding the position.
 */
#include "platform/linux/headless_dialogs.hpp"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "json/reader.hpp"

namespace platform {

std::optional<std::filesystem::path> ScriptedDialogs::show(DialogKind, const DialogOptions&) {
  std::lock_guard lock(mutex_);
  // Advances before the file is read, so a call that finds no file or a bad array still uses up
  // its position.
  const std::size_t index = next_++;
  std::ifstream in(answers_, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  auto value = json::parse(text.str());
  if (!value || !value->is_array() || index >= value->size()) return std::nullopt;
  const auto& answer = (*value)[index];
  if (!answer.is_string()) return std::nullopt;
  return std::filesystem::path(answer.get<std::string>());
}

std::unique_ptr<Dialogs> scripted_dialogs_from_environment() {
  const char* file = std::getenv("DORVO_DIALOG_ANSWERS");
  // An empty variable counts as unset.
  if (!file || !*file) return nullptr;
  return std::make_unique<ScriptedDialogs>(file);
}

}  // namespace platform
