// Threads started per run: they take the next task number; the caller emits results in order and
// works between emits.
#include "base/parallel.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {
std::atomic<int> refusedFrom{0};
}  // namespace

void refuseThreadStartsForTests(int from) { refusedFrom = from; }

TParallelTasks::TParallelTasks(int threads, size_t tasks) {
  if (threads == 0) threads = static_cast<int>(std::thread::hardware_concurrency());
  if (threads > kMaxTaskThreads) threads = kMaxTaskThreads;
  if (static_cast<size_t>(threads > 0 ? threads : 0) > tasks) threads = static_cast<int>(tasks);
  threadCount = threads < 1 ? 1 : threads;
}

namespace {

class TRun {
 public:
  TRun(size_t count, size_t window, const std::function<void(size_t, int)>& work)
      : count(count), window(window), work(work), done(count, false) {}

  // A worker's loop: take the next task while the window allows, until none is left or one failed.
  // Tasks can be small (a short document), so nobody is woken who is not waiting for this very
  // change: a wake-up costs more than such a task.
  void serve(int worker) {
    for (;;) {
      size_t task = 0;
      {
        std::unique_lock<std::mutex> guard(lock);
        const auto ready = [&] { return failed || next >= count || next < emitted + window; };
        if (!ready()) {
          ++workersWaiting;
          workerChanged.wait(guard, ready);
          --workersWaiting;
        }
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
      if (callerWaitsFor == task) callerChanged.notify_one();
    }
  }

  // The calling thread's turn at a task, when one may start now; false when none may.
  bool workOne(int worker) {
    size_t task = 0;
    {
      const std::lock_guard<std::mutex> guard(lock);
      if (failed || next >= count || next >= emitted + window) return false;
      task = next++;
    }
    try {
      work(task, worker);
    } catch (...) {
      fail(std::current_exception());
      return true;
    }
    const std::lock_guard<std::mutex> guard(lock);
    done[task] = true;
    return true;
  }

  // Whether task's work is done, without waiting; false once a thread failed.
  bool isDone(size_t task) {
    const std::lock_guard<std::mutex> guard(lock);
    return !failed && done[task];
  }

  // Waits for task's work; false when a thread failed instead.
  bool waitFor(size_t task) {
    std::unique_lock<std::mutex> guard(lock);
    const auto ready = [&] { return failed || done[task]; };
    if (!ready()) {
      callerWaitsFor = task;
      callerChanged.wait(guard, ready);
      callerWaitsFor = noTask;
    }
    return !failed;
  }

  void emitted1() {
    const std::lock_guard<std::mutex> guard(lock);
    ++emitted;
    if (workersWaiting > 0) workerChanged.notify_all();
  }

  // Fewer threads started than planned: fewer results need to be held.
  void narrowWindow(size_t newWindow) {
    const std::lock_guard<std::mutex> guard(lock);
    window = newWindow;
  }

  void fail(std::exception_ptr error) {
    const std::lock_guard<std::mutex> guard(lock);
    if (!failed) firstError = error;
    failed = true;
    workerChanged.notify_all();
    callerChanged.notify_all();
  }

  std::exception_ptr error() const { return firstError; }

 private:
  static constexpr size_t noTask = static_cast<size_t>(-1);
  const size_t count;
  size_t window;
  const std::function<void(size_t, int)>& work;
  std::mutex lock;
  std::condition_variable workerChanged;
  std::condition_variable callerChanged;
  std::vector<bool> done;
  size_t next = 0;
  size_t emitted = 0;
  int workersWaiting = 0;
  size_t callerWaitsFor = noTask;
  bool failed = false;
  std::exception_ptr firstError;
};

// The run's started threads, joined however the run ends: a thread still joinable when destroyed
// would end the process.
class TWorkers {
 public:
  explicit TWorkers(TRun& state) : state(state) {}
  TWorkers(const TWorkers&) = delete;
  TWorkers& operator=(const TWorkers&) = delete;
  ~TWorkers() {
    if (threads.empty()) return;
    state.fail(nullptr);
    joinAll();
  }

  // Starts workers 1 .. wanted - 1 until the system refuses one; the threads started, the calling
  // one included.
  int start(int wanted) {
    try {
      threads.reserve(static_cast<size_t>(wanted - 1));
      for (int worker = 1; worker < wanted; ++worker) {
        const int refused = refusedFrom.load();
        if (refused > 0 && worker >= refused) {
          throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread start");
        }
        threads.emplace_back([this, worker] { state.serve(worker); });
      }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return static_cast<int>(threads.size()) + 1;
  }

  void joinAll() {
    for (std::thread& thread : threads) thread.join();
    threads.clear();
  }

 private:
  TRun& state;
  std::vector<std::thread> threads;
};

constexpr size_t kWindowPerWorker = 8;

}  // namespace

void TParallelTasks::run(size_t count, const std::function<void(size_t, int)>& work,
                      const std::function<void(size_t)>& emit) const {
  const int wanted = count < static_cast<size_t>(threadCount) ? static_cast<int>(count) : threadCount;
  if (wanted <= 1) {
    for (size_t task = 0; task < count; ++task) {
      work(task, 0);
      emit(task);
    }
    return;
  }
  TRun state(count, kWindowPerWorker * static_cast<size_t>(wanted), work);
  TWorkers workers(state);
  const int started = workers.start(wanted);
  if (started < wanted) state.narrowWindow(kWindowPerWorker * static_cast<size_t>(started));
  // The calling thread is worker 0: it emits what is done in order, and works on a task of its own
  // rather than sleep until the next one in order is done.
  for (size_t task = 0; task < count;) {
    if (state.isDone(task)) {
      try {
        emit(task);
      } catch (...) {
        state.fail(std::current_exception());
        break;
      }
      state.emitted1();
      ++task;
    } else if (!state.workOne(0) && !state.waitFor(task)) {
      break;
    }
  }
  workers.joinAll();
  if (state.error()) std::rethrow_exception(state.error());
}
