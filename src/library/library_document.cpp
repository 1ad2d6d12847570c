/*
 * Checks a library document in memory against its limits and formats, changing nothing.
 * check_library_document tests version and entry count first, then puts each entry through
 * is_valid_stored_entry, and the first failure rejects the whole document.
 */
#include "library/library_document.hpp"

#include "library/launch_arguments.hpp"
#include "text/game_id.hpp"
#include "text/hex_digest.hpp"

namespace library {

bool is_custom_game_id(std::string_view game_id) {
  return game_id.starts_with(CUSTOM_GAME_ID_PREFIX);
}

bool are_valid_launch_arguments(const std::vector<std::string>& arguments) {
  if (arguments.size() > MAX_LAUNCH_ARGUMENTS) return false;
  for (const auto& argument : arguments) {
    if (argument.size() > MAX_LAUNCH_ARGUMENT_BYTES) return false;
    // A std::string can hold a NUL, but a C string ends at it, so the rest of such an argument
    // would be lost when passed on.
    if (argument.find('\0') != std::string::npos) return false;
  }
  return true;
}

bool is_valid_stored_entry(std::string_view key, const Entry& entry) {
  return text::is_well_formed_game_id(key) && entry.game_id == key &&
         text::is_sha256_hex(entry.sha256) && are_valid_launch_arguments(entry.arguments);
}

Status check_library_document(const LibraryDocument& document) {
  if (document.version != LIBRARY_DOCUMENT_VERSION || document.entries.size() > MAX_LIBRARY_ENTRIES)
    return fail(std::string(UNSUPPORTED_LIBRARY));
  for (const auto& [key, entry] : document.entries)
    if (!is_valid_stored_entry(key, entry)) return fail(std::string(INVALID_LIBRARY_ENTRY));
  return {};
}

Status check_entry_limit(const Entries& entries, std::string_view game_id) {
  // The lookup needs a std::string because the map's default ordering does not accept a
  // string_view.
  if (entries.size() >= MAX_LIBRARY_ENTRIES && !entries.contains(std::string(game_id)))
    return fail(std::string(LIBRARY_LIMIT_REACHED));
  return {};
}

}  // namespace library
