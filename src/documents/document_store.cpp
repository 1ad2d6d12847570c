#include "documents/document_store.hpp"

namespace runtime {

std::filesystem::path temporary_path(const std::filesystem::path& target) {
  std::filesystem::path tmp = target;
  tmp.replace_extension("json.tmp");
  return tmp;
}

namespace {

// Steps 1 and 2 of a save: the target's folder, created when missing.
Status prepare_folder(const std::filesystem::path& target, platform::FileSystem& fs) {
  const std::filesystem::path folder = target.parent_path();
  if (folder.empty() || !target.has_filename()) return fail(std::string(INVALID_LOCAL_DATA_FOLDER));
  if (!fs.create_folders(folder)) return fail(std::string(LOCAL_DATA_FOLDER_NOT_WRITABLE));
  return {};
}

// The temporary file, written as its text is made, flushed, moved over
// the target.
Status write_and_replace(const std::filesystem::path& target, const platform::ByteProducer& produce,
                         platform::FileSystem& fs) {
  const std::filesystem::path tmp = temporary_path(target);
  if (auto written = fs.write_file_synced_from(tmp, produce); !written) {
    switch (written.error()) {
      case platform::WriteFailure::produce:
        return fail(std::string(COULD_NOT_ENCODE_LOCAL_DATA));
      case platform::WriteFailure::open:
        return fail(std::string(COULD_NOT_SAVE_LOCAL_DATA));
      case platform::WriteFailure::write:
        break;
    }
    return fail(std::string(COULD_NOT_FLUSH_LOCAL_DATA));
  }
  if (!fs.replace(tmp, target)) return fail(std::string(COULD_NOT_REPLACE_LOCAL_DATA_FILE));
  return {};
}

platform::ByteProducer whole_text(std::string_view text) {
  return [text](const platform::ByteSink& sink) { return sink(text); };
}

}  // namespace

Status save_document(const std::filesystem::path& target,
                     const std::function<Result<std::string>()>& encode, platform::FileSystem& fs) {
  if (auto ok = prepare_folder(target, fs); !ok) return ok;
  auto text = encode();
  if (!text) return fail(std::string(COULD_NOT_ENCODE_LOCAL_DATA));
  return write_and_replace(target, whole_text(*text), fs);
}

Status save_document_streamed(const std::filesystem::path& target,
                              const platform::ByteProducer& produce, platform::FileSystem& fs) {
  if (auto ok = prepare_folder(target, fs); !ok) return ok;
  return write_and_replace(target, produce, fs);
}

Status save_document_text(const std::filesystem::path& target, std::string_view text,
                          platform::FileSystem& fs) {
  if (auto ok = prepare_folder(target, fs); !ok) return ok;
  return write_and_replace(target, whole_text(text), fs);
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

}  // namespace runtime
