#include "progress/readers/save_reader_metrics.hpp"

namespace progress {

const std::map<std::string, std::set<std::string>>& save_reader_metrics() {
  static const std::map<std::string, std::set<std::string>> metrics = {
#define SAVE_READER(id, reader, sizes, folders, metrics, game_of_file_name) {id, metrics},
#define METRICS(...) {__VA_ARGS__}
#include "progress/readers/save_readers.def"
#undef SAVE_READER
#undef METRICS
  };
  return metrics;
}

}  // namespace progress
