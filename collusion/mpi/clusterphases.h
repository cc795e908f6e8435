// The phases of a study shared out among the processes of an MPI job (run/phases.h): each process
// reads, preprocesses and cuts a run of consecutive documents; the chunks are numbered at the
// processes their hashes name, the pairs found and verified there (cluster/), and process 0 writes
// every output, as the program of one process writes it.
#pragma once

#include <memory>
#include <string>

#include "cluster/numbering.h"
#include "cluster/pairs.h"
#include "cluster/share.h"
#include "mpi/exchange.h"
#include "run/phases.h"
#include "run/study.h"

class TClusterPhases : public TStudyPhases {
 public:
  TClusterPhases(TExchange& exchange, const TConfig& config, TLog* log);

  void abandon() noexcept override { abortRun(exchange.rank()); }
  bool writes() const override { return exchange.leads(); }
  void share(TFiles& files) override;
  TFiles& listing(TFiles& files) override { return exchange.leads() ? study : files; }
  TLeft gathered(TFiles& files, const std::vector<const TDocument*>& before, const std::string& opening) override;
  bool filesPresent(const TFiles& files) override;
  [[nodiscard]] TNumbered number(TChunkSets sets, std::vector<TChunkSet> templates) override;
  [[nodiscard]] TFoundPairs compare(const TFiles& files, const TChunkSets& sets) override;
  bool goesOn(bool decided) override { return exchange.broadcast(decided ? 1 : 0) != 0; }
  int saveVocabularies(TFiles& files, const TChunkSets& sets) override;

 private:
  TExchange& exchange;
  const TConfig& config;
  TDocumentShare documents;
  TFiles study;  // process 0's listing of every document, which its outputs are named by
  TGlobalChunks global;
  int64_t passBytes = 0;
};

// Process 0's study: a configuration the cluster does not share out (collusionMode 1, an archive,
// the summary and the pages) runs in process 0 alone, the others waiting.
TStudy::TMakePhases clusterPhases(TExchange& exchange);
// Every other process: takes part in each study process 0 starts, until releaseProcesses.
void serveStudies(const std::string& configPath, TExchange& exchange);
// Process 0, once its study has ended.
void releaseProcesses(TExchange& exchange);
