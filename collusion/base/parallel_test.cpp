// Numbered tasks on threads: every task runs once, results come out in task order, failures reach the caller.
#include "base/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

// Runs TParallelTasks with small work and emit lambdas that record which tasks ran, under which
// worker number and in what order, and checks the records mainly after run() has returned. The
// records need no lock: each work call writes its own element of a vector sized beforehand, and
// emit runs on the calling thread, so it can push to a plain vector. Limits on thread starts
// outlast a run, so a guard object lifts them.
TEST(ParallelTasks, EmitsEveryTaskOnceInOrderWhateverTheThreads) {
  // 0 takes the machine's hardware threads, so the size is only checked to be at least 1.
  for (const int threads : {1, 2, 4, 0}) {
    SCOPED_TRACE(threads);
    const TParallelTasks tasks(threads);
    EXPECT_GE(tasks.size(), 1);
    for (const size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{500}}) {
      std::vector<int> results(count, -1);
      std::vector<size_t> order;
      std::atomic<int> ran{0};
      // One flag per worker number, sized at construction because atomics can be neither copied
      // nor moved.
      std::vector<std::atomic<int>> busy(static_cast<size_t>(tasks.size()));
      tasks.run(
          count,
          [&](size_t task, int worker) {
            // A failed ASSERT leaves only this lambda, but that is enough to keep a bad worker
            // number from indexing busy.
            ASSERT_GE(worker, 0);
            ASSERT_LT(worker, tasks.size());
            // A worker number is per-thread scratch: never two tasks under one at once.
            EXPECT_EQ(busy[static_cast<size_t>(worker)].exchange(1), 0);
            // Never -1, the value results starts with, so an emit that came before its work would
            // show: task 2 gives 14 % 13 = 1.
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

TEST(ParallelTasks, RethrowsTheFailureOfAWorkOrAnEmit) {
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    const TParallelTasks tasks(threads);
    std::atomic<int> emitted{0};
    EXPECT_THROW(tasks.run(
                     100, [](size_t task, int) { if (task == 40) throw std::runtime_error("work"); },
                     [&](size_t) { ++emitted; }),
                 std::runtime_error);
    // Only tasks 0 to 39 come before the failing one, so 40 emits is the ceiling; other threads
    // may see the failure sooner and leave fewer.
    EXPECT_LE(emitted.load(), 40);
    EXPECT_THROW(tasks.run(
                     100, [](size_t, int) {}, [](size_t task) { if (task == 5) throw std::runtime_error("emit"); }),
                 std::runtime_error);
  }
}

TEST(ParallelTasks, SizeIsBoundedByTheMachineBoundAndTheTasks) {
  struct Case { int threads; size_t tasks; int want; };
  // The largest size_t stands for an unknown number of tasks. The smaller of threads and tasks
  // wins, but never below 1: 8 threads for 0 tasks still give 1.
  const Case cases[] = {
      {1, static_cast<size_t>(-1), 1},
      {-7, static_cast<size_t>(-1), 1},
      {8, static_cast<size_t>(-1), 8},
      {kMaxTaskThreads + 1, static_cast<size_t>(-1), kMaxTaskThreads},
      {2147483647, static_cast<size_t>(-1), kMaxTaskThreads},
      {8, 3, 3},
      {8, 0, 1},
      {2147483647, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threads);
    EXPECT_EQ(TParallelTasks(c.threads, c.tasks).size(), c.want);
  }
  const int all = TParallelTasks(0).size();
  EXPECT_GE(all, 1);
  EXPECT_LE(all, kMaxTaskThreads);
}

namespace {
// Lets every thread start again however the test ends.
struct TRefusedStarts {
  explicit TRefusedStarts(int from) { refuseThreadStartsForTests(from); }
  ~TRefusedStarts() { refuseThreadStartsForTests(0); }
};
}  // namespace

TEST(ParallelTasks, RunsOnTheThreadsItCouldStart) {
  for (const int from : {1, 2, 3}) {
    SCOPED_TRACE(from);
    const TRefusedStarts refused(from);
    // Six threads are asked for, more than any of the limits lets start; with from at 1 the
    // calling thread does everything as worker 0.
    const TParallelTasks tasks(6);
    const size_t count = 300;
    std::vector<int> workerOf(count, -1);
    std::vector<size_t> order;
    tasks.run(
        count, [&](size_t task, int worker) { workerOf[task] = worker; }, [&](size_t task) { order.push_back(task); });
    ASSERT_EQ(order.size(), count);
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(order[i], i);
      EXPECT_GE(workerOf[i], 0);
      EXPECT_LT(workerOf[i], from);  // only the threads that started took tasks
    }
    // A failing task is still reported when some threads could not start.
    EXPECT_THROW(tasks.run(
                     50, [](size_t task, int) { if (task == 20) throw std::runtime_error("work"); }, [](size_t) {}),
                 std::runtime_error);
  }
}

TEST(ParallelTasks, StartsNoMoreThreadsThanTasks) {
  const TParallelTasks tasks(8);
  for (const size_t count : {size_t{2}, size_t{3}}) {
    std::vector<int> workerOf(count, -1);
    tasks.run(count, [&](size_t task, int worker) { workerOf[task] = worker; }, [](size_t) {});
    for (const int worker : workerOf) EXPECT_LT(worker, static_cast<int>(count));
  }
}
