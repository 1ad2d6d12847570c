#pragma once
// Reading a record from JSON text in tests, so refusal tables can assert the
// reader's own text without repeating the parse-then-read steps.
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "json/reader.hpp"
#include "json/record.hpp"

namespace test_support {

// The reader's error for `text` read as T (every member kept, so a repeated
// key reaches the record reader, as in a file), without the position; or
// "accepted" when T reads.
template <class T>
std::string read_error(std::string_view text) {
  auto value = json::parse(text, json::DuplicateKeys::keep);
  if (!value) return "malformed JSON: " + value.error();
  auto record = json::from_value<T>(*value);
  return record ? std::string("accepted") : record.error();
}

// The record `text` reads as; throws (failing the test) when it does not read.
template <class T>
T read_or_fail(std::string_view text) {
  auto record = json::read_text<T>(text);
  if (!record) throw std::runtime_error("read failed: " + record.error());
  return std::move(*record);
}

// Reads `text` as T and writes it back in the pretty form.
template <class T>
std::string pretty_round_trip(std::string_view text) {
  auto written = json::write_text(read_or_fail<T>(text), json::Form::pretty);
  if (!written) throw std::runtime_error("write failed: " + written.error());
  return *written;
}

}  // namespace test_support
