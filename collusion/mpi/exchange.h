// What the processes of a cluster run send each other, over MPI: every call is collective unless
// it says otherwise, and counts the bytes this process sends to others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TExchange {
 public:
  TExchange();
  int rank() const { return rankValue; }
  int size() const { return sizeValue; }
  bool leads() const { return rankValue == 0; }

  // outgoing[r] goes to process r; returns what each process sent this one. Any sizes.
  std::vector<std::string> allToAll(std::vector<std::string> outgoing);
  // Every process's bytes, on every process.
  std::vector<std::string> allGather(const std::string& bytes);
  // Every process's bytes on process 0 (empty elsewhere).
  std::vector<std::string> gather(const std::string& bytes);
  // Process 0's value, on every process.
  int64_t broadcast(int64_t value);
  // Point to point, in order between one sender and process 0: any size.
  void sendToLeader(const std::string& bytes);
  std::string receiveFrom(int source);

  int64_t bytesSent() const { return sent; }

 private:
  int rankValue = 0;
  int sizeValue = 1;
  int64_t sent = 0;
};

// In a catch block: names the failing process and the exception's reason on the error stream
// ("txcollusion-mpi: rank N failed: reason"), then ends the whole job with status 1.
[[noreturn]] void abortRun(int rank);
