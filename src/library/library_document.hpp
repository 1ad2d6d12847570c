#pragma once
// The user's game library (library-v1.json): one entry per game, keyed by
// game id, and the rules every loaded document obeys.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "library/installed_version.hpp"
#include "runtime/result.hpp"

namespace library {

inline constexpr std::size_t MAX_LIBRARY_ENTRIES = 500;
inline constexpr std::uint64_t MAX_LIBRARY_FILE_BYTES = 268'435'456;
inline constexpr std::uint32_t LIBRARY_DOCUMENT_VERSION = 1;

// Ids the core makes for games added by their executable alone.
inline constexpr std::string_view CUSTOM_GAME_ID_PREFIX = "custom-";

inline constexpr std::string_view UNSUPPORTED_LIBRARY = "Unsupported library version or size.";
inline constexpr std::string_view INVALID_LIBRARY_ENTRY =
    "The local library contains an invalid entry.";
// What launching or rolling back a game whose uninstall stopped part-way
// answers: its versions may have lost files.
inline constexpr std::string_view UNINSTALL_INTERRUPTED =
    "This game's uninstall was interrupted. Finish the uninstall or repair the game first.";
inline constexpr std::string_view LIBRARY_LIMIT_REACHED =
    "The local library limit is 500 executable shortcuts.";

// One library entry.
struct Entry {
  std::string game_id;
  std::string title;
  std::filesystem::path executable;
  std::string sha256;          // of the executable; stored files may hold upper case
  std::uint64_t added_at = 0;  // 0: unknown
  std::vector<std::string> arguments;
  std::optional<std::filesystem::path> working_directory;  // none: the executable's folder
  std::string version_label;
  bool custom = false;
  std::optional<ManagedInstallation> managed;
  // Set and saved before an uninstall deletes its first file, cleared only
  // with the entry itself: an entry that still holds it after the uninstall
  // has stopped lost some of its files on the way.
  bool uninstall_started = false;

  friend bool operator==(const Entry&, const Entry&) = default;
};

using Entries = std::map<std::string, Entry>;  // by game id, in byte order

struct LibraryDocument {
  std::uint32_t version = LIBRARY_DOCUMENT_VERSION;
  Entries entries;

  friend bool operator==(const LibraryDocument&, const LibraryDocument&) = default;
};

// True for an id that begins with "custom-".
bool is_custom_game_id(std::string_view game_id);

// At most MAX_LAUNCH_ARGUMENTS arguments, each at most MAX_LAUNCH_ARGUMENT_BYTES
// bytes and without a NUL character.
bool are_valid_launch_arguments(const std::vector<std::string>& arguments);

// The rules a stored entry obeys under its key: a well-formed game id equal
// to the entry's own, a 64-digit hexadecimal sha256 (either case) and valid
// launch arguments.
bool is_valid_stored_entry(std::string_view key, const Entry& entry);

// A loaded document: version 1 and at most 500 entries (UNSUPPORTED_LIBRARY),
// then every entry in game-id order (INVALID_LIBRARY_ENTRY for the first that
// breaks a rule).
Status check_library_document(const LibraryDocument& document);

// Adding `game_id` keeps the library within its limit: replacing a held
// game is always allowed, a new one only below 500 (LIBRARY_LIMIT_REACHED).
Status check_entry_limit(const Entries& entries, std::string_view game_id);

}  // namespace library

template <>
struct json::Record<library::Entry> {
  using E = library::Entry;
  static constexpr std::string_view name = "Entry";
  static constexpr auto fields = std::make_tuple(
      json::required("gameId", &E::game_id), json::required("title", &E::title),
      json::required("executable", &E::executable), json::required("sha256", &E::sha256),
      json::defaulted("addedAt", &E::added_at), json::defaulted("arguments", &E::arguments),
      json::defaulted("workingDirectory", &E::working_directory),
      json::defaulted("versionLabel", &E::version_label), json::defaulted("custom", &E::custom),
      json::defaulted("managed", &E::managed),
      json::defaulted("uninstallStarted", &E::uninstall_started));
};

template <>
struct json::Record<library::LibraryDocument> {
  using D = library::LibraryDocument;
  static constexpr std::string_view name = "Document";
  static constexpr auto fields = std::make_tuple(json::required("version", &D::version),
                                                 json::required("entries", &D::entries));
};
