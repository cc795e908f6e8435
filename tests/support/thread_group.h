// A process group whose processes are threads of the test program, so that the cluster's phases run
// as a cluster does without MPI. Messages keep the MPI group's order: point to point in order
// between a sender and process 0, collectives matched by their place in each member's sequence.
// A member that throws aborts the group, and members that can no longer be answered (a process
// left, or every one waits) fail instead of waiting forever.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cluster/group.h"

// What a member waiting in an aborted group throws: another member failed first.
class ThreadGroupAborted : public std::runtime_error {
 public:
  ThreadGroupAborted() : std::runtime_error("another process of the group failed") {}
};

class ThreadGroup {
 public:
  explicit ThreadGroup(int size)
      : count(size), next(static_cast<size_t>(size), 0), toLeader(static_cast<size_t>(size)),
        finished(static_cast<size_t>(size), 0), waiting(static_cast<size_t>(size)) {}
  int size() const { return count; }

  // outgoing[to] from member from; what each member sent it, by sender. kind tells collectives
  // apart that MPI would not match with each other.
  std::vector<std::string> exchange(int from, const char* kind, std::vector<std::string> outgoing, int64_t& value) {
    std::unique_lock<std::mutex> hold(lock);
    throwIfAborted();
    const uint64_t place = next[static_cast<size_t>(from)]++;
    Round& round = rounds[place];
    if (round.kind == nullptr) {
      round.kind = kind;
      round.parts.resize(static_cast<size_t>(count));
    } else if (std::string(round.kind) != kind) {
      throw std::logic_error("process " + std::to_string(from) + " calls " + kind + " where another calls " +
                             round.kind);
    }
    outgoing.resize(static_cast<size_t>(count));
    round.parts[static_cast<size_t>(from)] = std::move(outgoing);
    if (from == 0) round.value = value;
    ++round.arrived;
    changed.notify_all();
    waitUntil(hold, from, [&] { return round.arrived == count; });
    std::vector<std::string> incoming(static_cast<size_t>(count));
    for (size_t sender = 0; sender < incoming.size(); ++sender) {
      incoming[sender] = std::move(round.parts[sender][static_cast<size_t>(from)]);
    }
    value = round.value;
    if (++round.left == count) rounds.erase(place);
    return incoming;
  }

  // Never waits, as a small MPI send does not.
  void send(int from, const std::string& bytes) {
    const std::lock_guard<std::mutex> hold(lock);
    throwIfAborted();
    toLeader[static_cast<size_t>(from)].push_back(bytes);
    changed.notify_all();
  }

  std::string receive(int to, int source) {
    if (to != 0) throw std::logic_error("only process 0 receives");
    if (source < 0 || source >= count) throw std::logic_error("no process " + std::to_string(source));
    std::unique_lock<std::mutex> hold(lock);
    throwIfAborted();
    std::deque<std::string>& queue = toLeader[static_cast<size_t>(source)];
    waitUntil(hold, to, [&] { return !queue.empty(); });
    std::string bytes = std::move(queue.front());
    queue.pop_front();
    return bytes;
  }

  // A member's function returned: members still waiting for it fail.
  void finish(int member) {
    const std::lock_guard<std::mutex> hold(lock);
    finished[static_cast<size_t>(member)] = 1;
    changed.notify_all();
  }
  // A member failed: the first failure is the one reported, and every waiting member throws.
  void fail(std::exception_ptr error) {
    const std::lock_guard<std::mutex> hold(lock);
    if (!aborted) firstError = std::move(error);
    aborted = true;
    changed.notify_all();
  }

  // After every member ended: the first failure, or messages process 0 never read.
  void rethrow() {
    if (firstError) std::rethrow_exception(firstError);
    for (size_t source = 0; source < toLeader.size(); ++source) {
      if (!toLeader[source].empty()) {
        throw std::logic_error("process 0 left messages from process " + std::to_string(source) + " unread");
      }
    }
  }

