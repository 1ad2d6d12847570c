#include "json/writer.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "json/text_scan.hpp"

namespace json {
namespace {

constexpr const char* INVALID_UTF8 = "path contains invalid UTF-8 characters";

// Escapes for the bytes 0x00..0x1F; an empty entry would mean "as is".
constexpr const char* CONTROL_ESCAPES[32] = {
    "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
    "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
    "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
    "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f",
};

bool append_string(std::string& out, std::string_view s) {
  out += '"';
  const char* data = s.data();
  const std::size_t size = s.size();
  std::size_t start = 0, i = 0;
  while (i < size) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const std::size_t n = utf8_sequence_length(s, i);
      if (n == 0) return false;
      i += n;
      continue;
    }
    out.append(data + start, i - start);
    if (c == '"')
      out += "\\\"";
    else if (c == '\\')
      out += "\\\\";
    else
      out += CONTROL_ESCAPES[c];
    start = ++i;
  }
  out.append(data + start, size - start);
  out += '"';
  return true;
}

template <class N>
void append_integer(std::string& out, N n) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, end);
}

void newline(std::string& out, std::size_t depth) {
  out += '\n';
  out.append(depth * 2, ' ');
}

class Writer {
 public:
  Writer(std::string& out, bool pretty) : out_(out), pretty_(pretty) {}

  bool write(const Value& v, std::size_t depth) {
    switch (v.type()) {
      case Value::value_t::object:
        return write_object(v, depth);
      case Value::value_t::array:
        return write_array(v, depth);
      case Value::value_t::string:
        return append_string(out_, v.get_ref<const std::string&>());
      case Value::value_t::boolean:
        out_ += v.get<bool>() ? "true" : "false";
        return true;
      case Value::value_t::number_unsigned:
        append_integer(out_, v.get<std::uint64_t>());
        return true;
      case Value::value_t::number_integer:
        append_integer(out_, v.get<std::int64_t>());
        return true;
      case Value::value_t::number_float: {
        const double d = v.get<double>();
        if (!std::isfinite(d))
          out_ += "null";  // JSON has no form for these
        else
          out_ += format_float(d);
        return true;
      }
      default:
        out_ += "null";
        return true;
    }
  }

 private:
  std::string& out_;
  bool pretty_;

  bool write_object(const Value& v, std::size_t depth) {
    const auto& ms = members(v);
    if (ms.empty()) {
      out_ += "{}";
      return true;
    }
    out_ += '{';
    bool first = true;
    for (const auto& [key, value] : ms) {
      if (!first) out_ += ',';
      first = false;
      if (pretty_) newline(out_, depth + 1);
      if (!append_string(out_, key)) return false;
      out_ += pretty_ ? ": " : ":";
      if (!write(value, depth + 1)) return false;
    }
    if (pretty_) newline(out_, depth);
    out_ += '}';
    return true;
  }

  bool write_array(const Value& v, std::size_t depth) {
    const auto& arr = v.get_ref<const Array&>();
    if (arr.empty()) {
      out_ += "[]";
      return true;
    }
    out_ += '[';
    bool first = true;
    for (const auto& x : arr) {
      if (!first) out_ += ',';
      first = false;
      if (pretty_) newline(out_, depth + 1);
      if (!write(x, depth + 1)) return false;
    }
    if (pretty_) newline(out_, depth);
    out_ += ']';
    return true;
  }
};

// An upper bound of the written size of `v`, so the text is allocated once:
// growing a large text step by step costs a copy and fresh pages per step.
std::size_t written_size_bound(const Value& v, bool pretty, std::size_t depth) {
  const auto string_bound = [](const std::string& s) {
    std::size_t n = s.size() + 2;
    for (unsigned char c : s)
      if (c < 0x20 || c == '"' || c == '\\') n += 5;
    return n;
  };
  switch (v.type()) {
    case Value::value_t::object: {
      const auto& ms = members(v);
      std::size_t n = 2;
      for (const auto& [key, value] : ms) {
        n += string_bound(key) + 3 + written_size_bound(value, pretty, depth + 1);
        if (pretty) n += 1 + (depth + 1) * 2;
      }
      if (pretty) n += 1 + depth * 2;
      return n;
    }
    case Value::value_t::array: {
      std::size_t n = 2;
      for (const auto& x : v.get_ref<const Array&>()) {
        n += 1 + written_size_bound(x, pretty, depth + 1);
        if (pretty) n += 1 + (depth + 1) * 2;
      }
      if (pretty) n += 1 + depth * 2;
      return n;
    }
    case Value::value_t::string:
      return string_bound(v.get_ref<const std::string&>());
    default:
      return 32;  // numbers, literals
  }
}

}  // namespace

std::string format_float(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, end);
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";  // "n": inf/nan stay as they are
  return s;
}

Status append(std::string& out, const Value& value, Form form) {
  if (value.is_structured())
    out.reserve(out.size() + written_size_bound(value, form == Form::pretty, 0));
  Writer w(out, form == Form::pretty);
  if (!w.write(value, 0)) return fail(INVALID_UTF8);
  return {};
}

Result<std::string> write(const Value& value, Form form) {
  std::string out;
  if (auto ok = append(out, value, form); !ok) return fail(std::move(ok.error()));
  return out;
}

}  // namespace json
