#pragma once
// The strict reader's grammar (see json/reader.hpp), pulled one value at a
// time (see json/pull.hpp). json::parse builds its value tree with it and
// json::read_text drives the record readers with it, so both accept and
// refuse exactly the same texts with the same errors and positions; a
// record read from a file never builds the tree at all.
//
// The cursor always rests on the first character of a value (whitespace
// before it already passed). A key given by next_member() stays valid until
// the next call on the reader.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/pull.hpp"
#include "json/reader.hpp"
#include "json/text_scan.hpp"
#include "json/value.hpp"

namespace json {

class TextReader {
 public:
  explicit TextReader(std::string_view text) : text_(text) { skip_ws(); }

  Kind next_kind() {
    if (failed_) return Kind::none;
    if (at_end()) {
      error("EOF while parsing a value");
      return Kind::none;
    }
    switch (text_[pos_]) {
      case '{':
        return Kind::object;
      case '[':
        return Kind::array;
      case '"':
        return Kind::string;
      case 't':
      case 'f':
        return Kind::boolean;
      case 'n':
        return Kind::null;
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        return Kind::number;
      default:
        break;
    }
    error("expected value");
    return Kind::none;
  }

  bool read_null() { return literal("null"); }
  bool read_boolean(bool& out) {
    out = text_[pos_] == 't';
    return literal(out ? std::string_view("true") : std::string_view("false"));
  }
  bool read_number(Number& out);
  bool read_string(std::string& out) {
    std::string_view view;
    if (!scan_string(view, out)) return false;
    if (view.data() == out.data()) return true;  // decoded in place
    // A text that needs room is built anew: cheaper than growing `out`.
    if (view.size() > out.capacity())
      out = std::string(view);
    else
      out.assign(view);
    return true;
  }

  bool begin_array() { return open(); }
  bool next_element() {
    if (failed_) return false;
    if (first_) {
      first_ = false;
      if (at_end()) return error("EOF while parsing a list");
      if (text_[pos_] == ']') return close();
      return true;
    }
    skip_ws();
    if (at_end()) return error("EOF while parsing a list");
    if (text_[pos_] == ']') return close();
    if (text_[pos_] != ',') return error("expected `,` or `]`");
    ++pos_;
    skip_ws();
    if (at_end()) return error("EOF while parsing a value");
    if (text_[pos_] == ']') return error("trailing comma");
    return true;
  }

  bool begin_object() { return open(); }
  bool next_member(std::string_view& key) {
    if (failed_) return false;
    if (first_) {
      first_ = false;
      if (at_end()) return error("EOF while parsing an object");
      if (text_[pos_] == '}') return close();
    } else {
      skip_ws();
      if (at_end()) return error("EOF while parsing an object");
      if (text_[pos_] == '}') return close();
      if (text_[pos_] != ',') return error("expected `,` or `}`");
      ++pos_;
      skip_ws();
      if (at_end()) return error("EOF while parsing a value");
      if (text_[pos_] == '}') return error("trailing comma");
    }
    if (text_[pos_] != '"') return error("key must be a string");
    if (!scan_string(key, scratch_)) return false;
    skip_ws();
    if (at_end()) return error("EOF while parsing an object");
    if (text_[pos_] != ':') return error("expected `:`");
    ++pos_;
    skip_ws();
    return true;
  }

  bool skip_value();
  // Builds the value at the cursor; with later_wins a repeated key replaces
  // the earlier member (at every depth), keeping the earlier one's place.
  bool read_value(Value& out, DuplicateKeys duplicates = DuplicateKeys::keep);
  std::string describe();
  bool failed() const { return failed_; }

  // After the one value: nothing but whitespace may follow.
  bool finish() {
    if (failed_) return false;
    skip_ws();
    if (!at_end()) return error("trailing characters");
    return true;
  }

  // "<what went wrong> at line L column C" for the syntax error met.
  std::string error_text() const;

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;  // containers open around the cursor
  bool first_ = false;     // just inside a container, before its first member
  bool failed_ = false;
  const char* what_ = "";
  std::size_t error_offset_ = 0;
  std::string scratch_;  // keys with escapes, skipped strings
  // One list of an object's members per depth, reused from object to object.
  std::vector<std::vector<std::pair<std::string, Value>>> member_lists_;

  bool at_end() const { return pos_ >= text_.size(); }

  // Through a local index: a store to pos_ per byte would be kept, as the
  // text's bytes may alias the reader.
  void skip_ws() { pos_ = end_of_whitespace(text_, pos_); }

  bool error(const char* what) { return error_at(what, pos_); }
  bool error_at(const char* what, std::size_t offset) {
    if (!failed_) {
      failed_ = true;
      what_ = what;
      error_offset_ = offset;
    }
    return false;
  }

  bool open() {
    if (depth_ >= MAX_DEPTH) return error("recursion limit exceeded");
    ++depth_;
    ++pos_;
    skip_ws();
    first_ = true;
    return true;
  }
  bool close() {
    ++pos_;
    --depth_;
    return false;
  }

  // `word` at the cursor, passed over; else the error where it stops matching.
  bool literal(std::string_view word) {
    if (text_.size() - pos_ >= word.size() &&
        std::char_traits<char>::compare(text_.data() + pos_, word.data(), word.size()) == 0) {
      pos_ += word.size();
      return true;
    }
    return literal_failure(word);
  }
  bool literal_failure(std::string_view word);

  // The cursor is at an opening quotation mark; ends past the closing one.
  // `view` gets the decoded text: a view of the text itself when it holds
  // no escape (the common case, nothing copied), else of `scratch`.
  bool scan_string(std::string_view& view, std::string& scratch) {
    const std::size_t start = ++pos_;
    const std::size_t run = end_of_plain_run(text_, start);
    if (run < text_.size() && text_[run] == '"') {
      view = text_.substr(start, run - start);
      pos_ = run + 1;
      return true;
    }
    pos_ = run;
    return scan_string_rest(start, view, scratch);
  }
  bool scan_string_rest(std::size_t start, std::string_view& view, std::string& scratch);
  bool read_escape(std::string& out);
  bool read_hex4(std::uint32_t& out);

  // The steps of read_number, in order. The integer part either is the
  // whole number, already in `out` (taken), or goes on to a fraction, an
  // exponent or more than 64 bits.
  enum class IntegerPart { failed, taken, goes_on };
  bool at_digit() const { return !at_end() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
  IntegerPart scan_integer_part(bool negative, Number& out);
  bool take_plain_integer(bool negative, Number& out);
  bool scan_fraction(bool& is_float);
  bool scan_exponent(bool& is_float);
  bool scan_digits();
  bool read_float(std::size_t start, bool negative, Number& out);
};

}  // namespace json
