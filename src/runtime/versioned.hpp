#pragma once
// runtime::Versioned<T>: a small part of the state held by value whose every
// change takes a new state version (state_version.hpp), so nothing that
// polls the state can miss it. Reads go through the const members; a change
// is an assignment or goes through edit(), never through a reference kept
// from an earlier edit.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "runtime/listing.hpp"
#include "runtime/state_version.hpp"

namespace runtime {

template <class T>
class Versioned {
 public:
  Versioned() : Versioned(T{}) {}
  // Implicit: a part is set from its value as the plain value was.
  template <class U = T>
  requires(std::is_convertible_v<U&&, T> && !std::is_same_v<std::remove_cvref_t<U>, Versioned>)
      Versioned(U&& value)
      : value_(std::forward<U>(value)), version_(next_state_version()) {}
  // A copy or a move keeps the version of what it copied, as it holds the
  // same value; an assignment of another one is a change.
  Versioned(const Versioned&) = default;
  Versioned(Versioned&&) = default;
  Versioned& operator=(const Versioned& other) { return *this = T(other.value_); }
  Versioned& operator=(Versioned&& other) { return *this = T(std::move(other.value_)); }

  template <class U = T>
  requires(std::is_convertible_v<U&&, T> &&
           !std::is_same_v<std::remove_cvref_t<U>, Versioned>) Versioned&
  operator=(U&& value) {
    value_ = std::forward<U>(value);
    version_ = next_state_version();
    return *this;
  }

  const T& get() const { return value_; }
  operator const T&() const { return value_; }
  const T& operator*() const { return value_; }
  const T* operator->() const { return &value_; }

  // The value to change in place; call it only where a change is made.
  T& edit() {
    version_ = next_state_version();
    return value_;
  }

  // A container's reads, as on the container itself.
  auto begin() const requires Listing<T> { return value_.begin(); }
  auto end() const requires Listing<T> { return value_.end(); }
  auto size() const requires Listing<T> { return value_.size(); }
  bool empty() const requires Listing<T> { return value_.empty(); }
  template <class K>
  auto find(const K& key) const requires Keyed<T, K> {
    return value_.find(key);
  }
  template <class K>
  bool contains(const K& key) const requires Keyed<T, K> {
    return value_.contains(key);
  }
  template <class K>
  decltype(auto) at(const K& key) const requires Keyed<T, K> {
    return value_.at(key);
  }

  // An optional's or a pointer's test, as on the value itself.
  explicit operator bool() const
      requires(!std::is_same_v<T, bool> && requires(const T& t) { static_cast<bool>(t); }) {
    return static_cast<bool>(value_);
  }

  template <class U>
  requires(!std::is_same_v<U, Versioned> &&
           requires(const T& t, const U& u) { t == u; }) friend bool
  operator==(const Versioned& a, const U& b) {
    return a.value_ == b;
  }

  // The version of the last change.
  std::uint64_t version() const { return version_; }

 private:
  T value_;
  std::uint64_t version_;
};

}  // namespace runtime
