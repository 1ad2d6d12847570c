#pragma once
// The local document store: every versioned JSON document goes to disk and
// back through these two operations.
//
// Saving writes the pretty text, as it is made, to the temporary name beside
// the target (its extension replaced by "json.tmp"), flushes it to the disk,
// moves it over the target in one step and flushes the folder; a crash at
// any moment leaves the old or the new document, never a torn one. Beside
// the data folder's documents the temporary name is the launcher's own, and
// whatever else stands there is cleared before the save (see
// TemporaryName). A save
// is measured against the cap its document is read with: text that the
// next start would refuse is never stored, and a failed save takes its
// temporary file away again. Loading
// reads a regular file of at most `limit` bytes (links and folders refused,
// never followed) and parses it strictly. The store keeps no state and takes
// no lock; each failure has one fixed text, the system's error is dropped.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "platform/fs.hpp"
#include "runtime/result.hpp"

namespace documents {

inline constexpr std::string_view INVALID_LOCAL_DATA_FOLDER = "Invalid local data folder.";
inline constexpr std::string_view LOCAL_DATA_FOLDER_NOT_WRITABLE =
    "The local data folder is not writable.";
inline constexpr std::string_view COULD_NOT_ENCODE_LOCAL_DATA = "Could not encode local data.";
inline constexpr std::string_view COULD_NOT_SAVE_LOCAL_DATA = "Could not save local data.";
inline constexpr std::string_view COULD_NOT_FLUSH_LOCAL_DATA = "Could not flush local data.";
inline constexpr std::string_view COULD_NOT_REPLACE_LOCAL_DATA_FILE =
    "Could not replace the local data file.";
inline constexpr std::string_view LOCAL_DATA_FILE_UNAVAILABLE =
    "The local data file is unavailable.";
inline constexpr std::string_view LOCAL_DATA_FILE_TOO_LARGE =
    "The local data file exceeds its size limit.";
inline constexpr std::string_view COULD_NOT_READ_LOCAL_DATA = "Could not read local data.";
inline constexpr std::string_view LOCAL_DATA_UNREADABLE =
    "Local data could not be read. Keep a copy before repairing it.";

// The temporary file of a save: `target` with its extension replaced by
// "json.tmp" ("a-v1.json" → "a-v1.json.tmp", "b.txt" → "b.json.tmp",
// "c" → "c.json.tmp").
std::filesystem::path temporary_path(const std::filesystem::path& target);

// Whose the temporary name beside a target is. Beside the data folder's
// documents it is the launcher's own: a link (itself, never what it leads
// to), a FIFO or another special entry, an empty folder, or a file whose
// bytes another name shares (only this name goes) there is what a crash or
// a stray hand left, and the save takes it away first, so it cannot block
// every save of that document. A regular file of its own stays to be
// reused. What cannot be taken away (a folder that holds anything, its
// entries untouched) fails the save with in_the_way_warning(), which names
// it. Beside a file the user chose, whatever stands at the name is the
// user's and stays; a save it blocks names it the same way.
enum class TemporaryName { own, users };

// Every save takes `limit`, the cap its document is read with: a text of
// more bytes fails with "The local data file exceeds its size limit." and
// leaves the target as it was. Whatever failure comes after the temporary
// file was opened, the temporary file is removed again.

// The save steps for a text made while it is written (`produce` failing is
// "Could not encode local data."): what save_local_document uses, so a large
// document is written through one small buffer and measured as it goes.
Status save_document_streamed(const std::filesystem::path& target,
                              const platform::ByteProducer& produce, std::uint64_t limit,
                              platform::FileSystem& fs = platform::local_file_system(),
                              TemporaryName whose = TemporaryName::own);

// The save steps for a text already written.
Status save_document_text(const std::filesystem::path& target, std::string_view text,
                          std::uint64_t limit,
                          platform::FileSystem& fs = platform::local_file_system(),
                          TemporaryName whose = TemporaryName::own);

// What the start-up sweep did at the documents' temporary names.
struct LeftoverSweep {
  std::vector<std::filesystem::path> removed;
  // What could not be taken away (a folder that holds anything, an entry
  // the folder's rights keep): every save of its document fails until the
  // user moves it.
  std::vector<std::filesystem::path> in_the_way;
};

// Start-up, before anything is saved: clears the temporary name of each of
// `documents` (paths of the documents themselves) of what a killed save or
// a stray hand left: a file, a link (itself, never what it leads to), a
// FIFO or another special entry, an empty folder. A folder that holds
// anything stays, its entries untouched.
LeftoverSweep remove_leftover_temporary_files(
    const std::vector<std::filesystem::path>& documents,
    platform::FileSystem& fs = platform::local_file_system());

// A failure's text followed by what stands in the way and where:
// "<failure> Something is in the way at <path>; move it elsewhere." (paths
// joined by " and at ", "them" for more than one).
std::string in_the_way_text(std::string_view failure,
                            const std::vector<std::filesystem::path>& in_the_way);

// The store's text for temporary names that stay in the way: the text of a
// save that cannot open its temporary file, then where to look. What a save
// fails with when its temporary name is blocked, and the Core's warning for
// what the start-up sweep could not clear.
std::string in_the_way_warning(const std::vector<std::filesystem::path>& in_the_way);

// The read steps up to the bytes: metadata without following links, the
// refusal of links, folders and files over `limit`, the read itself.
Result<std::string> read_document_bytes(
    const std::filesystem::path& path, std::uint64_t limit,
    const platform::FileSystem& fs = platform::local_file_system());

// `limit` is the cap the document's loader reads it with.
template <class T>
Status save_local_document(const std::filesystem::path& target, const T& document,
                           std::uint64_t limit,
                           platform::FileSystem& fs = platform::local_file_system(),
                           TemporaryName whose = TemporaryName::own) {
  return save_document_streamed(
      target,
      [&](const platform::ByteSink& sink) {
        return json::stream_text(document, json::Form::pretty, sink);
      },
      limit, fs, whose);
}

template <class T>
Result<T> load_local_document(const std::filesystem::path& path, std::uint64_t limit,
                              const platform::FileSystem& fs = platform::local_file_system()) {
  const auto bytes = TRY(read_document_bytes(path, limit, fs));
  auto document = json::read_text<T>(bytes);
  if (!document) return fail(std::string(LOCAL_DATA_UNREADABLE));
  return std::move(*document);
}

}  // namespace documents
