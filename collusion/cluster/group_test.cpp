// The process group whose processes are threads of the tests, held to what the MPI group does: the
// cluster's tests are only as good as its stand-in for a cluster.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cluster/group.h"
#include "thread_group.h"

namespace {

// The threads stand for processes faithfully: what each sends reaches the process it names, and
// point to point keeps each sender's order.
TEST(ThreadGroup, DeliversAsTheMpiGroupDoes) {
  std::vector<std::string> seen(3);
  runProcesses(3, [&](TProcessGroup& group) {
    // Appended piece by piece: GCC 12 warns, wrongly, of an overflow in " " + text at -O3.
    const std::string rank = std::to_string(group.rank());
    std::vector<std::string> outgoing;
    for (int to = 0; to < group.size(); ++to) outgoing.push_back(rank + ">" + std::to_string(to));
    std::string line;
    for (const std::string& part : group.allToAll(outgoing)) line.append(part).append(" ");
    line.append("| ").append(std::to_string(group.broadcast(group.rank() + 40))).append(" |");
    for (const std::string& part : group.allGather(rank)) line.append(" ").append(part);
    line.append(" | ").append(std::to_string(group.gather(rank).size()));
    group.sendToLeader(rank + "a");
    group.sendToLeader(rank + "b");
    if (group.leads()) {
      for (const int source : {2, 1, 0}) {
        line.append(" ").append(group.receiveFrom(source));
        line.append(group.receiveFrom(source));
      }
    }
    seen[static_cast<size_t>(group.rank())] = line;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"0>0 1>0 2>0 | 40 | 0 1 2 | 3 2a2b 1a1b 0a0b",
                                            "0>1 1>1 2>1 | 40 | 0 1 2 | 0", "0>2 1>2 2>2 | 40 | 0 1 2 | 0"}));
}

// A process that fails, or that the others wait for in vain, ends the run with the reason
// instead of leaving the others waiting.
TEST(ThreadGroup, FailsInsteadOfWaitingForever) {
  struct Case {
    const char* name;
    std::function<void(TProcessGroup&)> body;
    const char* reason;
  };
  const Case cases[] = {
      {"a process throws while the others wait",
       [](TProcessGroup& group) {
         if (group.rank() == 1) throw std::runtime_error("rank 1 gave up");
         group.allToAll({});
       },
       "rank 1 gave up"},
      {"a process ends before an exchange",
       [](TProcessGroup& group) {
         if (group.rank() != 2) group.broadcast(1);
       },
       "no process of the group can complete"},
      {"the processes call different collectives",
       [](TProcessGroup& group) {
         if (group.rank() == 0) {
           group.broadcast(1);
         } else {
           group.allGather("x");
         }
       },
       "calls"},
      {"process 0 waits for a message that its sender waits to send after an exchange",
       [](TProcessGroup& group) {
         if (group.leads()) {
           group.receiveFrom(1);
         } else {
           group.allGather("x");
           group.sendToLeader("late");
         }
       },
       "no process of the group can complete"},
      {"a message is never read",
       [](TProcessGroup& group) {
         if (!group.leads()) group.sendToLeader("unread");
       },
       "unread"},
  };
  for (const Case& c : cases) {
    try {
      runProcesses(3, c.body);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << c.name << ": " << error.what();
    }
  }
}

}  // namespace
