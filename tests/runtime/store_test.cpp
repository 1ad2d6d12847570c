#include "runtime/store.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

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
  auto again = store.lock();
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->value, 42);
}

TEST(Store, ABodyThatThrowsPoisonsTheStoreAndLaterLocksAreBusy) {
  runtime::Store<Counter> store(Counter{});
  EXPECT_THROW(
      {
        auto guard = store.lock();
        ASSERT_TRUE(guard);
        (*guard)->value = 5;
        throw std::runtime_error("fault in the middle of an edit");
      },
      std::runtime_error);
  EXPECT_TRUE(store.poisoned());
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
    try {
      throw std::runtime_error("handled");
    } catch (const std::runtime_error&) {
    }
  }
  EXPECT_FALSE(store.poisoned());
}

TEST(Store, SharedOwnersAcrossThreadsSerialiseTheirEdits) {
  auto store = runtime::make_shared_store(Counter{});
  runtime::WeakStore<Counter> watcher = store;
  std::vector<std::jthread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([owner = store] {
      for (int i = 0; i < 1000; ++i) (*owner->lock())->value += 1;
    });
  workers.clear();  // joins
  EXPECT_EQ((*store->lock())->value, 4000);
  store.reset();
  EXPECT_TRUE(watcher.expired());
}

}  // namespace
