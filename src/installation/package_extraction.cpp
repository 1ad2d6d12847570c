#include "installation/package_extraction.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "installation/archive_paths.hpp"
#include "installation/file_copy.hpp"
#include "installation/path_keys.hpp"
#include "platform/anchored_folder.hpp"
#include "platform/fs.hpp"
#include "platform/unique_fd.hpp"
#include "text/ascii_text.hpp"
#include "text/code_page_437.hpp"
#include "text/sha256.hpp"
#include "text/unicode_text.hpp"

namespace installation {
namespace {

constexpr std::size_t COPY_CHUNK_BYTES = 1 << 20;
constexpr std::uint32_t FILE_TYPE_BITS = 0xF000;
constexpr std::uint32_t SYMBOLIC_LINK_TYPE = 0xA000;

Status report_step(const JobProgressContext& context, std::uint64_t progress) {
  return context.update_job_progress(context.job_id, context.downloaded, 0,
                                     downloads::JobStatus::extracting, progress);
}

Status report_mapped(const JobProgressContext& context, ProgressMapping mapping, std::uint64_t step,
                     std::uint64_t steps) {
  switch (mapping) {
    case ProgressMapping::whole:
      return report_extraction_progress(context, step, steps);
    case ProgressMapping::first_half:
      return report_extraction_progress_first_half(context, step, steps);
    case ProgressMapping::second_half:
      return report_extraction_progress_second_half(context, step, steps);
  }
  return {};
}

// A name is UTF-8 when its bytes are, whatever the entry's encoding flag
// claims; otherwise it is read as code page 437, which every byte string is.
std::string entry_name_text(const std::string& raw) {
  return text::is_valid_utf8(raw) ? raw : text::code_page_437_to_utf8(raw);
}

bool breaks_size_limits(const platform::ZipEntryInfo& entry, std::uint64_t total) {
  if (entry.size > MAX_PACKAGE_ENTRY_BYTES || total > MAX_PACKAGE_TOTAL_BYTES) return true;
  if (entry.size <= RATIO_CHECKED_ABOVE_BYTES) return false;
  // The size is at most 1 GiB here, so a smaller compressed size times the
  // ratio cannot overflow.
  return entry.compressed_size < entry.size &&
         entry.size > entry.compressed_size * MAX_COMPRESSION_RATIO;
}

std::string folder_failure_text(platform::FolderFailure failure) {
  if (failure == platform::FolderFailure::linked) return std::string(LINKED_INSTALL_FOLDER);
  return "Could not create a package folder.";
}

// The folder of the last file written stays open: entries of one folder
// usually follow each other, so most files need no walk from the root.
class ParentFolders {
 public:
  ParentFolders(const platform::AnchoredFolder& root, const std::filesystem::path& destination,
                StagingLedger& ledger)
      : root_(root), destination_(destination), ledger_(ledger) {}

  bool is_open(const std::string& relative) const {
    return relative.empty() || (last_ && last_path_ == relative);
  }

  Result<const platform::AnchoredFolder*> folder(const std::string& relative) {
    if (relative.empty()) return &root_;
    if (last_ && last_path_ == relative) return &*last_;
    std::vector<std::string> made;
    auto opened = root_.make_folders(relative, &made);
    for (const auto& path : made) ledger_.note_folder(destination_ / path);
    if (!opened) return fail(folder_failure_text(opened.error()));
    last_ = std::move(*opened);
    last_path_ = relative;
    return &*last_;
  }

