#pragma once
// The one dynamic JSON value type of the core. Objects keep their members in
// insertion order, so a record converted to a value keeps its writer order.
//
// Values produced by json::parse with DuplicateKeys::keep may hold the same
// key twice in one object (the record reader needs to see that); such values
// are only ever walked member by member, never looked up with find()/[].
#include <nlohmann/json.hpp>
#include <string_view>

namespace json {

using Value = nlohmann::ordered_json;
using Object = Value::object_t;
using Array = Value::array_t;

// The members of an object in document order, duplicates included.
inline const Object::Container& members(const Value& object) {
  return object.get_ref<const Object&>();
}

// Appends a member without looking for an existing key: record writers and
// the parser build objects this way (keys are known to be distinct, or the
// duplicate must be kept).
inline void append_member(Value& object, std::string_view key, Value value) {
  if (!object.is_object()) object = Value::object();
  static_cast<Object::Container&>(object.get_ref<Object&>())
      .emplace_back(std::string(key), std::move(value));
}

}  // namespace json
