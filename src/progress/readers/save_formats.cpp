/*
 * Builds the table of save formats by expanding the rows of a definition file inside a vector
 * initializer, and looks formats up by id. The macros below exist only for that expansion and are
 * undefined after it.
 */
#include "progress/readers/save_formats.hpp"

#include <algorithm>

#include "progress/readers/fixed_layout_readers.hpp"
#include "progress/readers/json_save_readers.hpp"
#include "progress/readers/ports/port_save_readers.hpp"
#include "progress/readers/structured_save_readers.hpp"

namespace progress {

// Each row of the table as one SaveFormat; the metrics are the generator's.
#define SAVE_READER(id, reader, sizes, folders, metrics, game_of_file_name) \
  SaveFormat{id, reader, sizes, folders, game_of_file_name},
// Fills both reader fields of SaveFormat in order, so a row sets one and leaves the other null.
#define BINARY(function) function, nullptr
#define JSON(function) nullptr, function
// Variadic because a list of ranges contains commas; with no arguments the vector is empty.
#define SIZES(...)         \
  std::vector<SizeRange> { \
    __VA_ARGS__            \
  }
#define RANGE(from, to) \
  SizeRange {           \
    from, to            \
  }
#define FOLDERS(...)           \
  std::vector<DefaultFolder> { \
    __VA_ARGS__                \
  }
#define FOLDER(game_id, variable, windows_path, base, native_path) \
  DefaultFolder {                                                  \
    game_id, variable, windows_path, NativeBase::base, native_path \
  }
#define NO_GAME_OF_FILE_NAME nullptr

std::span<const SaveFormat> save_formats() {
  // Built once on the first call and kept until the program ends, so the returned span and the
  // pointers from find_save_format stay valid.
  static const std::vector<SaveFormat> formats = {
#include "progress/readers/save_readers.def"
  };
  return formats;
}

#undef SAVE_READER
#undef BINARY
#undef JSON
#undef SIZES
#undef RANGE
#undef FOLDERS
#undef FOLDER
#undef NO_GAME_OF_FILE_NAME

const SaveFormat* find_save_format(std::string_view id) {
  const auto formats = save_formats();
  const auto found = std::ranges::find(formats, id, &SaveFormat::id);
  return found == formats.end() ? nullptr : &*found;
}

}  // namespace progress
