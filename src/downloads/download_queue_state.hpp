#pragma once
// The Core's download part: where downloads-v1.json lives and the jobs in
// service order.
#include <filesystem>
#include <vector>

#include "downloads/download_queue_document.hpp"
#include "runtime/shared.hpp"

namespace downloads {

struct DownloadQueue {
  std::filesystem::path path;
  runtime::Shared<std::vector<Job>> jobs;
};

}  // namespace downloads
