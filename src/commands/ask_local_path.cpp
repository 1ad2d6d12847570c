/*
 * Shows the dialog and sorts its outcome into a path, none or a failure.
 */
#include "commands/ask_local_path.hpp"

#include <string>

namespace commands {

Result<std::optional<std::filesystem::path>> ask_local_path(Application& app,
                                                            platform::DialogKind kind,
                                                            const platform::DialogOptions& options,
                                                            std::string_view not_local) {
  platform::Dialogs* dialogs = app.dialogs();
  if (!dialogs) return std::optional<std::filesystem::path>{};
  auto chosen = dialogs->show(kind, options);
  // A cancelled dialog skips this test and succeeds with none; a relative "mods/a.zip" fails with
  // the caller's text.
  if (chosen && !chosen->is_absolute()) return fail(std::string(not_local));
  return chosen;
}

}  // namespace commands
