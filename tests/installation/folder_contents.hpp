#pragma once
// What a folder holds, to compare before and after a removal.
#include <filesystem>
#include <map>
#include <string>

#include "support/installation_run.hpp"

namespace test_support {

// Every regular file below the folder with its bytes, links never followed.
inline std::map<std::string, std::string> files_with_bytes(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (e.symlink_status().type() == std::filesystem::file_type::regular)
      files[e.path().string()] = install_run::read(e.path());
  }
  return files;
}

}  // namespace test_support
