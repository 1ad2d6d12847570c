/*
 * Builds the messages of the record readers and, for texts, adds the place they refer to. A
 * refused value is first put into words by describe_unexpected, then wrapped as "invalid type" or
 * "invalid value" together with what was expected and the path to it. The path stays a list of
 * indices until read_text_failure decides which error to report; only then does with_position walk
 * the text again to turn it into a line and column.
 */
#include "json/record.hpp"

#include <charconv>
#include <cstdio>

#include "runtime/huge_pages.hpp"

namespace json {

void ask_for_huge_pages(const void* data, std::size_t size) {
  runtime::ask_for_huge_pages(data, size);
}

namespace {

// A float as an unexpected value is shown in positional notation with the
// shortest digits that read back as the same double, and ".0" when whole:
// 1.0, 100.0, 18446744073709552000.0, 0.000001.
std::string positional_float(double d) {
  // Scientific form always has one digit before the point and an exponent, so the digits and the
  // scale can be taken apart and laid out again below.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  if (ec != std::errc{}) return "NaN";
  std::string s(buf, end);
  // These have no exponent part, so they must leave before the search for 'e'.
  if (s == "inf" || s == "-inf" || s == "nan" || s == "-nan") return s;
  bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  const auto e = s.find('e');
  // stoi takes the sign and leading zeros that to_chars writes, so "+02" gives 2 and "-07" gives
  // -7.
  int exponent = std::stoi(s.substr(e + 1));
  std::string digits;
  for (char c : s.substr(0, e))
    if (c != '.') digits += c;
  // value = 0.digits * 10^(exponent + 1)
  const int point = exponent + 1;
  std::string out;
  // 1.5e-07 has digits "15" and point -6: six zeros go in between, giving 0.00000015.
  if (point <= 0) {
    out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    // 1e+02 has digits "1" and point 3, so two zeros are added: 100.0. Zero itself has point 1 and
    // comes out as 0.0.
    out = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0') + ".0";
  } else {
    // 1.2345e+03 has point 4, which falls inside "12345": 1234.5.
    out = digits.substr(0, static_cast<std::size_t>(point)) + "." +
          digits.substr(static_cast<std::size_t>(point));
  }
  return negative ? "-" + out : out;
}

// Quotes a string for an error message. Bytes from 0x80 up pass through unchanged, so UTF-8 text
// stays readable; they are read as unsigned char because a negative char would pass the test for
// control characters.
std::string debug_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char b[12];
          std::snprintf(b, sizeof b, "\\u{%x}", c);
          out += b;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace

// Scalars are shown with their value, arrays and objects by kind alone, so a message does not grow
// with a large subtree. TextReader::describe uses the same words, "sequence" and "map" included,
// which keeps errors alike whether a record is read from text or from a tree; change them
// together.
std::string describe_unexpected(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null:
      return "null";
    case Value::value_t::boolean:
      return v.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Value::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Value::value_t::number_integer:
      return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Value::value_t::number_float:
      return "floating point `" + positional_float(v.get<double>()) + "`";
    case Value::value_t::string:
      return "string " + debug_string(v.get_ref<const std::string&>());
    case Value::value_t::array:
      return "sequence";
    case Value::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::unexpected<ReadError> invalid_type_described(std::string_view found, std::string_view expected,
                                                  const Path& path) {
  return read_error("invalid type: " + std::string(found) + ", expected " + std::string(expected),
                    path);
}

std::unexpected<ReadError> invalid_type(const Value& found, std::string_view expected,
                                        const Path& path) {
  return invalid_type_described(describe_unexpected(found), expected, path);
}

std::unexpected<ReadError> invalid_value(const Value& found, std::string_view expected,
                                         const Path& path) {
  return read_error(
      "invalid value: " + describe_unexpected(found) + ", expected " + std::string(expected), path);
}

std::unexpected<ReadError> invalid_length(std::size_t n, std::string_view expected,
                                          const Path& path) {
  return read_error("invalid length " + std::to_string(n) + ", expected " + std::string(expected),
                    path);
}

// The wording follows the number of names: two give "`a` or `b`", three give "one of `a`, `b`,
// `c`".
std::unexpected<ReadError> unknown_variant(std::string_view found,
                                           std::span<const std::string_view> names,
                                           const Path& path) {
  std::string text = "unknown variant `" + std::string(found) + "`, expected ";
  if (names.empty()) {
    text += "no variants";
  } else if (names.size() == 1) {
    text += "`" + std::string(names[0]) + "`";
  } else if (names.size() == 2) {
    text += "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  } else {
    text += "one of ";
    for (std::size_t i = 0; i < names.size(); ++i)
      text += (i ? ", `" : "`") + std::string(names[i]) + "`";
  }
  return read_error(std::move(text), path);
}

// locate() needs a text that parse() accepts and a path that exists in it, so the syntax must have
// been checked before this is called.
std::string with_position(std::string_view text, const ReadError& error) {
  const TextPosition at = locate(text, error.path, error.at_key);
  return error.message + " at line " + std::to_string(at.line) + " column " +
         std::to_string(at.column);
}

std::string read_text_failure(std::string_view text, const TextReader& in, const ReadError* error) {
  // A reader that hit a syntax error already knows its place, so it goes first even when a record
  // error came back as well. A null `error` means the value was read but finish() refused what
  // followed.
  if (in.failed() || !error) return in.error_text();
  // The record reader stopped early; the rest of the text may still hold a
  // syntax error, which is the one to report.
  if (auto syntax = check_syntax(text); !syntax) return std::move(syntax.error());
  return with_position(text, *error);
}

}  // namespace json
