#pragma once
// runtime::Store<T>: one value behind one mutex with a poisoned flag.
//
// A holder that leaves its critical section by an exception may have left
// the value half-changed. A value made of parts that put themselves back
// (RestoredByParts: Shared, Versioned and Restorable parts, and what never
// changes) is then left as the holder found it: the guard undoes what the
// holder changed (undo_log.hpp) and the next holder finds the value whole.
// Any other value's guard poisons the store, and from then on every lock()
// fails with "Library busy." (the lock is released at once).
// Background threads keep the store alive through a SharedStore<T>; one that
// must not keep it alive holds a WeakStore<T>.
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runtime/result.hpp"
#include "runtime/undo_log.hpp"

namespace runtime {

inline constexpr std::string_view LIBRARY_BUSY = "Library busy.";

// A value whose every part a failed holder can put back declares so:
//   static constexpr bool restored_by_parts = true;
template <class T>
concept RestoredByParts = requires {
  requires T::restored_by_parts;
};

template <class T>
class Store;
template <class T>
class LockAttempt;
template <class T>
class StoreGuard;
template <class T>
Result<StoreGuard<T>> guard_or_busy(LockAttempt<T> attempt);

// The held lock. Destroyed while an exception unwinds, it puts back what
// its holder changed, or poisons a store whose value cannot be put back.
template <class T>
class StoreGuard {
 public:
  StoreGuard(StoreGuard&&) noexcept = default;
  StoreGuard& operator=(StoreGuard&&) = delete;
  StoreGuard(const StoreGuard&) = delete;

  ~StoreGuard() {
    if (!lock_.owns_lock()) return;
    const bool unwinding = std::uncaught_exceptions() > exceptions_at_start_;
    if constexpr (RestoredByParts<T>) {
      if (unwinding)
        store_->undo_.undo();
      else
        store_->undo_.forget();
      store_->undo_.leave();
    } else if (unwinding) {
      store_->poisoned_ = true;
    }
  }

  T& operator*() const { return store_->value_; }
  T* operator->() const { return &store_->value_; }
  T& get() const { return store_->value_; }

 private:
  friend class Store<T>;
  template <class U>
  friend Result<StoreGuard<U>> guard_or_busy(LockAttempt<U> attempt);
  StoreGuard(Store<T>* store, std::unique_lock<std::mutex> lock)
      : store_(store), lock_(std::move(lock)), exceptions_at_start_(std::uncaught_exceptions()) {
    if constexpr (RestoredByParts<T>) store_->undo_.enter();
  }

  Store<T>* store_;
  std::unique_lock<std::mutex> lock_;
  int exceptions_at_start_;
};

// The outcome of waiting for the lock: the lock is held, and the flag says
// whether the store was poisoned. Turn it into a guard with
// runtime::guard_or_busy.
template <class T>
class LockAttempt {
 public:
  LockAttempt(LockAttempt&&) noexcept = default;
  bool poisoned() const { return poisoned_; }

 private:
  friend class Store<T>;
  template <class U>
  friend Result<StoreGuard<U>> guard_or_busy(LockAttempt<U> attempt);
  LockAttempt(Store<T>* store, std::unique_lock<std::mutex> lock, bool poisoned)
      : store_(store), lock_(std::move(lock)), poisoned_(poisoned) {}

  Store<T>* store_;
  std::unique_lock<std::mutex> lock_;
  bool poisoned_;
};

// What Store::with_lock gives for work that returns R: R when it is a
// Result already, a Status for none, otherwise Result<R>.
template <class R>
using LockedResult = std::conditional_t<IsResult<R>::value, R,
                                        std::conditional_t<std::is_void_v<R>, Status, Result<R>>>;

template <class T>
class Store {
 public:
  using Guard = StoreGuard<T>;

  explicit Store(T value) : value_(std::move(value)) {}
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Waits for the lock and reports the poisoned flag with it.
  LockAttempt<T> acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool poisoned = poisoned_;
    return LockAttempt<T>(this, std::move(lock), poisoned);
  }

  // The guard, or "Library busy." when poisoned (the lock already released).
  Result<Guard> lock() { return guard_or_busy(acquire()); }

  // Runs `work` on the value under the lock, as a command does after
  // `TRY(store->lock())`: what `work` gives (its own Status or Result passed
  // on as it is), or "Library busy." when poisoned, and then `work` never
  // runs. For the callers that return no Result themselves.
  template <class Work>
  LockedResult<std::invoke_result_t<Work&, T&>> with_lock(Work&& work) {
    auto guard = TRY(lock());
    if constexpr (std::is_void_v<std::invoke_result_t<Work&, T&>>) {
      std::invoke(work, *guard);
      return {};
    } else {
      return std::invoke(work, *guard);
    }
  }

  bool poisoned() {
    std::lock_guard<std::mutex> lock(mutex_);
    return poisoned_;
  }

  // Leaves the store as a holder that cannot put the value back leaves it:
  // every later lock() fails with "Library busy.".
  void poison() {
    std::lock_guard<std::mutex> lock(mutex_);
    poisoned_ = true;
  }

 private:
  friend class StoreGuard<T>;
  template <class U>
  friend Result<StoreGuard<U>> guard_or_busy(LockAttempt<U> attempt);

  std::mutex mutex_;
  bool poisoned_ = false;  // guarded by mutex_
  T value_;                // guarded by mutex_
  // What the holder has changed of value_; guarded by mutex_.
  UndoLog undo_{&value_, sizeof(T)};
};

template <class T>
Result<StoreGuard<T>> guard_or_busy(LockAttempt<T> attempt) {
  if (attempt.poisoned_) {
    attempt.lock_.unlock();
    return fail(std::string(LIBRARY_BUSY));
  }
  return StoreGuard<T>(attempt.store_, std::move(attempt.lock_));
}

template <class T>
using SharedStore = std::shared_ptr<Store<T>>;
template <class T>
using WeakStore = std::weak_ptr<Store<T>>;

template <class T>
SharedStore<T> make_shared_store(T value) {
  return std::make_shared<Store<T>>(std::move(value));
}

}  // namespace runtime
