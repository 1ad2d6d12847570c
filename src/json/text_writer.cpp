#include "json/text_writer.hpp"

#include <charconv>
#include <cmath>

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

// Writes `s` quoted and escaped; false (with a partial text) when it is not
// valid UTF-8.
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

}  // namespace

void TextWriter::newline(std::size_t depth) {
  out_ += '\n';
  out_.append(depth * 2, ' ');
}

bool TextWriter::drain() {
  // A text already known to be unwritable is not handed on.
  if (ok_ && !sink_failed_ && sink_ && !(*sink_)(out_)) sink_failed_ = true;
  out_.clear();
  return ok_ && !sink_failed_;
}

void TextWriter::before_value() {
  drain_when_full();
  if (after_key_) {  // an object member: the key placed the separator
    after_key_ = false;
    return;
  }
  if (filled_.empty()) return;  // the top-level value
  if (filled_.back()) out_ += ',';
  filled_.back() = true;
  if (pretty_) newline(filled_.size());
}

void TextWriter::open(char bracket) {
  before_value();
  out_ += bracket;
  filled_.push_back(false);
}

void TextWriter::close(char bracket) {
  const bool filled = filled_.back();
  filled_.pop_back();
  if (filled && pretty_) newline(filled_.size());
  out_ += bracket;
}

void TextWriter::key(std::string_view k) {
  drain_when_full();
  if (filled_.back()) out_ += ',';
  filled_.back() = true;
  if (pretty_) newline(filled_.size());
  if (!append_string(out_, k)) ok_ = false;
  out_ += pretty_ ? ": " : ":";
  after_key_ = true;
}

void TextWriter::string(std::string_view s) {
  before_value();
  if (!append_string(out_, s)) ok_ = false;
}

void TextWriter::integer(std::int64_t n) {
  before_value();
  append_integer(out_, n);
}

void TextWriter::integer(std::uint64_t n) {
  before_value();
  append_integer(out_, n);
}

void TextWriter::number(double d) {
  before_value();
  if (!std::isfinite(d)) {
    out_ += "null";
    return;
  }
  append_float(out_, d);
}

Status TextWriter::status() const {
  if (!ok_) return fail("path contains invalid UTF-8 characters");
  return {};
}

void append_float(std::string& out, double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  const std::string_view s(buf, static_cast<std::size_t>(end - buf));
  out += s;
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
