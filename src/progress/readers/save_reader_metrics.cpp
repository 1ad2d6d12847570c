#include "progress/readers/save_reader_metrics.hpp"

namespace progress {

// Each row of the table as its id and metrics; the other columns fall away
// unexpanded, so no reader is named here.
#define SAVE_READER(id, reader, sizes, folders, metrics, game_of_file_name) {id, metrics},
#define METRICS(...) \
  { __VA_ARGS__ }

const std::map<std::string, std::set<std::string>>& save_reader_metrics() {
  static const std::map<std::string, std::set<std::string>> metrics = {
#include "progress/readers/save_readers.def"
  };
  return metrics;
}

#undef SAVE_READER
#undef METRICS

}  // namespace progress
