// The ZIP reader. The central directory is parsed here from the raw
// records: names stay the stored bytes (the caller decides between UTF-8
// and code page 437 by the bytes, not by the encoding flag) and the DOS
// time fields are never converted, which in libzip costs a mktime per
// entry. The data are read through libzip, opened without ZIP_CHECKCONS so
// that its judgement never replaces the package checks. libzip also refuses
// a whole archive when one name flagged as UTF-8 is not, so it is served the
// file with that flag cleared: the names are taken raw on both sides anyway.
#include "platform/zip_archive.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {
namespace {

constexpr std::uint32_t END_SIGNATURE = 0x06054b50;
constexpr std::uint32_t ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
constexpr std::uint32_t ZIP64_END_SIGNATURE = 0x06064b50;
constexpr std::uint32_t RECORD_SIGNATURE = 0x02014b50;
constexpr std::size_t END_BYTES = 22;
constexpr std::size_t ZIP64_LOCATOR_BYTES = 20;
constexpr std::size_t ZIP64_END_BYTES = 56;
constexpr std::size_t RECORD_BYTES = 46;
constexpr std::size_t MAX_COMMENT_BYTES = 65'535;
constexpr std::size_t WINDOW_BYTES = 1 << 20;
constexpr std::uint16_t ZIP64_EXTRA_ID = 0x0001;
constexpr std::uint8_t MS_DOS_HOST = 0;

std::uint16_t le16(const char* p) {
  return std::uint16_t(std::uint8_t(p[0]) | std::uint8_t(p[1]) << 8);
}
std::uint32_t le32(const char* p) {
  return std::uint32_t(le16(p)) | std::uint32_t(le16(p + 2)) << 16;
}
std::uint64_t le64(const char* p) {
  return std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32;
}

bool read_exactly(int fd, std::uint64_t offset, char* into, std::size_t length) {
  while (length > 0) {
    const ssize_t got = ::pread(fd, into, length, off_t(offset));
    if (got <= 0) return false;
    into += got;
    offset += std::uint64_t(got);
    length -= std::size_t(got);
  }
  return true;
}

struct DirectoryEnd {
  std::uint64_t count = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// Takes the ZIP64 record's values where the classic record says they did
// not fit.
bool read_zip64_end(int fd, std::uint64_t end_at, DirectoryEnd& end) {
  if (end_at < ZIP64_LOCATOR_BYTES) return false;
  char locator[ZIP64_LOCATOR_BYTES];
  if (!read_exactly(fd, end_at - ZIP64_LOCATOR_BYTES, locator, sizeof locator)) return false;
  if (le32(locator) != ZIP64_LOCATOR_SIGNATURE || le32(locator + 4) != 0) return false;
  char record[ZIP64_END_BYTES];
  if (!read_exactly(fd, le64(locator + 8), record, sizeof record)) return false;
  if (le32(record) != ZIP64_END_SIGNATURE || le32(record + 16) != 0 || le32(record + 20) != 0) {
    return false;
  }
  if (le64(record + 24) != le64(record + 32)) return false;  // parts on other disks
  end.count = le64(record + 32);
  end.size = le64(record + 40);
  end.offset = le64(record + 48);
  return true;
}

// The end record nearest the end of the file whose comment reaches exactly
// to the end, else the nearest one at all.
std::optional<DirectoryEnd> read_directory_end(int fd, std::uint64_t file_size) {
  if (file_size < END_BYTES) return std::nullopt;
  const std::size_t tail_bytes =
      std::size_t(std::min<std::uint64_t>(file_size, END_BYTES + MAX_COMMENT_BYTES));
  std::string tail(tail_bytes, '\0');
  const std::uint64_t tail_at = file_size - tail_bytes;
  if (!read_exactly(fd, tail_at, tail.data(), tail.size())) return std::nullopt;
  std::optional<std::size_t> found;
  for (std::size_t at = tail_bytes - END_BYTES + 1; at-- > 0;) {
    if (le32(tail.data() + at) != END_SIGNATURE) continue;
    const std::size_t comment = le16(tail.data() + at + 20);
    if (at + END_BYTES + comment == tail_bytes) {
      found = at;
      break;
    }
    if (!found) found = at;
  }
  if (!found) return std::nullopt;
  const char* end_record = tail.data() + *found;
  if (le16(end_record + 4) != 0 || le16(end_record + 6) != 0) return std::nullopt;  // multi-disk
  if (le16(end_record + 8) != le16(end_record + 10)) return std::nullopt;
  DirectoryEnd end{le16(end_record + 10), le32(end_record + 16), le32(end_record + 12)};
  if (end.count == 0xFFFF || end.offset == 0xFFFFFFFF || end.size == 0xFFFFFFFF) {
    if (!read_zip64_end(fd, tail_at + *found, end)) return std::nullopt;
  }
  const std::uint64_t end_at = tail_at + *found;
  if (end.offset > end_at || end.size > end_at - end.offset) return std::nullopt;
  return end;
}

// Where the classic fields are full, the ZIP64 extra field holds the value,
// in the order uncompressed size, compressed size, local header offset.
bool apply_zip64_extra(std::string_view extra, std::uint64_t& size, std::uint64_t& compressed,
                       std::uint64_t& offset) {
  const bool need_size = size == 0xFFFFFFFF;
  const bool need_compressed = compressed == 0xFFFFFFFF;
  const bool need_offset = offset == 0xFFFFFFFF;
  if (!need_size && !need_compressed && !need_offset) return true;
  while (extra.size() >= 4) {
    const std::uint16_t id = le16(extra.data());
    const std::size_t length = le16(extra.data() + 2);
    if (extra.size() - 4 < length) return false;
    std::string_view body = extra.substr(4, length);
    if (id == ZIP64_EXTRA_ID) {
      for (auto [needed, value] :
           {std::pair{need_size, &size}, std::pair{need_compressed, &compressed},
            std::pair{need_offset, &offset}}) {
        if (!needed) continue;
        if (body.size() < 8) return false;
        *value = le64(body.data());
        body.remove_prefix(8);
      }
      return true;
    }
    extra.remove_prefix(4 + length);
  }
  return false;
}

constexpr std::uint16_t UTF8_NAME_FLAG = 0x0800;
constexpr std::size_t RECORD_FLAGS_AT = 8;

// The archive's bytes for libzip, each listed byte cleared of the UTF-8
// name flag's bit (the flags' high byte).
struct FlaglessSource {
  int fd = -1;
  std::uint64_t size = 0;
  std::uint64_t position = 0;
  std::vector<std::uint64_t> flag_bytes;  // ascending
  zip_error_t error{};

