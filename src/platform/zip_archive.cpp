// The ZIP reader on libzip. The archive is opened without ZIP_CHECKCONS so
// that libzip's own judgement never replaces the package checks, and every
// name is taken raw (ZIP_FL_ENC_RAW): the caller decides between UTF-8 and
// code page 437 by the bytes, not by the encoding flag.
#include "platform/zip_archive.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <utility>

namespace platform {

ZipEntryReader::ZipEntryReader(ZipEntryReader&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)) {}

ZipEntryReader& ZipEntryReader::operator=(ZipEntryReader&& other) noexcept {
  std::swap(file_, other.file_);
  return *this;
}

ZipEntryReader::~ZipEntryReader() {
  if (file_) zip_fclose(file_);
}

std::optional<std::size_t> ZipEntryReader::read(std::span<char> buffer) {
  const zip_int64_t got = zip_fread(file_, buffer.data(), buffer.size());
  if (got < 0) return std::nullopt;
  return static_cast<std::size_t>(got);
}

std::expected<ZipArchive, ZipArchive::OpenFailure> ZipArchive::open(
    const std::filesystem::path& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (descriptor < 0) return std::unexpected(OpenFailure::unavailable);
  int error = 0;
  // On success libzip owns the descriptor and closes it with the archive.
  zip* archive = zip_fdopen(descriptor, ZIP_RDONLY, &error);
  if (!archive) {
    ::close(descriptor);
    return std::unexpected(OpenFailure::not_zip);
  }
  return ZipArchive(archive);
}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
  std::swap(archive_, other.archive_);
  return *this;
}

ZipArchive::~ZipArchive() {
  if (archive_) zip_discard(archive_);
}

std::uint64_t ZipArchive::entry_count() const {
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

std::optional<ZipEntryInfo> ZipArchive::entry(std::uint64_t index) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &stat) != 0) return std::nullopt;
  constexpr zip_uint64_t needed =
      ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
  if ((stat.valid & needed) != needed) return std::nullopt;
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
    return std::nullopt;
  }
  if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE) return std::nullopt;

  ZipEntryInfo info;
  info.raw_name = stat.name;
  info.size = stat.size;
  info.compressed_size = stat.comp_size;
  zip_uint8_t host = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive_, index, 0, &host, &attributes) == 0 &&
      attributes != 0 && host != ZIP_OPSYS_DOS) {
    info.unix_mode = attributes >> 16;
  }
  return info;
}

std::optional<ZipEntryReader> ZipArchive::open_entry(std::uint64_t index) {
  zip_file* file = zip_fopen_index(archive_, index, 0);
  if (!file) return std::nullopt;
  return ZipEntryReader(file);
}

}  // namespace platform
