#pragma once
// What a page holds after an update document of `snapshot` with `holds`, made
// as the page makes it (ui/src/data/state.js): the whole state of a reply
// that sends it (a reply without releases keeps the map held), or the state
// held with the reply's steps applied. Throws std::runtime_error for a reply
// the page could not apply (changes to a state it does not hold, a step whose
// path names nothing).
#include <optional>

#include "json/value.hpp"

namespace test_support {

json::Value merge_state_update(const std::optional<json::Value>& held, const json::Value& update);

}  // namespace test_support
