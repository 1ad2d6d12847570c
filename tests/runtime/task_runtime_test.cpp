/*
 * Tests that spawned work hands its result or its exception to whoever joins its handle, and that
 * a pool adds threads up to its limit and queues beyond it. Handles are joined before shared
 * results are checked, as the join is what tells the test that the task has finished.
 */
#include "runtime/task_runtime.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(TaskRuntime, JoinHandlesGiveResultsAndRethrow) {
  runtime::TaskRuntime tasks(2, 4);
  auto sum = tasks.spawn([] { return 40 + 2; });
  auto text = tasks.spawn_blocking([] { return std::string("done"); });
  auto nothing = tasks.spawn([] {});
  // Without the written return type the lambda would count as returning void; this covers a handle
  // that owes an int and gets an exception.
  auto failing = tasks.spawn_blocking([]() -> int { throw std::runtime_error("lost"); });
  EXPECT_EQ(sum.join(), 42);
  EXPECT_EQ(text.join(), "done");
  nothing.join();
  EXPECT_THROW(failing.join(), std::runtime_error);
}

TEST(TaskRuntime, BlockingPoolGrowsSoWaitingTasksDoNotStarveEachOther) {
  runtime::TaskRuntime tasks(1, 8);
  // Eight tasks that can only finish together: a pool that did not add
  // threads for them would never get past the latch.
  std::latch all_started(8);
  std::vector<runtime::JoinHandle<int>> handles;
  for (int i = 0; i < 8; ++i)
    handles.push_back(tasks.spawn_blocking([&all_started, i] {
      all_started.arrive_and_wait();
      return i;
    }));
  int total = 0;
  for (auto& h : handles) total += h.join();
  // 0 + 1 + ... + 7 = 28.
  EXPECT_EQ(total, 28);
  EXPECT_EQ(tasks.blocking().thread_count(), 8u);
}

TEST(TaskRuntime, AFullPoolQueuesInOrder) {
  // With a single thread the tasks cannot overlap, so `order` needs no lock.
  runtime::ThreadPool pool(1, 1);
  std::vector<int> order;
  std::vector<runtime::JoinHandle<void>> handles;
  for (int i = 0; i < 50; ++i) handles.push_back(pool.spawn([&order, i] { order.push_back(i); }));
  for (auto& h : handles) h.join();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(pool.thread_count(), 1u);
}

}  // namespace
