/*
 * Each codec turns one type into a Value, streams it to a TextWriter and reads it back from any
 * PullReader; except for Value itself, reading from a tree goes through read_tree. Readers that
 * expect one kind look at next_kind() before taking anything, so a mismatch is reported while the
 * value is still unread. Once a read has begun, a failed call gives stopped(), and the cause stays
 * with the reader. The optional and shared pointer codecs settle null themselves and leave the
 * rest to the codec of the type they hold.
 */
#pragma once
// The codecs of single values: integers with their range, booleans,
// doubles, texts, paths, a free-form value and an optional one.
#include <memory>

#include "json/codec.hpp"

namespace json {

// Unsigned and signed integers, with their range and the reader's type name.
template <class T>
constexpr std::string_view integer_name() {
  // The name ends up in messages as the expected type: 300 read as a uint8_t gives "invalid value:
  // integer `300`, expected u8".
  if constexpr (std::is_same_v<T, std::uint64_t>)
    return "u64";
  else if constexpr (std::is_same_v<T, std::uint32_t>)
    return "u32";
  else if constexpr (std::is_same_v<T, std::uint16_t>)
    return "u16";
  else if constexpr (std::is_same_v<T, std::uint8_t>)
    return "u8";
  else if constexpr (std::is_same_v<T, std::int64_t>)
    return "i64";
  else if constexpr (std::is_same_v<T, std::int32_t>)
    return "i32";
  else if constexpr (std::is_same_v<T, std::int16_t>)
    return "i16";
  else
    return "i8";
}

// bool counts as integral in C++, so it is excluded here and has a codec of its own.
template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static Value to_value(const T& v) { return Value(v); }
  static void write(TextWriter& w, const T& v) {
    // Widening to 64 bits by signedness picks the writer's overload explicitly, whatever the width
    // of T.
    if constexpr (std::is_signed_v<T>)
      w.integer(static_cast<std::int64_t>(v));
    else
      w.integer(static_cast<std::uint64_t>(v));
  }
  template <PullReader In>
  static Read<T> read(In& in, Path& path) {
    constexpr auto name = integer_name<T>();
    // The maximum of T is never negative, so it fits uint64_t unchanged and one limit serves both
    // number cases below.
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    if (in.next_kind() != Kind::number) return unexpected_type(in, name, path);
    Number n;
    if (!in.read_number(n)) return stopped();
    switch (n.type) {
      case Number::Type::unsigned_integer:
        if (n.unsigned_value > max) return invalid_value(n.to_value(), name, path);
        return static_cast<T>(n.unsigned_value);
      case Number::Type::signed_integer: {  // negative from the text, any sign from code
        const std::int64_t s = n.signed_value;
        // A signed number need not be negative: the text -0 arrives here as 0 and is accepted even
        // for an unsigned T.
        if (s >= 0 && static_cast<std::uint64_t>(s) <= max) return static_cast<T>(s);
        // What is left is negative or above the maximum. An int8_t takes -128 but refuses -129;
        // for an unsigned T this block drops out, and -1 is an invalid value.
        if constexpr (std::is_signed_v<T>) {
          if (s >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
              s <= static_cast<std::int64_t>(std::numeric_limits<T>::max()))
            return static_cast<T>(s);
        }
        return invalid_value(n.to_value(), name, path);
      }
      case Number::Type::floating:
        break;
    }
    // A float is the wrong type, not a value out of range, even when whole: 3.0 is refused. An
    // integer too large for 64 bits also lands here, since the text reader keeps it as a float:
    // 18446744073709551616 is reported as floating point `18446744073709552000.0`.
    return invalid_type(n.to_value(), name, path);
  }
  static Read<T> read(const Value& v, Path& path) { return read_tree<T>(v, path); }
};

template <>
struct Codec<bool> {
  static Value to_value(const bool& v) { return Value(v); }
  static void write(TextWriter& w, const bool& v) { w.boolean(v); }
  template <PullReader In>
  static Read<bool> read(In& in, Path& path) {
    if (in.next_kind() != Kind::boolean) return unexpected_type(in, "a boolean", path);
    bool b = false;
    if (!in.read_boolean(b)) return stopped();
    return b;
  }
  static Read<bool> read(const Value& v, Path& path) { return read_tree<bool>(v, path); }
};

template <>
struct Codec<double> {
  static Value to_value(const double& v) { return Value(v); }
  static void write(TextWriter& w, const double& v) { w.number(v); }
  template <PullReader In>
  static Read<double> read(In& in, Path& path) {
    if (in.next_kind() != Kind::number) return unexpected_type(in, "f64", path);
    Number n;
    if (!in.read_number(n)) return stopped();
    switch (n.type) {
      case Number::Type::unsigned_integer:
        // Integers are accepted for a double, so 5 reads as 5.0. Beyond 2^53 a double cannot hold
        // every integer, and the low digits may be rounded.
        return static_cast<double>(n.unsigned_value);
      case Number::Type::signed_integer:
        return static_cast<double>(n.signed_value);
      case Number::Type::floating:
        break;
    }
    return n.float_value;
  }
  static Read<double> read(const Value& v, Path& path) { return read_tree<double>(v, path); }
};

