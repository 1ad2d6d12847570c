#pragma once
// Objects with their members in ascending byte order of the keys, at every
// depth: the form in which free-form values (chart replies, release
// manifests) are stored and hashed, so the same content always gives the same
// text whatever order its members arrived in.
#include "json/value.hpp"

namespace json {

// A copy of `value` whose objects, at every depth, hold their members in
// ascending byte order of the keys; a key repeated in one object keeps its
// later member. Arrays keep their order.
Value with_sorted_keys(const Value& value);

// Whether every object in `value`, at every depth, already holds its members
// in strictly ascending byte order of the keys (so with_sorted_keys would
// give an equal copy). Checking is far cheaper than copying.
bool has_sorted_keys(const Value& value);

}  // namespace json
