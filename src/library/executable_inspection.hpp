#pragma once
// The gate every executable passes before the launcher records, rolls back,
// verifies or starts it: a local regular file of bounded size that is either
// a Windows PE executable (".exe") or a native program of this system (an ELF
// file or a "#!" script with the run bit), identified by its SHA-256.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "runtime/result.hpp"

namespace library {

inline constexpr std::uint64_t MAX_EXECUTABLE_BYTES = 1'073'741'824;
inline constexpr std::uint32_t MAX_PE_HEADER_OFFSET = 1'048'576;
inline constexpr std::size_t HASH_CHUNK_BYTES = 65'536;

enum class ExecutableKind { windows_pe, native };

// Which file a check looked at. The same device, inode, size and
// modification time later on mean the same, unchanged file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::int64_t modified_nanoseconds = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct InspectedExecutable {
  std::filesystem::path path;  // absolute, every link resolved
  std::string sha256;          // 64 lower-case hexadecimal digits
  ExecutableKind kind = ExecutableKind::windows_pe;
  FileIdentity identity;  // of the descriptor that was hashed
};

Result<InspectedExecutable> inspect_executable(const std::filesystem::path& path);

// The identity of what `path` names now (links followed); none when it
// cannot be read.
std::optional<FileIdentity> current_file_identity(const std::filesystem::path& path);

// The file's SHA-256 as 64 lower-case hexadecimal digits, read in
// HASH_CHUNK_BYTES pieces.
Result<std::string> hash_file_sha256(const std::filesystem::path& path);

// A working folder: resolved, local and an existing folder.
Result<std::filesystem::path> check_local_folder(const std::filesystem::path& path);

// True when the path itself is a symbolic link (false when it cannot be read).
bool is_link_path(const std::filesystem::path& path);

// A working folder inside the old version folder moves to the same place in
// the new one (created there); any other folder stays as it is.
Result<std::optional<std::filesystem::path>> retain_custom_working_folder(
    const std::optional<std::filesystem::path>& working_folder,
    const std::optional<std::filesystem::path>& old_root, const std::filesystem::path& new_root);

// Component-wise: `path` is `root` or lies below it.
bool lies_within(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace library
