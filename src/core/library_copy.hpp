#pragma once
// What a folder below the library reads of a game's library entry: where its
// copy lies and whether the launcher manages it.
#include <filesystem>
#include <optional>

namespace core {

struct LibraryCopy {
  std::optional<std::filesystem::path> working_directory;  // none: the executable's folder
  std::filesystem::path executable;
  bool managed = false;  // a managed installation, not an imported copy
};

}  // namespace core
