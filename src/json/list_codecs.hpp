#pragma once
// The codecs of lists and text-keyed maps.
#include "json/scalar_codecs.hpp"

namespace json {

// Lists whose storage is at least this large are filled in huge pages.
inline constexpr std::size_t LARGE_LIST_BYTES = 4u << 20;
// runtime::ask_for_huge_pages, kept out of this header, which every record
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

}  // namespace json
