#pragma once
// What a holder of a container forwards of its reads (runtime::Shared,
// runtime::Versioned): a listing, a sequence, a keyed container.
#include <cstddef>

namespace runtime {

template <class T>
concept Listing = requires(const T& t) {
  t.begin();
  t.end();
  t.size();
};
template <class T>
concept Sequence = Listing<T> && requires(const T& t, std::size_t i) {
  t[i];
};
template <class T, class K>
concept Keyed = Listing<T> && requires(const T& t, const K& k) {
  t.find(k);
};

}  // namespace runtime
