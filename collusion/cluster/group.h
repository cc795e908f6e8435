// The processes of a study shared out among several, as the cluster's phases see them: every call
// is collective unless it says otherwise. An MPI job is one such group (mpi/exchange.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TProcessGroup {
 public:
  virtual ~TProcessGroup() = default;
  virtual int rank() const = 0;
  virtual int size() const = 0;
  // Process 0 writes the outputs and the log.
  bool leads() const { return rank() == 0; }

  // outgoing[r] goes to process r; returns what each process sent this one. Any sizes.
  virtual std::vector<std::string> allToAll(std::vector<std::string> outgoing) = 0;
  // Every process's bytes, on every process.
  virtual std::vector<std::string> allGather(const std::string& bytes) = 0;
  // Every process's bytes on process 0 (empty elsewhere).
  virtual std::vector<std::string> gather(const std::string& bytes) = 0;
  // Process 0's value, on every process.
  virtual int64_t broadcast(int64_t value) = 0;
  // Point to point, in order between one sender and process 0: any size.
  virtual void sendToLeader(const std::string& bytes) = 0;
  virtual std::string receiveFrom(int source) = 0;
};
