/*
 * Both functions recurse through arrays and objects, one rebuilding the value with sorted members,
 * the other stopping at the first key out of order, so deeper nesting costs more stack.
 */
#include "json/key_order.hpp"

#include <map>
#include <string>

namespace json {

Value with_sorted_keys(const Value& value) {
  if (value.is_array()) {
    Value out = Value::array();
    for (const auto& element : value) out.push_back(with_sorted_keys(element));
    return out;
  }
  if (!value.is_object()) return value;
  std::map<std::string, const Value*> sorted;  // std::string's order is byte order
  // The map holds pointers into `value`, so members are copied only once, in order;
  // {"b":1,"a":2,"b":3} leaves a at 2 and b at 3.
  for (const auto& [key, member] : members(value)) sorted.insert_or_assign(key, &member);
  Value out = Value::object();
  for (const auto& [key, member] : sorted) append_member(out, key, with_sorted_keys(*member));
  return out;
}

bool has_sorted_keys(const Value& value) {
  if (value.is_array()) {
    for (const auto& element : value)
      if (!has_sorted_keys(element)) return false;
    return true;
  }
  if (!value.is_object()) return true;
  const std::string* previous = nullptr;
  for (const auto& [key, member] : members(value)) {
    // Equal neighbours fail too: "a", "a" gives false, since sorting would drop one of them.
    if (previous && !(*previous < key)) return false;
    if (!has_sorted_keys(member)) return false;
    previous = &key;
  }
  return true;
}

}  // namespace json
