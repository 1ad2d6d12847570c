// Package extraction and its checks, each against its peer, interleaved
// (quick run: 5 files of 4 MB, 2,000 small files, 64 MiB to hash):
// - extracting a 200 MB package (50 files) and 50,000 files of 200 bytes
//   against `unzip -q -d` of the same archive followed by `sync -f` of the
//   target folder. Each side flushes once: ours with one syncfs of the
//   target's file system once every file is written, the peer with the
//   same syncfs through `sync -f`. Before every round, untimed, the last
//   target is removed and the same file system flushed;
// - the checking pass over the 50,000 entries against `unzip -l`, which
//   reads the same central directory (at most a quarter of its time);
// - hash_file_sha256 against `openssl dgst -sha256` on the same 512 MiB
//   file, warm in the page cache for both (at least 90 % of its
//   throughput: a time ratio of at most 1.11);
// - the host's memory during an extraction: the peak resident size above
//   the resident size before it, in a process forked for the one
//   extraction with its free heap handed back first, for both packages,
//   the median of three (at most 16 MiB whatever the number of entries).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "comparison.hpp"
#include "installation/package_extraction.hpp"
#include "library/executable_inspection.hpp"
#include "own_memory.hpp"
#include "platform/zip_archive.hpp"
#include "tree_removal.hpp"

namespace {

namespace fs = std::filesystem;
using bench_support::Bound;
using bench_support::compare;
using bench_support::require;
using bench_support::seconds_of;
using bench_support::shell;

fs::path bench_folder() {
  static const fs::path folder =
      fs::temp_directory_path() / ("dorvo-extraction-bench-" + std::to_string(::getpid()));
  return folder;
}

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// Bytes that deflate to about half: words from a small alphabet, then noise.
std::string package_bytes(std::size_t size, std::mt19937_64& random) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; i += 8) {
    const std::uint64_t r = random();
    for (std::size_t k = 0; k < 8 && i + k < size; ++k) {
      const char c = char((r >> (8 * k)) & 0xFF);
      bytes[i + k] = (i / 4096) % 2 ? c : char('a' + (c & 15));
    }
  }
  return bytes;
}

// Writes a ZIP with libzip (Deflate, the form release packages use).
fs::path make_package(const std::string& name, std::size_t files, std::size_t file_bytes) {
  const fs::path path = bench_folder() / name;
  if (fs::exists(path)) return path;
  fs::create_directories(bench_folder());
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  std::mt19937_64 random(42);
  std::vector<std::string> contents;
  contents.reserve(files);
  if (!archive) std::abort();
  zip_add_dir(archive, "Game");
  contents.push_back(package_bytes(1024, random));
  auto* exe = zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0);
  zip_file_add(archive, "Game/Game.exe", exe, ZIP_FL_ENC_UTF_8);
  for (std::size_t i = 0; i < files; ++i) {
    contents.push_back(package_bytes(file_bytes, random));
    const std::string entry =
        "Game/data/" + std::to_string(i / 1000) + "/" + std::to_string(i) + ".dat";
    auto* source = zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0);
    zip_file_add(archive, entry.c_str(), source, ZIP_FL_ENC_UTF_8);
  }
  if (zip_close(archive) != 0) std::abort();
  return path;
}

const std::size_t BIG_FILES = bench_support::sized(50, 5);
const std::size_t SMALL_FILES = bench_support::sized(49'990, 1'990);

fs::path big_package() {
  return make_package("big.zip", BIG_FILES, 4'000'000);
}
fs::path many_files_package() {
  return make_package("many.zip", SMALL_FILES, 200);
}

// The target of one round, gone, and the file system holding it flushed:
// no round pays for the writeback of the one before.
fs::path fresh_target(const std::string& name) {
  const fs::path target = bench_folder() / name;
  bench_support::remove_tree(target);
  require(shell("sync -f " + quoted(bench_folder())), "sync -f failed");
  return target;
}

Result<installation::StagedPackage> extract(const fs::path& package, const fs::path& destination) {
  const installation::JobProgressContext context{
      [](std::string_view, std::uint64_t, std::uint64_t, downloads::JobStatus, std::uint64_t) {
        return Status{};
      },
      "bench-1", 0};
  installation::StagingLedger ledger(destination);
  return installation::extract_package_zip(package, destination, "Game.exe",
                                           installation::ProgressMapping::whole, context, ledger);
}

