#include "json/text_reader.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "json/text_scan.hpp"

namespace json {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string& s, std::uint32_t cp) {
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

// A repeated key replaces the earlier member in place. Small objects are
// searched linearly; past a few members an index of the keys is kept.
template <class Members>
void place_later_wins(Members& container, std::unordered_map<std::string_view, std::size_t>& index,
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

// An integer text that fits 64 bits, into `out` as a signed or unsigned integer.
bool integer_of(std::string_view digits, bool negative, Number& out) {
  const char* first = digits.data();
  const char* last = first + digits.size();
  if (negative) {
    auto [p, ec] = std::from_chars(first, last, out.signed_value);
    if (ec != std::errc{} || p != last) return false;
    out.type = Number::Type::signed_integer;
    return true;
  }
  auto [p, ec] = std::from_chars(first, last, out.unsigned_value);
  if (ec != std::errc{} || p != last) return false;
  out.type = Number::Type::unsigned_integer;
  return true;
}

// Whether the number's last exponent mark is followed by a minus sign.
bool exponent_is_negative(const char* first, const char* last) {
  bool negative = false;
  for (const char* q = first; q != last; ++q)
    if (*q == 'e' || *q == 'E') negative = q[1] == '-';
  return negative;
}

}  // namespace

bool TextReader::literal_failure(std::string_view word) {
  for (char c : word) {
    if (at_end()) return error("EOF while parsing a value");
    if (text_[pos_] != c) return error("expected ident");
    ++pos_;
  }
  return true;
}

bool TextReader::read_number(Number& out) {
  const std::size_t start = pos_;
  const bool negative = text_[pos_] == '-';
  if (negative) ++pos_;
  const IntegerPart integer = scan_integer_part(negative, out);
  if (integer != IntegerPart::goes_on) return integer == IntegerPart::taken;
  bool is_float = false;
  if (!scan_fraction(is_float) || !scan_exponent(is_float)) return false;
  if (!is_float && integer_of(text_.substr(start, pos_ - start), negative, out)) return true;
  // Too large for 64 bits: kept as a float, as its value allows.
  return read_float(start, negative, out);
}

// The digits before any fraction, the cursor past the sign: a lone zero or a
// run that starts with 1 to 9.
TextReader::IntegerPart TextReader::scan_integer_part(bool negative, Number& out) {
  if (at_end()) {
    error("EOF while parsing a value");
    return IntegerPart::failed;
  }
  if (text_[pos_] == '0') {
    ++pos_;
    if (!at_digit()) return IntegerPart::goes_on;
  } else if (at_digit()) {
    return take_plain_integer(negative, out) ? IntegerPart::taken : IntegerPart::goes_on;
  }
  error("invalid number");
  return IntegerPart::failed;
}

// Up to 19 digits always fit in 64 bits: a plain integer of that size (the
// usual case) is taken as it is scanned. The cursor ends past the digits.
bool TextReader::take_plain_integer(bool negative, Number& out) {
  const char* data = text_.data();
  const std::size_t size = text_.size();
  std::size_t i = pos_;
  std::uint64_t value = 0;
  for (unsigned d; i < size && (d = static_cast<unsigned char>(data[i]) - unsigned{'0'}) <= 9; ++i)
    value = value * 10 + d;
  const std::size_t digits = i - pos_;
  pos_ = i;
  const bool plain = at_end() || (text_[pos_] != '.' && text_[pos_] != 'e' && text_[pos_] != 'E');
  if (!plain || digits > 19) return false;
  if (!negative) {
    out.type = Number::Type::unsigned_integer;
    out.unsigned_value = value;
    return true;
  }
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
  out.type = Number::Type::signed_integer;
  out.signed_value = -static_cast<std::int64_t>(value);
  return true;
}

// "." and its digits, when the cursor is at one.
bool TextReader::scan_fraction(bool& is_float) {
  if (at_end() || text_[pos_] != '.') return true;
  is_float = true;
  ++pos_;
  return scan_digits();
}

// "e" or "E", a sign and the digits, when the cursor is at one.
bool TextReader::scan_exponent(bool& is_float) {
  if (at_end() || (text_[pos_] != 'e' && text_[pos_] != 'E')) return true;
  is_float = true;
  ++pos_;
  if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
  return scan_digits();
}

// One digit or more.
bool TextReader::scan_digits() {
  if (at_end()) return error("EOF while parsing a value");
  if (!at_digit()) return error("invalid number");
  while (at_digit()) ++pos_;
  return true;
}

// The number from `start` to the cursor as a double. Underflow reads as
// zero; overflow has no JSON form.
bool TextReader::read_float(std::size_t start, bool negative, Number& out) {
  const char* first = text_.data() + start;
  const char* last = text_.data() + pos_;
  out.type = Number::Type::floating;
  auto [p, ec] = std::from_chars(first, last, out.float_value);
  if (ec == std::errc::result_out_of_range) {
    if (!exponent_is_negative(first, last)) return error_at("number out of range", start);
    out.float_value = negative ? -0.0 : 0.0;
    return true;
  }
  if (ec != std::errc{} || p != last) return error_at("invalid number", start);
  return true;
}

// Four hex digits after "\u"; the cursor is at the first of them.
bool TextReader::read_hex4(std::uint32_t& out) {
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

// The cursor is just past the backslash.
bool TextReader::read_escape(std::string& out) {
  if (at_end()) return error("EOF while parsing a string");
  switch (text_[pos_++]) {
    case '"':
      out += '"';
      return true;
    case '\\':
      out += '\\';
      return true;
    case '/':
      out += '/';
      return true;
    case 'b':
      out += '\b';
      return true;
    case 'f':
      out += '\f';
      return true;
    case 'n':
      out += '\n';
      return true;
    case 'r':
      out += '\r';
      return true;
    case 't':
      out += '\t';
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
  append_utf8(out, cp);
  return true;
}

// The part of a string past its first plain-ASCII run: UTF-8 checked
// sequence by sequence, escapes decoded into `scratch`.
bool TextReader::scan_string_rest(std::size_t start, std::string_view& view, std::string& scratch) {
  const char* data = text_.data();
  const std::size_t size = text_.size();
  bool escaped = false;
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
      if (n == 0) return error_at("invalid UTF-8 in string", run);
      run += n;
    }
    if (escaped) scratch.append(data + pos_, run - pos_);
    pos_ = run;
    if (at_end()) return error("EOF while parsing a string");
    const char c = data[pos_];
    if (c == '"') {
      view = escaped ? std::string_view(scratch) : text_.substr(start, pos_ - start);
      ++pos_;
      return true;
    }
    if (c == '\\') {
      if (!escaped) {
        scratch.assign(data + start, pos_ - start);
        escaped = true;
      }
      ++pos_;
      if (!read_escape(scratch)) return false;
      continue;
    }
    return error("control character (\\u0000-\\u001F) found while parsing a string");
  }
}

bool TextReader::skip_value() {
  switch (next_kind()) {
    case Kind::none:
      return false;
    case Kind::null:
      return read_null();
    case Kind::boolean: {
      bool b = false;
      return read_boolean(b);
    }
    case Kind::number: {
      Number n;
      return read_number(n);
    }
    case Kind::string: {
      std::string_view s;
      return scan_string(s, scratch_);
    }
    case Kind::array:
      if (!begin_array()) return false;
      while (next_element())
        if (!skip_value()) return false;
      return !failed_;
    case Kind::object: {
      if (!begin_object()) return false;
      std::string_view key;
      while (next_member(key))
        if (!skip_value()) return false;
      return !failed_;
    }
  }
  return false;
}

bool TextReader::read_value(Value& out, DuplicateKeys duplicates) {
  switch (next_kind()) {
    case Kind::none:
      return false;
    case Kind::null:
      out = nullptr;
      return read_null();
    case Kind::boolean: {
      bool b = false;
      if (!read_boolean(b)) return false;
      out = b;
      return true;
    }
    case Kind::number: {
      Number n;
      if (!read_number(n)) return false;
      out = n.to_value();
      return true;
    }
    case Kind::string: {
      std::string s;
      if (!read_string(s)) return false;
      out = std::move(s);
      return true;
    }
    case Kind::array: {
      if (!begin_array()) return false;
      out = Value::array();
      auto& elements = out.get_ref<Array&>();
      while (next_element()) {
        elements.emplace_back();
        if (!read_value(elements.back(), duplicates)) return false;
      }
      return !failed_;
    }
    case Kind::object: {
      if (!begin_object()) return false;
      out = Value::object();
      // The members gather in this depth's scratch list and move into the
      // object once, at its exact size: the object's own list holds const
      // keys, so growing it would copy every member whole, subtree and all.
      const std::size_t level = depth_ - 1;
      if (member_lists_.size() <= level) member_lists_.resize(level + 1);
      auto members = std::move(member_lists_[level]);
      members.clear();
      std::unordered_map<std::string_view, std::size_t> index;  // for later_wins
      std::string_view key_view;
      while (next_member(key_view)) {
        std::string key(key_view);
        Value value;
        if (!read_value(value, duplicates)) return false;
        if (duplicates == DuplicateKeys::keep)
          members.emplace_back(std::move(key), std::move(value));
        else
          place_later_wins(members, index, std::move(key), std::move(value));
      }
      if (failed_) return false;
      auto& container = static_cast<Object::Container&>(out.get_ref<Object&>());
      container.reserve(members.size());
      for (auto& [key, value] : members) container.emplace_back(std::move(key), std::move(value));
      member_lists_[level] = std::move(members);
      return true;
    }
  }
  return false;
}

std::string TextReader::describe() {
  switch (next_kind()) {
    case Kind::none:
      return "";
    case Kind::array:
      return "sequence";
    case Kind::object:
      return "map";
    default:
      break;
  }
  Value scalar;
  if (!read_value(scalar)) return "";
  return describe_unexpected(scalar);
}

std::string TextReader::error_text() const {
  const TextPosition at = position_of_offset(text_, error_offset_);
  return std::string(what_) + " at line " + std::to_string(at.line) + " column " +
         std::to_string(at.column);
}

}  // namespace json
