// A document through the local document store at 64 MiB (4 MiB in a quick
// run), each figure against its peer, interleaved:
// - save + load against `cp` of the same text over the last copy + fsync of
//   the copy + reading it back: each side replaces a file of the same size
//   (ours by renaming over it, cp by truncating it). Ours flushes the
//   temporary file's data (fsync) and, once it is moved over the target,
//   the folder (fsync of the folder); the peer flushes the copy's data
//   alone. Neither flushes anything else;
// - the load (read + strict parse into the records) against reading the
//   same file and nlohmann's parse into its own tree;
// - the encode and the decode alone beside the value-tree forms they
//   replaced, to show where the store's time goes (not bounded).
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "comparison.hpp"
#include "documents/document_store.hpp"

namespace {

struct Item {
  std::string id;
  std::uint64_t bytes = 0;
  std::string path;
  bool managed = false;
};

struct BigDocument {
  std::uint32_t version = 1;
  std::vector<Item> items;
};

}  // namespace

template <>
struct json::Record<Item> {
  static constexpr std::string_view name = "Item";
  static constexpr auto fields = std::make_tuple(
      json::required("id", &Item::id), json::required("bytes", &Item::bytes),
      json::required("path", &Item::path), json::required("managed", &Item::managed));
};

template <>
struct json::Record<BigDocument> {
  static constexpr std::string_view name = "BigDocument";
  static constexpr auto fields = std::make_tuple(json::required("version", &BigDocument::version),
                                                 json::required("items", &BigDocument::items));
};

namespace {

namespace fs = std::filesystem;
using bench_support::Bound;
using bench_support::compare;
using bench_support::require;
using bench_support::seconds_of;

const std::uint64_t TARGET_BYTES = bench_support::sized(64ull << 20, 4ull << 20);
constexpr std::uint64_t LOAD_LIMIT = 256ull << 20;

fs::path bench_folder() {
  static const fs::path dir = [] {
    auto d = fs::temp_directory_path() / ("dorvo-store-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

const BigDocument& big_document() {
  static const BigDocument doc = [] {
    BigDocument d;
    std::uint64_t approx = 0;
    for (std::uint64_t i = 0; approx < TARGET_BYTES; ++i) {
      Item item{"item-" + std::to_string(i), i * 7919,
                "games/some-port/data/archive-" + std::to_string(i) + "/file.bin", i % 3 == 0};
      approx += item.id.size() + item.path.size() + 90;
      d.items.push_back(std::move(item));
    }
    return d;
  }();
  return doc;
}

const std::string& big_text() {
  static const std::string text = *json::write_text(big_document(), json::Form::pretty);
  return text;
}

// The file's bytes in one read, the way the store reads them.
std::string read_whole(const fs::path& path) {
  std::string bytes(fs::file_size(path), '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  require(in.gcount() == static_cast<std::streamsize>(bytes.size()),
          "short read of " + path.string());
  return bytes;
}

void fsync_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  require(fd >= 0 && ::fsync(fd) == 0, "fsync of " + path.string() + " failed");
  ::close(fd);
}

std::string size_text() {
  return std::to_string(TARGET_BYTES >> 20) + " MiB";
}

void save_and_load() {
  const auto target = bench_folder() / "big-v1.json";
  const auto source = bench_folder() / "source.json";
  const auto copy = bench_folder() / "copy.json";
  std::ofstream(source, std::ios::binary) << big_text();
  const std::string cp = "cp '" + source.string() + "' '" + copy.string() + "'";
  compare(
      {size_text() + " save + load vs cp + fsync + read back", Bound::ratio_at_most(2.5)},
      [&] {
        return seconds_of([&] {
          require(bool(runtime::save_local_document(target, big_document(), LOAD_LIMIT)),
                  "save failed");
          auto back = runtime::load_local_document<BigDocument>(target, LOAD_LIMIT);
          require(back && back->items.size() == big_document().items.size(), "load failed");
        });
      },
      [&] {
        return seconds_of([&] {
          require(bench_support::shell(cp), "cp failed");
          fsync_file(copy);
          require(read_whole(copy).size() == big_text().size(), "read back failed");
        });
      });
}

void load() {
  const auto target = bench_folder() / "load-v1.json";
  require(bool(runtime::save_local_document(target, big_document(), LOAD_LIMIT)), "save failed");
  compare(
      {size_text() + " load vs read + nlohmann parse", Bound::ratio_at_most(1.5)},
      [&] {
        return seconds_of([&] {
          auto back = runtime::load_local_document<BigDocument>(target, LOAD_LIMIT);
          require(bool(back), "load failed");
        });
      },
      [&] {
        return seconds_of([&] {
          auto tree = nlohmann::json::parse(read_whole(target));
          require(!tree.empty(), "parse failed");
        });
      });
}

// The two conversions alone, beside the value-tree forms every save and
// load took before records wrote and read their text directly.
void conversions() {
  compare(
      {size_text() + " encode vs encode through the value tree", Bound::none()},
      [] {
        return seconds_of([] {
          require(bool(json::write_text(big_document(), json::Form::pretty)), "encode failed");
        });
      },
      [] {
        return seconds_of([] {
          require(bool(json::write(json::to_value(big_document()), json::Form::pretty)),
                  "encode failed");
        });
      });
  compare(
      {size_text() + " decode vs decode through the value tree", Bound::none()},
      [] {
        return seconds_of([] {
          auto doc = json::read_text<BigDocument>(big_text());
          require(doc && doc->items.size() == big_document().items.size(), "read failed");
        });
      },
      [] {
        return seconds_of([] {
          auto tree = json::parse(big_text());
          require(tree && bool(json::from_value<BigDocument>(*tree)), "read failed");
        });
      });
}

}  // namespace

int main() {
  const int status = bench_support::run_guarded("document store bench", [] {
    save_and_load();
    load();
    conversions();
  });
  std::error_code ignored;
  fs::remove_all(bench_folder(), ignored);
  return status;
}
