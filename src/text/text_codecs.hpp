#pragma once
// The JSON form of the text types: a shared text and a SHA-256 digest are
// written and read as the texts they stand for.
#include <string>

#include "json/codec.hpp"
#include "text/sha256_digest.hpp"
#include "text/shared_text.hpp"

namespace text {

// Reads a JSON string into a value built from its text, through room kept
// from one text to the next, so a manifest's thousands of paths and digests
// cost one allocation each, not two.
template <class T, json::PullReader In>
json::Read<T> read_text_as(In& in, json::Path& path) {
  if (in.next_kind() != json::Kind::string) return json::unexpected_type(in, "a string", path);
  thread_local std::string room;
  if (!in.read_string(room)) return json::stopped();
  return T(room);
}

}  // namespace text

template <>
struct json::Codec<text::SharedText> {
  static Value to_value(const text::SharedText& v) { return Value(v.str()); }
  static void write(TextWriter& w, const text::SharedText& v) { w.string(v.view()); }
  template <PullReader In>
  static Read<text::SharedText> read(In& in, Path& path) {
    return text::read_text_as<text::SharedText>(in, path);
  }
  static Read<text::SharedText> read(const Value& v, Path& path) {
    return read_tree<text::SharedText>(v, path);
  }
};

template <>
struct json::Codec<text::Sha256Digest> {
  static Value to_value(const text::Sha256Digest& v) { return Value(v.text()); }
  static void write(TextWriter& w, const text::Sha256Digest& v) {
    text::Sha256Digest::TextRoom room;
    w.string(v.text(room));
  }
  template <PullReader In>
  static Read<text::Sha256Digest> read(In& in, Path& path) {
    return text::read_text_as<text::Sha256Digest>(in, path);
  }
  static Read<text::Sha256Digest> read(const Value& v, Path& path) {
    return read_tree<text::Sha256Digest>(v, path);
  }
};
