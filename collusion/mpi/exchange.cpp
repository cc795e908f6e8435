// MPI counts are ints: larger messages go in pieces of at most kRound bytes.
#include "mpi/exchange.h"

#include <mpi.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "base/exception.h"
#include "run/console.h"

namespace {

// Moves byte strings between the processes of the job, splitting each into pieces whose length
// fits an int. allToAll carries the group exchanges: allGather and gather only arrange what goes
// to whom and hand it over. These calls and broadcast are collective, so every process must make
// them in the same order or the job hangs. sendToLeader and receiveFrom instead pair one process
// with process 0, under tags of their own. Payload bytes for other processes add up in sent.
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
  const size_t self = static_cast<size_t>(rankValue);
  // A short list is padded with empty strings, so a caller may fill only the first entries.
  outgoing.resize(n);
  std::vector<int64_t> sizes(n), incomingSizes(n);
  for (size_t r = 0; r < n; ++r) sizes[r] = static_cast<int64_t>(outgoing[r].size());
  check(MPI_Alltoall(sizes.data(), 1, MPI_INT64_T, incomingSizes.data(), 1, MPI_INT64_T, MPI_COMM_WORLD),
        "MPI_Alltoall");
  // Each part goes straight from the sender's string into the receiver's, in pieces of at most
  // kRound bytes (MPI counts are ints), which arrive in the order sent: no copy of all of them is
  // made on either side.
  std::vector<std::string> incoming(n);
  std::vector<MPI_Request> requests;
  for (size_t r = 0; r < n; ++r) {
    if (r == self) continue;
    incoming[r].resize(static_cast<size_t>(incomingSizes[r]));
    // With 2.5 GiB to come, done takes the values 0, 1 GiB and 2 GiB, and the last count is 0.5
    // GiB. An empty part posts nothing, on either side.
    for (int64_t done = 0; done < incomingSizes[r]; done += kRound) {
      const int count = static_cast<int>(std::min(kRound, incomingSizes[r] - done));
      // Growing the vector may move earlier handles, which is harmless: MPI needs the handle's
      // address only during the call that fills it.
      requests.emplace_back();
      check(MPI_Irecv(incoming[r].data() + done, count, MPI_BYTE, static_cast<int>(r), 3, MPI_COMM_WORLD,
                      &requests.back()),
            "MPI_Irecv");
    }
  }
  for (size_t r = 0; r < n; ++r) {
    if (r == self) continue;
    sent += sizes[r];
    for (int64_t done = 0; done < sizes[r]; done += kRound) {
      const int count = static_cast<int>(std::min(kRound, sizes[r] - done));
      requests.emplace_back();
      check(MPI_Isend(outgoing[r].data() + done, count, MPI_BYTE, static_cast<int>(r), 3, MPI_COMM_WORLD,
                      &requests.back()),
            "MPI_Isend");
    }
  }
  incoming[self] = std::move(outgoing[self]);
  // Until this returns MPI may still use the strings' memory, so neither outgoing nor incoming may
  // be resized or destroyed earlier.
  check(MPI_Waitall(static_cast<int>(requests.size()), requests.data(), MPI_STATUSES_IGNORE), "MPI_Waitall");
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
  // Elsewhere the result holds only empty strings, so those processes return an empty vector.
  if (!leads()) incoming.clear();
  return incoming;
}

int64_t TExchange::broadcast(int64_t value) {
  check(MPI_Bcast(&value, 1, MPI_INT64_T, 0, MPI_COMM_WORLD), "MPI_Bcast");
  // Counted as one copy per other process, however MPI routes it: 24 bytes among 4 processes.
  if (leads()) sent += static_cast<int64_t>(sizeof value) * (sizeValue - 1);
  return value;
}

void TExchange::sendToLeader(const std::string& bytes) {
  const int64_t size = static_cast<int64_t>(bytes.size());
  // The length goes first, under tag 1, so that receiveFrom can size its buffer and work out the
  // same pieces.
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

void abortRun(int rank) {
  std::string reason;
  try {
    // Rethrows the exception being handled to learn its type; outside a catch block this would
    // terminate the program.
    throw;
  } catch (const CmtException& error) {
    reason = ": " + error.getMessage();
  } catch (const std::exception& error) {
    reason = ": " + std::string(error.what());
  } catch (...) {
  }
  printErrorLine("txcollusion-mpi: rank " + std::to_string(rank) + " failed" + reason);
  MPI_Abort(MPI_COMM_WORLD, 1);
  std::abort();  // MPI_Abort does not return
}
