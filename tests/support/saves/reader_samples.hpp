#pragma once
// Valid saves of every save reader, by reader id: the fuzz seeds of each
// reader's target. A new reader adds its samples here beside its builder.
#include <map>
#include <string>
#include <vector>

#include "support/saves/save_bytes.hpp"

namespace test_support::saves {

std::map<std::string, std::vector<Bytes>> reader_samples();

}  // namespace test_support::saves
