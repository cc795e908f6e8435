// A pool started per run: threads take the next task number; the caller emits results in order.
#include "base/threadpool.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Runs numbered tasks on threads that live for one call, while the calling thread emits results in
// number order. With two or more workers, both sides meet in a state guarded by one mutex: workers
// take the next number and mark it done, the caller waits for that mark, emits and moves the
// window on. The first exception ends both loops and is rethrown after the join. The hardware
// thread count may be reported as 0, hence the floor of 1.
TThreadPool::TThreadPool(int threads) {
  if (threads == 0) threads = static_cast<int>(std::thread::hardware_concurrency());
  threadCount = threads < 1 ? 1 : threads;
}

namespace {

class TRun {
 public:
  TRun(size_t count, size_t window, const std::function<void(size_t, int)>& work)
      : count(count), window(window), work(work), done(count, false) {}

  // A worker's loop: take the next task while the window allows, until none is left or one failed.
  void serve(int worker) {
    for (;;) {
      size_t task = 0;
      {
        std::unique_lock<std::mutex> guard(lock);
        // With 4 workers the window is 32: tasks 0 to 31 may start before anything is emitted,
        // task 32 only once task 0 is out.
        changed.wait(guard, [&] { return failed || next >= count || next < emitted + window; });
        if (failed || next >= count) return;
        task = next++;
      }
      try {
        work(task, worker);
      } catch (...) {
        fail(std::current_exception());
        return;
      }
      const std::lock_guard<std::mutex> guard(lock);
      done[task] = true;
      changed.notify_all();
    }
  }

  // Waits for task's work; false when a thread failed instead.
  bool waitFor(size_t task) {
    std::unique_lock<std::mutex> guard(lock);
    // A failure wins even when this task is done, so finished results may go unemitted.
    changed.wait(guard, [&] { return failed || done[task]; });
    return !failed;
  }

  void emitted1() {
    const std::lock_guard<std::mutex> guard(lock);
    ++emitted;
    changed.notify_all();
  }

  void fail(std::exception_ptr error) {
    const std::lock_guard<std::mutex> guard(lock);
    if (!failed) firstError = error;
    failed = true;
    changed.notify_all();
  }

  // Takes no lock, so call it only once the workers are joined.
  std::exception_ptr error() const { return firstError; }

 private:
  const size_t count;
  const size_t window;
  const std::function<void(size_t, int)>& work;
  std::mutex lock;
  std::condition_variable changed;
  // Neighbouring flags can share a byte, so even writes for different tasks need the lock.
  std::vector<bool> done;
  size_t next = 0;
  size_t emitted = 0;
  bool failed = false;
  std::exception_ptr firstError;
};

}  // namespace

void TThreadPool::run(size_t count, const std::function<void(size_t, int)>& work,
                      const std::function<void(size_t)>& emit) const {
  // 3 tasks on 8 threads start 3 workers; a single task runs on the caller.
  const int workers = count < static_cast<size_t>(threadCount) ? static_cast<int>(count) : threadCount;
  if (workers <= 1) {
    for (size_t task = 0; task < count; ++task) {
      work(task, 0);
      emit(task);
    }
    return;
  }
  TRun state(count, 8 * static_cast<size_t>(workers), work);
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(workers));
  for (int worker = 0; worker < workers; ++worker) threads.emplace_back([&state, worker] { state.serve(worker); });
  for (size_t task = 0; task < count; ++task) {
    if (!state.waitFor(task)) break;
    try {
      emit(task);
    } catch (...) {
      state.fail(std::current_exception());
      break;
    }
    state.emitted1();
  }
  for (std::thread& thread : threads) thread.join();
  if (state.error()) std::rethrow_exception(state.error());
}