void extraction(const std::string& what, const fs::path& package) {
  bench_support::Comparison comparison(what + " vs unzip + sync -f", Bound::ratio_at_most(1.25));
  // The memory figures extracted each package three times just before, so
  // its bytes are warm in the page cache already; an untimed pair of
  // seconds-long rounds (and the removal of two trees) would add nothing.
  comparison.warm_up = false;
  compare(
      comparison,
      [&] {
        const fs::path target = fresh_target("ours");
        return seconds_of([&] {
          auto staged = extract(package, target);
          require(bool(staged), staged ? "" : staged.error());
        });
      },
      [&] {
        const fs::path target = fresh_target("unzip");
        const std::string command = "unzip -q -d " + quoted(target) + " " + quoted(package) +
                                    " && sync -f " + quoted(target);
        return seconds_of([&] { require(shell(command), "unzip failed"); });
      });
}

// The peak resident size an extraction adds, in KiB, measured in a child
// so no earlier round's freed heap hides it.
std::uint64_t extraction_growth_kib(const fs::path& package) {
  const fs::path target = fresh_target("memory");
  int pipe_fds[2];
  require(::pipe(pipe_fds) == 0, "pipe failed");
  const pid_t child = ::fork();
  require(child >= 0, "fork failed");
  if (child == 0) {
    ::close(pipe_fds[0]);
    // The heap this process freed (making the packages) goes back first.
    const std::uint64_t resting = bench_support::resting_resident_kib();
    const bool ok = bool(extract(package, target));
    const std::uint64_t growth = ok ? bench_support::own_status_kib("VmHWM") - resting : ~0ull;
    (void)!::write(pipe_fds[1], &growth, sizeof growth);
    ::_exit(ok ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::uint64_t growth = ~0ull;
  const bool got = ::read(pipe_fds[0], &growth, sizeof growth) == sizeof growth;
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  require(got && WIFEXITED(status) && WEXITSTATUS(status) == 0, "extraction failed");
  return growth;
}

// Memory does not wander as times do: three extractions, their median and
// spread, tell it.
void extraction_memory(const std::string& what, const fs::path& package) {
  std::vector<double> mib;
  for (int run = 0; run < 3; ++run) mib.push_back(double(extraction_growth_kib(package)) / 1024);
  bench_support::report_samples("resident growth extracting " + what, mib, "MiB", 1, "<= 16 MiB",
                                bench_support::median(mib) <= 16);
}

void checking_pass() {
  const fs::path package = many_files_package();
  compare(
      {"checking pass, " + std::to_string(SMALL_FILES + 1) + " entries vs unzip -l",
       Bound::ratio_at_most(0.25)},
      [&] {
        return seconds_of([&] {
          auto archive = platform::ZipArchive::open(package);
          require(bool(archive), "open failed");
          auto planned = installation::check_package_entries(*archive);
          require(bool(planned), planned ? "" : planned.error());
        });
      },
      [&] {
        const std::string command = "unzip -l " + quoted(package) + " >/dev/null";
        return seconds_of([&] { require(shell(command), "unzip -l failed"); });
      });
}

const int HASH_MIB = bench_support::sized(512, 64);

fs::path hash_input() {
  const fs::path path = bench_folder() / "hash.bin";
  if (!fs::exists(path)) {
    fs::create_directories(bench_folder());
    std::mt19937_64 random(7);
    std::ofstream out(path, std::ios::binary);
    std::vector<std::uint64_t> block(1 << 17);
    for (int i = 0; i < HASH_MIB; ++i) {
      for (auto& word : block) word = random();
      out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 8));
    }
  }
  return path;
}

void hashing() {
  const fs::path path = hash_input();
  const std::string command = "openssl dgst -sha256 " + quoted(path) + " >/dev/null";
  compare(
      {"hash_file_sha256 of " + std::to_string(HASH_MIB) + " MiB vs openssl dgst -sha256",
       Bound::ratio_at_most(1.11)},
      [&] {
        return seconds_of([&] { require(bool(library::hash_file_sha256(path)), "hash failed"); });
      },
      [&] { return seconds_of([&] { require(shell(command), "openssl failed"); }); });
}

}  // namespace

int main() {
  const int status = bench_support::run_guarded("package extraction bench", [] {
    const std::string big = std::to_string(BIG_FILES * 4) + " MB package";
    const std::string many = std::to_string(SMALL_FILES + 1) + " small files";
    extraction_memory(big, big_package());
    extraction_memory(many, many_files_package());
    extraction(big, big_package());
    extraction(many, many_files_package());
    checking_pass();
    hashing();
  });
  bench_support::remove_tree(bench_folder());
  return status;
}
