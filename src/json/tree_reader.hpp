#pragma once
// The record readers' walk over a value already built (command arguments,
// values made in code): the same calls as json::TextReader (see
// json/pull.hpp), so a record has one reader for both. A tree holds no
// syntax errors, so nothing here fails.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "json/pull.hpp"
#include "json/value.hpp"

namespace json {

class TreeReader {
 public:
  explicit TreeReader(const Value& root) : current_(&root) {}

  Kind next_kind() const {
    switch (current_->type()) {
      case Value::value_t::null:
        return Kind::null;
      case Value::value_t::boolean:
        return Kind::boolean;
      case Value::value_t::number_integer:
      case Value::value_t::number_unsigned:
      case Value::value_t::number_float:
        return Kind::number;
      case Value::value_t::string:
        return Kind::string;
      case Value::value_t::array:
        return Kind::array;
      case Value::value_t::object:
        return Kind::object;
      default:
        return Kind::none;
    }
  }

  bool read_null() { return true; }
  bool read_boolean(bool& out) {
    out = current_->get<bool>();
    return true;
  }
  bool read_number(Number& out) {
    if (current_->is_number_unsigned()) {
      out.type = Number::Type::unsigned_integer;
      out.unsigned_value = current_->get<std::uint64_t>();
    } else if (current_->is_number_integer()) {  // any sign when built in code
      out.type = Number::Type::signed_integer;
      out.signed_value = current_->get<std::int64_t>();
    } else {
      out.type = Number::Type::floating;
      out.float_value = current_->get<double>();
    }
    return true;
  }
  bool read_string(std::string& out) {
    out = current_->get_ref<const std::string&>();
    return true;
  }

  bool begin_array() {
    open_.push_back({current_, 0});
    return true;
  }
  bool next_element() {
    auto& [container, next] = open_.back();
    const auto& elements = container->get_ref<const Array&>();
    if (next == elements.size()) {
      open_.pop_back();
      return false;
    }
    current_ = &elements[next++];
    return true;
  }

  bool begin_object() {
    open_.push_back({current_, 0});
    return true;
  }
  bool next_member(std::string_view& key) {
    auto& [container, next] = open_.back();
    const auto& ms = members(*container);
    if (next == ms.size()) {
      open_.pop_back();
      return false;
    }
    key = ms[next].first;
    current_ = &ms[next++].second;
    return true;
  }

  // The number of elements of the list at the cursor.
  std::size_t size_of_list() const { return current_->size(); }

  bool skip_value() { return true; }
  bool read_value(Value& out) {
    out = *current_;
    return true;
  }
  // The value at the cursor itself, for codecs that read only values.
  const Value& take() const { return *current_; }

  std::string describe() const { return describe_unexpected(*current_); }
  bool failed() const { return false; }

 private:
  struct Open {
    const Value* container;
    std::size_t next;
  };
  const Value* current_;
  std::vector<Open> open_;
};

}  // namespace json
