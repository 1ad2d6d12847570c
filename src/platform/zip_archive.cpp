// The ZIP reader. The central directory is parsed here from the raw
// records: names stay the stored bytes (the caller decides between UTF-8
// and code page 437 by the bytes, not by the encoding flag) and the DOS
// time fields are never converted. The data are read from the local
// header the record points at, through zlib for Deflate; nothing here
// judges the archive beyond what reading it needs, so the package checks
// stay the only judge.
#include "platform/zip_archive.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {
namespace {

constexpr std::uint32_t END_SIGNATURE = 0x06054b50;
constexpr std::uint32_t ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
constexpr std::uint32_t ZIP64_END_SIGNATURE = 0x06064b50;
constexpr std::uint32_t RECORD_SIGNATURE = 0x02014b50;
constexpr std::uint32_t LOCAL_HEADER_SIGNATURE = 0x04034b50;
// The sizes of records here are their fixed parts; names, extra fields and comments follow them
// with lengths of their own.
constexpr std::size_t END_BYTES = 22;
constexpr std::size_t ZIP64_LOCATOR_BYTES = 20;
constexpr std::size_t ZIP64_END_BYTES = 56;
constexpr std::size_t RECORD_BYTES = 46;
constexpr std::size_t LOCAL_HEADER_BYTES = 30;
constexpr std::size_t INPUT_BYTES = 64 << 10;
constexpr std::uint16_t STORED = 0;
constexpr std::uint16_t DEFLATED = 8;
// The comment's length is a 16-bit field, which bounds how far from the end of the file the end
// record can start.
constexpr std::size_t MAX_COMMENT_BYTES = 65'535;
constexpr std::size_t WINDOW_BYTES = 1 << 20;
constexpr std::uint16_t ZIP64_EXTRA_ID = 0x0001;
constexpr std::uint8_t MS_DOS_HOST = 0;

// Each byte is made unsigned before it is combined; a negative char would otherwise spread its
// sign over the upper bits. Building values bytewise also makes host byte order and alignment
// irrelevant.
std::uint16_t le16(const char* p) {
  return std::uint16_t(std::uint8_t(p[0]) | std::uint8_t(p[1]) << 8);
}
std::uint32_t le32(const char* p) {
  return std::uint32_t(le16(p)) | std::uint32_t(le16(p + 2)) << 16;
}
std::uint64_t le64(const char* p) {
  return std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32;
}

struct DirectoryEnd {
  std::uint64_t count = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// Takes the ZIP64 record's values where the classic record says they did
// not fit.
bool read_zip64_end(int fd, std::uint64_t end_at, DirectoryEnd& end) {
  // The locator stands directly before the classic end record. Without this check the subtraction
  // below would wrap around.
  if (end_at < ZIP64_LOCATOR_BYTES) return false;
  char locator[ZIP64_LOCATOR_BYTES];
  if (!read_exactly_at(fd, end_at - ZIP64_LOCATOR_BYTES, locator, sizeof locator)) return false;
  if (le32(locator) != ZIP64_LOCATOR_SIGNATURE || le32(locator + 4) != 0) return false;
  char record[ZIP64_END_BYTES];
  if (!read_exactly_at(fd, le64(locator + 8), record, sizeof record)) return false;
  if (le32(record) != ZIP64_END_SIGNATURE || le32(record + 16) != 0 || le32(record + 20) != 0) {
    return false;
  }
  if (le64(record + 24) != le64(record + 32)) return false;  // parts on other disks
  // All three values are taken from here together, even when just one classic field was full.
  end.count = le64(record + 32);
  end.size = le64(record + 40);
  end.offset = le64(record + 48);
  return true;
}

// The end record nearest the end of the file whose comment reaches exactly
// to the end, else the nearest one at all.
std::optional<DirectoryEnd> read_directory_end(int fd, std::uint64_t file_size) {
  if (file_size < END_BYTES) return std::nullopt;
  // At most 22 + 65535 = 65557 bytes are read, enough for an end record with the longest comment.
  const std::size_t tail_bytes =
      std::size_t(std::min<std::uint64_t>(file_size, END_BYTES + MAX_COMMENT_BYTES));
  std::string tail(tail_bytes, '\0');
  const std::uint64_t tail_at = file_size - tail_bytes;
  if (!read_exactly_at(fd, tail_at, tail.data(), tail.size())) return std::nullopt;
  std::optional<std::size_t> found;
  // The decrement inside the condition lets an unsigned index reach 0 without wrapping: for a tail
  // of 100 bytes, `at` runs from 78 down to 0.
  for (std::size_t at = tail_bytes - END_BYTES + 1; at-- > 0;) {
    if (le32(tail.data() + at) != END_SIGNATURE) continue;
    const std::size_t comment = le16(tail.data() + at + 20);
    // The signature's bytes can also occur inside the comment. Requiring the comment to end
    // exactly at the end of the file prefers the real record over such a chance match.
    if (at + END_BYTES + comment == tail_bytes) {
      found = at;
      break;
    }
    // Kept as a fallback, for instance for an archive with extra bytes after it; the search goes
    // on for an exact fit.
    if (!found) found = at;
  }
  if (!found) return std::nullopt;
  const char* end_record = tail.data() + *found;
  if (le16(end_record + 4) != 0 || le16(end_record + 6) != 0) return std::nullopt;  // multi-disk
  if (le16(end_record + 8) != le16(end_record + 10)) return std::nullopt;
  // The order follows DirectoryEnd: count, offset, size. In the record the size (at 12) comes
  // before the offset (at 16).
  DirectoryEnd end{le16(end_record + 10), le32(end_record + 16), le32(end_record + 12)};
  if (end.count == 0xFFFF || end.offset == 0xFFFFFFFF || end.size == 0xFFFFFFFF) {
    if (!read_zip64_end(fd, tail_at + *found, end)) return std::nullopt;
  }
  const std::uint64_t end_at = tail_at + *found;
  // Written as a subtraction because offset + size could overflow with 64-bit values. The
  // directory must end at or before the end record, and later sums of the two rely on this.
  if (end.offset > end_at || end.size > end_at - end.offset) return std::nullopt;
  return end;
}

// Where the classic fields are full, the ZIP64 extra field holds the value,
// in the order uncompressed size, compressed size, local header offset.
bool apply_zip64_extra(std::string_view extra, std::uint64_t& size, std::uint64_t& compressed,
                       std::uint64_t& offset) {
  // Decided before any value is overwritten. The extra field holds just the values that were full:
  // with size and offset full, its first 8 bytes are the size and the next 8 the offset, and
  // nothing stands for the compressed size.
  const bool need_size = size == 0xFFFFFFFF;
  const bool need_compressed = compressed == 0xFFFFFFFF;
  const bool need_offset = offset == 0xFFFFFFFF;
  if (!need_size && !need_compressed && !need_offset) return true;
  while (extra.size() >= 4) {
    const std::uint16_t id = le16(extra.data());
    const std::size_t length = le16(extra.data() + 2);
    // A field that claims more bytes than are left makes the whole record unreadable.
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
  // A classic field was full but no ZIP64 field gives its value, so the true number is unknown.
  return false;
}

}  // namespace

struct ZipEntryReader::State {
  // Borrowed from the archive, not closed here.
  int fd = -1;
  std::uint16_t method = STORED;
  std::uint64_t offset = 0;     // of the next compressed byte in the file
  std::uint64_t remaining = 0;  // compressed bytes not read yet
  std::uint64_t declared = 0;
  std::uint32_t expected_crc = 0;
  std::uint64_t produced = 0;
  uLong crc = ::crc32(0, nullptr, 0);
  bool ended = false;
  // Once set, it stays set: each later read gives none again.
  bool failed = false;
  // zlib's inflate state points back at this struct, so it must not change address. It lives
  // behind the reader's unique_ptr, which lets a reader be moved during inflation.
  z_stream stream{};
  // Set once inflateInit2 has succeeded, so that the destructor ends just a stream that was begun.
  bool inflating = false;
  std::string input;

