#pragma once
// The protocol every value of a record is coded by: read errors and their
// texts, Codec<T> and the member reads and writes built on it, and the
// Record<T> declaration a record type specialises (see json/record.hpp).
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

}  // namespace json
