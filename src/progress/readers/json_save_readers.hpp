#pragma once
// The readers of the JSON saves, each taking the parsed document.
#include <vector>

#include "json/value.hpp"
#include "progress/readers/save_reader.hpp"

namespace progress {

Result<std::vector<ProgressProfile>> read_paperboat_save(const json::Value& root);
Result<std::vector<ProgressProfile>> read_soh_save(const json::Value& root);
Result<std::vector<ProgressProfile>> read_dfu_save(const json::Value& root);
Result<std::vector<ProgressProfile>> read_2ship_save(const json::Value& root);
Result<std::vector<ProgressProfile>> read_ghost_save(const json::Value& root);

}  // namespace progress
