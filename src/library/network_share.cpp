/*
 * Decides whether a path lies on a network file system. The type number from statfs settles it
 * except for FUSE, where local and remote file systems share one number. For those, the mount
 * table is searched for the mount holding the path, and its type name is looked up in a list of
 * remote ones.
 */
#include "library/network_share.hpp"

#include <sys/vfs.h>

#include <array>
#include <fstream>
#include <sstream>

#include "library/executable_inspection.hpp"

namespace library {
namespace {

constexpr std::int64_t NFS_MAGIC = 0x6969;
constexpr std::int64_t SMB_MAGIC = 0x517B;
constexpr std::int64_t CIFS_MAGIC = 0xFF534D42;
constexpr std::int64_t SMB2_MAGIC = 0xFE534D42;
constexpr std::int64_t AFS_MAGIC = 0x5346414F;
constexpr std::int64_t CODA_MAGIC = 0x73757245;
constexpr std::int64_t NCP_MAGIC = 0x564C;
constexpr std::int64_t CEPH_MAGIC = 0x00C36400;
constexpr std::int64_t FUSE_MAGIC = 0x65735546;

// FUSE file systems that reach a remote machine.
constexpr std::array<std::string_view, 7> REMOTE_FUSE = {
    "sshfs", "rclone", "s3fs", "curlftpfs", "gvfsd-fuse", "davfs", "gcsfuse"};

// Mount points in mountinfo escape blanks and backslashes as octal.
std::string unescape_mount_field(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash counts as an escape only with three octal digits after it: "\040" gives 0 * 64 +
    // 4 * 8 + 0 = 32, a blank. Anything else is copied unchanged.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const auto digits = field.substr(i + 1, 3);
      if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string_view::npos) {
        out.push_back(char((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

}  // namespace

bool is_network_file_system(std::int64_t statfs_type, std::string_view fuse_subtype) {
  switch (statfs_type) {
    case NFS_MAGIC:
    case SMB_MAGIC:
    case CIFS_MAGIC:
    case SMB2_MAGIC:
    case AFS_MAGIC:
    case CODA_MAGIC:
    case NCP_MAGIC:
    case CEPH_MAGIC:
      return true;
    case FUSE_MAGIC:
      for (const auto name : REMOTE_FUSE) {
        if (fuse_subtype == name) return true;
      }
      return false;
    default:
      return false;
  }
}

std::optional<std::string> mount_type_for(std::string_view mountinfo,
                                          const std::filesystem::path& path) {
  std::optional<std::string> best_type;
  std::size_t best_length = 0;
  std::istringstream lines{std::string(mountinfo)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mount_point;
    if (!(fields >> id >> parent >> device >> root >> mount_point)) continue;
    // The number of optional fields before the separator varies, so the type is found by searching
    // for the separator, not by counting fields.
    const auto separator = line.find(" - ");
    if (separator == std::string::npos) continue;
    std::istringstream tail(line.substr(separator + 3));
    std::string type;
    if (!(tail >> type)) continue;
    const std::filesystem::path point(unescape_mount_field(mount_point));
    const auto length = point.native().size();
    // With "/" and "/mnt/nas" both holding the path, the longer one wins. On equal length the
    // later line wins, as a later mount at the same point covers the earlier one.
    if (lies_within(path, point) && (!best_type || length >= best_length)) {
      best_type = type;
      best_length = length;
    }
  }
  return best_type;
}

bool is_on_network_share(const std::filesystem::path& resolved) {
  struct statfs info {};
  if (::statfs(resolved.c_str(), &info) != 0) return false;
  // Cut to 32 bits because f_type may be signed: a sign-extended 0xFF534D42 would be negative and
  // miss its case label.
  const auto type = static_cast<std::int64_t>(static_cast<std::uint32_t>(info.f_type));
  if (type != FUSE_MAGIC) return is_network_file_system(type, {});
  std::ifstream file("/proc/self/mountinfo");
  std::stringstream text;
  text << file.rdbuf();
  // An unreadable mount table or one without a match gives an empty name, which is in no list, so
  // the path counts as local.
  const auto mount_type = mount_type_for(text.str(), resolved).value_or("");
  const std::string_view prefix = "fuse.";
  // A plain "fuse" type has no prefix to strip and stays as it is, which also counts as local.
  const std::string_view name = std::string_view(mount_type).starts_with(prefix)
                                    ? std::string_view(mount_type).substr(prefix.size())
                                    : std::string_view(mount_type);
  return is_network_file_system(type, name);
}

}  // namespace library
