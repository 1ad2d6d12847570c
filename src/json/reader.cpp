#include "json/reader.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>

#include "json/text_scan.hpp"

namespace json {
namespace {

// A syntax error: what went wrong and the byte offset it was found at.
struct SyntaxError {
  const char* what;
  std::size_t offset;
};

class Parser {
 public:
  Parser(std::string_view text, DuplicateKeys duplicates) : text_(text), duplicates_(duplicates) {}

  // Returns false with error_ set on failure.
  bool parse_document(Value& out) {
    skip_ws();
    if (!parse_value(out, 1)) return false;
    skip_ws();
    if (pos_ != text_.size()) return error("trailing characters");
    return true;
  }

  SyntaxError error_{"", 0};

 private:
  std::string_view text_;
  DuplicateKeys duplicates_;
  std::size_t pos_ = 0;

  bool error(const char* what) { return error_at(what, pos_); }
  bool error_at(const char* what, std::size_t offset) {
    error_ = {what, offset};
    return false;
  }

  bool at_end() const { return pos_ >= text_.size(); }
  unsigned char peek() const { return static_cast<unsigned char>(text_[pos_]); }

  void skip_ws() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  // `depth` is the nesting level a container starting here would have.
  bool parse_value(Value& out, std::size_t depth) {
    if (at_end()) return error("EOF while parsing a value");
    switch (peek()) {
      case '{':
        return parse_object(out, depth);
      case '[':
        return parse_array(out, depth);
      case '"': {
        std::string s;
        if (!parse_string(s)) return false;
        out = Value(std::move(s));
        return true;
      }
      case 't':
        return parse_literal("true", out, Value(true));
      case 'f':
        return parse_literal("false", out, Value(false));
      case 'n':
        return parse_literal("null", out, Value(nullptr));
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return parse_number(out);
        return error("expected value");
    }
  }

  bool parse_literal(std::string_view word, Value& out, Value value) {
    for (char c : word) {
      if (at_end()) return error("EOF while parsing a value");
      if (text_[pos_] != c) return error("expected ident");
      ++pos_;
    }
    out = std::move(value);
    return true;
  }

  bool parse_number(Value& out) {
    const std::size_t start = pos_;
    bool negative = false;
    if (peek() == '-') {
      negative = true;
      ++pos_;
    }
    if (at_end()) return error("EOF while parsing a value");
    if (peek() == '0') {
      ++pos_;
      if (!at_end() && peek() >= '0' && peek() <= '9') return error("invalid number");
    } else if (peek() >= '1' && peek() <= '9') {
      while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
    } else {
      return error("invalid number");
    }
    bool is_float = false;
    if (!at_end() && peek() == '.') {
      is_float = true;
      ++pos_;
      if (at_end()) return error("EOF while parsing a value");
      if (!(peek() >= '0' && peek() <= '9')) return error("invalid number");
      while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      is_float = true;
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (at_end()) return error("EOF while parsing a value");
      if (!(peek() >= '0' && peek() <= '9')) return error("invalid number");
      while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    if (!is_float) {
      if (negative) {
        std::int64_t n = 0;
        auto [p, ec] = std::from_chars(first, last, n);
        if (ec == std::errc{} && p == last) {
          out = Value(n);
          return true;
        }
      } else {
        std::uint64_t n = 0;
        auto [p, ec] = std::from_chars(first, last, n);
        if (ec == std::errc{} && p == last) {
          out = Value(n);
          return true;
        }
      }
      // Too large for 64 bits: kept as a float, as its value allows.
    }
    double d = 0;
    auto [p, ec] = std::from_chars(first, last, d);
    if (ec == std::errc::result_out_of_range) {
      // Underflow reads as zero; overflow has no JSON form.
      bool underflow = false;
      for (const char* q = first; q != last; ++q)
        if (*q == 'e' || *q == 'E') underflow = q[1] == '-';
      if (!underflow) return error_at("number out of range", start);
      out = Value(negative ? -0.0 : 0.0);
      return true;
    }
    if (ec != std::errc{} || p != last) return error_at("invalid number", start);
    out = Value(d);
    return true;
  }

  static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads four hex digits after "\u"; pos_ is at the first of them.
  bool read_hex4(std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      if (at_end()) return error("EOF while parsing a string");
      const int d = hex_digit(text_[pos_]);
      if (d < 0) return error("invalid escape");
      out = out * 16 + static_cast<std::uint32_t>(d);
      ++pos_;
    }
    return true;
  }

