#pragma once
// The codec of an enum written as one of a fixed set of texts.
#include "json/list_codecs.hpp"

namespace json {

// ---------------------------------------------------------------- enums
//
// An enum written as one of a fixed set of texts:
//   template <> struct json::EnumNames<Status> {
//     static constexpr std::array<std::string_view, 2> names = {"queued", "paused"};
//   };
// The enum's values must be 0..N-1 in the order of the names.
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::names;
};

template <NamedEnum E>
constexpr std::string_view enum_name(E e) {
  const auto i = static_cast<std::size_t>(e);
  runtime::verify(i < EnumNames<E>::names.size(), "enum value without a name");
  return EnumNames<E>::names[i];
}

template <NamedEnum E>
std::optional<E> enum_from_name(std::string_view text) {
  const auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == text) return static_cast<E>(i);
  return std::nullopt;
}

// "unknown variant `x`, expected one of `a`, `b`", "expected `a` or `b`", "expected `a`"
std::unexpected<ReadError> unknown_variant(std::string_view found,
                                           std::span<const std::string_view> names,
                                           const Path& path);

template <NamedEnum E>
struct Codec<E> {
  static Value to_value(const E& e) { return Value(std::string(enum_name(e))); }
  static void write(TextWriter& w, const E& e) { w.string(enum_name(e)); }
  template <PullReader In>
  static Read<E> read(In& in, Path& path) {
    if (in.next_kind() != Kind::string) return unexpected_type(in, "variant identifier", path);
    std::string s;
    if (!in.read_string(s)) return stopped();
    if (auto e = enum_from_name<E>(s)) return *e;
    return unknown_variant(s, std::span<const std::string_view>(EnumNames<E>::names), path);
  }
  static Read<E> read(const Value& v, Path& path) { return read_tree<E>(v, path); }
};

}  // namespace json
