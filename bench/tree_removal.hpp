#pragma once
// Removing the large trees the benchmarks make (tens of thousands of small
// files) between rounds and at the end, untimed. Where the file system
// discards each freed block as the file goes, one unlink waits for the disk,
// and a tree of 50,000 files takes half a minute one file after another;
// many unlinks at once overlap those waits.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

namespace bench_support {

inline void remove_tree(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(root, ec))) return;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (!it->is_directory(ec) || it->is_symlink(ec)) files.push_back(it->path());
  constexpr unsigned WORKERS = 16;
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < std::min<std::size_t>(WORKERS, files.size() / 64 + 1); ++w)
    workers.emplace_back([&] {
      std::error_code ignored;
      for (std::size_t i; (i = next.fetch_add(1)) < files.size();) fs::remove(files[i], ignored);
    });
  for (auto& worker : workers) worker.join();
  fs::remove_all(root, ec);  // the folders, and what the walk could not list
}

}  // namespace bench_support
