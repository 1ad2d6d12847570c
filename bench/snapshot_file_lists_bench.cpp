// A snapshot written anew for a library holding one game of 40,000 files
// (4,000 in a quick run) in its current and two kept versions, against the
// same library whose versions list no files. The page's reply carries no
// file lists, so both give the same text and the rebuild should cost about
// the same (bound: at most 1.3x). A reply is rebuilt after every change,
// on every progress step of a download; each round makes such a change
// first (the download queue replaced by an equal copy, untimed) and times
// the one call. Both libraries also hold 100 plain entries, about the
// reply of a small real library.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/load_core_documents.hpp"
#include "app/registration.hpp"
#include "app/snapshot.hpp"
#include "comparison.hpp"
#include "many_files_game.hpp"
#include "runtime/registry.hpp"

namespace {

using bench_support::Bound;
using bench_support::compare;
using bench_support::require;
using bench_support::seconds_of;

library::Entries plain_entries() {
  library::Entries entries;
  for (int i = 0; i < 100; ++i) {
    library::Entry entry;
    entry.game_id = "custom-" + std::to_string(1000 + i);
    entry.title = "Game " + std::to_string(i);
    entry.executable = "/games/" + entry.game_id + "/bin/game.exe";
    entry.sha256 = std::string(64, 'a');
    entry.added_at = 1'700'000'000'000;
    entry.arguments = {"--fullscreen"};
    entry.custom = true;
    entries[entry.game_id] = entry;
  }
  return entries;
}

// A data folder both libraries start from, so their replies match.
struct DataFolder {
  std::filesystem::path root;
  DataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dorvo-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root = pattern;
  }
  ~DataFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

struct Library {
  std::unique_ptr<runtime::Store<runtime::Core>> store;

  Library(const DataFolder& folder, std::size_t files) {
    auto core = app::load_core_documents(folder.root / "data");
    if (!core) throw std::runtime_error(core.error());
    auto entries = plain_entries();
    entries["openmw"] = bench::many_files_game(files);
    core->library.entries = std::move(entries);
    store = std::make_unique<runtime::Store<runtime::Core>>(std::move(*core));
  }

  std::string reply() {
    auto text = app::snapshot(*store, false);
    require(bool(text), "snapshot failed");
    return text->str();
  }

  // One rebuild after a change.
  double rebuild() {
    {
      auto guard = store->lock();
      auto& downloads = (**guard).downloads.jobs;
      downloads = std::vector<downloads::Job>(*downloads);
    }
    return seconds_of([&] { reply(); });
  }
};

}  // namespace

int main() {
  // Commands, load steps and checks as the launcher registers them.
  app::register_all(runtime::Registry::process());
  return bench_support::run_guarded("snapshot file lists bench", [] {
    const std::size_t files = bench_support::sized<std::size_t>(bench::MANY_FILES, 4'000);
    const DataFolder folder;
    Library with_lists(folder, files);
    Library without_lists(folder, 0);
    require(with_lists.reply() == without_lists.reply(), "the replies differ");
    compare(
        {"snapshot rebuild, a " + std::to_string(files) +
             "-file game (3 versions) vs without file lists",
         Bound::ratio_at_most(1.3)},
        [&] { return with_lists.rebuild(); }, [&] { return without_lists.rebuild(); });
  });
}
