// Numbered tasks on several threads, their results taken in number order on the calling thread.
#pragma once

#include <cstddef>
#include <functional>

class TThreadPool {
 public:
  // threads: 0 for every hardware thread, 1 (or less) for the calling thread alone.
  explicit TThreadPool(int threads);
  // The threads that run tasks, the calling one included.
  int size() const { return threadCount; }
  // Runs work(task, worker) for every task 0 .. count - 1, worker being 0 .. size() - 1 and never
  // shared by two tasks at once (an index for per-thread scratch space), and emit(task) on the
  // calling thread in task order, each after its work. Tasks start at most a few dozen ahead of
  // the last emitted, so results held between work and emit stay few. An exception thrown by work
  // or emit stops further tasks and is rethrown here once every thread has stopped.
  void run(size_t count, const std::function<void(size_t task, int worker)>& work,
           const std::function<void(size_t task)>& emit) const;

 private:
  int threadCount = 1;
};
