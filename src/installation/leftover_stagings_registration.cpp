// What installations killed on the way left in the game folders goes as the
// Core is loaded: no job has started yet, so no run of this process can own
// a journal, and the queue cannot stage a game before its folder is swept.
#include "core/core.hpp"
#include "core/load_steps.hpp"
#include "installation/leftover_stagings.hpp"

namespace installation {
namespace {

const core::LoadStepRegistration sweep_after_load{[](runtime::Core& core, std::uint64_t) {
  (void)remove_leftover_stagings_in_library(core.data_folder / "games", core.library);
}};

}  // namespace
}  // namespace installation
