// libFuzzer entry point for merging a backup into the library: the input is
// the backup file a user chooses, merged into an empty library and default
// preferences as the import does. A merge that succeeds leaves documents the
// next start reads back as what the merge left in memory; a failed one
// leaves the data folder as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "backup/backup.hpp"
#include "core/core.hpp"
#include "library/library_loading.hpp"
#include "preferences/preferences_loading.hpp"
#include "scratch_folder.hpp"
#include "support/launch_fixtures.hpp"

namespace {

constexpr std::uint64_t NOW = 1'750'000'000'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder scratch("backup-merge");
  const auto folder = scratch / "data";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  const auto path =
      scratch.write("backup.json", std::string_view(reinterpret_cast<const char*>(data), size));
  const auto backup = backup::read_backup(path, NOW);
  if (!backup) return 0;

  runtime::Core core = test_support::make_test_core(folder);
  const auto checks = backup::check_backup_executables(*backup, {});
  const auto merged = backup::merge_backup(core, *backup, checks, NOW);
  if (!merged) {
    if (merged.error().empty()) fuzz::broken_promise();
  }
  if (std::filesystem::exists(core.preferences.path)) {
    auto again = preferences::load_preferences_document(core.preferences.path, NOW);
    if (!again) fuzz::broken_promise();
    // Loading appends the wishlisted games the order lacks, in memory only.
    auto read = *again->document;
    const auto& order = core.preferences.document->wishlist_order;
    if (read.wishlist_order.size() < order.size() ||
        !std::equal(order.begin(), order.end(), read.wishlist_order.begin()))
      fuzz::broken_promise();
    read.wishlist_order = order;
    if (read != *core.preferences.document) fuzz::broken_promise();
  } else if (merged && *core.preferences.document != preferences::default_preferences_document()) {
    fuzz::broken_promise();
  }
  if (std::filesystem::exists(core.library.path)) {
    const auto again = library::load_library_document(core.library.path);
    if (!again || *again->entries != *core.library.entries) fuzz::broken_promise();
  } else if (!core.library.entries->empty()) {
    fuzz::broken_promise();
  }
  return 0;
}
