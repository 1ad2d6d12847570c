/*
 * Derives a job's files from the job alone: download_items lists what to fetch, and the path
 * functions turn the job id and asset ids into names under the cache folder. Nothing here touches
 * the disk.
 */
#include "downloads/download_cache.hpp"

namespace downloads {

std::vector<DownloadItem> download_items(const Job& job) {
  std::vector<DownloadItem> items;
  items.push_back({job.asset.url, job.asset.sha256.value_or(""), job.asset.id, job.asset.size});
  // The package always comes first and the dependency second; a job without a dependency yields a
  // single item.
  if (const auto& dependency = job.asset.dependency)
    items.push_back({dependency->url, dependency->sha256, dependency->asset_id, dependency->bytes});
  return items;
}

std::filesystem::path download_cache_path(const std::filesystem::path& data_folder,
                                          std::string_view name) {
  // The suffix is appended, not set as an extension, so a dot inside the name survives.
  return data_folder / DOWNLOAD_CACHE_FOLDER / (std::string(name) + ".part");
}

std::filesystem::path item_cache_path(const std::filesystem::path& data_folder, const Job& job,
                                      const DownloadItem& item) {
  // Job "j1" with asset 42 gives "downloads/j1-42.part".
  return download_cache_path(data_folder, job.id + "-" + std::to_string(item.asset_id));
}

std::vector<std::filesystem::path> finished_job_cache_paths(const std::filesystem::path& data_folder,
                                                            const Job& job) {
  std::vector<std::filesystem::path> paths;
  for (const auto& item : download_items(job)) paths.push_back(item_cache_path(data_folder, job, item));
  paths.push_back(download_cache_path(data_folder, job.id));
  return paths;
}

}  // namespace downloads
