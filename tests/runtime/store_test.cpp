/*
 * Tests how a lock-guarded store hands out its value and what a later lock finds after a holder
 * threw. Each test builds its own store, edits through a guard that releases the lock when its
 * scope ends, then locks again to see the result. Two value types show two outcomes: a plain
 * Counter leaves the store poisoned when an exception leaves the guard's scope, while Parts, made
 * of fields that can go back, returns to its state at the failed lock and the store stays usable.
 * The inner braces matter, since a guard still alive would hold the lock the next one needs.
 */
#include "runtime/store.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/restorable.hpp"
#include "runtime/shared.hpp"
#include "runtime/versioned.hpp"

namespace {

// A plain value with nothing to put an edit back, so a holder that throws leaves its store
// poisoned.
struct Counter {
  int value = 0;
};

TEST(Store, LockGivesTheValueAndReleasesItAfterwards) {
  runtime::Store<Counter> store(Counter{41});
  {
    auto guard = store.lock();
    ASSERT_TRUE(guard);
    (*guard)->value += 1;
  }
  // The first guard ended with its scope. Reading 41 + 1 through a new lock shows that the edit
  // reached the store's own value and not a copy.
  auto again = store.lock();
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->value, 42);
}

TEST(Store, ABodyThatThrowsPoisonsTheStoreAndLaterLocksAreBusy) {
  runtime::Store<Counter> store(Counter{});
  // The guard is destroyed while the exception leaves the block, before EXPECT_THROW catches it;
  // that release during unwinding is what poisons the store.
  EXPECT_THROW(
      {
        auto guard = store.lock();
        ASSERT_TRUE(guard);
        (*guard)->value = 5;
        throw std::runtime_error("fault in the middle of an edit");
      },
      std::runtime_error);
  EXPECT_TRUE(store.poisoned());
  // Asks twice to show that a refusal does not clear the poison: the second lock gets the same
  // error as the first.
  for (int i = 0; i < 2; ++i) {
    auto busy = store.lock();
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error(), "Library busy.");
  }
  // The busy answer released the lock: another thread can take it at once.
  std::thread other([&] {
    auto attempt = store.acquire();
    EXPECT_TRUE(attempt.poisoned());
    auto guard = runtime::guard_or_busy(std::move(attempt));
    EXPECT_EQ(guard.error(), "Library busy.");
  });
  other.join();
}

