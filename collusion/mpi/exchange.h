// The processes of an MPI job as a group (cluster/group.h): what they send each other, over MPI,
// with the bytes this process sends to others counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cluster/group.h"

class TExchange : public TProcessGroup {
 public:
  TExchange();
  int rank() const override { return rankValue; }
  int size() const override { return sizeValue; }

  std::vector<std::string> allToAll(std::vector<std::string> outgoing) override;
  std::vector<std::string> allGather(const std::string& bytes) override;
  std::vector<std::string> gather(const std::string& bytes) override;
  int64_t broadcast(int64_t value) override;
  void sendToLeader(const std::string& bytes) override;
  std::string receiveFrom(int source) override;

  int64_t bytesSent() const { return sent; }

 private:
  int rankValue = 0;
  int sizeValue = 1;
  int64_t sent = 0;
};

// In a catch block: names the failing process and the exception's reason on the error stream
// ("txcollusion-mpi: rank N failed: reason"), then ends the whole job with status 1.
[[noreturn]] void abortRun(int rank);
