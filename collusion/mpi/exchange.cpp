// MPI's collectives take int counts: larger messages go in rounds of at most kRound bytes.
#include "mpi/exchange.h"

#include <mpi.h>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int64_t kRound = int64_t{1} << 30;

void check(int code, const char* what) {
  if (code != MPI_SUCCESS) throw std::runtime_error(std::string("MPI failed in ") + what);
}

}  // namespace

TExchange::TExchange() {
  check(MPI_Comm_rank(MPI_COMM_WORLD, &rankValue), "MPI_Comm_rank");
  check(MPI_Comm_size(MPI_COMM_WORLD, &sizeValue), "MPI_Comm_size");
}

std::vector<std::string> TExchange::allToAll(std::vector<std::string> outgoing) {
  const size_t n = static_cast<size_t>(sizeValue);
  outgoing.resize(n);
  std::vector<int64_t> sizes(n), incomingSizes(n);
  for (size_t r = 0; r < n; ++r) sizes[r] = static_cast<int64_t>(outgoing[r].size());
  check(MPI_Alltoall(sizes.data(), 1, MPI_INT64_T, incomingSizes.data(), 1, MPI_INT64_T, MPI_COMM_WORLD),
        "MPI_Alltoall");
  for (size_t r = 0; r < n; ++r) {
    if (static_cast<int>(r) != rankValue) sent += sizes[r];
  }
  std::vector<std::string> incoming(n);
  for (size_t r = 0; r < n; ++r) incoming[r].resize(static_cast<size_t>(incomingSizes[r]));
  int64_t largest = 0;
  for (size_t r = 0; r < n; ++r) largest = std::max({largest, sizes[r], incomingSizes[r]});
  int64_t allLargest = 0;
  check(MPI_Allreduce(&largest, &allLargest, 1, MPI_INT64_T, MPI_MAX, MPI_COMM_WORLD), "MPI_Allreduce");
  std::vector<int> counts(n), displacements(n), incomingCounts(n), incomingDisplacements(n);
  std::string sendBuffer, receiveBuffer;
  // A round's buffers are addressed by int displacements: all pairs' parts together stay below 2 GB.
  const int64_t round = std::max<int64_t>(1, (INT32_MAX - 1) / static_cast<int64_t>(n));
  for (int64_t done = 0;; done += round) {
    int sendTotal = 0, receiveTotal = 0;
    for (size_t r = 0; r < n; ++r) {
      counts[r] = static_cast<int>(std::clamp<int64_t>(sizes[r] - done, 0, round));
      incomingCounts[r] = static_cast<int>(std::clamp<int64_t>(incomingSizes[r] - done, 0, round));
    }
    sendBuffer.clear();
    for (size_t r = 0; r < n; ++r) {
      displacements[r] = sendTotal;
      sendBuffer.append(outgoing[r], static_cast<size_t>(std::min<int64_t>(done, sizes[r])),
                        static_cast<size_t>(counts[r]));
      sendTotal += counts[r];
    }
    // What went out is not needed any more; large sends are freed as they go.
    const bool last = done + round >= allLargest;
    if (last) std::vector<std::string>().swap(outgoing);
    for (size_t r = 0; r < n; ++r) {
      incomingDisplacements[r] = receiveTotal;
      receiveTotal += incomingCounts[r];
    }
    receiveBuffer.resize(static_cast<size_t>(receiveTotal));
    check(MPI_Alltoallv(sendBuffer.data(), counts.data(), displacements.data(), MPI_BYTE, receiveBuffer.data(),
                        incomingCounts.data(), incomingDisplacements.data(), MPI_BYTE, MPI_COMM_WORLD),
          "MPI_Alltoallv");
    for (size_t r = 0; r < n; ++r) {
      std::copy_n(receiveBuffer.data() + incomingDisplacements[r], incomingCounts[r],
                  incoming[r].data() + std::min<int64_t>(done, incomingSizes[r]));
    }
    if (last) break;
  }
  return incoming;
}

std::vector<std::string> TExchange::allGather(const std::string& bytes) {
  std::vector<std::string> outgoing(static_cast<size_t>(sizeValue), bytes);
  return allToAll(std::move(outgoing));
}

std::vector<std::string> TExchange::gather(const std::string& bytes) {
  std::vector<std::string> outgoing(static_cast<size_t>(sizeValue));
  outgoing[0] = bytes;
  std::vector<std::string> incoming = allToAll(std::move(outgoing));
  if (!leads()) incoming.clear();
  return incoming;
}

int64_t TExchange::broadcast(int64_t value) {
  check(MPI_Bcast(&value, 1, MPI_INT64_T, 0, MPI_COMM_WORLD), "MPI_Bcast");
  if (leads()) sent += static_cast<int64_t>(sizeof value) * (sizeValue - 1);
  return value;
}

void TExchange::sendToLeader(const std::string& bytes) {
  const int64_t size = static_cast<int64_t>(bytes.size());
  check(MPI_Send(&size, 1, MPI_INT64_T, 0, 1, MPI_COMM_WORLD), "MPI_Send");
  for (int64_t done = 0; done < size; done += kRound) {
    const int count = static_cast<int>(std::min(kRound, size - done));
    check(MPI_Send(bytes.data() + done, count, MPI_BYTE, 0, 2, MPI_COMM_WORLD), "MPI_Send");
  }
  sent += size;
}

std::string TExchange::receiveFrom(int source) {
  int64_t size = 0;
  check(MPI_Recv(&size, 1, MPI_INT64_T, source, 1, MPI_COMM_WORLD, MPI_STATUS_IGNORE), "MPI_Recv");
  std::string bytes(static_cast<size_t>(size), '\0');
  for (int64_t done = 0; done < size; done += kRound) {
    const int count = static_cast<int>(std::min(kRound, size - done));
    check(MPI_Recv(bytes.data() + done, count, MPI_BYTE, source, 2, MPI_COMM_WORLD, MPI_STATUS_IGNORE), "MPI_Recv");
  }
  return bytes;
}
