// txcollusion-mpi: one study shared out among the processes of an MPI job (mpirun -np N
// txcollusion-mpi CONFIG); process 0 prints and writes everything.
#include <mpi.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cluster/wire.h"
#include "mpi/clusterphases.h"
#include "mpi/exchange.h"
#include "run/console.h"
#include "run/program.h"

namespace {

// Each process's bytes sent and peak memory, printed by process 0 when TXCOLLUSION_MPI_STATS is
// set (the scaling figures are made from them).
void reportFigures(TExchange& exchange) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::string bytes;
  TWireWriter out(bytes);
  out.put<int64_t>(exchange.bytesSent());
  out.put<int64_t>(static_cast<int64_t>(usage.ru_maxrss));
  const std::vector<std::string> all = exchange.gather(bytes);
  if (!exchange.leads() || std::getenv("TXCOLLUSION_MPI_STATS") == nullptr) return;
  for (size_t r = 0; r < all.size(); ++r) {
    TWireReader in(all[r]);
    const int64_t sent = in.get<int64_t>();
    const int64_t peak = in.get<int64_t>();
    printErrorLine("rank " + std::to_string(r) + ": sent " + std::to_string(sent) + " bytes, peak " +
                   std::to_string(peak) + " KB");
  }
}

}  // namespace

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  int status = 0;
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  try {
    TExchange exchange;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (exchange.leads()) {
      status = runCollusion(arguments, [&] { return std::make_unique<TStudy>(clusterPhases(exchange)); });
      releaseProcesses(exchange);
    } else {
      std::string path = arguments.empty() ? std::string() : arguments[0];
      for (size_t i = 1; i < arguments.size(); ++i) path += " " + arguments[i];
      serveStudies(path, exchange);
    }
    reportFigures(exchange);
  } catch (...) {
    abortRun(rank);
  }
  MPI_Finalize();
  return status;
}
