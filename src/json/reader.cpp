/*
 * Both functions drive one TextReader across the text, building the value or just skipping it, and
 * accept only once finish() succeeds too.
 */
#include "json/reader.hpp"

#include "json/text_reader.hpp"

namespace json {

Result<Value> parse(std::string_view text, DuplicateKeys duplicates) {
  TextReader in(text);
  Value out;
  if (!in.read_value(out, duplicates) || !in.finish()) return fail(in.error_text());
  return out;
}

Status check_syntax(std::string_view text) {
  TextReader in(text);
  if (!in.skip_value() || !in.finish()) return fail(in.error_text());
  return {};
}

}  // namespace json
