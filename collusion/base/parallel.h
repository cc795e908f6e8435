// Numbered tasks on several threads, their results taken in number order on the calling thread.
#pragma once

#include <cstddef>
#include <functional>

// The most threads a run of tasks uses, whatever it is asked for. The work is CPU-bound, so threads past
// the machine's hardware threads only cost memory (a stack each, and the callers' per-worker
// scratch); 256 lies above what the machines this runs on have. A fixed bound rather than a
// multiple of the hardware threads, so that a setting above it is noted the same on every machine.
// A 32-bit process sees at most 32 processors on Windows, so its default stays far below it.
inline constexpr int kMaxTaskThreads = 256;

// No thread outlives a run: each run() starts its threads and joins them before it returns, and
// between runs the object is only a thread count.
class TParallelTasks {
 public:
  // threads: 0 for every hardware thread, 1 (or less) for the calling thread alone; never more
  // than kMaxTaskThreads, nor than tasks when the caller knows how many tasks its runs have.
  explicit TParallelTasks(int threads, size_t tasks = static_cast<size_t>(-1));
  // The most threads a run uses, the calling one included: the bound of the worker numbers, by
  // which per-worker scratch is sized. 1 to kMaxTaskThreads.
  [[nodiscard]] int size() const { return threadCount; }
  // Runs work(task, worker) for every task 0 .. count - 1, worker being 0 .. size() - 1 and never
  // shared by two tasks at once (an index for per-thread scratch space), and emit(task) on the
  // calling thread in task order, each after its work. A run starts no more threads than it has
  // tasks; a thread the system refuses to start (out of threads or memory) is done without, down
  // to the calling thread alone. Tasks start at most a few dozen ahead of the last emitted, so
  // results held between work and emit stay few. An exception thrown by work or emit stops
  // further tasks and is rethrown here once every thread has stopped.
  void run(size_t count, const std::function<void(size_t task, int worker)>& work,
           const std::function<void(size_t task)>& emit) const;

 private:
  int threadCount = 1;
};

// Tests only: from now on every run's start of worker number `from` or above throws
// std::system_error as the system does when out of threads; 0 lets every start succeed again.
void refuseThreadStartsForTests(int from);
