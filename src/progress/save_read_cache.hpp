#pragma once
// The progress check's memory of the save files it has read: per file, the
// reader's answer and the file's digest, kept while the file's size and
// modification time stay the same. In memory only; a binding change empties it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/fs.hpp"
#include "progress/readers/save_reader.hpp"
#include "runtime/result.hpp"

namespace progress {

struct SaveReadRecord {
  Result<std::vector<ProgressProfile>> result;  // reader errors are kept too
  std::string reader_id;
  std::string sha256;  // of the bytes read, 64 lower-case hexadecimal digits
  platform::FileTime modified;
  std::uint64_t size = 0;
};

using SaveReadCache = std::map<std::filesystem::path, SaveReadRecord>;  // by full path

}  // namespace progress