  static void append_utf8(std::string& s, std::uint32_t cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool parse_escape(std::string& s) {
    // pos_ is just after the backslash.
    if (at_end()) return error("EOF while parsing a string");
    const char c = text_[pos_++];
    switch (c) {
      case '"':
        s += '"';
        return true;
      case '\\':
        s += '\\';
        return true;
      case '/':
        s += '/';
        return true;
      case 'b':
        s += '\b';
        return true;
      case 'f':
        s += '\f';
        return true;
      case 'n':
        s += '\n';
        return true;
      case 'r':
        s += '\r';
        return true;
      case 't':
        s += '\t';
        return true;
      case 'u':
        break;
      default:
        return error_at("invalid escape", pos_ - 1);
    }
    std::uint32_t cp = 0;
    if (!read_hex4(cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF)
      return error_at("lone trailing surrogate in hex escape", pos_ - 1);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
        return error_at("lone leading surrogate in hex escape", pos_ - 1);
      pos_ += 2;
      std::uint32_t low = 0;
      if (!read_hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF)
        return error_at("lone leading surrogate in hex escape", pos_ - 1);
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(s, cp);
    return true;
  }

  // pos_ is at the opening quotation mark.
  bool parse_string(std::string& s) {
    ++pos_;
    const char* data = text_.data();
    const std::size_t size = text_.size();
    for (;;) {
      std::size_t run = pos_;
      while (run < size) {
        const auto c = static_cast<unsigned char>(data[run]);
        if (c == '"' || c == '\\' || c < 0x20) break;
        if (c < 0x80) {
          ++run;
          continue;
        }
        const std::size_t n = utf8_sequence_length(text_, run);
        if (n == 0) {
          s.append(data + pos_, run - pos_);
          return error_at("invalid UTF-8 in string", run);
        }
        run += n;
      }
      s.append(data + pos_, run - pos_);
      pos_ = run;
      if (at_end()) return error("EOF while parsing a string");
      const char c = data[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c == '\\') {
        ++pos_;
        if (!parse_escape(s)) return false;
        continue;
      }
      return error("control character (\\u0000-\\u001F) found while parsing a string");
    }
  }

  bool parse_array(Value& out, std::size_t depth) {
    if (depth > MAX_DEPTH) return error("recursion limit exceeded");
    ++pos_;
    out = Value::array();
    auto& arr = out.get_ref<Array&>();
    skip_ws();
    if (at_end()) return error("EOF while parsing a list");
    if (peek() == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      arr.emplace_back();
      if (!parse_value(arr.back(), depth + 1)) return false;
      skip_ws();
      if (at_end()) return error("EOF while parsing a list");
      if (peek() == ']') {
        ++pos_;
        return true;
      }
      if (peek() != ',') return error("expected `,` or `]`");
      ++pos_;
      skip_ws();
      if (at_end()) return error("EOF while parsing a value");
      if (peek() == ']') return error("trailing comma");
    }
  }

  bool parse_object(Value& out, std::size_t depth) {
    if (depth > MAX_DEPTH) return error("recursion limit exceeded");
    ++pos_;
    out = Value::object();
    auto& container = static_cast<Object::Container&>(out.get_ref<Object&>());
    // For later_wins: where each key sits, once the object grows past a few
    // members (a linear search is cheaper before that).
    std::unordered_map<std::string_view, std::size_t> index;
    skip_ws();
    if (at_end()) return error("EOF while parsing an object");
    if (peek() == '}') {
      ++pos_;
      return true;
    }
    for (;;) {
      if (at_end()) return error("EOF while parsing an object");
      if (peek() != '"') return error("key must be a string");
      std::string key;
      if (!parse_string(key)) return false;
      skip_ws();
      if (at_end()) return error("EOF while parsing an object");
      if (peek() != ':') return error("expected `:`");
      ++pos_;
      skip_ws();
      Value value;
      if (!parse_value(value, depth + 1)) return false;
      if (duplicates_ == DuplicateKeys::keep) {
        container.emplace_back(std::move(key), std::move(value));
      } else {
        place_later_wins(container, index, std::move(key), std::move(value));
      }
      skip_ws();
      if (at_end()) return error("EOF while parsing an object");
      if (peek() == '}') {
        ++pos_;
        return true;
      }
      if (peek() != ',') return error("expected `,` or `}`");
      ++pos_;
      skip_ws();
      if (at_end()) return error("EOF while parsing a value");
      if (peek() == '}') return error("trailing comma");
    }
  }

  static void place_later_wins(Object::Container& container,
                               std::unordered_map<std::string_view, std::size_t>& index,
                               std::string key, Value value) {
    constexpr std::size_t linear_limit = 16;
    if (container.size() < linear_limit) {
      for (auto& member : container) {
        if (member.first == key) {
          member.second = std::move(value);
          return;
        }
      }
      container.emplace_back(std::move(key), std::move(value));
      return;
    }
    if (index.empty()) {
      // Indices into a vector stay valid as it grows; the keys' storage
      // may move (short strings), so views are re-made from the container.
      container.reserve(container.size() * 2);
      for (std::size_t i = 0; i < container.size(); ++i) index.emplace(container[i].first, i);
    }
    if (auto it = index.find(key); it != index.end()) {
      container[it->second].second = std::move(value);
      return;
    }
    if (container.size() == container.capacity()) {
      container.emplace_back(std::move(key), std::move(value));
      index.clear();
      for (std::size_t i = 0; i < container.size(); ++i) index.emplace(container[i].first, i);
      return;
    }
    container.emplace_back(std::move(key), std::move(value));
    index.emplace(container.back().first, container.size() - 1);
  }
};

}  // namespace

Result<Value> parse(std::string_view text, DuplicateKeys duplicates) {
  Parser parser(text, duplicates);
  Value out;
  if (!parser.parse_document(out)) {
    const TextPosition at = position_of_offset(text, parser.error_.offset);
    return fail(std::string(parser.error_.what) + " at line " + std::to_string(at.line) +
                " column " + std::to_string(at.column));
  }
  return out;
}

}  // namespace json
