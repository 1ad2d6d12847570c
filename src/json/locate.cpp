// json::locate: finds where a value of an accepted text ends, for errors
// that the record readers find after parsing.
#include <cstddef>
#include <span>
#include <string_view>

#include "json/reader.hpp"
#include "json/text_scan.hpp"

namespace json {
namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  std::size_t pos = 0;

  void skip_ws() { pos = end_of_whitespace(text_, pos); }

  char peek() const { return pos < text_.size() ? text_[pos] : '\0'; }

  // pos is at the opening quotation mark; ends after the closing one.
  void skip_string() {
    ++pos;
    while (pos < text_.size()) {
      const char c = text_[pos];
      if (c == '"') {
        ++pos;
        return;
      }
      pos += c == '\\' ? 2 : 1;
    }
  }

  // pos is at the first character of a value; ends after its last one.
  // Iterative, so a deep text costs no stack.
  void skip_value() {
    std::size_t open = 0;
    do {
      skip_ws();
      const char c = peek();
      if (c == '"') {
        skip_string();
      } else if (c == '{' || c == '[') {
        ++open;
        ++pos;
      } else if (c == '}' || c == ']') {
        --open;
        ++pos;
      } else if (c == ',' || c == ':') {
        ++pos;
      } else {
        while (pos < text_.size()) {
          const char d = text_[pos];
          if (d == ',' || d == ']' || d == '}' || d == ' ' || d == '\t' || d == '\n' || d == '\r')
            break;
          ++pos;
        }
      }
    } while (open > 0 && pos < text_.size());
  }

 private:
  std::string_view text_;
};

}  // namespace

TextPosition position_of_offset(std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  TextPosition at{1, 1};
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++at.line;
      line_start = i + 1;
    }
  for (std::size_t i = line_start; i < offset; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u) ++at.column;
  return at;
}

TextPosition locate(std::string_view text, std::span<const std::size_t> path, bool at_key) {
  Scanner s(text);
  s.skip_ws();
  for (std::size_t step = 0; step < path.size(); ++step) {
    const bool last = step + 1 == path.size();
    const bool object = s.peek() == '{';
    ++s.pos;  // past '{' or '['
    for (std::size_t i = 0;; ++i) {
      s.skip_ws();
      if (object) {
        if (i == path[step] && last && at_key) {
          s.skip_string();
          return position_of_offset(text, s.pos - 1);
        }
        s.skip_string();
        s.skip_ws();
        ++s.pos;  // ':'
        s.skip_ws();
      }
      if (i == path[step]) break;
      s.skip_value();
      s.skip_ws();
      if (s.peek() != ',') return position_of_offset(text, s.pos);  // no such index
      ++s.pos;
    }
  }
  s.skip_ws();
  s.skip_value();
  return position_of_offset(text, s.pos == 0 ? 0 : s.pos - 1);
}

}  // namespace json
