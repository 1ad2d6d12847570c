#include "installation/staging_ledger.hpp"

#include <unistd.h>

#include "platform/anchored_folder.hpp"

namespace downloads {

void StagingLedger::remove_all() {
  auto root = platform::AnchoredFolder::open(root_);
  for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
    const auto relative = made->path.lexically_relative(root_);
    if (relative.empty() || *relative.begin() == "..") continue;
    if (relative == ".") {
      root = std::unexpected(platform::FolderFailure::failed);  // close it first
      ::rmdir(root_.c_str());  // rmdir never follows a link at the name
      continue;
    }
    if (!root) continue;
    auto parent = root->open_folders(relative.parent_path().string());
    if (parent) parent->remove(relative.filename().string(), made->folder);
  }
  made_.clear();
}

void StagingLedger::moved_to(const std::filesystem::path& root) {
  for (auto& made : made_) made.path = root / made.path.lexically_relative(root_);
  root_ = root;
}

}  // namespace downloads
