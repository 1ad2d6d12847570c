#include "library/installed_version.hpp"

#include <limits>
#include <string_view>
#include <unordered_map>

#include "text/hex_digest.hpp"

namespace library {

bool is_same_package(const InstalledVersion& a, const InstalledVersion& b) {
  return !a.digest.empty() && text::same_digest(a.digest, b.digest);
}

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

const InstalledVersion* rollback_target(const ManagedInstallation& managed) {
  for (const auto& version : managed.previous) {
    if (!is_same_package(version, managed.current)) return &version;
  }
  return nullptr;
}

std::uint64_t manifest_bytes(const std::vector<OwnedFile>& files) {
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t total = 0;
  for (const auto& file : files) total = file.bytes > max - total ? max : total + file.bytes;
  return total;
}

void share_repeated_paths(ManagedInstallation& managed) {
  // Keyed by the texts of the first holders, which stay as they are.
  std::unordered_map<std::string_view, const text::SharedText*> first;
  first.reserve(managed.current.files.size());
  const auto share = [&](InstalledVersion& version) {
    for (auto& file : version.files) {
      const auto [found, added] = first.try_emplace(file.path.view(), &file.path);
      if (!added && !file.path.shares_with(*found->second)) file.path = *found->second;
    }
  };
  share(managed.current);
  for (auto& version : managed.previous) share(version);
}

}  // namespace library
