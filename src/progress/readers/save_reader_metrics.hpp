#pragma once
// The metrics each save reader's profiles carry, from save_readers.def. It
// names no reader function, so the catalogue generator compiles it alone to
// check the registry's rules against the readers.
#include <map>
#include <set>
#include <string>

namespace progress {

// Reader id → the metric names its profiles carry that a rule may name.
const std::map<std::string, std::set<std::string>>& save_reader_metrics();

}  // namespace progress
