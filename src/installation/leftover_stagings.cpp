#include "installation/leftover_stagings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "installation/archive_paths.hpp"
#include "installation/folder_emptying.hpp"
#include "installation/staging_ledger.hpp"
#include "platform/anchored_folder.hpp"
#include "platform/fs.hpp"

namespace installation {
namespace {

namespace fs = std::filesystem;

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// "<asset id>-<time stamp>", both decimal.
bool is_run_suffix(std::string_view suffix) {
  const std::size_t dash = suffix.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == suffix.size()) return false;
  return std::ranges::all_of(suffix.substr(0, dash), [](char c) { return c >= '0' && c <= '9'; }) &&
         std::ranges::all_of(suffix.substr(dash + 1), [](char c) { return c >= '0' && c <= '9'; });
}

// The journal `name` in the open game folder `game`, read without following
// a link. None when it cannot be read whole: a file past the journal's cap,
// a link or anything but a regular file.
std::optional<std::set<std::string>> read_journal(int game, const std::string& name) {
  const platform::UniqueFd fd(
      ::openat(game, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uint64_t>(info.st_size) > MAX_STAGING_JOURNAL_BYTES)
    return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > MAX_STAGING_JOURNAL_BYTES) return std::nullopt;  // grew since
  }
  return staging_journal_paths(bytes);
}

bool is_recorded(const fs::path& folder, const std::vector<fs::path>& recorded) {
  return std::ranges::any_of(recorded, [&](const fs::path& root) {
    return root.lexically_normal().filename() == folder.filename();
  });
}

// One folder of an unfinished run, opened from the game folder without
// following a link. False when it could not be looked at this time, so the
// journal stays for the next sweep.
bool sweep_run_folder(int game, const fs::path& game_folder, const std::string& name,
                      const std::set<std::string>& listed, LeftoverSweep& sweep, std::FILE* log) {
  const platform::UniqueFd folder(::openat(game, name.c_str(), FOLDER_FLAGS));
  if (!folder) {
    // Gone, or a link or a file of someone else's: nothing to do here.
    return errno == ENOENT || errno == ELOOP || errno == ENOTDIR;
  }
  if (empty_folder(folder.get(), "", listed) && ::unlinkat(game, name.c_str(), AT_REMOVEDIR) == 0) {
    sweep.removed.push_back(game_folder / name);
    return true;
  }
  sweep.kept.push_back(game_folder / name);
  if (log) {
    std::fprintf(log,
                 "Kept the unfinished installation folder %s: it holds files Dorvo did not write "
                 "there.\n",
                 (game_folder / name).c_str());
  }
  return true;
}

}  // namespace

std::set<std::string> staging_journal_paths(std::string_view bytes) {
  std::set<std::string> files;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) break;  // a record the kill cut short
    if (auto checked = check_archive_path(bytes.substr(start, end - start))) {
      files.insert(std::move(*checked));
    }
    start = end + 1;
  }
  return files;
}

LeftoverSweep remove_leftover_stagings(const fs::path& game_folder,
                                       const std::vector<fs::path>& recorded, std::FILE* log) {
  LeftoverSweep sweep;
  auto game = platform::AnchoredFolder::open(game_folder);  // never a linked game folder
  if (!game) return sweep;
  std::vector<std::string> journals;
  (void)platform::local_file_system().list_folder(
      game_folder, [&](const platform::FolderEntry& entry) {
        const std::string_view name = entry.name;
        if (name.starts_with(STAGING_JOURNAL_PREFIX) &&
            is_run_suffix(name.substr(STAGING_JOURNAL_PREFIX.size())) &&
            entry.kind == platform::EntryKind::file)
          journals.push_back(entry.name);
        return true;
      });
  for (const auto& name : journals) {
    const fs::path journal = game_folder / name;
    if (is_live_staging_journal(journal)) continue;
    const std::string suffix = name.substr(STAGING_JOURNAL_PREFIX.size());
    const auto listed = read_journal(game->fd(), name);
    if (!listed) continue;  // no journal of a run: nothing it lists is taken
    bool settled = true;
    for (const std::string& folder : {"stage-" + suffix, "release-" + suffix}) {
      if (is_recorded(game_folder / folder, recorded)) continue;
      settled = sweep_run_folder(game->fd(), game_folder, folder, *listed, sweep, log) && settled;
    }
    // The journal goes only once the removals it vouched for are on the
    // disk: a power loss in between would bring back files no journal names.
    // (A journal is left only by a killed run, so this flush is a rare one.)
    if (settled) settled = game->sync_file_system();
    if (settled) ::unlinkat(game->fd(), name.c_str(), 0);
  }
  return sweep;
}

std::vector<fs::path> recorded_version_folders(const library::LocalLibrary& library) {
  std::vector<fs::path> roots;
  for (const auto& [game_id, entry] : *library.entries) {
    if (!entry.managed) continue;
    roots.push_back(entry.managed->current.root);
    for (const auto& version : entry.managed->previous) roots.push_back(version.root);
    for (const auto& copy : entry.managed->unkept) roots.push_back(copy.root);
  }
  return roots;
}

LeftoverSweep remove_leftover_stagings_in_library(const fs::path& games,
                                                  const library::LocalLibrary& library,
                                                  std::FILE* log) {
  LeftoverSweep sweep;
  if (!platform::AnchoredFolder::open(games)) return sweep;  // absent, or a link
  const std::vector<fs::path> recorded = recorded_version_folders(library);
  (void)platform::local_file_system().list_folder(games, [&](const platform::FolderEntry& entry) {
    if (entry.kind != platform::EntryKind::folder) return true;
    auto found = remove_leftover_stagings(games / entry.name, recorded, log);
    sweep.removed.insert(sweep.removed.end(), found.removed.begin(), found.removed.end());
    sweep.kept.insert(sweep.kept.end(), found.kept.begin(), found.kept.end());
    return true;
  });
  return sweep;
}

}  // namespace installation
