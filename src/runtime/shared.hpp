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
// generation() names the value: each assignment and each edit() takes a new
// state version (state_version.hpp), a number never given before in the
// process; a copy keeps the number of what it copied. Work that depends only
// on the value can so tell it is unchanged.
//
// share(), assignment and edit() happen under the owner's lock; readers only
// drop their pointers concurrently. A version taken at edit() comes before
// the change is made, under the owner's lock: a thread woken by it sees the
// change once it takes that lock. Each assignment and edit() also rings
// state_changed(), so a thread whose work follows these documents can sleep
// until one changes.
//
// A holder of the Store that leaves by an exception puts the document back
// (undo_log.hpp): before its first change the part notes the pointer and
// generation it held, which also keeps edit() from changing that document
// in place. Once the document is saved the part is committed, and stays.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "runtime/listing.hpp"
#include "runtime/state_version.hpp"
#include "runtime/undo_log.hpp"

namespace runtime {

template <class T>
class Shared {
 public:
  Shared() : Shared(T{}) {}
  // Implicit: a part is set from its document as the plain value was.
  Shared(T value)
      : value_(std::make_shared<T>(std::move(value))), generation_(next_state_version()) {}
  // A copy is the value it copied, under that value's number.
  Shared(const Shared&) = default;
  Shared(Shared&&) noexcept = default;
  Shared& operator=(T value) { return replace(std::make_shared<T>(std::move(value))); }
  // Taking another holder's value is a change of this one like any other: a
  // new number and a ring, never the other's older number, or a page that
  // holds a reply made before would not learn of it. The value itself is
  // shared, never changed in place, so sharing it is safe.
  Shared& operator=(const Shared& other) { return replace(other.value_); }
  Shared& operator=(Shared&& other) { return replace(std::move(other.value_)); }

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
    note_prior();
    generation_ = next_state_version();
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

  // Room for the part's next value, made before that value's document is
  // saved, so that taking the saved value in (commit) cannot fail: a part
  // left behind the disk would bring back at the next start what memory
  // had lost, and drop it again at the next save.
  class Room {
    friend class Shared;
    explicit Room(std::shared_ptr<T> value) : value_(std::move(value)) {}
    std::shared_ptr<T> value_;
  };
  Room reserve() const { return Room(std::make_shared<T>()); }

  // Takes `saved`, what the document on disk now holds, into `room`, as an
  // assignment would (a new number and a ring), and commits the part.
  void commit(Room room, T&& saved) noexcept {
    static_assert(std::is_nothrow_move_assignable_v<T>, "a saved value is taken in whole");
    commit();
    *room.value_ = std::move(saved);
    value_ = std::move(room.value_);
    generation_ = next_state_version();
    state_changed().ring();
  }
  // The part holds what its document on disk now holds: a holder that
  // leaves by an exception leaves it so (undo_log.hpp).
  void commit() const noexcept { UndoLog::commit(this); }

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
  // The document and generation before a holder's first change.
  struct Prior final : PriorValue {
    explicit Prior(Shared& part) : part(part), value(part.value_), generation(part.generation_) {}
    void put_back() noexcept override {
      part.value_ = std::move(value);
      part.generation_ = generation;
    }
    Shared& part;
    std::shared_ptr<T> value;
    std::uint64_t generation;
  };

  void note_prior() {
    UndoLog::note(this, [this] { return std::make_unique<Prior>(*this); });
  }

  Shared& replace(std::shared_ptr<T> value) {
    note_prior();
    value_ = std::move(value);
    generation_ = next_state_version();
    state_changed().ring();
    return *this;
  }

  std::shared_ptr<T> value_;  // never null but when moved from
  std::uint64_t generation_;
};

}  // namespace runtime
