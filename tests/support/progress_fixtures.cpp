/*
 * Turns short test texts into progress profiles and lets a test steer single steps of the local
 * file system. The reader from TextSaveReader cuts its bytes into slots and has profile_of parse
 * each one. SteeredFileSystem looks at the fields a test has set, then forwards to the real file
 * system or to its base class.
 */
#include "support/progress_fixtures.hpp"

#include <stdexcept>

#include "support/launch_fixtures.hpp"

namespace test_support {

namespace {

// "level=4,gameVersion=1" gives level 4 and gameVersion 1, and an empty slot gives an empty
// profile. stoull throws when a value doesn't start with a number.
progress::ProgressProfile profile_of(std::string_view slot) {
  progress::ProgressProfile profile;
  while (!slot.empty()) {
    const auto comma = slot.find(',');
    const auto metric = slot.substr(0, comma);
    const auto eq = metric.find('=');
    profile[std::string(metric.substr(0, eq))] = std::stoull(std::string(metric.substr(eq + 1)));
    if (comma == std::string_view::npos) break;
    slot.remove_prefix(comma + 1);
  }
  return profile;
}

platform::FileSystem& real() {
  return platform::local_file_system();
}

}  // namespace

progress::SaveReader TextSaveReader::reader() {
  // The lambda holds its own shared pointer to the counter, so counting works even after the
  // TextSaveReader is gone.
  return [calls = calls_](std::string_view, std::span<const std::uint8_t> bytes)
             -> Result<std::vector<progress::ProgressProfile>> {
    ++*calls;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with('!')) return fail(std::string(text.substr(1)));
    // Empty bytes end here too, as one profile.
    if (text.find('=') == std::string_view::npos)
      return std::vector<progress::ProgressProfile>{{{"gameVersion", 1}}};
    std::vector<progress::ProgressProfile> profiles;
    std::string_view rest = text;
    // Runs at least once, and a closing bar counts: "level=4|" gives two profiles, the second
    // empty.
    while (true) {
      const auto bar = rest.find('|');
      profiles.push_back(profile_of(rest.substr(0, bar)));
      if (bar == std::string_view::npos) break;
      rest.remove_prefix(bar + 1);
    }
    return profiles;
  };
}

Result<platform::EntryInfo> SteeredFileSystem::entry_info(const std::filesystem::path& p) const {
  return real().entry_info(p);
}
bool SteeredFileSystem::create_folders(const std::filesystem::path& p) {
  return real().create_folders(p);
}
std::expected<void, platform::WriteFailure> SteeredFileSystem::write_file_synced(
    const std::filesystem::path& p, std::string_view b) {
  if (fail_writes) return std::unexpected(platform::WriteFailure::write);
  return real().write_file_synced(p, b);
}
bool SteeredFileSystem::replace(const std::filesystem::path& a, const std::filesystem::path& b) {
  return real().replace(a, b);
}
std::expected<std::string, platform::ReadFailure> SteeredFileSystem::read_file(
    const std::filesystem::path& p, std::uint64_t l) const {
  return real().read_file(p, l);
}

Result<platform::FileMetadata> SteeredFileSystem::metadata(const std::filesystem::path& p,
                                                           platform::Links links) const {
  // The order of the conditions matters: only unfollowed readings of a listed path are counted.
  // The first makes the count 1 and passes, the second makes it 2 and fails.
  if (links == platform::Links::not_followed && unavailable.contains(p) && ++own_readings_[p] > 1)
    return fail("No such file or directory");
  if (links == platform::Links::followed && followed_unavailable.contains(p))
    return fail("No such file or directory");
  return FileSystem::metadata(p, links);
}

std::expected<std::string, platform::ReadStep> SteeredFileSystem::read_at_most(
    const std::filesystem::path& p, std::uint64_t max) const {
  // Returns before after_read, so the hook doesn't run for these paths.
  if (auto it = read_fails.find(p); it != read_fails.end()) return std::unexpected(it->second);
  auto bytes = FileSystem::read_at_most(p, max);
  // The bytes are already held, so a hook that rewrites the file doesn't change what this call
  // returns.
  if (after_read) after_read(p);
  return bytes;
}

commands::SharedCore make_progress_store(const std::filesystem::path& data_folder) {
  return runtime::make_shared_store(make_test_core(data_folder));
}

void poison(const commands::SharedCore& store) {
  store->poison();
}

}  // namespace test_support