 private:
  const platform::AnchoredFolder& root_;
  const std::filesystem::path& destination_;
  StagingLedger& ledger_;
  std::optional<platform::AnchoredFolder> last_;
  std::string last_path_;
};

struct Copied {
  std::uint64_t bytes = 0;
  std::string sha256;
};

// Streams the entry into the open file and hashes the bytes on their way,
// reading at most one byte more than declared, so a lying entry costs no
// more than its declared size.
Result<Copied> copy_entry(platform::ZipEntryReader& reader, int fd, std::uint64_t declared,
                          std::vector<char>& buffer) {
  Copied copied;
  text::Sha256 digest;
  const std::uint64_t limit = declared + 1;
  while (copied.bytes < limit) {
    const auto want = std::size_t(std::min<std::uint64_t>(buffer.size(), limit - copied.bytes));
    const auto got = reader.read(std::span(buffer.data(), want));
    if (!got) return fail("Could not extract a package file.");
    if (*got == 0) break;
    if (!platform::write_all(fd, {buffer.data(), *got}))
      return fail("Could not extract a package file.");
    if (!digest.update(std::string_view(buffer.data(), *got))) {
      return fail("The file cannot be hashed.");
    }
    copied.bytes += *got;
  }
  auto hex = digest.finish_hex();
  if (!hex) return fail("The file cannot be hashed.");
  copied.sha256 = std::move(*hex);
  return copied;
}

struct Writer {
  const platform::ZipArchive& archive;
  const std::filesystem::path& destination;
  ParentFolders& parents;
  StagingLedger& ledger;
  std::vector<char>& buffer;
};

Result<library::OwnedFile> write_file_entry(Writer& writer, std::uint64_t index,
                                            const PlannedEntry& entry) {
  const auto [parent_path, name] = split_parent(entry.path);
  // A folder held open from the previous entry was checked then; the walk
  // from the root refuses links on its own, whatever is swapped in later.
  if (!writer.parents.is_open(parent_path)) {
    TRY(resolve_install_path(writer.destination, entry.path));
  }
  const platform::AnchoredFolder* parent = TRY(writer.parents.folder(parent_path));
  auto reader = writer.archive.open_entry(index);
  if (!reader) return fail("Could not open a ZIP entry.");
  auto file = parent->create_file(name);
  if (!file) return fail("A staging file already exists or cannot be written.");
  writer.ledger.note_file(writer.destination / entry.path);
  Copied copied = TRY(copy_entry(*reader, file->get(), entry.size, writer.buffer));
  if (copied.bytes != entry.size) return fail("A ZIP entry did not match its declared size.");
  return library::OwnedFile{entry.path, std::move(copied.sha256), entry.size};
}

Result<platform::ZipEntryInfo> read_entry(const platform::ZipArchive& archive,
                                          std::uint64_t index) {
  auto entry = archive.entry(index);
  if (!entry) return fail("Could not read the ZIP directory.");
  // The directory was read; what stops the package is how the entry is
  // stored, so the text says that.
  if (!entry->supported) {
    return fail("The package uses a compression method or encryption that Dorvo cannot read.");
  }
  return std::move(*entry);
}

// The rules one entry must meet alone, and what it becomes. A folder entry
// of the archive's root ("./") plans to nothing: an empty path.
Result<PlannedEntry> plan_entry(const platform::ZipEntryInfo& entry) {
  if (entry.unix_mode && (*entry.unix_mode & FILE_TYPE_BITS) == SYMBOLIC_LINK_TYPE) {
    return fail("Symbolic links are not allowed in managed packages.");
  }
  const std::string name = entry_name_text(entry.raw_name);
  const bool directory = name.ends_with('/') || name.ends_with('\\');
  const std::string_view relative = without_leading_dot_components(name);
  if (directory && relative.empty()) return PlannedEntry{"", true, entry.size};
  std::string path = TRY(check_archive_path(relative));
  return PlannedEntry{std::move(path), directory, entry.size};
}

bool has_longer_name(std::string_view path, std::uint64_t max_name_bytes) {
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end - start > max_name_bytes) return true;
    start = end + 1;
  }
  return false;
}

// The longest name the destination's file system takes; the usual one when
// it does not say.
std::uint64_t max_name_bytes_at(const std::filesystem::path& destination) {
  const long limit = ::pathconf(destination.c_str(), _PC_NAME_MAX);
  return limit > 0 ? std::uint64_t(limit) : DEFAULT_MAX_NAME_BYTES;
}

bool is_root_entry(const PlannedEntry& entry) {
  return entry.path.empty();
}

Result<std::filesystem::path> find_executable(const std::filesystem::path& destination,
                                              const std::vector<library::OwnedFile>& files,
                                              const std::string& executable) {
  const library::OwnedFile* match = nullptr;
  for (const auto& file : files) {
    const std::string_view path = file.path;
    const std::string_view name = path.substr(path.rfind('/') + 1);
    if (!text::same_ignoring_ascii_case(name, executable)) continue;
    if (match) return fail("Expected exactly one " + executable + " in the package.");
    match = &file;
  }
  if (!match) return fail("Expected exactly one " + executable + " in the package.");
  return destination / match->path.view();
}

}  // namespace

