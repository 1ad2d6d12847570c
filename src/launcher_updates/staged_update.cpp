/*
 * Decides whether an offered or saved package may be used. Loading a staged update checks the
 * record, the release it describes and the package address before it reads the package, then tests
 * the bytes by hash and signature. The caller gets the same bytes that were tested, not a second
 * read of the file.
 */
#include "launcher_updates/staged_update.hpp"

#include "config/application_config.hpp"
#include "documents/document_store.hpp"
#include "launcher_updates/update_records.hpp"
#include "launcher_updates/update_storage.hpp"
#include "text/sha256.hpp"

namespace launcher_updates {

Status check_update_package(const FeedUpdate& update) {
  const std::string expected = std::string(config::UPDATE_FEED_ORIGIN) +
                               "/testers/releases/lanternoak-testers-" + update.version_text + "-" +
                               std::string(PLATFORM_KEY);
  // The whole address must match as text: version 1.2.3 must end in
  // "lanternoak-testers-1.2.3-linux-x86_64", with nothing after it. Absent notes pass, as do notes
  // of exactly the limit.
  if (update.download_url != expected ||
      (update.notes && update.notes->size() > MAX_RELEASE_NOTES_BYTES))
    return fail(std::string(UNEXPECTED_PACKAGE));
  return {};
}

Result<std::optional<StagedUpdate>> load_staged_update(const std::filesystem::path& folder,
                                                       const UpdaterSource& source,
                                                       platform::FileSystem& fs) {
  const auto record_path = folder / "staged.json";
  // Whatever keeps the record's metadata from being read, a dangling link
  // included, means nothing is staged.
  std::error_code ec;
  if (std::filesystem::status(record_path, ec).type() == std::filesystem::file_type::not_found ||
      ec)
    return std::optional<StagedUpdate>{};
  TRY(check_update_storage_entry(record_path, fs));
  // The store's read steps give the texts for an unavailable, oversized,
  // unreadable or unparseable record.
  const auto staged =
      TRY(documents::load_local_document<Staged>(record_path, MAX_STAGED_RECORD_BYTES, fs));
  TRY(check_staged_size(staged));

  auto updater = Updater::build(source, UpdateHttpLimits{}.feed_request);
  if (!updater) return fail(std::string(UPDATER_UNAVAILABLE));
  auto rebuilt = updater->rebuild(staged.manifest);
  if (!rebuilt) return fail("The saved release information is invalid.");
  // The launcher may have been updated since the release was staged: a staged 1.3.0 is no offer to
  // a running 1.3.0, so its files go.
  if (!*rebuilt) {
    TRY(remove_staged_update_files(folder, fs));
    return std::optional<StagedUpdate>{};
  }
  FeedUpdate update = std::move(**rebuilt);
  TRY(check_update_package(update));

  const auto package_path = folder / "package.exe";
  TRY(check_update_storage_entry(package_path, fs));
  auto info = fs.entry_info(package_path);
  if (!info || info->kind == platform::EntryKind::missing)
    return fail("The saved update is missing. Check again.");
  // Compared before the read, so a file cut short is refused without loading or hashing it.
  if (info->size != staged.size) return fail("The saved update is incomplete. Check again.");
  auto package = fs.read_file(package_path, MAX_UPDATE_PACKAGE_BYTES);
  if (!package) return fail("Could not read the saved update.");
  if (text::sha256_hex(*package) != staged.sha256)
    return fail("The saved update changed. Check again to replace it.");
  // The hash only ties the file to its record. The signature is checked as well, so a record and
  // package changed together still have to pass it.
  if (!updater->verify(*package, update))
    return fail("The saved update did not pass signature verification. Check again.");
  return std::optional<StagedUpdate>(StagedUpdate{std::move(update), std::move(*package)});
}

}  // namespace launcher_updates
