#include "documents/document_store.hpp"

namespace documents {

std::filesystem::path temporary_path(const std::filesystem::path& target) {
  std::filesystem::path tmp = target;
  tmp.replace_extension("json.tmp");
  return tmp;
}

namespace {

// Removes a regular file or a link at `tmp` (the link itself, looked at
// and removed without following it); anything else stays.
bool remove_own_temporary(const std::filesystem::path& tmp, platform::FileSystem& fs) {
  const auto info = fs.entry_info(tmp);
  return info &&
         (info->kind == platform::EntryKind::file || info->kind == platform::EntryKind::link) &&
         fs.remove_file(tmp);
}

// Takes away the entry of `kind` that stands at `tmp` (a link itself, an
// empty folder, anything else that is no folder); true when the name is
// free afterwards.
bool clear_name(const std::filesystem::path& tmp, platform::EntryKind kind,
                platform::FileSystem& fs) {
  switch (kind) {
    case platform::EntryKind::missing:
      return true;
    case platform::EntryKind::folder:
      return fs.remove_empty_folder(tmp);
    case platform::EntryKind::file:
    case platform::EntryKind::link:
    case platform::EntryKind::other:
      return fs.remove_file(tmp);
  }
  return false;
}

// True when nothing stands at `path`.
bool name_is_free(const std::filesystem::path& path, const platform::FileSystem& fs) {
  const auto info = fs.entry_info(path);
  return info && info->kind == platform::EntryKind::missing;
}

// The first part of a save: the target's folder, created when missing.
Status prepare_folder(const std::filesystem::path& target, platform::FileSystem& fs) {
  const std::filesystem::path folder = target.parent_path();
  if (folder.empty() || !target.has_filename()) return fail(std::string(INVALID_LOCAL_DATA_FOLDER));
  if (!fs.create_folders(folder)) return fail(std::string(LOCAL_DATA_FOLDER_NOT_WRITABLE));
  return {};
}

// The temporary file, written as its text is made and measured against
// `limit` on the way, flushed, moved over the target. A failure once the
// file was opened takes it away again: a partial or refused text must not
// hold the disk's space, nor outlive the save.
Status write_and_replace(const std::filesystem::path& target, const platform::ByteProducer& produce,
                         std::uint64_t limit, platform::FileSystem& fs, TemporaryName whose) {
  const std::filesystem::path tmp = temporary_path(target);
  // A regular file of its own stays for the write to reuse; anything else
  // is cleared first, and what cannot be is named.
  if (whose == TemporaryName::own) {
    if (const auto info = fs.entry_info(tmp);
        info && (info->kind != platform::EntryKind::file || info->shared) &&
        !clear_name(tmp, info->kind, fs))
      return fail(in_the_way_warning({tmp}));
  }
  std::uint64_t made = 0;
  bool over_limit = false;
  const platform::ByteProducer measured = [&](const platform::ByteSink& sink) {
    return produce([&](std::string_view piece) {
      made += piece.size();
      if (made > limit) {
        over_limit = true;
        return false;
      }
      return sink(piece);
    });
  };
  // A text whose making throws leaves no partial file either: the name is
  // taken back when it is ours, or was free before this save.
  const bool name_is_ours = whose == TemporaryName::own || name_is_free(tmp, fs);
  std::expected<void, platform::WriteFailure> written;
  try {
    written = fs.write_file_synced_from(tmp, measured);
  } catch (...) {
    if (name_is_ours) (void)remove_own_temporary(tmp, fs);
    throw;
  }
  if (over_limit) {
    // The real file system has removed it already; a double may not have.
    if (written.error() != platform::WriteFailure::open) (void)remove_own_temporary(tmp, fs);
    return fail(std::string(LOCAL_DATA_FILE_TOO_LARGE));
  }
  if (!written) {
    switch (written.error()) {
      case platform::WriteFailure::produce:
        return fail(std::string(COULD_NOT_ENCODE_LOCAL_DATA));
      case platform::WriteFailure::open:
        // Nothing was written. What stands at the name (a user's, beside a
        // file the user chose) is named, so the user can move it; the
        // launcher's own file there (a regular file of one name: anything
        // else was cleared above) that could not be opened or emptied is in
        // nobody's way, and the save failed as a save.
        if (const auto info = fs.entry_info(tmp);
            info && info->kind != platform::EntryKind::missing &&
            !(whose == TemporaryName::own && info->kind == platform::EntryKind::file &&
              !info->shared))
          return fail(in_the_way_warning({tmp}));
        return fail(std::string(COULD_NOT_SAVE_LOCAL_DATA));
      case platform::WriteFailure::write:
        break;
    }
    (void)remove_own_temporary(tmp, fs);
    return fail(std::string(COULD_NOT_FLUSH_LOCAL_DATA));
  }
  if (!fs.replace(tmp, target)) {
    (void)remove_own_temporary(tmp, fs);
    return fail(std::string(COULD_NOT_REPLACE_LOCAL_DATA_FILE));
  }
  return {};
}

// A text already made is measured whole before anything is opened.
Status write_text(const std::filesystem::path& target, std::string_view text, std::uint64_t limit,
                  platform::FileSystem& fs, TemporaryName whose) {
  if (text.size() > limit) return fail(std::string(LOCAL_DATA_FILE_TOO_LARGE));
  return write_and_replace(
      target, [text](const platform::ByteSink& sink) { return sink(text); }, limit, fs, whose);
}

}  // namespace

Status save_document_streamed(const std::filesystem::path& target,
                              const platform::ByteProducer& produce, std::uint64_t limit,
                              platform::FileSystem& fs, TemporaryName whose) {
  if (auto ok = prepare_folder(target, fs); !ok) return ok;
  return write_and_replace(target, produce, limit, fs, whose);
}

Status save_document_text(const std::filesystem::path& target, std::string_view text,
                          std::uint64_t limit, platform::FileSystem& fs, TemporaryName whose) {
  if (auto ok = prepare_folder(target, fs); !ok) return ok;
  return write_text(target, text, limit, fs, whose);
}

LeftoverSweep remove_leftover_temporary_files(const std::vector<std::filesystem::path>& documents,
                                              platform::FileSystem& fs) {
  LeftoverSweep swept;
  for (const auto& document : documents) {
    const auto tmp = temporary_path(document);
    const auto info = fs.entry_info(tmp);
    if (info && info->kind == platform::EntryKind::missing) continue;
    (info && clear_name(tmp, info->kind, fs) ? swept.removed : swept.in_the_way).push_back(tmp);
  }
  return swept;
}

std::string in_the_way_text(std::string_view failure,
                            const std::vector<std::filesystem::path>& in_the_way) {
  std::string text = std::string(failure) + " Something is in the way at ";
  for (std::size_t i = 0; i < in_the_way.size(); ++i) {
    if (i > 0) text += " and at ";
    text += in_the_way[i].string();
  }
  return text + (in_the_way.size() == 1 ? "; move it elsewhere." : "; move them elsewhere.");
}

std::string in_the_way_warning(const std::vector<std::filesystem::path>& in_the_way) {
  return in_the_way_text(COULD_NOT_SAVE_LOCAL_DATA, in_the_way);
}

Result<std::string> read_document_bytes(const std::filesystem::path& path, std::uint64_t limit,
                                        const platform::FileSystem& fs) {
  auto bytes = fs.read_file(path, limit);
  if (bytes) return std::move(*bytes);
  switch (bytes.error()) {
    case platform::ReadFailure::unavailable:
      return fail(std::string(LOCAL_DATA_FILE_UNAVAILABLE));
    case platform::ReadFailure::refused:
      return fail(std::string(LOCAL_DATA_FILE_TOO_LARGE));
    case platform::ReadFailure::read:
      break;
  }
  return fail(std::string(COULD_NOT_READ_LOCAL_DATA));
}

}  // namespace documents
