#pragma once
// Native file and folder dialogs. A dialog blocks its caller (a task thread,
// never the GUI thread) until the person chooses; none means dismissed. A
// choice that is not a local file comes back as its URI ("sftp://..."), which
// is never an absolute path.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "png"
};

enum class DialogKind { open_file, save_file, pick_folder };

struct DialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::string default_name;  // save dialogs
  std::optional<std::filesystem::path> start_folder;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual std::optional<std::filesystem::path> show(DialogKind kind,
                                                    const DialogOptions& options) = 0;
};

}  // namespace platform
