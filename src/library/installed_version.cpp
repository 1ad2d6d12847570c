#include "library/installed_version.hpp"

#include <limits>

namespace library {

std::vector<InstalledVersion> previous_after_replacing(
    const std::optional<ManagedInstallation>& replaced) {
  std::vector<InstalledVersion> out;
  if (!replaced) return out;
  out.push_back(replaced->current);
  for (const auto& version : replaced->previous) {
    if (out.size() >= MAX_PREVIOUS_VERSIONS) break;
    out.push_back(version);
  }
  return out;
}

std::uint64_t manifest_bytes(const std::vector<OwnedFile>& files) {
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t total = 0;
  for (const auto& file : files) total = file.bytes > max - total ? max : total + file.bytes;
  return total;
}

}  // namespace library
