#pragma once
// The save formats of save_readers.def as the launcher uses them: the reader
// an adapter id runs, the sizes its files can have, the games' default save
// folders and the game a shared format's file name gives.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "progress/readers/save_reader.hpp"

namespace progress {

// A run of file sizes, both bounds included.
struct SizeRange {
  std::uint64_t from;
  std::uint64_t to;
};

enum class NativeBase { data, config };  // XDG_DATA_HOME or XDG_CONFIG_HOME

// A port's default save folder: under a Windows profile variable as the port
// keeps it on Windows, and under the XDG folders where its Linux build does.
struct DefaultFolder {
  std::string_view game_id;
  std::string_view variable;
  std::string_view windows_path;  // "\" separates folders
  NativeBase native_base;
  std::string_view native_path;  // "/" separates folders
};

using BinarySaveReader = Result<std::vector<ProgressProfile>> (*)(std::span<const std::uint8_t>);
using JsonSaveReader = Result<std::vector<ProgressProfile>> (*)(const json::Value&);
using GameOfFileName = std::optional<std::uint64_t> (*)(std::string_view file_name);

struct SaveFormat {
  std::string_view id;
  BinarySaveReader binary;  // exactly one of the two readers is set
  JsonSaveReader json;
  std::vector<SizeRange> sizes;  // empty: any size the progress check takes
  std::vector<DefaultFolder> folders;
  GameOfFileName game_of_file_name;  // may be null
};

// Every row of save_readers.def, in its order.
std::span<const SaveFormat> save_formats();

// The format of the adapter id, compared byte for byte, or null.
const SaveFormat* find_save_format(std::string_view id);

}  // namespace progress
