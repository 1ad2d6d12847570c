#pragma once
// The canonical writer's text, produced piece by piece: a record writes its
// members straight into the text instead of building a json::Value first.
// Large documents (the state document, saved files) spend most of their
// encoding time building and freeing that tree otherwise.
//
// The layout rules are json::write's (see writer.hpp): the writer places the
// commas, the pretty line breaks and indentation, and writes an empty object
// or array as {} or []. A caller only says what comes next:
//
//   w.begin_object();
//   w.key("id"); w.string(id);
//   w.key("tags"); w.begin_array(); for (auto& t : tags) w.string(t); w.end_array();
//   w.end_object();
//
// A text (key or string) that is not valid UTF-8 marks the writer failed;
// the text written so far is then meaningless and is thrown away by
// json::write_text, which reports "path contains invalid UTF-8 characters".
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "json/writer.hpp"
#include "runtime/result.hpp"

namespace json {

// Takes a piece of text; false when it could not (the writer then stops
// handing pieces over).
using TextSink = std::function<bool(std::string_view)>;

class TextWriter {
 public:
  // Appends to `out`.
  TextWriter(std::string& out, Form form) : out_(out), pretty_(form == Form::pretty) {}

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }

  // The key of the next object member; the member's value follows.
  void key(std::string_view k);

  void string(std::string_view s);
  void boolean(bool b) { literal(b ? std::string_view("true") : std::string_view("false")); }
  void null() { literal("null"); }
  void integer(std::int64_t n);
  void integer(std::uint64_t n);
  // Non-finite values are written as null: JSON has no form for them.
  void number(double d);

  // A whole value, members in the order it holds them.
  void value(const Value& v);

  // From now on, whenever `out` holds at least `chunk` bytes at the start
  // of a value or key, its text goes to `sink` and `out` is emptied: a large
  // document is written in pieces through one small buffer. The caller
  // hands over what is left at the end with drain().
  void drain_into(const TextSink& sink, std::size_t chunk) {
    sink_ = &sink;
    chunk_ = chunk;
  }
  // Hands `out` to the sink now; false once the sink has refused a piece
  // or a text was not valid UTF-8 (nothing is handed over from then on).
  bool drain();

  // False once a text was not valid UTF-8.
  bool ok() const { return ok_; }
  // Fails with "path contains invalid UTF-8 characters" when not ok().
  Status status() const;

 private:
  std::string& out_;
  bool pretty_;
  bool ok_ = true;
  bool after_key_ = false;
  const TextSink* sink_ = nullptr;
  std::size_t chunk_ = 0;
  bool sink_failed_ = false;
  // One entry per open container: whether it has a member or element yet.
  std::vector<unsigned char> filled_;

  void drain_when_full() {
    if (sink_ && out_.size() >= chunk_) drain();
  }
  // Writes what goes before a value (the separator and line break inside a
  // container), then the value's own text of at most `most` bytes, which
  // `fill` writes from the place it is given and returns the end of: one
  // growth check per value instead of one per character.
  template <class Fill>
  void put_value(std::size_t most, Fill fill);
  // A line break and the indentation of the current depth at `p`.
  char* line_break(char* p) const;
  // The separator and line break before a member or element at `p`.
  char* separate(char* p);
  // The room separate() may take.
  std::size_t separator_room() const { return 2 + 2 * filled_.size(); }
  void open(char bracket);
  void close(char bracket);
  void literal(std::string_view text);
};

// Appends json::format_float's text of `value`.
void append_float(std::string& out, double value);

}  // namespace json