TEST(Store, AGuardMadeDuringUnwindingDoesNotPoisonOnAnOrdinaryRelease) {
  runtime::Store<Counter> store(Counter{});
  // Locks while an exception is already in flight, since the throw below destroys `cleanup`. A
  // guard that only asked at release whether any exception is in flight would poison the store
  // here; it has to tell whether a new one began after it was taken.
  struct LocksInDestructor {
    runtime::Store<Counter>& store;
    ~LocksInDestructor() {
      auto guard = store.lock();  // taken and released within this unwinding step
      if (guard) (*guard)->value = 1;
    }
  };
  try {
    LocksInDestructor cleanup{store};
    throw std::runtime_error("outside any lock");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(store.poisoned());
  auto guard = store.lock();
  ASSERT_TRUE(guard);
  EXPECT_EQ((*guard)->value, 1);
}

TEST(Store, CaughtExceptionInsideTheSectionDoesNotPoison) {
  runtime::Store<Counter> store(Counter{});
  {
    auto guard = store.lock();
    ASSERT_TRUE(guard);
    // Throw and catch both lie within the guard's life, so no exception is in flight when it is
    // released.
    try {
      throw std::runtime_error("handled");
    } catch (const std::runtime_error&) {
    }
  }
  EXPECT_FALSE(store.poisoned());
}

// A value made of parts that put themselves back.
struct Parts {
  static constexpr bool restored_by_parts = true;
  runtime::Shared<std::vector<int>> document{std::vector<int>{1, 2}};
  runtime::Versioned<std::string> label{std::string("first")};
  runtime::Restorable<int> count{3};
};

// The parts as one text, their versions included.
std::string described(const Parts& parts) {
  // The generation and version are in the text so that the right values with a moved counter would
  // still show up as a difference.
  std::string text;
  for (int i : parts.document.get()) text += std::to_string(i) + ",";
  return text + " gen " + std::to_string(parts.document.generation()) + " " + *parts.label + " v" +
         std::to_string(parts.label.version()) + " " + std::to_string(*parts.count);
}

TEST(Store, AHolderThatThrowsLeavesAValueOfRestorablePartsAsItFoundIt) {
  runtime::Store<Parts> store(Parts{});
  std::string before;
  std::shared_ptr<const std::vector<int>> read;  // a reader's copy, taken under the lock
  {
    auto guard = store.lock();
    before = described(**guard);
    read = (*guard)->document.share();
  }
  // Mixes edits in place with whole replacements and changes `document` and `count` more than
  // once, so going back a single step would not do: `count` would stop at 4 instead of 3.
  EXPECT_THROW(
      {
        auto guard = store.lock();
        ASSERT_TRUE(guard);
        (*guard)->document.edit().push_back(3);
        (*guard)->document = std::vector<int>{9};
        (*guard)->document.edit().push_back(10);
        (*guard)->label.edit() += " changed";
        (*guard)->count = 4;
        (*guard)->count.edit() += 1;
        throw std::runtime_error("fault in the middle of an edit");
      },
      std::runtime_error);
  EXPECT_FALSE(store.poisoned());
  auto guard = store.lock();
  ASSERT_TRUE(guard) << guard.error();
  EXPECT_EQ(described(**guard), before);
  // The very document: it was never changed in place.
  EXPECT_EQ((*guard)->document.share(), read);
  EXPECT_EQ(*read, (std::vector<int>{1, 2}));
}

TEST(Store, OnlyTheFailedHoldersChangesArePutBack) {
  runtime::Store<Parts> store(Parts{});
  {
    // This holder ends without a throw, so its 10 and "kept" are what the next holder starts from.
    auto guard = store.lock();
    (*guard)->count = 10;
    (*guard)->label = std::string("kept");
  }
  try {
    auto guard = store.lock();
    (*guard)->count = 11;
    throw std::runtime_error("fault");
  } catch (const std::runtime_error&) {
  }
  {
    auto guard = store.lock();
    (*guard)->count = 12;  // a later holder notes afresh
  }
  auto guard = store.lock();
  // Had the failed holder's notes outlived it, the 12 set after it could have been undone as well.
  EXPECT_EQ(*(*guard)->count, 12);
  EXPECT_EQ(*(*guard)->label, "kept");
}

// Only the parts of the value the failed holder held are put back: not a
// part outside it, not those of another store the same thread held.
TEST(Store, WhatLiesOutsideTheFailedHoldersValueStays) {
  runtime::Store<Parts> outer(Parts{});
  runtime::Store<Parts> inner(Parts{});
  runtime::Restorable<int> elsewhere{1};
  {
    auto held = outer.lock();
    (*held)->count = 5;
    // The catch sits inside the life of `held`, so only `failing` is released by the exception.
    // `held` is released normally later, which is why its 7 stays although it was set in the block
    // that threw.
    try {
      auto failing = inner.lock();
      (*failing)->count = 6;
      (*held)->count = 7;
      elsewhere = 2;
      throw std::runtime_error("fault in the inner holder");
    } catch (const std::runtime_error&) {
    }
  }
  // The guard is a temporary that lasts until the comparison is done, so the count is read under
  // the lock and the lock is free again for the next statement.
  EXPECT_EQ(*(*inner.lock())->count, 3);
  EXPECT_EQ(*(*outer.lock())->count, 7);
  EXPECT_EQ(*elsewhere, 2);
}

TEST(Store, APoisonedStoreIsBusyWhateverItsValue) {
  runtime::Store<Parts> store(Parts{});
  // Poisoned by hand, with no failed holder and so no edit to undo: parts that can go back do not
  // make the store usable again.
  store.poison();
  auto busy = store.lock();
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error(), "Library busy.");
}

TEST(Store, SharedOwnersAcrossThreadsSerialiseTheirEdits) {
  auto store = runtime::make_shared_store(Counter{});
  runtime::WeakStore<Counter> watcher = store;
  std::vector<std::jthread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([owner = store] {
      // The temporary guard lasts for the whole statement, so read, add and write happen under one
      // lock. Four workers of 1000 rounds must then give exactly 4000.
      for (int i = 0; i < 1000; ++i) (*owner->lock())->value += 1;
    });
  workers.clear();  // joins
  EXPECT_EQ((*store->lock())->value, 4000);
  // The workers' copies of the owner went with their threads, so this drops the last one;
  // `watcher` does not keep the store alive.
  store.reset();
  EXPECT_TRUE(watcher.expired());
}

}  // namespace
