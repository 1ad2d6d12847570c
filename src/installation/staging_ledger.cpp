#include "installation/staging_ledger.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <string>

#include "platform/anchored_folder.hpp"
#include "platform/unique_fd.hpp"

namespace installation {
namespace {

// Records go to the journal in pieces of about this size.
constexpr std::size_t JOURNAL_WRITE_BYTES = 64 * 1024;

std::mutex live_mutex;

std::set<std::filesystem::path>& live_journals() {
  static std::set<std::filesystem::path> journals;
  return journals;
}

}  // namespace

StagingLedger::StagingLedger(std::filesystem::path root, std::filesystem::path journal)
    : root_(std::move(root)), journal_(journal.lexically_normal()) {
  platform::UniqueFd fd(::open(
      journal_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd) {
    journal_.clear();
    journal_failed_ = true;
    return;
  }
  // A ledger that cannot be made leaves no journal behind: its run has made
  // nothing yet, and a name left live would never be swept.
  try {
    {
      std::lock_guard lock(live_mutex);
      live_journals().insert(journal_);
    }
    // The journal's name reaches the disk before the staging folder it
    // stands for is made beside it.
    const auto folder = platform::AnchoredFolder::open(journal_.parent_path());
    if (::fsync(fd.get()) != 0 || !folder || !folder->sync()) journal_failed_ = true;
  } catch (...) {
    {
      std::lock_guard lock(live_mutex);
      live_journals().erase(journal_);
    }
    ::unlink(journal_.c_str());
    throw;
  }
  journal_fd_ = std::move(fd);
}

StagingLedger::~StagingLedger() {
  if (journal_.empty()) return;
  std::lock_guard lock(live_mutex);
  live_journals().erase(journal_);
}

Status StagingLedger::journal_status() const {
  if (journal_failed_) return fail(std::string(JOURNAL_WRITE_FAILED));
  return {};
}

Status StagingLedger::expect_file(const std::filesystem::path& path) {
  expect_later(path);
  return flush_expected();
}

void StagingLedger::add_record(const std::filesystem::path& path) {
  // Paths never hold a NUL, so it ends each one.
  std::string record = path.lexically_relative(root_).string();
  record.push_back('\0');
  if (journal_bytes_ + record.size() > MAX_STAGING_JOURNAL_BYTES) return;
  journal_bytes_ += record.size();
  unwritten_ += record;
}

void StagingLedger::expect_later(const std::filesystem::path& path) {
  if (!journal_fd_ || journal_failed_) return;
  add_record(path);
  if (unwritten_.size() >= JOURNAL_WRITE_BYTES) write_unwritten();
}

Status StagingLedger::expect_files(const std::vector<std::filesystem::path>& paths) {
  if (paths.empty()) return journal_status();
  if (journal_fd_ && !journal_failed_) {
    for (const auto& path : paths) add_record(path);
  }
  return flush_expected();
}

Status StagingLedger::flush_expected() {
  if (journal_fd_ && !journal_failed_) {
    write_unwritten();
    if (!journal_failed_ && ::fdatasync(journal_fd_.get()) != 0) journal_failed_ = true;
  }
  return journal_status();
}

void StagingLedger::write_unwritten() {
  // The kernel keeps what was written whatever becomes of the process; a
  // record a kill cuts short is dropped when the journal is read, and its
  // file was not made yet.
  if (!platform::write_all(journal_fd_.get(), unwritten_)) journal_failed_ = true;
  unwritten_.clear();
}

bool StagingLedger::flush_removals() const {
  auto folder = platform::AnchoredFolder::open(journal_.parent_path());
  return folder && folder->sync_file_system();
}

void StagingLedger::end_journal() {
  if (!journal_fd_) return;
  journal_fd_ = platform::UniqueFd();
  ::unlink(journal_.c_str());
}

void StagingLedger::note(const std::filesystem::path& path, char kind) {
  const std::string relative = path.lexically_relative(root_).string();
  if (relative.empty() || relative == ".." || relative.starts_with("../")) return;
  // Room first: a record is noted whole or not at all, as remove_all reads
  // the text record by record.
  made_.reserve(made_.size() + relative.size() + 2);
  made_ += kind;
  made_ += relative;
  made_ += '\0';
}

void StagingLedger::remove_all() {
  auto root = platform::AnchoredFolder::open(root_);
  // Newest first: from the end of the text, one noted path at a time.
  for (std::size_t end = made_.size(); end > 0;) {
    const std::size_t start = made_.rfind('\0', end - 2) + 1;  // npos + 1 is 0
    const std::string_view made(made_.data() + start, end - 1 - start);
    end = start;
    const std::filesystem::path relative(made.substr(1));
    if (relative == ".") {
      root = std::unexpected(platform::FolderFailure::failed);  // close it first
      ::rmdir(root_.c_str());  // rmdir never follows a link at the name
      continue;
    }
    if (!root) continue;
    auto parent = root->open_folders(relative.parent_path().string());
    if (parent) parent->remove(relative.filename().string(), made.front() == FOLDER_MARK);
  }
  const bool removed = !made_.empty();
  const bool emptied = !removed || ::access(root_.c_str(), F_OK) != 0;
  std::string().swap(made_);
  // A folder that is still there is left to the next sweep; so is one whose
  // removal cannot be flushed: the journal that names its files goes only
  // once their removal is on the disk, or a power loss could bring the files
  // back with no journal to name them.
  if (emptied && (!removed || flush_removals())) end_journal();
}

void StagingLedger::moved_to(const std::filesystem::path& root) {
  root_ = root;
}

void StagingLedger::keep() {
  std::string().swap(made_);
  end_journal();
}

bool is_live_staging_journal(const std::filesystem::path& journal) {
  std::lock_guard lock(live_mutex);
  return live_journals().contains(journal.lexically_normal());
}

}  // namespace installation