  ~State() {
    if (inflating) ::inflateEnd(&stream);
  }

  // Into `buffer`, at most its size: the stored bytes, or what inflating
  // gives once it gives anything.
  bool next(std::span<char> buffer, std::size_t& got) {
    if (method == STORED) {
      got = std::size_t(std::min<std::uint64_t>(buffer.size(), remaining));
      if (got > 0 && !read_exactly_at(fd, offset, buffer.data(), got)) return false;
      offset += got;
      remaining -= got;
      // Set together with the last bytes, not one call later, so read() can check the CRC before
      // handing them out. An empty entry ends in its first call, with 0 bytes.
      ended = remaining == 0;
      return true;
    }
    const auto room = uInt(std::min<std::size_t>(buffer.size(), UINT32_MAX));
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = room;
    // Inflate may take in input without giving output yet. Returning 0 bytes then would look like
    // the end of the data, so the loop runs until there is output or the stream ends.
    while (stream.avail_out == room && !ended) {
      // Refilled only when zlib has used up the previous input, since the new bytes overwrite the
      // same buffer.
      if (stream.avail_in == 0 && remaining > 0) {
        const auto n = std::size_t(std::min<std::uint64_t>(input.size(), remaining));
        if (!read_exactly_at(fd, offset, input.data(), n)) return false;
        offset += n;
        remaining -= n;
        stream.next_in = reinterpret_cast<Bytef*>(input.data());
        stream.avail_in = uInt(n);
      }
      const int status = ::inflate(&stream, Z_NO_FLUSH);
      if (status == Z_STREAM_END)
        ended = true;
      else if (status != Z_OK)  // damaged, or the input ran out first
        return false;
    }
    got = room - stream.avail_out;
    return true;
  }
};

// The constructor, moves and destructor are defined here because unique_ptr needs the complete
// State to destroy it, and the header only declares it.
ZipEntryReader::ZipEntryReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
ZipEntryReader::ZipEntryReader(ZipEntryReader&&) noexcept = default;
ZipEntryReader& ZipEntryReader::operator=(ZipEntryReader&&) noexcept = default;
ZipEntryReader::~ZipEntryReader() = default;

std::optional<std::size_t> ZipEntryReader::read(std::span<char> buffer) {
  State& s = *state_;
  if (s.failed) return std::nullopt;
  if (s.ended) return 0;
  std::size_t got = 0;
  if (!s.next(buffer, got)) {
    s.failed = true;
    return std::nullopt;
  }
  s.produced += got;
  s.crc = ::crc32(s.crc, reinterpret_cast<const Bytef*>(buffer.data()), uInt(got));
  // Earlier calls may have handed out bytes before this verdict, so the data is confirmed only
  // once read() has returned 0. When the last bytes exactly fill the buffer, the end of a Deflate
  // stream may show up in a further call with no bytes.
  if (s.ended && (s.crc != s.expected_crc || s.produced != s.declared)) {
    s.failed = true;
    return std::nullopt;
  }
  return got;
}

std::expected<ZipArchive, ZipArchive::OpenFailure> ZipArchive::open(
    const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) return std::unexpected(OpenFailure::unavailable);
  struct stat info {};
  // A regular file is required because the end record is located from st_size.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::unexpected(OpenFailure::unavailable);
  const auto end = read_directory_end(fd.get(), std::uint64_t(info.st_size));
  if (!end) return std::unexpected(OpenFailure::not_zip);
  return ZipArchive(std::move(fd), end->count, end->offset, end->offset + end->size);
}

ZipArchive::ZipArchive(UniqueFd fd, std::uint64_t count, std::uint64_t directory_offset,
                       std::uint64_t directory_end)
    : fd_(std::move(fd)),
      count_(count),
      directory_offset_(directory_offset),
      directory_end_(directory_end),
      next_offset_(directory_offset) {}

// Makes [offset, offset + length) of the central directory available in
// the window.
bool ZipArchive::fill(std::uint64_t offset, std::size_t length) const {
  if (offset > directory_end_ || length > directory_end_ - offset) return false;
  // Most records are served from memory: the first fill loads up to 1 MiB, and the following
  // records are found inside it.
  if (offset >= window_offset_ && offset + length <= window_offset_ + window_.size()) return true;
  const std::size_t want =
      std::size_t(std::min<std::uint64_t>(std::max(length, WINDOW_BYTES), directory_end_ - offset));
  window_.resize(want);
  window_offset_ = offset;
  if (read_exactly_at(fd_.get(), offset, window_.data(), want)) return true;
  // Emptied so that the test above cannot take a partly read window for valid bytes.
  window_.clear();
  return false;
}

bool ZipArchive::read_next_record() const {
  if (!fill(next_offset_, RECORD_BYTES)) return false;
  const char* head = window_.data() + (next_offset_ - window_offset_);
  if (le32(head) != RECORD_SIGNATURE) return false;
  // The high byte of this field names the system the entry was made on; it decides whether the
  // attributes below carry a Unix mode.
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
  const std::uint32_t crc = le32(head + 16);
  const std::size_t variable = name_bytes + extra_bytes + comment_bytes;
  // May move the window: `head` is not read past this point.
  if (!fill(next_offset_, RECORD_BYTES + variable)) return false;
  const char* body = window_.data() + (next_offset_ - window_offset_) + RECORD_BYTES;
  if (!apply_zip64_extra(std::string_view(body + name_bytes, extra_bytes), size, compressed,
                         local_offset)) {
    return false;
  }
  // The held record is changed only after all checks have passed, and the cursor moves last, so
  // after a failure next_index_ still names the record that could not be read.
  Record& record = current_;
  record.info.raw_name.assign(body, name_bytes);
  record.info.size = size;
  record.info.compressed_size = compressed;
  record.info.unix_mode.reset();
  // The mode is in the upper 16 bits: attributes of 0x81A40000 give 0x81A4, octal 100644, a
  // regular file.
  if (attributes != 0 && host != MS_DOS_HOST) record.info.unix_mode = attributes >> 16;
  // Bit 0 of the flags marks an encrypted entry.
  record.info.supported = (flags & 1) == 0 && (method == STORED || method == DEFLATED);
  record.method = method;
  record.crc = crc;
  record.local_offset = local_offset;
  next_offset_ += RECORD_BYTES + variable;
  ++next_index_;
  return true;
}

const ZipArchive::Record* ZipArchive::record(std::uint64_t index) const {
  // The start of a record is known only from the lengths in the one before it, so nothing after a
  // damaged record can be found either.
  if (index >= count_ || index >= damaged_from_) return nullptr;
  // The record held is next_index_ - 1. With next_index_ at 5, asking for 4 returns the held one,
  // asking for 7 reads 5, 6 and 7, and asking for 2 starts over and reads 0, 1 and 2. The pointer
  // returned is to current_, so the next call may overwrite what it shows.
  if (index + 1 < next_index_ || next_index_ == 0) {  // behind the cursor: from the start
    next_index_ = 0;
    next_offset_ = directory_offset_;
  }
  while (next_index_ <= index) {
    if (!read_next_record()) {
      damaged_from_ = next_index_;
      next_index_ = 0;  // the record held is no longer the one before next_offset_
      next_offset_ = directory_offset_;
      return nullptr;
    }
  }
  return &current_;
}

std::optional<ZipEntryInfo> ZipArchive::entry(std::uint64_t index) const {
  const Record* found = record(index);
  if (!found) return std::nullopt;
  // A copy, so the caller's entry outlasts the next lookup.
  return found->info;
}

std::optional<ZipEntryReader> ZipArchive::open_entry(std::uint64_t index) const {
  const Record* found = record(index);
  if (!found || !found->info.supported) return std::nullopt;
  char header[LOCAL_HEADER_BYTES];
  // The first comparison keeps the subtraction after it from wrapping; together they require a
  // full local header before the central directory.
  if (found->local_offset > directory_offset_ ||
      directory_offset_ - found->local_offset < LOCAL_HEADER_BYTES ||
      !read_exactly_at(fd_.get(), found->local_offset, header, sizeof header) ||
      le32(header) != LOCAL_HEADER_SIGNATURE) {
    return std::nullopt;
  }
  // The data follow the local header's own name and extra field, and end
  // before the central directory.
  const std::uint64_t data =
      found->local_offset + LOCAL_HEADER_BYTES + le16(header + 26) + le16(header + 28);
  if (data > directory_offset_ || found->info.compressed_size > directory_offset_ - data)
    return std::nullopt;
  auto state = std::make_unique<ZipEntryReader::State>();
  state->fd = fd_.get();
  // Method, sizes and CRC come from the central directory, as a local header may leave sizes and
  // CRC zero and put them after the data.
  state->method = found->method;
  state->offset = data;
  state->remaining = found->info.compressed_size;
  state->declared = found->info.size;
  state->expected_crc = found->crc;
  if (state->method == DEFLATED) {
    // No larger than the entry's compressed data, so a small entry does not cost a 64 KiB buffer.
    state->input.resize(std::size_t(std::min<std::uint64_t>(INPUT_BYTES, state->remaining)));
    // Negative window bits select raw Deflate, without the zlib header and checksum, which is how
    // ZIP stores it.
    if (::inflateInit2(&state->stream, -MAX_WBITS) != Z_OK) return std::nullopt;
    state->inflating = true;
  }
  return ZipEntryReader(std::move(state));
}

}  // namespace platform
