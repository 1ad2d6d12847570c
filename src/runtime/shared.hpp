#pragma once
// runtime::Shared<T>: a document held by pointer, so a reader can keep it
// after the owner's lock is released and go on reading it outside.
//
// The owner reads through the const members (a container's own reads are
// forwarded, so `entries.find(id)` reads as it would on the container),
// replaces the value by assigning a new one, and changes it in place only
// through edit(), which first copies the value while a reader still holds
// it. A value once shared is therefore never changed.
//
// generation() names the value: each assignment and each edit() gives a
// number never given before in the process; a copy keeps the number of what
// it copied. Work that depends only on the value can so tell it is unchanged.
//
// share(), assignment and edit() happen under the owner's lock; readers only
// drop their pointers concurrently. Each assignment and edit() rings
// state_changed(), so a thread whose work follows these documents can sleep
// until one changes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "runtime/doorbell.hpp"

namespace runtime {

// Rung at every change of a Shared value in the process (an assignment or an
// edit), and by whatever else a background thread that has nothing to do
// waits for (a game or a preparation starting). A ring at edit() comes
// before the change is made, under the owner's lock: the woken thread sees
// the change once it takes that lock.
inline Doorbell& state_changed() {
  static Doorbell bell;
  return bell;
}

inline std::uint64_t next_shared_generation() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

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

template <class T>
class Shared {
 public:
  Shared() : Shared(T{}) {}
  // Implicit: a part is set from its document as the plain value was.
  Shared(T value)
      : value_(std::make_shared<T>(std::move(value))), generation_(next_shared_generation()) {}
  Shared& operator=(T value) {
    value_ = std::make_shared<T>(std::move(value));
    generation_ = next_shared_generation();
    state_changed().ring();
    return *this;
  }

  const T& get() const { return *value_; }
  operator const T&() const { return *value_; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }

  // The current value, unchanged for as long as the pointer is held.
  std::shared_ptr<const T> share() const { return value_; }

  std::uint64_t generation() const { return generation_; }

  // The value to change in place, the owner's own: a copy first while a
  // reader holds the current one. Call it only where a change is made.
  T& edit() {
    generation_ = next_shared_generation();
    state_changed().ring();
    if (value_.use_count() != 1) {
      value_ = std::make_shared<T>(std::as_const(*value_));
    } else {
      // The last reader's release of its pointer happens before the
      // changes that follow.
      std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *value_;
  }

  // A container's reads, as on the container itself.
  auto begin() const requires Listing<T> { return std::as_const(*value_).begin(); }
  auto end() const requires Listing<T> { return std::as_const(*value_).end(); }
  auto size() const requires Listing<T> { return value_->size(); }
  bool empty() const requires Listing<T> { return value_->empty(); }
  decltype(auto) front() const requires Sequence<T> { return std::as_const(*value_).front(); }
  decltype(auto) back() const requires Sequence<T> { return std::as_const(*value_).back(); }
  decltype(auto) operator[](std::size_t i) const requires Sequence<T> {
    return std::as_const(*value_)[i];
  }
  template <class K>
  auto find(const K& key) const requires Keyed<T, K> {
    return std::as_const(*value_).find(key);
  }
  template <class K>
  bool contains(const K& key) const requires Keyed<T, K> {
    return value_->contains(key);
  }
  template <class K>
  auto count(const K& key) const requires Keyed<T, K> {
    return value_->count(key);
  }
  template <class K>
  decltype(auto) at(const K& key) const requires Keyed<T, K> {
    return std::as_const(*value_).at(key);
  }

  friend bool operator==(const Shared& a, const Shared& b) { return *a.value_ == *b.value_; }
  friend bool operator==(const Shared& a, const T& b) { return *a.value_ == b; }

 private:
  std::shared_ptr<T> value_;  // never null but when moved from
  std::uint64_t generation_;
};

}  // namespace runtime
