#pragma once
// runtime::Versioned<T>: a small part of the state held by value whose every
// change takes a new state version (state_version.hpp), so nothing that
// polls the state can miss it. Reads go through the const members; a change
// is an assignment or goes through edit(), never through a reference kept
// from an earlier edit. A holder of the Store that leaves by an exception
// puts the value and its version back (restorable.hpp).
#include <cstdint>
#include <type_traits>
#include <utility>

#include "runtime/restorable.hpp"
#include "runtime/state_version.hpp"

namespace runtime {

template <class T>
class Versioned : public Restorable<T> {
  using Value = Restorable<T>;
  template <class U>
  static constexpr bool is_value = !std::is_base_of_v<Value, std::remove_cvref_t<U>>;

 public:
  Versioned() : Versioned(T{}) {}
  // Implicit: a part is set from its value as the plain value was.
  template <class U = T>
  requires(std::is_convertible_v<U&&, T>&& is_value<U>) Versioned(U&& value)
      : Value(std::forward<U>(value)), version_(next_state_version()) {}
  // A copy or a move keeps the version of what it copied, as it holds the
  // same value; an assignment of another one is a change.
  Versioned(const Versioned&) = default;
  Versioned(Versioned&&) = default;
  Versioned& operator=(const Versioned& other) { return *this = T(other.get()); }
  Versioned& operator=(Versioned&& other) { return *this = T(std::move(other.value_)); }

  template <class U = T>
  requires(std::is_convertible_v<U&&, T>&& is_value<U>) Versioned& operator=(U&& value) {
    Value::operator=(std::forward<U>(value));
    version_ = next_state_version();
    return *this;
  }

  // The value to change in place; call it only where a change is made.
  T& edit() {
    T& value = Value::edit();
    version_ = next_state_version();
    return value;
  }

  // The version of the last change.
  std::uint64_t version() const { return version_; }

 private:
  Restorable<std::uint64_t> version_;
};

}  // namespace runtime
