#include "installation/staging_ledger.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <string>

#include "platform/anchored_folder.hpp"

namespace downloads {
namespace {

std::mutex live_mutex;

std::set<std::filesystem::path>& live_journals() {
  static std::set<std::filesystem::path> journals;
  return journals;
}

}  // namespace

StagingLedger::StagingLedger(std::filesystem::path root, std::filesystem::path journal)
    : root_(std::move(root)) {
  platform::UniqueFd fd(::open(
      journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd) return;
  journal_ = journal.lexically_normal();
  journal_fd_ = std::move(fd);
  std::lock_guard lock(live_mutex);
  live_journals().insert(journal_);
}

StagingLedger::~StagingLedger() {
  if (journal_.empty()) return;
  std::lock_guard lock(live_mutex);
  live_journals().erase(journal_);
}

void StagingLedger::expect_file(const std::filesystem::path& path) {
  if (!journal_fd_) return;
  // One write per path: the kernel keeps it whatever becomes of the process.
  // Paths never hold a NUL, so it ends each one.
  std::string record = path.lexically_relative(root_).string();
  record.push_back('\0');
  [[maybe_unused]] const auto written = ::write(journal_fd_.get(), record.data(), record.size());
}

void StagingLedger::end_journal() {
  if (!journal_fd_) return;
  journal_fd_ = platform::UniqueFd();
  ::unlink(journal_.c_str());
}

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
  const bool emptied = made_.empty() || ::access(root_.c_str(), F_OK) != 0;
  made_.clear();
  // A folder that is still there is left to the next sweep.
  if (emptied) end_journal();
}

void StagingLedger::moved_to(const std::filesystem::path& root) {
  for (auto& made : made_) made.path = root / made.path.lexically_relative(root_);
  root_ = root;
}

void StagingLedger::keep() {
  made_.clear();
  end_journal();
}

bool is_live_staging_journal(const std::filesystem::path& journal) {
  std::lock_guard lock(live_mutex);
  return live_journals().contains(journal.lexically_normal());
}

}  // namespace downloads
