#pragma once
// The download cache: the folder "downloads" of the data folder, one ".part"
// file per downloaded item, named by the job id and the item's asset id, so
// two items of one job, and jobs of different games, never share a file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "downloads/download_queue_document.hpp"

namespace downloads {

inline constexpr std::string_view DOWNLOAD_CACHE_FOLDER = "downloads";

// One file a job downloads: the package, then the asset's dependency.
struct DownloadItem {
  std::string url;
  std::string sha256;  // empty when absent (validation makes it present)
  std::uint64_t asset_id = 0;
  std::uint64_t size = 0;
};

std::vector<DownloadItem> download_items(const Job& job);

// data folder / "downloads" / (name + ".part").
std::filesystem::path download_cache_path(const std::filesystem::path& data_folder,
                                          std::string_view name);

// The cache file of one item: "<job id>-<asset id>.part".
std::filesystem::path item_cache_path(const std::filesystem::path& data_folder, const Job& job,
                                      const DownloadItem& item);

// The job's cache files: one per item in item order, then the older
// single-file name "<job id>.part".
std::vector<std::filesystem::path> finished_job_cache_paths(const std::filesystem::path& data_folder,
                                                            const Job& job);

}  // namespace downloads
