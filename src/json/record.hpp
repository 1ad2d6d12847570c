#pragma once
// Records: declare the fields once, get writing and reading for free.
//
//   struct PlaySession { std::uint64_t started_at = 0; std::optional<std::int32_t> exit_code; };
//   template <> struct json::Record<PlaySession> {
//     static constexpr std::string_view name = "PlaySession";
//     static constexpr auto fields = std::make_tuple(
//         json::required("startedAt", &PlaySession::started_at),
//         json::defaulted("exitCode", &PlaySession::exit_code));
//   };
//
// The field list is the writer order. `required` fields must be present;
// `defaulted` fields take the value they have in a value-initialised record
// (or in Record<T>::make_default() when the record declares one). A
// std::optional member is nullable: null reads as none, and it is always
// defaulted. Reading accepts an object (unknown keys skipped, a repeated key
// refused) or an array of values in writer order.
//
//   json::to_value(x), json::write_text(x, json::Form::pretty),
//   json::from_value<T>(value), json::read_text<T>(text)
//
// Both directions stream: each codec's write() puts its text straight into
// the output, byte for byte what json::write(json::to_value(x)) gives, and
// read_text pulls the record straight out of the text (json::TextReader),
// without building the value tree in between. A value already built
// (command arguments) is read by the same codecs through json::TreeReader.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "json/pull.hpp"
#include "json/reader.hpp"
#include "json/text_reader.hpp"
#include "json/text_writer.hpp"
#include "json/tree_reader.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"
#include "runtime/invariant.hpp"
#include "runtime/result.hpp"

