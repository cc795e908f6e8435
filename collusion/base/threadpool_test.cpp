// The pool: every task runs once, results come out in task order, failures reach the caller.
#include "base/threadpool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

// Checks the pool through its callbacks: work fills a result slot and emit reads it back, so a
// result emitted too early or out of order shows. The second test throws from either callback and
// expects the exception at the caller, with one thread and with several.
TEST(ThreadPool, EmitsEveryTaskOnceInOrderWhateverTheThreads) {
  for (const int threads : {1, 2, 4, 0}) {
    SCOPED_TRACE(threads);
    const TThreadPool pool(threads);
    EXPECT_GE(pool.size(), 1);
    // 3 tasks are fewer than 4 threads, and 500 exceed the window of 32 that 4 workers get, so
    // workers must wait for emits.
    for (const size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{500}}) {
      std::vector<int> results(count, -1);
      std::vector<size_t> order;
      std::atomic<int> ran{0};
      std::vector<std::atomic<int>> busy(static_cast<size_t>(pool.size()));
      pool.run(
          count,
          [&](size_t task, int worker) {
            ASSERT_GE(worker, 0);
            ASSERT_LT(worker, pool.size());
            // A worker number is per-thread scratch: never two tasks under one at once.
            EXPECT_EQ(busy[static_cast<size_t>(worker)].exchange(1), 0);
            // Values run from 0 to 12 (task 3 gives 21 % 13 = 8), so the initial -1 marks a slot
            // never filled.
            results[task] = static_cast<int>(task * 7 % 13);
            ++ran;
            busy[static_cast<size_t>(worker)] = 0;
          },
          [&](size_t task) {
            EXPECT_EQ(results[task], static_cast<int>(task * 7 % 13));
            order.push_back(task);
          });
      EXPECT_EQ(ran.load(), static_cast<int>(count));
      ASSERT_EQ(order.size(), count);
      for (size_t i = 0; i < count; ++i) EXPECT_EQ(order[i], i);
    }
  }
}

TEST(ThreadPool, RethrowsTheFailureOfAWorkOrAnEmit) {
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    const TThreadPool pool(threads);
    std::atomic<int> emitted{0};
    EXPECT_THROW(pool.run(
                     100, [](size_t task, int) { if (task == 40) throw std::runtime_error("work"); },
                     [&](size_t) { ++emitted; }),
                 std::runtime_error);
    // Tasks 0 to 39 can be emitted at most; with several threads the failure may stop emission
    // sooner.
    EXPECT_LE(emitted.load(), 40);
    EXPECT_THROW(pool.run(
                     100, [](size_t, int) {}, [](size_t task) { if (task == 5) throw std::runtime_error("emit"); }),
                 std::runtime_error);
  }
}