Status report_extraction_progress(const JobProgressContext& context, std::uint64_t step,
                                  std::uint64_t steps) {
  return report_step(context, step * 100 / steps);
}

Status report_extraction_progress_first_half(const JobProgressContext& context, std::uint64_t step,
                                             std::uint64_t steps) {
  return report_step(context, step * 100 / (2 * steps));
}

Status report_extraction_progress_second_half(const JobProgressContext& context, std::uint64_t step,
                                              std::uint64_t steps) {
  return report_step(context, (step + steps) * 100 / (2 * steps));
}

Result<std::uint64_t> check_package_entries(
    const platform::ZipArchive& archive, std::uint64_t max_name_bytes,
    const std::function<void(const PlannedEntry&)>& planned) {
  const std::uint64_t count = archive.entry_count();
  if (count < 1 || count > MAX_PACKAGE_ENTRIES) return fail("The package contains too many files.");
  PathKeys keys(count);
  std::uint64_t total = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const platform::ZipEntryInfo info = TRY(read_entry(archive, i));
    const PlannedEntry entry = TRY(plan_entry(info));
    if (has_longer_name(entry.path, max_name_bytes)) return fail(std::string(NAME_TOO_LONG));
    if (!is_root_entry(entry) && !keys.insert(text::unicode_lower(entry.path))) {
      return fail("The package contains colliding Windows paths.");
    }
    if (__builtin_add_overflow(total, entry.size, &total)) return fail("Package is too large.");
    if (breaks_size_limits(info, total)) {
      return fail("The expanded package exceeds its size or compression limits.");
    }
    if (planned) planned(entry);
  }
  return count;
}

Result<StagedPackage> extract_package_zip(const std::filesystem::path& archive_path,
                                          const std::filesystem::path& destination,
                                          const std::optional<std::string>& executable,
                                          ProgressMapping mapping,
                                          const JobProgressContext& context,
                                          StagingLedger& ledger) {
  struct stat info {};
  if (::stat(destination.c_str(), &info) == 0) return fail("The staging directory must be new.");
  // Noted first: a run that throws as it makes the folder still takes it away.
  ledger.note_folder(destination);
  if (!platform::local_file_system().create_folders(destination))
    return fail("Could not create the staging directory.");
  auto root = platform::AnchoredFolder::open(destination);
  if (!root) return fail("Could not create the staging directory.");

  auto archive = platform::ZipArchive::open(archive_path);
  if (!archive) {
    if (archive.error() == platform::ZipArchive::OpenFailure::unavailable) {
      return fail("Downloaded archive is unavailable.");
    }
    return fail("The package is not a supported ZIP archive.");
  }
  // The entries are read again for writing, one at a time, rather than
  // kept from the checking pass: the memory an extraction takes does not
  // grow with its number of entries, beyond the list of files it returns.
  // Every file the package will make is in the journal, flushed, before
  // the first one is made.
  const auto expect = [&](const PlannedEntry& entry) {
    if (!is_root_entry(entry) && !entry.directory) ledger.expect_later(destination / entry.path);
  };
  const std::uint64_t steps =
      TRY(check_package_entries(*archive, max_name_bytes_at(destination), expect));
  TRY(ledger.flush_expected());

  StagedPackage staged;
  staged.files.reserve(steps);
  std::vector<char> buffer(COPY_CHUNK_BYTES);
  ParentFolders parents(*root, destination, ledger);
  Writer writer{*archive, destination, parents, ledger, buffer};
  for (std::uint64_t i = 0; i < steps; ++i) {
    const platform::ZipEntryInfo info = TRY(read_entry(*archive, i));
    const PlannedEntry entry = TRY(plan_entry(info));
    TRY(report_mapped(context, mapping, i, steps));
    if (is_root_entry(entry)) continue;  // the destination, made already
    if (entry.directory) {
      TRY(resolve_install_path(destination, entry.path));
      TRY(parents.folder(entry.path));
      continue;
    }
    staged.files.push_back(TRY(write_file_entry(writer, i, entry)));
  }
  // The root was opened before the first write, so its file system's flush
  // covers every file and folder made below it, and any failed writeback.
  if (!root->sync_file_system()) return fail("Could not flush a package file.");
  TRY(report_mapped(context, mapping, steps, steps));
  if (executable) staged.executable = TRY(find_executable(destination, staged.files, *executable));
  return staged;
}

}  // namespace installation
