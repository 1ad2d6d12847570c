#pragma once
// What the record readers pull values through: a reader over JSON text
// (json::TextReader) or over a value already built (json::TreeReader, for
// command arguments). Both walk one value at a time:
//
//   switch (in.next_kind()) { ... }          // what the value at the cursor is
//   in.read_string(s); in.read_number(n); …  // take a scalar
//   in.begin_array(); while (in.next_element()) { …one value… }
//   in.begin_object(); while (in.next_member(key)) { …one value… }
//   in.skip_value(); in.read_value(v);       // pass over it, or take it whole
//
// A text reader stops at the first syntax error: the call returns false (or
// next_kind() gives Kind::none) and failed() stays true from then on. A
// record reader that meets that simply gives up; json::read_text reports
// the syntax error instead of anything the record reader says.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace json {

enum class Kind { none, null, boolean, number, string, array, object };

// A number with its lexical kind: digits alone give an integer (unsigned
// when not negative), a fraction, an exponent or too many digits a float.
struct Number {
  enum class Type { unsigned_integer, signed_integer, floating };
  Type type = Type::unsigned_integer;
  std::uint64_t unsigned_value = 0;
  std::int64_t signed_value = 0;
  double float_value = 0;

  Value to_value() const {
    switch (type) {
      case Type::unsigned_integer:
        return Value(unsigned_value);
      case Type::signed_integer:
        return Value(signed_value);
      case Type::floating:
        break;
    }
    return Value(float_value);
  }
};

// How a value that did not fit is named in errors: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"a\"", "sequence", "map".
std::string describe_unexpected(const Value& value);

template <class R>
concept PullReader = requires(R& in, bool& b, Number& n, std::string& s, std::string_view& key,
                              Value& v) {
  { in.next_kind() } -> std::same_as<Kind>;
  { in.read_null() } -> std::same_as<bool>;
  { in.read_boolean(b) } -> std::same_as<bool>;
  { in.read_number(n) } -> std::same_as<bool>;
  { in.read_string(s) } -> std::same_as<bool>;
  { in.begin_array() } -> std::same_as<bool>;
  { in.next_element() } -> std::same_as<bool>;
  { in.begin_object() } -> std::same_as<bool>;
  { in.next_member(key) } -> std::same_as<bool>;
  { in.skip_value() } -> std::same_as<bool>;
  { in.read_value(v) } -> std::same_as<bool>;
  // The value at the cursor as errors name it (see json::describe_unexpected);
  // a scalar is taken, a container is left where it is.
  { in.describe() } -> std::same_as<std::string>;
  { in.failed() } -> std::same_as<bool>;
};

}  // namespace json
