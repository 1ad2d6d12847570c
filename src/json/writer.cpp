#include "json/writer.hpp"

#include "json/text_writer.hpp"

namespace json {
namespace {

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
  std::string s;
  append_float(s, value);
  return s;
}

Status append(std::string& out, const Value& value, Form form) {
  if (value.is_structured())
    out.reserve(out.size() + written_size_bound(value, form == Form::pretty, 0));
  TextWriter w(out, form);
  w.value(value);
  return w.status();
}

Result<std::string> write(const Value& value, Form form) {
  std::string out;
  if (auto ok = append(out, value, form); !ok) return fail(std::move(ok.error()));
  return out;
}

}  // namespace json
