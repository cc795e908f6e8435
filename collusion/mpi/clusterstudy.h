// A study shared out among the processes of an MPI job: documents are read, preprocessed and cut
// where they are assigned (runs of consecutive documents), chunks are gathered by hash on the
// process that owns them, the pairs a similarity minimum lets through are found there and
// verified on the first document's process, and process 0 writes every output, as the program
// of one process writes it.
#pragma once

#include <string>

#include "mpi/exchange.h"
#include "run/study.h"

// Process 0's study. A configuration the cluster does not share out (collusionMode 1, an archive,
// the summary and the pages) runs in process 0 alone.
class TClusterStudy : public TStudy {
 public:
  explicit TClusterStudy(TExchange& exchange) : exchange(exchange) {}

 protected:
  bool runDocuments(TKeyValueFile& store) override;

 private:
  bool runShared(TKeyValueFile& store);
  TExchange& exchange;
};

// Every other process: takes part in each study process 0 starts, until releaseProcesses.
void serveStudies(const std::string& configPath, TExchange& exchange);
// Process 0, once its study has ended.
void releaseProcesses(TExchange& exchange);
