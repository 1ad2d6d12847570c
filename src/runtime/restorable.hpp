#pragma once
// runtime::Restorable<T>: a part of a Store's value held by value that a
// holder leaving by an exception puts back (undo_log.hpp): before the
// holder's first change of it, the part notes a copy of what it holds. For
// the bookkeeping the page never sees (a session, the sync's backoff, what
// the last refresh derived from); a part the page sees is a Versioned<T>,
// which is one of these with a version.
//
// Reads go through the const members; a change is an assignment or goes
// through edit(), never through a reference kept from an earlier edit.
#include <memory>
#include <type_traits>
#include <utility>

#include "runtime/listing.hpp"
#include "runtime/undo_log.hpp"

namespace runtime {

template <class T>
class Restorable {
  // Neither a Restorable nor a class made of one (a Versioned).
  template <class U>
  static constexpr bool is_value = !std::is_base_of_v<Restorable, std::remove_cvref_t<U>>;

 public:
  Restorable() : value_() {}
  // Implicit: a part is set from its value as the plain value was.
  template <class U = T>
  requires(std::is_convertible_v<U&&, T>&& is_value<U>) Restorable(U&& value)
      : value_(std::forward<U>(value)) {}
  Restorable(const Restorable&) = default;
  Restorable(Restorable&&) = default;
  Restorable& operator=(const Restorable& other) { return *this = T(other.value_); }
  Restorable& operator=(Restorable&& other) { return *this = T(std::move(other.value_)); }

  template <class U = T>
  requires(std::is_convertible_v<U&&, T>&& is_value<U>) Restorable& operator=(U&& value) {
    note_prior();
    value_ = std::forward<U>(value);
    return *this;
  }

  const T& get() const { return value_; }
  operator const T&() const { return value_; }
  const T& operator*() const { return value_; }
  const T* operator->() const { return &value_; }

  // The value to change in place; call it only where a change is made.
  T& edit() {
    note_prior();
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
  requires(is_value<U>&& requires(const T& t, const U& u) { t == u; }) friend bool operator==(
      const Restorable& a, const U& b) {
    return a.value_ == b;
  }
  friend bool operator==(const Restorable& a, const Restorable& b) requires requires(const T& t) {
    t == t;
  }
  { return a.value_ == b.value_; }

 protected:
  T value_;

 private:
  static_assert(std::is_nothrow_move_assignable_v<T>, "a part put back must not fail");

  // What the part held before a holder's first change.
  struct Prior final : PriorValue {
    explicit Prior(Restorable& part) : part(part), value(part.value_) {}
    void put_back() noexcept override { part.value_ = std::move(value); }
    Restorable& part;
    T value;
  };

  void note_prior() {
    UndoLog::note(this, [this] { return std::make_unique<Prior>(*this); });
  }
};

}  // namespace runtime
