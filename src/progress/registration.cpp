/*
 * Registers the progress commands first and the progress tracker after them.
 */
#include "progress/registration.hpp"

namespace progress {

void register_progress(runtime::Registry& registry) {
  register_progress_commands(registry);
  register_progress_tracker(registry);
}

}  // namespace progress
