#include "platform/zip_archive.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/launch_fixtures.hpp"
#include "support/zip_writer.hpp"

namespace {

// The data of entry `index`, or none when the reader refuses it.
std::optional<std::string> read_entry(const platform::ZipArchive& zip, std::uint64_t index) {
  auto reader = zip.open_entry(index);
  if (!reader) return std::nullopt;
  std::string data;
  std::array<char, 256> buffer;
  for (;;) {
    const auto got = reader->read(buffer);
    if (!got) return std::nullopt;
    if (*got == 0) return data;
    data.append(buffer.data(), *got);
  }
}

// The central directory is read through a window of 1 MiB. With records of
// 100 bytes (a 54-byte name), record 10,485 begins 76 bytes before the
// window's end, so the window moves on in the middle of it; enough records
// follow for the moved window to be full.
TEST(ZipArchive, ReadsARecordThatCrossesTheEndOfTheDirectoryWindow) {
  constexpr std::size_t COUNT = 21'000, CROSSING = 10'485;
  std::vector<test_support::ZipEntrySpec> entries;
  for (std::size_t i = 0; i < COUNT; ++i) {
    const std::string digits = std::to_string(i);
    entries.push_back(
        test_support::zip_file("data/" + std::string(49 - digits.size(), '0') + digits, digits));
  }
  test_support::ScratchFolder scratch;
  test_support::write_zip(scratch / "package.zip", entries);
  const auto zip = platform::ZipArchive::open(scratch / "package.zip");
  ASSERT_TRUE(zip);
  for (const std::size_t index : {CROSSING - 1, CROSSING, CROSSING + 1, COUNT - 1}) {
    SCOPED_TRACE(index);
    const auto info = zip->entry(index);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->raw_name, entries[index].name);
    EXPECT_EQ(read_entry(*zip, index), std::to_string(index));
  }
}

}  // namespace
