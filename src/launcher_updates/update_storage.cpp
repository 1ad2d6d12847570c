/*
 * Keeps the update folder's files whole across failed or killed writes. A write checks the folder
 * and the target, clears the pending name, fills a new pending file and moves it over the target.
 * Removal and start-up cleanup use the same two helpers: one refuses links and folders at a real
 * name, the other clears what stands at a pending name. Saving the options runs the write inside
 * the status update and then advances the settings generation.
 */
#include "launcher_updates/update_storage.hpp"

#include "documents/document_store.hpp"
#include "launcher_updates/update_records.hpp"

namespace launcher_updates {

namespace {

constexpr std::string_view CONTAINS_LINK = "Update storage must not contain links.";
constexpr std::string_view INVALID_FILE = "Invalid update storage file.";
constexpr std::string_view NOT_RECOVERED = "Could not recover update staging.";

// A ".pending" name is the storage's own: whatever a killed write or a
// stray hand left there (a file, a file another name shares, a link itself,
// a FIFO, an empty folder) is taken away; a folder that holds anything stays,
// its entries untouched, and is named.
Status clear_pending(const std::filesystem::path& pending, platform::FileSystem& fs) {
  const auto info = fs.entry_info(pending);
  if (!info) return fail("Update storage is unavailable.");
  switch (info->kind) {
    case platform::EntryKind::missing:
      return {};
    case platform::EntryKind::folder:
      // Removal succeeds only for an empty folder, so the attempt itself is the test for contents.
      if (fs.remove_empty_folder(pending)) return {};
      return fail(documents::in_the_way_text(INVALID_FILE, {pending}));
    case platform::EntryKind::file:
    case platform::EntryKind::link:
    case platform::EntryKind::other:
      if (fs.remove_file(pending)) return {};
      return fail(std::string(NOT_RECOVERED));
  }
  return fail(std::string(NOT_RECOVERED));
}

bool is_pending(std::string_view name) {
  return name.ends_with(".pending");
}

}  // namespace

Status check_update_storage_entry(const std::filesystem::path& path,
                                  const platform::FileSystem& fs) {
  auto info = fs.entry_info(path);
  if (!info) return fail("Update storage is unavailable.");
  switch (info->kind) {
    case platform::EntryKind::link:
      return fail(documents::in_the_way_text(CONTAINS_LINK, {path}));
    case platform::EntryKind::folder:
      return fail(documents::in_the_way_text(INVALID_FILE, {path}));
    // A missing entry passes, which lets the first write of a name go ahead; callers that need the
    // file to exist must test for that themselves.
    default:
      return {};
  }
}

Status write_update_storage_file(const std::filesystem::path& folder, std::string_view name,
                                 std::string_view bytes, platform::FileSystem& fs) {
  if (!fs.create_folders(folder)) return fail("Could not create update storage.");
  // Looked up after creation, because create_folders can succeed on a path that already exists,
  // and that path may be a link.
  auto info = fs.entry_info(folder);
  if (!info) return fail("Update storage is unavailable.");
  if (info->kind == platform::EntryKind::link) return fail("Update storage must not be a link.");
  if (info->kind != platform::EntryKind::folder) return fail("Invalid update storage folder.");

  const auto target = folder / name;
  auto pending = target;
  // Appends to the file name itself, giving "package.exe.pending" beside "package.exe"; the /
  // operator would make a child path instead. Sharing one folder lets the final move be a plain
  // replacement.
  pending += ".pending";
  // The target is tested before the pending name is cleared, so a refused target leaves both
  // entries as they were.
  TRY(check_update_storage_entry(target, fs));
  TRY(clear_pending(pending, fs));

  if (auto written = fs.write_new_file_synced(pending, bytes); !written) {
    if (written.error() == platform::WriteFailure::open) return fail("Could not stage the update.");
    return fail("Could not save the update. Free some disk space and retry.");
  }
  // On failure the pending file stays behind; the next write of this name or the next start clears
  // it.
  if (!fs.replace(pending, target)) return fail("Could not finish saving the update.");
  return {};
}

Status remove_staged_update_files(const std::filesystem::path& folder, platform::FileSystem& fs) {
  // The record goes first: if a later removal fails and ends the loop, no staged.json is left
  // describing a package that is partly cleaned up.
  for (const char* name :
       {"staged.json", "package.exe", "package.exe.pending", "staged.json.pending"}) {
    const auto path = folder / name;
    if (is_pending(name)) {
      TRY(clear_pending(path, fs));
      continue;
    }
    TRY(check_update_storage_entry(path, fs));
    if (fs.entry_info(path).value_or(platform::EntryInfo{}).kind == platform::EntryKind::missing)
      continue;
    if (!fs.remove_file(path)) return fail("Could not remove incomplete update data.");
  }
  return {};
}

std::vector<std::filesystem::path> remove_leftover_pending_files(
    const std::filesystem::path& folder, platform::FileSystem& fs) {
  std::vector<std::filesystem::path> removed;
  const auto info = fs.entry_info(folder);
  if (!info || info->kind != platform::EntryKind::folder) return removed;
  for (const char* name : {"settings.json.pending", "staged.json.pending", "package.exe.pending"}) {
    const auto pending = folder / name;
    const auto left = fs.entry_info(pending);
    if (!left || left->kind == platform::EntryKind::missing) continue;
    // A failed clearing is dropped here and the loop goes on, so one blocked name does not keep
    // the others from being cleaned.
    if (clear_pending(pending, fs)) removed.push_back(pending);
  }
  return removed;
}

std::shared_ptr<LauncherUpdates> create_launcher_updates(const std::filesystem::path& folder,
                                                         std::string_view version,
                                                         BlockerProbe probe,
                                                         platform::FileSystem& fs) {
  (void)remove_leftover_pending_files(folder, fs);
  const auto settings = folder / "settings.json";
  bool automatic = true;
  // A link, a folder, a failed read or a file over 1,024 bytes leaves the default of true in
  // place.
  if (check_update_storage_entry(settings, fs))
    if (auto bytes = documents::read_document_bytes(settings, MAX_UPDATE_OPTIONS_BYTES, fs))
      automatic = automatic_from_text(*bytes);

  LauncherUpdateStatus initial;
  initial.current_version = std::string(version);
  initial.automatic = automatic;
  return std::make_shared<LauncherUpdates>(folder, std::move(probe), std::move(initial));
}

Status save_launcher_update_options(LauncherUpdates& updates, bool automatic,
                                    platform::FileSystem& fs) {
  // Encoded before the status update begins, so an encoding failure touches neither the file nor
  // the setting.
  const auto text = TRY(options_text(Options{automatic}));
  TRY(record_update_automatic(updates, automatic, [&] {
    return write_update_storage_file(updates.folder, "settings.json", text, fs);
  }));
  // Advances after each successful save, even one that stores the same value, so a download begun
  // under the earlier generation stops in either case.
  updates.settings_generation.fetch_add(1);
  return {};
}

}  // namespace launcher_updates
