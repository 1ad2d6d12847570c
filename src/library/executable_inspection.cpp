/*
 * Decides whether a path can serve as an executable or a working folder, and returns it resolved.
 * inspect_executable sorts by file name, checks type and size, then opens the file and takes
 * header bytes, identity and digest from that one descriptor. current_file_identity builds the
 * same kind of identity from a path, so a later value can be compared with the recorded one.
 * retain_custom_working_folder relies on lies_within to carry a folder below an old root to the
 * same place below a new one.
 */
#include "library/executable_inspection.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "library/file_digest.hpp"
#include "library/network_share.hpp"
#include "platform/fs.hpp"
#include "platform/unique_fd.hpp"

namespace library {
namespace {

bool has_exe_extension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  // Exactly three characters must follow the last dot: "game.exe1" has four and stops here, while
  // "game.exe.bak" gets past and fails on its letters.
  if (dot == std::string::npos || name.size() - dot - 1 != 3) return false;
  const char* ext = name.c_str() + dot + 1;
  // Setting bit 0x20 turns an ASCII capital into its small letter ('E' is 0x45, 'e' is 0x65), so
  // "GAME.EXE" passes whatever the locale.
  return (ext[0] | 0x20) == 'e' && (ext[1] | 0x20) == 'x' && (ext[2] | 0x20) == 'e';
}

// Each byte is widened before its shift, so a top byte of 0x80 or more does not run into the sign
// bit of an int.
std::uint32_t little_endian_u32(const unsigned char* bytes) {
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[3]) << 24;
}

constexpr const char* NOT_EXE = "Choose a Windows .exe file.";

// A program this system runs itself: an ELF file or a "#!" script, with the
// run bit for the user the launcher runs as.
bool is_native_program(int fd, const std::filesystem::path& resolved) {
  unsigned char magic[4] = {};
  const bool elf = platform::read_exactly_at(fd, 0, magic, 4) && std::memcmp(magic,
                                                                             "\x7f"
                                                                             "ELF",
                                                                             4) == 0;
  // Reads two bytes afresh, so a script shorter than the four bytes of the ELF magic is still
  // recognised.
  const bool script =
      platform::read_exactly_at(fd, 0, magic, 2) && magic[0] == '#' && magic[1] == '!';
  return (elf || script) && ::access(resolved.c_str(), X_OK) == 0;
}

FileIdentity identity_of(const struct stat& info) {
  // The values must follow the order in which FileIdentity declares its fields, as they are
  // matched by position.
  return {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::uint64_t(info.st_size),
          std::int64_t(info.st_mtim.tv_sec), std::int64_t(info.st_mtim.tv_nsec)};
}

}  // namespace

std::optional<FileIdentity> current_file_identity(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return identity_of(info);
}

// Purely lexical: links and ".." are not resolved, so "/a/b/../c" counts as inside "/a/b". Pass
// canonical paths when the real location matters.
bool lies_within(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty() && std::next(r) == root.end()) break;  // a root given with a final "/"
    // Comparing whole components keeps "/games/old2" out of "/games/old", where a text prefix
    // would match. A path that ends first, such as "/games", is outside too.
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

