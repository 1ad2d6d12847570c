// A document through the local document store at 64 MiB (4 MiB in a quick
// run), each figure against its peer, interleaved:
// - save + load against the same steps through the standard tools: `cp` of
//   the same text to a temporary file, `sync` of it, `mv` over the last
//   copy, `sync` of the folder, then reading it back. Each side replaces a
//   file of the same size by renaming over it and flushes the same two
//   things (the new file's data, then the folder). A flush pays for what the
//   file system has pending when it starts, other programs' writes and the
//   discards of blocks freed before among them, so the file system is
//   flushed whole (untimed) before each side's round: each then pays for its
//   own writes, and the figure no longer follows what else the machine was
//   writing just then. The first round of each side warms the caches and is
//   dropped, and more pairs than elsewhere give a steady median. The
//   processor time of each side (this process and the tools it ran) is
//   shown beside the elapsed time;
// - the load (read + strict parse into the records) against reading the
//   same file and nlohmann's parse into its own tree;
// - the encode and the decode alone beside the value-tree forms they
//   replaced, to show where the store's time goes (not bounded).
#include <fcntl.h>
#include <sys/resource.h>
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

std::string size_text() {
  return std::to_string(TARGET_BYTES >> 20) + " MiB";
}

// What the file system holding `folder` has pending, written out.
void flush_file_system(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  require(fd >= 0 && ::syncfs(fd) == 0, "syncfs of " + folder.string() + " failed");
  ::close(fd);
}

// The processor time of this process and of its children that have ended.
double processor_seconds() {
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  rusage self{}, children{};
  ::getrusage(RUSAGE_SELF, &self);
  ::getrusage(RUSAGE_CHILDREN, &children);
  return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
         seconds(children.ru_stime);
}

// One side's round: its elapsed and its processor seconds.
struct Spent {
  double elapsed = 0, processor = 0;
};

template <class F>
Spent spent_on(F&& work) {
  const double before = processor_seconds();
  const double elapsed = seconds_of(std::forward<F>(work));
  return {elapsed, processor_seconds() - before};
}

void save_and_load() {
  const auto folder = bench_folder();
  const auto target = folder / "big-v1.json";
  const auto source = folder / "source.json";
  const auto copy = folder / "copy.json";
  const auto temporary = folder / "copy.json.tmp";
  std::ofstream(source, std::ios::binary) << big_text();
  const std::string steps = "cp '" + source.string() + "' '" + temporary.string() + "' && sync '" +
                            temporary.string() + "' && mv '" + temporary.string() + "' '" +
                            copy.string() + "' && sync '" + folder.string() + "'";
  const auto ours = [&] {
    flush_file_system(folder);
    return spent_on([&] {
      require(bool(documents::save_local_document(target, big_document(), LOAD_LIMIT)),
              "save failed");
      auto back = documents::load_local_document<BigDocument>(target, LOAD_LIMIT);
      require(back && back->items.size() == big_document().items.size(), "load failed");
    });
  };
  const auto peer = [&] {
    flush_file_system(folder);
    return spent_on([&] {
      require(bench_support::shell(steps), "cp, sync or mv failed");
      require(read_whole(copy).size() == big_text().size(), "read back failed");
    });
  };
  // Both figures of the same pairs: the elapsed time, which the bound
  // judges, and the processor time (this process and the tools it ran),
  // the work each side does for the same bytes and the same flushes.
  (void)ours();  // warm-up pair
  (void)peer();
  std::vector<double> ours_elapsed, peer_elapsed, ours_processor, peer_processor;
  for (int pair = 0; pair < 9; ++pair) {
    const Spent a = ours(), b = peer();
    ours_elapsed.push_back(a.elapsed);
    peer_elapsed.push_back(b.elapsed);
    ours_processor.push_back(a.processor);
    peer_processor.push_back(b.processor);
  }
  const std::string what = size_text() + " save + load vs cp + sync + mv + sync + read back";
  bench_support::report_pairs({what + ", elapsed", Bound::ratio_at_most(2.5)}, ours_elapsed,
                              peer_elapsed);
  bench_support::report_pairs({what + ", processor time", Bound::none()}, ours_processor,
                              peer_processor);
}

void load() {
  const auto target = bench_folder() / "load-v1.json";
  require(bool(documents::save_local_document(target, big_document(), LOAD_LIMIT)), "save failed");
  compare(
      {size_text() + " load vs read + nlohmann parse", Bound::ratio_at_most(1.5)},
      [&] {
        return seconds_of([&] {
          auto back = documents::load_local_document<BigDocument>(target, LOAD_LIMIT);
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
