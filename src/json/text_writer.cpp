/*
 * Turns a caller's sequence of begin, key, value and end calls into JSON text at the end of one
 * string. Values pass through put_value(), which first places whatever separator the innermost
 * entry of filled_ calls for; key() places it instead for an object member and sets after_key_, so
 * the value that follows adds none. With a sink set, the string is emptied between pieces, never
 * inside one. Nothing checks that calls are balanced.
 */
#include "json/text_writer.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "json/text_scan.hpp"

namespace json {
namespace {

// Escapes for the bytes 0x00..0x1F.
constexpr std::string_view CONTROL_ESCAPES[32] = {
    "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
    "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
    "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
    "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f",
};

// Writes at most `most` bytes at the end of `out` through `fill`, which
// returns where it stopped: the string grows once, not once per piece.
template <class Fill>
void put(std::string& out, std::size_t most, Fill fill) {
  // `most` must be a true upper bound, as `fill` writes without checking; the length it returns
  // becomes the new size. `fill` must not touch `out` itself while it is being resized.
  const std::size_t had = out.size();
  out.resize_and_overwrite(had + most, [&](char* data, std::size_t) {
    return static_cast<std::size_t>(fill(data + had) - data);
  });
}

// `s` quoted, when it has nothing to escape or check.
char* put_plain_string(char* p, std::string_view s) {
  *p++ = '"';
  std::memcpy(p, s.data(), s.size());
  p += s.size();
  *p++ = '"';
  return p;
}

// Writes `s` quoted and escaped, its first `plain` bytes known to need
// nothing; false (with a partial text) when it is not valid UTF-8.
bool append_escaped_string(std::string& out, std::string_view s, std::size_t plain) {
  out += '"';
  const char* data = s.data();
  const std::size_t size = s.size();
  // Bytes from `start` to `i` are pending: copied in one go at the next escape or the end. For a"b
  // with `plain` 1, "a" is appended, then the escape, and `start` becomes 2, leaving "b" for the
  // last append.
  std::size_t start = 0, i = plain;
  while (i < size) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (plain_byte(c)) {
      ++i;
      continue;
    }
    // Well-formed multibyte characters stay in the pending run and are written unescaped.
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

}  // namespace

char* TextWriter::line_break(char* p) const {
  *p++ = '\n';
  const std::size_t indent = 2 * filled_.size();
  std::memset(p, ' ', indent);
  return p + indent;
}

char* TextWriter::separate(char* p) {
  // Needs an open container: put_value() checks for one, key() relies on its caller.
  if (filled_.back()) *p++ = ',';
  filled_.back() = 1;
  return pretty_ ? line_break(p) : p;
}

template <class Fill>
void TextWriter::put_value(std::size_t most, Fill fill) {
  // Must come before the separator is written; after_key_ survives a drain, so a key and its value
  // may fall in different pieces.
  drain_when_full();
  put(out_, separator_room() + most, [&](char* p) {
    if (after_key_)  // an object member: the key placed the separator
      after_key_ = false;
    else if (!filled_.empty())  // not the top-level value
      p = separate(p);
    return fill(p);
  });
}

bool TextWriter::drain() {
  // A text already known to be unwritable is not handed on.
  if (ok_ && !sink_failed_ && sink_ && !(*sink_)(out_)) sink_failed_ = true;
  // Emptied even after a failure, so a failed writer with a sink does not pile up text.
  out_.clear();
  return ok_ && !sink_failed_;
}

void TextWriter::open(char bracket) {
  put_value(1, [&](char* p) {
    *p++ = bracket;
    return p;
  });
  // Pushed only now, because the bracket's own separator and indentation belong to the parent.
  filled_.push_back(0);
}

void TextWriter::close(char bracket) {
  const bool filled = filled_.back();
  filled_.pop_back();
  // Popped first, so the bracket lines up with the parent's depth. At depth 1 the room is 4: line
  // break, two spaces, and the bracket in the comma's place.
  put(out_, separator_room(), [&](char* p) {
    if (filled && pretty_) p = line_break(p);
    *p++ = bracket;
    return p;
  });
}

void TextWriter::literal(std::string_view text) {
  put_value(text.size(), [&](char* p) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
  });
}

void TextWriter::key(std::string_view k) {
  drain_when_full();
  const std::size_t plain = end_of_plain_run(k, 0);
  const std::string_view colon = pretty_ ? std::string_view(": ") : std::string_view(":");
  if (plain == k.size()) {
    put(out_, separator_room() + k.size() + 2 + colon.size(), [&](char* p) {
      p = put_plain_string(separate(p), k);
      std::memcpy(p, colon.data(), colon.size());
      return p + colon.size();
    });
  } else {
    put(out_, separator_room(), [&](char* p) { return separate(p); });
    if (!append_escaped_string(out_, k, plain)) ok_ = false;
    out_ += colon;
  }
  after_key_ = true;
}

void TextWriter::string(std::string_view s) {
  const std::size_t plain = end_of_plain_run(s, 0);
  if (plain == s.size()) {
    put_value(s.size() + 2, [&](char* p) { return put_plain_string(p, s); });
    return;
  }
  // Escaping makes the length unknown, so only the separator goes through put_value().
  put_value(0, [](char* p) { return p; });
  if (!append_escaped_string(out_, s, plain)) ok_ = false;
}

void TextWriter::integer(std::int64_t n) {
  // The longest 64-bit decimal takes 20 characters, so the conversion fits.
  put_value(24, [&](char* p) { return std::to_chars(p, p + 24, n).ptr; });
}

void TextWriter::integer(std::uint64_t n) {
  put_value(24, [&](char* p) { return std::to_chars(p, p + 24, n).ptr; });
}

void TextWriter::number(double d) {
  if (!std::isfinite(d)) {
    null();
    return;
  }
  put_value(0, [](char* p) { return p; });
  append_float(out_, d);
}

Status TextWriter::status() const {
  // Covers bad text only; a sink's refusal shows in drain()'s result.
  if (!ok_) return fail("path contains invalid UTF-8 characters");
  return {};
}

void append_float(std::string& out, double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  const std::string_view s(buf, static_cast<std::size_t>(end - buf));
  out += s;
  // Keeps a whole float recognisable as one: 1.0 converts to "1" and becomes "1.0", while "1e+30"
  // stays.
  if (s.find_first_of(".eEn") == std::string_view::npos) out += ".0";  // "n": inf/nan as they are
}

void TextWriter::value(const Value& v) {
  switch (v.type()) {
    case Value::value_t::object:
      begin_object();
      for (const auto& [k, x] : members(v)) {
        key(k);
        value(x);
      }
      end_object();
      return;
    case Value::value_t::array:
      begin_array();
      for (const auto& x : v.get_ref<const Array&>()) value(x);
      end_array();
      return;
    case Value::value_t::string:
      string(v.get_ref<const std::string&>());
      return;
    case Value::value_t::boolean:
      boolean(v.get<bool>());
      return;
    case Value::value_t::number_unsigned:
      integer(v.get<std::uint64_t>());
      return;
    case Value::value_t::number_integer:
      integer(v.get<std::int64_t>());
      return;
    case Value::value_t::number_float:
      number(v.get<double>());
      return;
    default:
      null();
      return;
  }
}

}  // namespace json
