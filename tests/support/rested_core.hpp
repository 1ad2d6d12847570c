#pragma once
// A Core as a start leaves it, for tests of what runs after the start (the
// maintenance ticker): the first notification refresh has recorded the facts
// of the start without listing them.
#include <filesystem>

#include "core/core.hpp"

namespace test_support {

// make_test_core over `data_folder` (created), its notification history
// kept there, after the first refresh.
runtime::Core make_rested_test_core(const std::filesystem::path& data_folder);

}  // namespace test_support
