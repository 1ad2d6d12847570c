#pragma once
// Letter case folded for the ASCII letters A to Z only, where a file format
// compares names that way (save entries, fixed 13-byte file names).
#include <string>
#include <string_view>

namespace text {

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string ascii_lower(std::string_view text);

// True when the text equals the name byte for byte once the ASCII letters of
// both are lower-cased (no other folding). The callers compare fixed 13-byte
// names: "Morrowind.esm" in saves, "extractor.exe" in data preparation.
bool matches_name_ignore_case(std::string_view text, std::string_view name);

}  // namespace text