Result<InspectedExecutable> inspect_executable(const std::filesystem::path& path) {
  // Anything not named ".exe" may still be a native program; what it is shows
  // only in its bytes, so it goes through the same file checks first.
  const bool windows = has_exe_extension(path);
  std::error_code error;
  // The extension came from the path as given, but everything below works on the resolved target:
  // a link "play.exe" to "tool.bin" is held to the Windows checks.
  const auto resolved = std::filesystem::canonical(path, error);
  if (error) return fail(windows ? "The executable cannot be found." : NOT_EXE);
  if (is_on_network_share(resolved)) return fail("Choose a local executable, not a network share.");
  struct stat info {};
  if (::stat(resolved.c_str(), &info) != 0) return fail("The executable cannot be read.");
  // Anything but a regular file (a folder, a pipe, a device) is refused: a
  // pipe would block the reads below forever.
  if (!S_ISREG(info.st_mode) || std::uint64_t(info.st_size) > MAX_EXECUTABLE_BYTES) {
    return fail("Choose a regular executable smaller than 1 GB.");
  }
  // O_NONBLOCK keeps open() from waiting for a writer if a pipe has taken the file's place since
  // stat(). O_CLOEXEC keeps the descriptor from passing to a program started later.
  platform::UniqueFd file(::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file) return fail("The executable cannot be read.");
  struct stat opened {};
  // Asks the descriptor, not the path, so size and identity belong to the file held open even if
  // the name now leads to another.
  if (::fstat(file.get(), &opened) != 0) return fail("The executable cannot be read.");
  const auto size = std::uint64_t(opened.st_size);

  ExecutableKind kind = ExecutableKind::windows_pe;
  if (!windows) {
    if (!S_ISREG(opened.st_mode) || !is_native_program(file.get(), resolved)) return fail(NOT_EXE);
    kind = ExecutableKind::native;
  } else {
    std::array<unsigned char, 64> dos{};
    if (!platform::read_exactly_at(file.get(), 0, dos.data(), dos.size()) || dos[0] != 'M' ||
        dos[1] != 'Z') {
      return fail("This is not a Windows executable.");
    }
    // The last four bytes of the 64-byte DOS header say where the PE signature starts: 80 00 00 00
    // means offset 128.
    const std::uint32_t offset = little_endian_u32(dos.data() + 60);
    // The four signature bytes must end within the file: with 130 bytes, offset 126 passes and 127
    // fails.
    if (offset > MAX_PE_HEADER_OFFSET || std::uint64_t(offset) + 4 > size) {
      return fail("Invalid executable header.");
    }
    unsigned char signature[4] = {};
    if (!platform::read_exactly_at(file.get(), offset, signature, 4))
      return fail("Invalid executable header.");
    if (std::memcmp(signature, "PE\0\0", 4) != 0) {
      return fail("This is not a Windows PE executable.");
    }
  }
  // The digest covers the very file the checks above looked at.
  if (::lseek(file.get(), 0, SEEK_SET) != 0) return fail("The file cannot be hashed.");
  // Hashing starts at the descriptor's current offset, so the rewind has to come before this call.
  auto digest = TRY(hash_open_file_sha256(file.get()));
  // Taken before the bytes were read: a file written to while it was hashed
  // no longer matches it afterwards.
  return InspectedExecutable{resolved, std::move(digest), kind, identity_of(opened)};
}

Result<std::filesystem::path> check_local_folder(const std::filesystem::path& path) {
  std::error_code error;
  const auto resolved = std::filesystem::canonical(path, error);
  if (error) return fail("The selected folder is unavailable.");
  if (is_on_network_share(resolved)) return fail("Choose a local folder, not a network share.");
  struct stat info {};
  // canonical() has already followed the links, so lstat() looks at the folder itself; a link put
  // there since then fails the test.
  if (::lstat(resolved.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return fail("Choose a folder.");
  }
  return resolved;
}

bool is_link_path(const std::filesystem::path& path) {
  struct stat info {};
  // Only the last component counts: links among the parent folders are followed by lstat().
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

Result<std::optional<std::filesystem::path>> retain_custom_working_folder(
    const std::optional<std::filesystem::path>& working_folder,
    const std::optional<std::filesystem::path>& old_root, const std::filesystem::path& new_root) {
  if (!working_folder) return std::optional<std::filesystem::path>{};
  if (!old_root) return working_folder;
  std::error_code error;
  // If either folder cannot be resolved, its place in the old tree cannot be worked out, and the
  // setting is returned unchanged.
  const auto root = std::filesystem::canonical(*old_root, error);
  if (error) return working_folder;
  const auto folder = std::filesystem::canonical(*working_folder, error);
  if (error) return working_folder;
  if (!lies_within(folder, root)) return working_folder;
  const auto relative = folder.lexically_relative(root);
  // With root "/g/v1", the folder "/g/v1/mods/a" gives "mods/a" and moves to new_root/mods/a. The
  // root itself gives ".", which is not appended.
  const auto moved = relative == "." ? new_root : new_root / relative;
  // A folder that cannot be created is an error, with no silent return to the one in the old
  // version.
  if (!platform::local_file_system().create_folders(moved) ||
      !std::filesystem::is_directory(moved, error)) {
    return fail("Could not retain the custom working folder in the new version.");
  }
  return std::optional<std::filesystem::path>(moved);
}

}  // namespace library