  zip_int64_t read(void* data, zip_uint64_t length) {
    const std::size_t want = std::size_t(std::min<std::uint64_t>(length, size - position));
    const ssize_t got = want == 0 ? 0 : ::pread(fd, data, want, off_t(position));
    if (got < 0) {
      zip_error_set(&error, ZIP_ER_READ, errno);
      return -1;
    }
    auto* bytes = static_cast<unsigned char*>(data);
    const std::uint64_t end = position + std::uint64_t(got);
    for (auto at = std::ranges::lower_bound(flag_bytes, position);
         at != flag_bytes.end() && *at < end; ++at) {
      bytes[*at - position] &= std::uint8_t(~(UTF8_NAME_FLAG >> 8));
    }
    position = end;
    return got;
  }
};

zip_int64_t flagless_source(void* state, void* data, zip_uint64_t length,
                            zip_source_cmd_t command) {
  auto* source = static_cast<FlaglessSource*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      source->position = 0;
      return 0;
    case ZIP_SOURCE_READ:
      return source->read(data, length);
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = source->size;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_SEEK: {
      const zip_int64_t to = zip_source_seek_compute_offset(source->position, source->size, data,
                                                            length, &source->error);
      if (to < 0) return -1;
      source->position = std::uint64_t(to);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return zip_int64_t(source->position);
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&source->error);
      delete source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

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
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::unexpected(OpenFailure::unavailable);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::unexpected(OpenFailure::unavailable);
  }
  const auto end = read_directory_end(fd, std::uint64_t(info.st_size));
  if (!end) {
    ::close(fd);
    return std::unexpected(OpenFailure::not_zip);
  }
  return ZipArchive(fd, end->count, end->offset, end->offset + end->size);
}

ZipArchive::ZipArchive(int fd, std::uint64_t count, std::uint64_t directory_offset,
                       std::uint64_t directory_end)
    : fd_(fd), count_(count), next_offset_(directory_offset), directory_end_(directory_end) {}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      count_(other.count_),
      records_(std::move(other.records_)),
      next_offset_(other.next_offset_),
      damaged_(other.damaged_),
      flag_bytes_(std::move(other.flag_bytes_)),
      directory_end_(other.directory_end_),
      window_(std::move(other.window_)),
      window_offset_(other.window_offset_),
      data_(std::exchange(other.data_, nullptr)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
  std::swap(fd_, other.fd_);
  std::swap(count_, other.count_);
  std::swap(records_, other.records_);
  std::swap(next_offset_, other.next_offset_);
  std::swap(damaged_, other.damaged_);
  std::swap(flag_bytes_, other.flag_bytes_);
  std::swap(directory_end_, other.directory_end_);
  std::swap(window_, other.window_);
  std::swap(window_offset_, other.window_offset_);
  std::swap(data_, other.data_);
  return *this;
}

ZipArchive::~ZipArchive() {
  if (data_) zip_discard(data_);
  if (fd_ >= 0) ::close(fd_);
}

// Makes [offset, offset + length) of the central directory available in
// the window.
bool ZipArchive::fill(std::uint64_t offset, std::size_t length) const {
  if (offset > directory_end_ || length > directory_end_ - offset) return false;
  if (offset >= window_offset_ && offset + length <= window_offset_ + window_.size()) return true;
  const std::size_t want =
      std::size_t(std::min<std::uint64_t>(std::max(length, WINDOW_BYTES), directory_end_ - offset));
  window_.resize(want);
  window_offset_ = offset;
  if (read_exactly(fd_, offset, window_.data(), want)) return true;
  window_.clear();
  return false;
}

bool ZipArchive::read_next_record() const {
  if (!fill(next_offset_, RECORD_BYTES)) return false;
  const char* head = window_.data() + (next_offset_ - window_offset_);
  if (le32(head) != RECORD_SIGNATURE) return false;
  const std::uint8_t host = std::uint8_t(le16(head + 4) >> 8);
  const std::uint16_t flags = le16(head + 8);
  const std::uint16_t method = le16(head + 10);
  std::uint64_t compressed = le32(head + 20);
  std::uint64_t size = le32(head + 24);
  const std::size_t name_bytes = le16(head + 28);
  const std::size_t extra_bytes = le16(head + 30);
  const std::size_t comment_bytes = le16(head + 32);
  const std::uint32_t attributes = le32(head + 38);
  std::uint64_t local_offset = le32(head + 42);
  const std::size_t variable = name_bytes + extra_bytes + comment_bytes;
  if (!fill(next_offset_, RECORD_BYTES + variable)) return false;
  const char* body = window_.data() + (next_offset_ - window_offset_) + RECORD_BYTES;
  if (!apply_zip64_extra(std::string_view(body + name_bytes, extra_bytes), size, compressed,
                         local_offset)) {
    return false;
  }
  Record record;
  record.info.raw_name.assign(body, name_bytes);
  record.info.size = size;
  record.info.compressed_size = compressed;
  if (attributes != 0 && host != MS_DOS_HOST) record.info.unix_mode = attributes >> 16;
  record.readable = (flags & 1) == 0 && (method == ZIP_CM_STORE || method == ZIP_CM_DEFLATE);
  records_.push_back(std::move(record));
  if (flags & UTF8_NAME_FLAG) flag_bytes_.push_back(next_offset_ + RECORD_FLAGS_AT + 1);
  next_offset_ += RECORD_BYTES + variable;
  return true;
}

std::optional<ZipEntryInfo> ZipArchive::entry(std::uint64_t index) const {
  if (index >= count_) return std::nullopt;
  while (!damaged_ && records_.size() <= index) {
    if (!read_next_record()) damaged_ = true;
  }
  if (records_.size() <= index || !records_[index].readable) return std::nullopt;
  return records_[index].info;
}

bool ZipArchive::open_data() {
  if (data_) return true;
  // Every record is read first, so every flag libzip will see is listed.
  while (!damaged_ && records_.size() < count_) {
    if (!read_next_record()) damaged_ = true;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return false;
  auto* state = new FlaglessSource{fd_, std::uint64_t(info.st_size), 0, std::move(flag_bytes_), {}};
  zip_error_init(&state->error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(&flagless_source, state, &error);
  if (!source) {
    zip_error_fini(&state->error);
    delete state;
    zip_error_fini(&error);
    return false;
  }
  // On success the archive owns the source, which frees its state.
  data_ = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!data_) zip_source_free(source);
  zip_error_fini(&error);
  return data_ != nullptr;
}

std::optional<ZipEntryReader> ZipArchive::open_entry(std::uint64_t index) {
  const auto ours = entry(index);
  if (!ours || !open_data()) return std::nullopt;
  // Both readers must see the same entry at this index, so the data written
  // are always those of the entry the checks passed.
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(data_, index, ZIP_FL_ENC_RAW, &stat) != 0) return std::nullopt;
  constexpr zip_uint64_t needed = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE;
  if ((stat.valid & needed) != needed || ours->raw_name != stat.name || ours->size != stat.size ||
      ours->compressed_size != stat.comp_size) {
    return std::nullopt;
  }
  zip_file* file = zip_fopen_index(data_, index, 0);
  if (!file) return std::nullopt;
  return ZipEntryReader(file);
}

}  // namespace platform
