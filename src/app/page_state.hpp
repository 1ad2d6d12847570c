#pragma once
// What a page holds after a reply of `snapshot`: the state document it was
// sent, or made of the changes it was sent, with what tells which of its
// views are still those of the Core.
#include <cstdint>
#include <string>
#include <vector>

#include "app/snapshot.hpp"

namespace app {

struct PageState {
  std::uint64_t version = 0;  // the state version it holds for
  // `releases`: the map the page holds, null when the Core does not know it
  // (a page keeps its map through a reply without releases).
  StateDocument document;
  // The sources of the views the document holds: a view whose sources are
  // the same is the same.
  Generations generations;
  std::vector<std::string> uninstalling;
};

// The state of `parts`, taken at `version`. The views of `before` stand
// where their sources are unchanged, so an unchanged part keeps its pointer
// and costs nothing to make or to compare. Needs no lock.
PageState page_state_of(const CoreParts& parts, std::uint64_t version,
                        const PageState* before = nullptr);

}  // namespace app
