#pragma once
// The path rules for every relative path that installation creates,
// verifies, copies or removes. Packages are made for Windows, so a path
// must be one that Windows could create too: no drive or stream colon, no
// device names, no reserved characters, no trailing dot or space. The
// launcher's own files in game folders (".lanternoak-" names) can never be
// created by a package or a copied user file.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/result.hpp"

namespace installation {

// Longest relative path, counted in bytes of UTF-8.
inline constexpr std::size_t MAX_ARCHIVE_PATH_BYTES = 480;
// The launcher's own files in a game folder start with these twelve bytes.
inline constexpr std::string_view SYSTEM_FILE_PREFIX = ".lanternoak-";

inline constexpr std::string_view UNSAFE_PATH = "Archive contains an unsafe Windows path.";
inline constexpr std::string_view LINKED_INSTALL_FOLDER =
    "A linked directory cannot be used for installation.";

// Backslashes become "/", a trailing "/" goes, and every component is
// checked; the result is the components joined by "/". Fails with
// UNSAFE_PATH.
Result<std::string> check_archive_path(std::string_view relative);

// An archive entry's name without its leading "." components: tar-style
// tools store "./data/x.txt" for data/x.txt, and "./" for the archive's own
// root, which comes back empty. Either separator counts; nothing else of
// the name changes, so "./../x" still meets the path rules as "../x".
std::string_view without_leading_dot_components(std::string_view name);

// A "/"-separated relative path's folder and last name: {"a/b", "c"} for
// "a/b/c", {"", "c"} for "c".
std::pair<std::string, std::string> split_parent(std::string_view path);

// `root` joined with the checked path. Every existing folder from the
// target's parent up to `root` itself must not be a link
// (LINKED_INSTALL_FOLDER); missing folders are fine, the target itself is
// not looked at.
Result<std::filesystem::path> resolve_install_path(const std::filesystem::path& root,
                                                   std::string_view relative);

}  // namespace installation
