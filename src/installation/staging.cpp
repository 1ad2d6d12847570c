/*
 * Turns a job's downloaded files into a filled staging folder and returns its executable and file
 * list, which serves as the manifest. The recipe is looked up by game id, then one of three routes
 * runs: engine archive plus game module, single portable executable, or plain ZIP extraction. All
 * three share the ledger, and the copies made here announce a path to it before creating the file
 * and note it afterwards, so a failed or killed run can be undone. Every step returns early on
 * failure and leaves what was made for the ledger's owner to remove.
 */
#include "installation/staging.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalogue/installer_registry.hpp"
#include "installation/archive_paths.hpp"
#include "installation/file_copy.hpp"
#include "library/executable_inspection.hpp"
#include "library/file_digest.hpp"
#include "platform/anchored_folder.hpp"
#include "platform/fs.hpp"
#include "text/ascii_text.hpp"
#include "text/unicode_text.hpp"

namespace installation {
namespace {

namespace fs = std::filesystem;

// The result points into `files`, so it holds only while that vector is alive and unchanged; null
// means no path matched. Only ASCII letters are folded, so "Bin/GAME.dll" matches "bin/game.dll".
const library::OwnedFile* find_module_record(const std::vector<library::OwnedFile>& files,
                                             std::string_view module) {
  for (const auto& file : files)
    if (text::same_ignoring_ascii_case(file.path, module)) return &file;
  return nullptr;
}

// Windows would find a name of another letter case already there; this file
// system would make a second one, and the manifest would list one path
// twice.
bool holds_name_in_any_case(const fs::path& folder, std::string_view name) {
  const std::string key = text::unicode_lower(name);
  bool held = false;
  (void)platform::local_file_system().list_folder(folder, [&](const platform::FolderEntry& entry) {
    // Each entry overwrites `held`, so the answer depends on the walk ending when the callback
    // returns false at a match.
    held = text::unicode_lower(entry.name) == key;
    return !held;
  });
  return held;
}

// Copies the module beside the engine. The package's file system may spell
// the module's path in another case than the dependency does, so it is
// opened by the package's own record; the copy must come out as that record
// says, since its digest is what the manifest keeps.
Status copy_game_module(const fs::path& source, const fs::path& staging,
                        const library::OwnedFile& record, StagingLedger& ledger) {
  const platform::UniqueFd from(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!from) return fail("Game module unavailable.");
  auto folder = platform::AnchoredFolder::open(staging);
  if (!folder) return fail("Game module target already exists.");
  // The path must be in the flushed journal before the file exists, or a kill in between would
  // leave a file nothing names.
  TRY(ledger.expect_file(staging / GAME_MODULE_COPY));
  auto to = folder->create_file(GAME_MODULE_COPY);
  if (!to) return fail("Game module target already exists.");
  // Noted only once creation has succeeded, so a clean-up never deletes a file this run did not
  // make.
  ledger.note_file(staging / GAME_MODULE_COPY);
  const auto copied = copy_file_data(from.get(), to->get());
  if (!copied) return fail("Could not stage the game module.");
  if (::fsync(to->get()) != 0) return fail("Could not flush the game module.");
  // Writing left the offset at the end of the file; the digest is read through the same
  // descriptor, so it is rewound first.
  if (::lseek(to->get(), 0, SEEK_SET) != 0) return fail("Could not stage the game module.");
  const auto digest = library::hash_open_file_sha256(to->get());
  if (!digest || *digest != record.sha256 || *copied != record.bytes) {
    return fail("Could not stage the game module.");
  }
  return {};
}

// Needs a job with a dependency and two downloads: the package at index 0, the engine archive at
// index 1. The engine is unpacked first because the module's folder and copy go inside its folder.
Result<StagedPackage> stage_engine_and_module(const downloads::Job& job,
                                              const catalogue::Recipe& recipe,
                                              const std::vector<fs::path>& downloads,
                                              const fs::path& staging,
                                              const JobProgressContext& context,
                                              StagingLedger& ledger) {
  const catalogue::Dependency& dependency = *job.asset.dependency;
  StagedPackage engine = TRY(extract_package_zip(downloads.at(1), staging, recipe.executable,
                                                 ProgressMapping::first_half, context, ledger));
  const fs::path module_folder = staging / GAME_MODULE_FOLDER;
  // Checked after the engine is unpacked, since the engine archive may itself have brought a
  // folder of this name.
  if (holds_name_in_any_case(staging, GAME_MODULE_FOLDER)) {
    return fail("The staging directory must be new.");
  }
  const StagedPackage package = TRY(extract_package_zip(
      downloads.at(0), module_folder, std::nullopt, ProgressMapping::second_half, context, ledger));
  // Only the check matters here: a dependency path that does not resolve inside the module folder
  // ends the run. The file is then opened by the record's spelling.
  TRY(resolve_install_path(module_folder, dependency.module));
  const library::OwnedFile* record = find_module_record(package.files, dependency.module);
  if (!record) return fail("The reviewed game module is missing.");
  const fs::path source = TRY(resolve_install_path(module_folder, record->path));
  TRY(resolve_install_path(staging, GAME_MODULE_COPY));
  // An engine that ships its own "game.dll" stops the run here rather than gaining a second file
  // beside it.
  if (holds_name_in_any_case(staging, GAME_MODULE_COPY)) {
    return fail("Game module target already exists.");
  }
  TRY(copy_game_module(source, staging, *record, ledger));

  // The module is listed twice, as the copy beside the engine and again below under its package
  // folder, because both files are on the disk.
  engine.files.push_back({std::string(GAME_MODULE_COPY), record->sha256, record->bytes});
  for (const auto& file : package.files) {
    // Package paths are relative to the module folder, so they gain its name: "bin/a.dll" becomes
    // "lanternoak-game-module/bin/a.dll".
    engine.files.push_back(
        {std::string(GAME_MODULE_FOLDER) + "/" + file.path.str(), file.sha256, file.bytes});
  }
  TRY(report_staging_progress(context, 1));
  return engine;
}

Result<StagedPackage> stage_portable_executable(const catalogue::Recipe& recipe,
                                                const std::vector<fs::path>& downloads,
                                                const fs::path& staging,
                                                const JobProgressContext& context,
                                                StagingLedger& ledger) {
  struct stat info {};
  if (::stat(staging.c_str(), &info) == 0) return fail("The staging folder must be new.");
  if (!platform::local_file_system().create_folders(staging))
    return fail("Could not create the staging folder.");
  // Noted before anything inside it, so removal, which runs newest first, reaches the folder last,
  // when it can be empty.
  ledger.note_folder(staging);
  const fs::path target = TRY(resolve_install_path(staging, recipe.executable));
  TRY(report_staging_progress(context, 0));

  const platform::UniqueFd from(::open(downloads.at(0).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!from) return fail("Portable executable unavailable.");
  auto folder = platform::AnchoredFolder::open(staging);
  if (!folder) return fail("Could not stage the portable executable.");
  TRY(ledger.expect_file(target));
  auto to = folder->create_file(target.filename().string());
  if (!to) return fail("Could not stage the portable executable.");
  ledger.note_file(target);
  const auto copied = copy_file_data(from.get(), to->get());
  if (!copied) return fail("Could not stage the portable executable.");
  if (::fsync(to->get()) != 0) return fail("Could not flush the portable executable.");
  TRY(report_staging_progress(context, 1));
  // The digest is read back from the staged file, so the manifest describes what was written
  // rather than the download.
  std::string digest = TRY(library::hash_file_sha256(target));
  return StagedPackage{target, {{recipe.executable, std::move(digest), *copied}}};
}

}  // namespace

// A failure returned by the update reaches the callers through TRY and ends the staging.
Status report_staging_progress(const JobProgressContext& context, std::uint64_t step) {
  return context.update_job_progress(context.job_id, context.downloaded, 0,
                                     downloads::JobStatus::extracting, step * 100);
}

Result<StagedPackage> stage_package(const downloads::Job& job,
                                    const std::vector<fs::path>& downloads, const fs::path& staging,
                                    const JobProgressContext& context, StagingLedger& ledger) {
  const catalogue::Support* support = catalogue::find_installer_support(job.game_id);
  if (!support || !support->recipe) return fail("No installation adapter.");
  const catalogue::Recipe& recipe = *support->recipe;
  // The dependency is tested before the format, so a job that has one takes the engine route
  // whatever its recipe's format says.
  if (job.asset.dependency) {
    return stage_engine_and_module(job, recipe, downloads, staging, context, ledger);
  }
  if (recipe.format == "exe") {
    return stage_portable_executable(recipe, downloads, staging, context, ledger);
  }
  return extract_package_zip(downloads.at(0), staging, recipe.executable, ProgressMapping::whole,
                             context, ledger);
}

}  // namespace installation
