/*
 * Follows a slash-separated pointer through a JSON tree one token at a time, choosing the object
 * or array look-up by the kind of value reached. The look-ups return addresses inside the caller's
 * tree, so a result must not outlive the tree or a change to it. read_json_int_in_range builds on
 * them and turns a null into an error.
 */
#include "progress/readers/json_fields.hpp"

#include <algorithm>
#include <string>

namespace progress {

namespace {

// A reference token with ~1 read as "/" and ~0 as "~".
std::string unescape_token(std::string_view token) {
  std::string out;
  out.reserve(token.size());
  for (std::size_t i = 0; i < token.size(); ++i) {
    // One pass over the token keeps an unescaped "~" from joining the next character: "~01"
    // becomes "~1", not "/". A "~" before anything else stays as it is.
    if (token[i] == '~' && i + 1 < token.size() && (token[i + 1] == '0' || token[i + 1] == '1')) {
      out += token[i + 1] == '0' ? '~' : '/';
      ++i;
    } else {
      out += token[i];
    }
  }
  return out;
}

const json::Value* find_element(const json::Value& array, std::string_view token) {
  if (token.empty() || (token.size() > 1 && token[0] == '0')) return nullptr;
  // Stopping as soon as the index reaches the array's size also keeps a long run of digits from
  // overflowing it.
  std::size_t index = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return nullptr;
    index = index * 10 + static_cast<std::size_t>(c - '0');
    // Without leading zeros more digits only grow the index.
    if (index >= array.size()) return nullptr;
  }
  return &array[index];
}

}  // namespace

const json::Value* find_member(const json::Value& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  for (const auto& [name, member] : json::members(value))
    if (name == key) return &member;
  return nullptr;
}

const json::Value* find_json_pointer(const json::Value& value, std::string_view pointer) {
  const json::Value* at = &value;
  if (pointer.empty()) return at;
  if (pointer.front() != '/') return nullptr;
  std::size_t start = 1;
  for (;;) {
    // Without a further slash find gives npos, which min turns into the end of the pointer. A
    // trailing slash, as in "/a/", leaves an empty last token that looks up the member named "".
    const std::size_t end = std::min(pointer.find('/', start), pointer.size());
    const std::string token = unescape_token(pointer.substr(start, end - start));
    if (at->is_object())
      at = find_member(*at, token);
    else if (at->is_array())
      at = find_element(*at, token);
    else
      return nullptr;
    if (at == nullptr || end == pointer.size()) return at;
    start = end + 1;
  }
}

Result<std::uint64_t> read_json_int_in_range(const json::Value& value, std::string_view pointer,
                                             std::uint64_t min, std::uint64_t max) {
  const json::Value* field = find_json_pointer(value, pointer);
  if (field == nullptr || !field->is_number_unsigned())
    return fail("Save field " + std::string(pointer) + " is missing or invalid.");
  const auto number = field->get<std::uint64_t>();
  if (number < min || number > max)
    return fail("Save field " + std::string(pointer) + " is outside the supported range.");
  return number;
}

}  // namespace progress