namespace json {

// ---------------------------------------------------------------- errors

// A failed read: the text, and where in the value it happened (element and
// member indices from the root; see json::locate).
struct ReadError {
  std::string message;
  std::vector<std::size_t> path;
  bool at_key = false;
};

template <class T>
using Read = std::expected<T, ReadError>;

// The walk's current place, kept by the readers as they descend.
using Path = std::vector<std::size_t>;

inline std::unexpected<ReadError> read_error(std::string message, const Path& path,
                                             bool at_key = false) {
  return std::unexpected(ReadError{std::move(message), path, at_key});
}

// The reader met a syntax error: json::read_text reports that one instead.
inline std::unexpected<ReadError> stopped() {
  return std::unexpected(ReadError{});
}

// "invalid type: <found>, expected <expected>" (found as describe_unexpected names it)
std::unexpected<ReadError> invalid_type_described(std::string_view found, std::string_view expected,
                                                  const Path& path);
std::unexpected<ReadError> invalid_type(const Value& found, std::string_view expected,
                                        const Path& path);
// "invalid value: <found>, expected <expected>"
std::unexpected<ReadError> invalid_value(const Value& found, std::string_view expected,
                                         const Path& path);
// "invalid length <n>, expected <expected>"
std::unexpected<ReadError> invalid_length(std::size_t n, std::string_view expected,
                                          const Path& path);

// The value at the reader's cursor is not of the kind `expected` names.
template <PullReader In>
std::unexpected<ReadError> unexpected_type(In& in, std::string_view expected, const Path& path) {
  return invalid_type_described(in.describe(), expected, path);
}

// ---------------------------------------------------------------- codecs
//
// Codec<T> gives, for a member type T:
//   static Value to_value(const T&);
//   template <PullReader In> static Read<T> read(In&, Path&);  // the value at the cursor
//   static Read<T> read(const Value&, Path&);                  // a value already built
//   static void write(TextWriter&, const T&);                  // optional
// Specialise it for a type of your own (an enum written as a text, say).
// write() must produce the text json::write gives for to_value(); a codec
// without one is written through its to_value(). A codec without the pull
// read is read through a value built for it from the text.

template <class T, class = void>
struct Codec;

template <class T>
concept StreamingCodec = requires(TextWriter& w, const T& x) {
  Codec<T>::write(w, x);
};

template <class T>
concept PullCodec = requires(TextReader& in, Path& path) {
  Codec<T>::read(in, path);
};

// Writes `x` with its codec's write(), or through its value when it has none.
template <class T>
void write_member(TextWriter& w, const T& x) {
  if constexpr (StreamingCodec<T>)
    Codec<T>::write(w, x);
  else
    w.value(Codec<T>::to_value(x));
}

// Reads the value at the cursor as T with its codec's pull read, or through
// the value itself when the codec has none.
template <class T, PullReader In>
Read<T> read_member(In& in, Path& path) {
  if constexpr (PullCodec<T>) {
    return Codec<T>::read(in, path);
  } else if constexpr (requires { in.take(); }) {
    return Codec<T>::read(in.take(), path);
  } else {
    Value v;
    if (!in.read_value(v)) return stopped();
    return Codec<T>::read(v, path);
  }
}

// Reads the value at the cursor into `target`, which then holds what
// read_member would have given; in place where the codec can (records,
// lists, strings), so a large list's elements are not moved through
// temporaries on their way in. On failure `target` holds a partial value.
template <class T, PullReader In>
Read<void> read_member_into(In& in, Path& path, T& target) {
  if constexpr (requires { Codec<T>::read_into(in, path, target); }) {
    return Codec<T>::read_into(in, path, target);
  } else {
    auto r = read_member<T>(in, path);
    if (!r) return std::unexpected(std::move(r.error()));
    target = std::move(*r);
    return {};
  }
}

// A codec's pull read through its read_into, starting from `value`.
template <class T, PullReader In>
Read<T> read_by_filling(In& in, Path& path, T value) {
  if (auto ok = Codec<T>::read_into(in, path, value); !ok)
    return std::unexpected(std::move(ok.error()));
  return value;
}

// The read of a value already built, for a codec with a pull read.
template <class T>
Read<T> read_tree(const Value& v, Path& path) {
  TreeReader in(v);
  return Codec<T>::read(in, path);
}

template <class T>
struct Record;  // specialised per record type: name, fields

template <class T>
concept IsRecord = requires {
  { Record<T>::name } -> std::convertible_to<std::string_view>;
  Record<T>::fields;
};

// Unsigned and signed integers, with their range and the reader's type name.
template <class T>
constexpr std::string_view integer_name() {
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

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static Value to_value(const T& v) { return Value(v); }
  static void write(TextWriter& w, const T& v) {
    if constexpr (std::is_signed_v<T>)
      w.integer(static_cast<std::int64_t>(v));
    else
      w.integer(static_cast<std::uint64_t>(v));
  }
  template <PullReader In>
  static Read<T> read(In& in, Path& path) {
    constexpr auto name = integer_name<T>();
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
        if (s >= 0 && static_cast<std::uint64_t>(s) <= max) return static_cast<T>(s);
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
  template <PullReader In>
  static Read<void> read_into(In& in, Path& path, std::string& target) {
    if (in.next_kind() != Kind::string) return unexpected_type(in, "a string", path);
    if (!in.read_string(target)) return stopped();
    return {};
  }
  template <PullReader In>
  static Read<std::string> read(In& in, Path& path) {
    return read_by_filling(in, path, std::string());
  }
  static Read<std::string> read(const Value& v, Path& path) {
    return read_tree<std::string>(v, path);
  }
};

template <>
struct Codec<std::filesystem::path> {
  static Value to_value(const std::filesystem::path& v) { return Value(v.native()); }
  static void write(TextWriter& w, const std::filesystem::path& v) { w.string(v.native()); }
  template <PullReader In>
  static Read<std::filesystem::path> read(In& in, Path& path) {
    if (in.next_kind() != Kind::string) return unexpected_type(in, "path string", path);
    std::string s;
    if (!in.read_string(s)) return stopped();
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
  template <PullReader In>
  static Read<Value> read(In& in, Path&) {
    Value v;
    if (!in.read_value(v)) return stopped();
    return v;
  }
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
    if (in.next_kind() == Kind::null) {
      if (!in.read_null()) return stopped();
      return std::optional<T>{};
    }
    auto r = read_member<T>(in, path);
    if (!r) return std::unexpected(std::move(r.error()));
    return std::optional<T>(std::move(*r));
  }
  static Read<std::optional<T>> read(const Value& v, Path& path) {
    return read_tree<std::optional<T>>(v, path);
  }
};

// Lists whose storage is at least this large are filled in huge pages.
inline constexpr std::size_t LARGE_LIST_BYTES = 4u << 20;
// platform::ask_for_huge_pages, kept out of this header, which every record
// includes (it brings <sys/mman.h>).
void ask_for_huge_pages(const void* data, std::size_t size);

// Makes room for `count` elements. A large list is given fresh storage in
// huge pages before its elements move in: faulting tens of megabytes in
// 4 KiB pages costs more than reading the text.
template <class T>
void reserve_list(std::vector<T>& list, std::size_t count) {
  if (count <= list.capacity()) return;
  if (count * sizeof(T) < LARGE_LIST_BYTES) {
    list.reserve(count);
    return;
  }
  std::vector<T> room;
  room.reserve(count);
  ask_for_huge_pages(room.data(), room.capacity() * sizeof(T));
  std::move(list.begin(), list.end(), std::back_inserter(room));
  list.swap(room);
}

template <class T>
struct Codec<std::vector<T>> {
  static Value to_value(const std::vector<T>& v) {
    Value out = Value::array();
    auto& arr = out.get_ref<Array&>();
    arr.reserve(v.size());
    for (const auto& x : v) arr.push_back(Codec<T>::to_value(x));
    return out;
  }
  static void write(TextWriter& w, const std::vector<T>& v) {
    w.begin_array();
    for (const auto& x : v) write_member(w, x);
    w.end_array();
  }
  template <PullReader In>
  static Read<void> read_into(In& in, Path& path, std::vector<T>& out) {
    if (in.next_kind() != Kind::array) return unexpected_type(in, "a sequence", path);
    out.clear();
    // A value already built knows its size; a text's list grows as it is read
    // (counting its elements first would cost more than the moves).
    if constexpr (requires { in.size_of_list(); }) reserve_list(out, in.size_of_list());
    if (!in.begin_array()) return stopped();
    path.push_back(0);
    for (std::size_t i = 0; in.next_element(); ++i) {
      path.back() = i;
      if (out.size() == out.capacity()) reserve_list(out, out.size() < 4 ? 4 : 2 * out.size());
      if (auto ok = read_member_into<T>(in, path, out.emplace_back()); !ok) return ok;
    }
    if (in.failed()) return stopped();
    path.pop_back();
    return {};
  }
  template <PullReader In>
  static Read<std::vector<T>> read(In& in, Path& path) {
    return read_by_filling(in, path, std::vector<T>());
  }
  static Read<std::vector<T>> read(const Value& v, Path& path) {
    return read_tree<std::vector<T>>(v, path);
  }
};

// Text-keyed maps: written in ascending byte order of the keys (std::map's
// order for std::string); on read a repeated key replaces the earlier member.
template <class T>
struct Codec<std::map<std::string, T>> {
  static Value to_value(const std::map<std::string, T>& m) {
    Value out = Value::object();
    for (const auto& [k, x] : m) append_member(out, k, Codec<T>::to_value(x));
    return out;
  }
  static void write(TextWriter& w, const std::map<std::string, T>& m) {
    w.begin_object();
    for (const auto& [k, x] : m) {
      w.key(k);
      write_member(w, x);
    }
    w.end_object();
  }
  template <PullReader In>
  static Read<std::map<std::string, T>> read(In& in, Path& path) {
    if (in.next_kind() != Kind::object) return unexpected_type(in, "a map", path);
    if (!in.begin_object()) return stopped();
    std::map<std::string, T> out;
    path.push_back(0);
    std::string_view key_view;
    for (std::size_t m = 0; in.next_member(key_view); ++m) {
      path.back() = m;
      std::string key(key_view);  // the view lasts only until the next read
      auto r = read_member<T>(in, path);
      if (!r) return std::unexpected(std::move(r.error()));
      out.insert_or_assign(std::move(key), std::move(*r));
    }
    if (in.failed()) return stopped();
    path.pop_back();
    return out;
  }
  static Read<std::map<std::string, T>> read(const Value& v, Path& path) {
    return read_tree<std::map<std::string, T>>(v, path);
  }
};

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

// ---------------------------------------------------------------- records

template <class R, class M>
struct Field {
  std::string_view key;
  M R::*member;
  bool has_default;
  using Member = M;
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// A field that must be present (a std::optional member is always defaulted).
template <class R, class M>
constexpr Field<R, M> required(std::string_view key, M R::*member) {
  return {key, member, is_optional<M>::value};
}

// A field that takes its default value when its key is absent.
template <class R, class M>
constexpr Field<R, M> defaulted(std::string_view key, M R::*member) {
  return {key, member, true};
}

template <IsRecord R>
R default_record() {
  if constexpr (requires { Record<R>::make_default(); }) {
    return Record<R>::make_default();
  } else {
    return R{};
  }
}

template <IsRecord R>
constexpr std::size_t field_count() {
  return std::tuple_size_v<std::remove_cvref_t<decltype(Record<R>::fields)>>;
}

template <IsRecord R>
std::string record_type_name() {
  return "struct " + std::string(Record<R>::name);
}

// "struct Entry with 10 elements" (one field is "element").
template <IsRecord R>
std::string record_short_array_name() {
  constexpr std::size_t n = field_count<R>();
  return record_type_name<R>() + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
}

template <IsRecord R>
struct Codec<R> {
  static Value to_value(const R& r) {
    Value out = Value::object();
    out.get_ref<Object&>().reserve(field_count<R>());
    std::apply(
        [&](const auto&... f) {
          (append_member(
               out, f.key,
               Codec<typename std::remove_cvref_t<decltype(f)>::Member>::to_value(r.*(f.member))),
           ...);
        },
        Record<R>::fields);
    return out;
  }

  static void write(TextWriter& w, const R& r) {
    w.begin_object();
    std::apply([&](const auto&... f) { ((w.key(f.key), write_member(w, r.*(f.member))), ...); },
               Record<R>::fields);
    w.end_object();
  }

  template <PullReader In>
  static Read<R> read(In& in, Path& path) {
    R r = default_record<R>();
    if (auto ok = fill(in, path, r); !ok) return std::unexpected(std::move(ok.error()));
    return r;
  }
  template <PullReader In>
  static Read<void> read_into(In& in, Path& path, R& r) {
    r = default_record<R>();
    return fill(in, path, r);
  }
  static Read<R> read(const Value& v, Path& path) { return read_tree<R>(v, path); }

 private:
  static constexpr std::size_t N = field_count<R>();

  // Reads the value at the cursor into `r`, which holds the record's defaults.
  template <PullReader In>
  static Read<void> fill(In& in, Path& path, R& r) {
    switch (in.next_kind()) {
      case Kind::object:
        return read_object(in, path, r);
      case Kind::array:
        return read_array(in, path, r);
      default:
        return unexpected_type(in, record_type_name<R>(), path);
    }
  }

  // Reads the value at the cursor into field number `index`.
  template <PullReader In>
  static Read<void> read_field(std::size_t index, R& r, In& in, Path& path) {
    Read<void> result;
    std::size_t i = 0;
    std::apply(
        [&](const auto&... f) {
          (
              [&] {
                if (i++ != index) return;
                using M = typename std::remove_cvref_t<decltype(f)>::Member;
                result = read_member_into<M>(in, path, r.*(f.member));
              }(),
              ...);
        },
        Record<R>::fields);
    return result;
  }

  static std::size_t field_index(std::string_view key) {
    std::size_t found = N, i = 0;
    std::apply([&](const auto&... f) { ((found == N&& f.key == key ? found = i : 0, ++i), ...); },
               Record<R>::fields);
    return found;
  }

  static std::string_view field_key(std::size_t index) {
    std::string_view key;
    std::size_t i = 0;
    std::apply([&](const auto&... f) { ((i++ == index ? (key = f.key, 0) : 0), ...); },
               Record<R>::fields);
    return key;
  }

  static bool field_has_default(std::size_t index) {
    bool d = false;
    std::size_t i = 0;
    std::apply([&](const auto&... f) { ((i++ == index ? (d = f.has_default, 0) : 0), ...); },
               Record<R>::fields);
    return d;
  }

  template <PullReader In>
  static Read<void> read_object(In& in, Path& path, R& r) {
    bool seen[N == 0 ? 1 : N] = {};
    if (!in.begin_object()) return stopped();
    path.push_back(0);
    std::string_view key;
    for (std::size_t m = 0; in.next_member(key); ++m) {
      path.back() = m;
      const std::size_t f = field_index(key);
      if (f == N) {  // not ours: skipped, and dropped on the next write
        if (!in.skip_value()) return stopped();
        continue;
      }
      if (seen[f]) return read_error("duplicate field `" + std::string(key) + "`", path, true);
      seen[f] = true;
      if (auto ok = read_field(f, r, in, path); !ok) return ok;
    }
    if (in.failed()) return stopped();
    path.pop_back();
    for (std::size_t f = 0; f < N; ++f)
      if (!seen[f] && !field_has_default(f))
        return read_error("missing field `" + std::string(field_key(f)) + "`", path);
    return {};
  }

  template <PullReader In>
  static Read<void> read_array(In& in, Path& path, R& r) {
    if (!in.begin_array()) return stopped();
    path.push_back(0);
    std::size_t count = 0;
    for (; in.next_element(); ++count) {
      path.back() = count;
      if (count >= N) {
        if (!in.skip_value()) return stopped();
      } else if (auto ok = read_field(count, r, in, path); !ok) {
        return ok;
      }
    }
    if (in.failed()) return stopped();
    path.pop_back();
    for (std::size_t f = count; f < N; ++f)
      if (!field_has_default(f)) return invalid_length(count, record_short_array_name<R>(), path);
    if (count > N) return invalid_length(count, "fewer elements in array", path);
    return {};
  }
};

// ---------------------------------------------------------------- entry points

template <class T>
Value to_value(const T& x) {
  return Codec<T>::to_value(x);
}

// Appends the text of `x` to `out`; on failure `out` may hold a partial text.
template <class T>
Status append_text(std::string& out, const T& x, Form form) {
  TextWriter w(out, form);
  write_member(w, x);
  return w.status();
}

template <class T>
Result<std::string> write_text(const T& x, Form form) {
  std::string out;
  if (auto ok = append_text(out, x, form); !ok) return fail(std::move(ok.error()));
  return out;
}

// Writes the text of `x` through `sink` in pieces of about `chunk` bytes,
// through one buffer of that size: a large document never sits whole in
// memory. False when the text cannot be made (what write_text fails on; the
// pieces handed over are then meaningless) or the sink refused a piece.
template <class T>
bool stream_text(const T& x, Form form, const TextSink& sink, std::size_t chunk = 1 << 20) {
  std::string buffer;
  buffer.reserve(chunk + chunk / 4);
  TextWriter w(buffer, form);
  w.drain_into(sink, chunk);
  write_member(w, x);
  return w.drain();
}

// Reads an already parsed value (command arguments): errors carry no position.
template <class T>
Result<T> from_value(const Value& v) {
  TreeReader in(v);
  Path path;
  auto r = read_member<T>(in, path);
  if (!r) return fail(std::move(r.error().message));
  return std::move(*r);
}

// Appends " at line L column C" for the place `error` names in `text`.
std::string with_position(std::string_view text, const ReadError& error);

// The error of a read_text that failed: the first syntax error of the whole
// text when it has one (so a text is refused as json::parse refuses it,
// whatever the record reader met first), else the record reader's `error`
// with its position. `error` is null when `in` stopped on a syntax error.
std::string read_text_failure(std::string_view text, const TextReader& in, const ReadError* error);

// Reads a whole JSON text (a file's bytes) straight into the record: syntax
// errors and record errors both end in " at line L column C".
template <class T>
Result<T> read_text(std::string_view text) {
  TextReader in(text);
  Path path;
  auto r = read_member<T>(in, path);
  if (r && in.finish()) return std::move(*r);
  return fail(read_text_failure(text, in, r ? nullptr : &r.error()));
}

}  // namespace json
