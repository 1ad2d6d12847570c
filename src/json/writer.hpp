#pragma once
// The canonical JSON writer.
//
// Members are written in the order the value holds them (records build their
// objects in writer order; text-keyed maps in ascending byte order). Only the
// quotation mark, the backslash and U+0000..U+001F are escaped: \" \\ \b \f \n
// \r \t, and \u00xx (lower-case hex) for the other control characters; the
// slash and everything from U+007F up are written as they are.
//
// Compact: no whitespace at all. Pretty: two spaces per level, "key": value,
// each member and element on its own line, empty containers as {} and [],
// LF line ends and no line feed after the last bracket.
#include <string>

#include "json/value.hpp"
#include "runtime/result.hpp"

namespace json {

enum class Form { compact, pretty };

// Fails with "path contains invalid UTF-8 characters" when a text (key or
// string value) is not valid UTF-8; nothing is produced then.
Result<std::string> write(const Value& value, Form form);

// Appends to `out`; on failure `out` may hold a partial text.
Status append(std::string& out, const Value& value, Form form);

// The written form of a float: the shortest text that reads back as the same
// double, with ".0" added when it would otherwise look like an integer.
std::string format_float(double value);

}  // namespace json