 private:
  struct Round {
    const char* kind = nullptr;
    std::vector<std::vector<std::string>> parts;  // parts[from][to]
    int64_t value = 0;                            // process 0's
    int arrived = 0;
    int left = 0;
  };

  void throwIfAborted() const {
    if (aborted) throw ThreadGroupAborted();
  }

  // Waits for ready; fails once no member can make it come true: each has finished or waits for
  // something that has not come.
  void waitUntil(std::unique_lock<std::mutex>& hold, int member, const std::function<bool()>& ready) {
    waiting[static_cast<size_t>(member)] = ready;
    for (;;) {
      if (aborted) {
        waiting[static_cast<size_t>(member)] = nullptr;
        throw ThreadGroupAborted();
      }
      if (ready()) break;
      bool stuck = true;
      for (size_t m = 0; m < waiting.size() && stuck; ++m) {
        stuck = finished[m] != 0 || (waiting[m] && !waiting[m]());
      }
      if (stuck) {
        waiting[static_cast<size_t>(member)] = nullptr;
        throw std::logic_error("process " + std::to_string(member) +
                               " waits for an exchange no process of the group can complete");
      }
      changed.wait(hold);
    }
    waiting[static_cast<size_t>(member)] = nullptr;
  }

  const int count;
  std::mutex lock;
  std::condition_variable changed;
  std::map<uint64_t, Round> rounds;  // by place in the members' sequences of collectives
  std::vector<uint64_t> next;        // each member's next place
  std::vector<std::deque<std::string>> toLeader;  // by sender
  std::vector<char> finished;
  std::vector<std::function<bool()>> waiting;  // what each waiting member waits for
  bool aborted = false;
  std::exception_ptr firstError;
};

// One member, as its thread sees the group; its collectives are built as the MPI group's are.
class ThreadGroupMember : public TProcessGroup {
 public:
  ThreadGroupMember(ThreadGroup& group, int rank) : group(group), rankValue(rank) {}
  int rank() const override { return rankValue; }
  int size() const override { return group.size(); }

  std::vector<std::string> allToAll(std::vector<std::string> outgoing) override {
    int64_t unused = 0;
    return group.exchange(rankValue, "allToAll", std::move(outgoing), unused);
  }
  std::vector<std::string> allGather(const std::string& bytes) override {
    return allToAll(std::vector<std::string>(static_cast<size_t>(size()), bytes));
  }
  std::vector<std::string> gather(const std::string& bytes) override {
    std::vector<std::string> outgoing(static_cast<size_t>(size()));
    outgoing[0] = bytes;
    std::vector<std::string> incoming = allToAll(std::move(outgoing));
    if (!leads()) incoming.clear();
    return incoming;
  }
  int64_t broadcast(int64_t value) override {
    group.exchange(rankValue, "broadcast", {}, value);
    return value;
  }
  void sendToLeader(const std::string& bytes) override { group.send(rankValue, bytes); }
  std::string receiveFrom(int source) override { return group.receive(rankValue, source); }

 private:
  ThreadGroup& group;
  const int rankValue;
};

// Runs body on processes threads, each with its own member of one group, and rethrows the first
// failure once all have ended.
inline void runProcesses(int processes, const std::function<void(TProcessGroup&)>& body) {
  ThreadGroup group(processes);
  std::vector<std::thread> threads;
  try {
    for (int rank = 0; rank < processes; ++rank) {
      threads.emplace_back([&group, &body, rank] {
        ThreadGroupMember member(group, rank);
        try {
          body(member);
          group.finish(rank);
        } catch (...) {
          group.fail(std::current_exception());
        }
      });
    }
  } catch (...) {
    // A thread that did not start: the started ones must not wait for it.
    group.fail(std::current_exception());
  }
  for (std::thread& thread : threads) thread.join();
  group.rethrow();
}