template <>
struct Codec<std::string> {
  static Value to_value(const std::string& v) { return Value(v); }
  static void write(TextWriter& w, const std::string& v) { w.string(v); }
  // Hands `target` itself to the reader, so the caller's string is filled in place instead of
  // being built apart and moved over.
  template <PullReader In>
  static Read<void> read_into(In& in, Path& path, std::string& target) {
    if (in.next_kind() != Kind::string) return unexpected_type(in, "a string", path);
    if (!in.read_string(target)) return stopped();
    return {};
  }
  template <PullReader In>
  static Read<std::string> read(In& in, Path& path) {
    // The fill starts from an empty string; the kind check is not repeated here.
    return read_by_filling(in, path, std::string());
  }
  static Read<std::string> read(const Value& v, Path& path) {
    return read_tree<std::string>(v, path);
  }
};

template <>
struct Codec<std::filesystem::path> {
  // native() gives the path's own string without conversion. This relies on a platform where that
  // is a narrow string, as on POSIX.
  static Value to_value(const std::filesystem::path& v) { return Value(v.native()); }
  static void write(TextWriter& w, const std::filesystem::path& v) { w.string(v.native()); }
  template <PullReader In>
  static Read<std::filesystem::path> read(In& in, Path& path) {
    if (in.next_kind() != Kind::string) return unexpected_type(in, "path string", path);
    std::string s;
    if (!in.read_string(s)) return stopped();
    // The string becomes the path as it stands; an empty one gives an empty path.
    return std::filesystem::path(std::move(s));
  }
  static Read<std::filesystem::path> read(const Value& v, Path& path) {
    return read_tree<std::filesystem::path>(v, path);
  }
};

// A free-form value: from a text, every member is kept as written, a
// repeated key included.
template <>
struct Codec<Value> {
  static Value to_value(const Value& v) { return v; }
  static void write(TextWriter& w, const Value& v) { w.value(v); }
  // Any kind of value will do, so there is no type error to report and the path goes unused; only
  // the reader itself can fail.
  template <PullReader In>
  static Read<Value> read(In& in, Path&) {
    Value v;
    if (!in.read_value(v)) return stopped();
    return v;
  }
  // The tree is already there, so this copies it whole, subtrees included.
  static Read<Value> read(const Value& v, Path&) { return v; }
};

template <class T>
struct Codec<std::optional<T>> {
  static Value to_value(const std::optional<T>& v) {
    return v ? Codec<T>::to_value(*v) : Value(nullptr);
  }
  static void write(TextWriter& w, const std::optional<T>& v) {
    if (v)
      write_member(w, *v);
    else
      w.null();
  }
  template <PullReader In>
  static Read<std::optional<T>> read(In& in, Path& path) {
    // Null has to be settled before T's codec sees it. It always means none at this level, so an
    // optional Value never reads as one that holds null, and of two nested optionals the outer one
    // is empty.
    if (in.next_kind() == Kind::null) {
      if (!in.read_null()) return stopped();
      return std::optional<T>{};
    }
    // Errors come from T unchanged: a wrong type in an optional bool says "expected a boolean",
    // with no mention of null.
    auto r = read_member<T>(in, path);
    if (!r) return std::unexpected(std::move(r.error()));
    return std::optional<T>(std::move(*r));
  }
  static Read<std::optional<T>> read(const Value& v, Path& path) {
    return read_tree<std::optional<T>>(v, path);
  }
};

// A value held by pointer, as the Core shares its documents: written as the
// value itself, null for none, so a reply can carry a document without
// copying it. A read gives a value of its own.
template <class T>
struct Codec<std::shared_ptr<const T>> {
  static Value to_value(const std::shared_ptr<const T>& v) {
    // This builds a full tree of the document; write() below streams from the shared object
    // instead.
    return v ? Codec<T>::to_value(*v) : Value(nullptr);
  }
  static void write(TextWriter& w, const std::shared_ptr<const T>& v) {
    if (v)
      write_member(w, *v);
    else
      w.null();
  }
  template <PullReader In>
  static Read<std::shared_ptr<const T>> read(In& in, Path& path) {
    if (in.next_kind() == Kind::null) {
      if (!in.read_null()) return stopped();
      return std::shared_ptr<const T>{};
    }
    auto r = read_member<T>(in, path);
    if (!r) return std::unexpected(std::move(r.error()));
    // The object is made as a plain T so that the value can be moved in, and becomes const only
    // through the returned pointer. Each read makes a new object, even for equal input.
    return std::shared_ptr<const T>(std::make_shared<T>(std::move(*r)));
  }
  static Read<std::shared_ptr<const T>> read(const Value& v, Path& path) {
    return read_tree<std::shared_ptr<const T>>(v, path);
  }
};

}  // namespace json
