#include "progress/progress_sync.hpp"

namespace progress {

// No account can be connected yet, so there is nothing to report.
void run_progress_sync(const commands::SharedCore&) {}

}  // namespace progress
