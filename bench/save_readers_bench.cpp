// Save reading at its size limits, each against a standard tool on the same
// bytes, interleaved (the tools read their file warm from the page cache,
// ours reads the bytes from memory):
// - a 16 MiB JSON save through read_save_progress against `jq -e . FILE`;
// - a TRX save holding a 32 MiB BSON document against `gzip -dc` of the
//   same deflate stream in a gzip wrapper.
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "comparison.hpp"
#include "progress/readers/save_reader.hpp"
#include "support/saves/bson_writer.hpp"

namespace {

using test_support::saves::Bytes;

const std::filesystem::path& bench_dir() {
  static const auto dir = [] {
    auto d =
        std::filesystem::temp_directory_path() / ("dorvo-save-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Letters from a fixed pseudo-random sequence: text that deflate cannot
// shrink to nothing.
std::string letters(std::size_t n, std::uint32_t seed) {
  std::string out(n, 'a');
  for (auto& c : out) {
    seed = seed * 1'103'515'245u + 12'345u;
    c = static_cast<char>('a' + (seed >> 16) % 26);
  }
  return out;
}

// A Ship of Harkinian save padded with item records to just under 16 MiB.
const Bytes& json_save() {
  static const Bytes save = [] {
    std::string text =
        R"({"version":1,"sections":{"base":{"version":4,"data":{"healthCapacity":48,)"
        R"("inventory":{"equipment":7,"questItems":9,"gsTokens":100},"items":[)";
    const std::string tail = "]}}}}";
    for (std::uint32_t i = 0; text.size() < 16'777'216 - 200; ++i) {
      if (i != 0) text += ',';
      text += R"({"id":)" + std::to_string(i) + R"(,"flag":true,"ratio":)" +
              std::to_string(i % 97) + ".5,\"name\":\"" + letters(24, i) + "\"}";
    }
    text += tail;
    return Bytes(text.begin(), text.end());
  }();
  return save;
}

struct TrxBench {
  Bytes save;
  Bytes stream;  // the zlib stream inside the save
  std::size_t document_bytes = 0;
};

// A TRX document of 31 one-MiB texts and the level fields: 32 MiB.
const TrxBench& trx_bench() {
  static const TrxBench bench = [] {
    test_support::saves::BsonDocument document = test_support::saves::trx_document(1, 4, "Caves");
    for (int i = 0; i < 31; ++i)
      document.add_string("text" + std::to_string(i), letters(1'048'576, i));
    test_support::saves::TrxSave save;
    save.document = document.bytes();
    TrxBench b;
    b.document_bytes = save.document.size();
    b.save = save.bytes();
    b.stream.assign(b.save.begin() + 16, b.save.end());
    return b;
  }();
  return bench;
}

// The same deflate data as a gzip file: header, the raw deflate stream
// (the zlib stream without its 2-byte header and Adler-32), CRC-32, size.
std::filesystem::path gzip_file() {
  const TrxBench& bench = trx_bench();
  const Bytes& zlib_stream = bench.stream;
  Bytes gz{0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
  gz.insert(gz.end(), zlib_stream.begin() + 2, zlib_stream.end() - 4);
  const auto inflated = [&] {
    Bytes document(bench.document_bytes);
    uLongf size = document.size();
    ::uncompress(document.data(), &size, zlib_stream.data(), zlib_stream.size());
    return document;
  }();
  const uLong crc = ::crc32(0, inflated.data(), static_cast<uInt>(inflated.size()));
  for (int i = 0; i < 4; ++i) gz.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  for (int i = 0; i < 4; ++i) gz.push_back(static_cast<std::uint8_t>(inflated.size() >> (8 * i)));
  const auto file = bench_dir() / "save.gz";
  write_file(file, gz);
  return file;
}

using bench_support::require;
using bench_support::seconds_of;
using bench_support::shell;

}  // namespace

int main() {
  const int status = bench_support::run_guarded("save readers bench", [] {
    require(shell("command -v jq >/dev/null 2>&1"), "jq is not installed");
    const auto json_file = bench_dir() / "save.json";
    write_file(json_file, json_save());
    const std::string jq = "jq -e . '" + json_file.string() + "' >/dev/null";
    bench_support::compare(
        {"16 MiB JSON save read vs jq -e .", bench_support::Bound::ratio_at_most(1.0)},
        [] {
          return seconds_of([] {
            require(bool(progress::read_save_progress("soh-json", json_save())), "read failed");
          });
        },
        [&] { return seconds_of([&] { require(shell(jq), "jq failed"); }); });
    const std::string gzip = "gzip -dc '" + gzip_file().string() + "' >/dev/null";
    bench_support::compare(
        {"TRX save with a 32 MiB document read vs gzip -dc",
         bench_support::Bound::ratio_at_most(2.0)},
        [] {
          return seconds_of([] {
            require(bool(progress::read_save_progress("trx-bson", trx_bench().save)),
                    "read failed");
          });
        },
        [&] { return seconds_of([&] { require(shell(gzip), "gzip failed"); }); });
  });
  std::filesystem::remove_all(bench_dir());
  return status;
}
