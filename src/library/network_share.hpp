#pragma once
// Telling files on network shares from local ones. Executables and working
// folders on a share are refused: they can change under the launcher, and a
// game started from one stalls with the network.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace library {

// The file-system type that statfs reports, and for FUSE mounts the type
// named in the mount table ("fuse.sshfs" → "sshfs").
bool is_network_file_system(std::int64_t statfs_type, std::string_view fuse_subtype);

// The type field (third after " - ") of the mountinfo line whose mount point
// is the longest prefix of `path`; none when no line matches.
std::optional<std::string> mount_type_for(std::string_view mountinfo,
                                          const std::filesystem::path& path);

// statfs on an existing, resolved path; false when it cannot be asked.
bool is_on_network_share(const std::filesystem::path& resolved);

}  // namespace library
