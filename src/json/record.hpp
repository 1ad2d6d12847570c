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
#include <array>
#include <cstddef>
#include <utility>

#include "json/enum_codec.hpp"

namespace json {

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

  // Reads the value at the cursor into field number `index`, through a
  // table of one reader per field: one call, and the result handed straight
  // back, however many fields the record has.
  template <PullReader In>
  static Read<void> read_field(std::size_t index, R& r, In& in, Path& path) {
    if constexpr (N == 0) {
      return {};
    } else {
      static constexpr auto readers = field_readers<In>(std::make_index_sequence<N>{});
      return readers[index](r, in, path);
    }
  }

  template <std::size_t I, PullReader In>
  static Read<void> read_field_at(R& r, In& in, Path& path) {
    const auto& f = std::get<I>(Record<R>::fields);
    using M = typename std::remove_cvref_t<decltype(f)>::Member;
    return read_member_into<M>(in, path, r.*(f.member));
  }

  template <PullReader In, std::size_t... I>
  static constexpr auto field_readers(std::index_sequence<I...>) {
    using Reader = Read<void> (*)(R&, In&, Path&);
    return std::array<Reader, N>{&read_field_at<I, In>...};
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

// The room a streamed text's buffer starts with; it grows with the text up
// to about `chunk`. A save of a few hundred bytes, as most are, then never
// takes (and gives back) a block of the chunk's size, which allocators map
// and unmap afresh each time; a large document grows it a handful of times.
inline constexpr std::size_t STREAM_FIRST_ROOM = 64 * 1024;

// Writes the text of `x` through `sink` in pieces of about `chunk` bytes,
// through one buffer of at most about that size: a large document never sits
// whole in memory. False when the text cannot be made (what write_text fails
// on; the pieces handed over are then meaningless) or the sink refused a
// piece.
template <class T>
bool stream_text(const T& x, Form form, const TextSink& sink, std::size_t chunk = 1 << 20) {
  std::string buffer;
  buffer.reserve(std::min(chunk + chunk / 4, STREAM_FIRST_ROOM));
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
