// Which of a study's documents each process of a group reads, preprocesses and cuts (a run of
// consecutive ones each, templates with the last), and how what a phase did to them reaches
// process 0: each process's log entries after its own, in the study's order, and which documents
// every process kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cluster/group.h"
#include "documents/files.h"
#include "log/log.h"

class TDocumentShare {
 public:
  TDocumentShare(TProcessGroup& group, TLog* log) : group(group), log(log) {}

  // files: the study's listing on every process, alike; keeps in it this process's run of the
  // documents (the templates, which come last, with the last process's), and puts in listing, on
  // process 0, the names of every document but the templates. Throws when a process lists
  // otherwise than process 0. Entries made so far on the other processes are theirs alone: the
  // listing's are process 0's.
  void keep(TFiles& files, TFiles* listing);
  // Whether the configuration lists templates.
  bool templatesListed() const { return anyTemplate; }

  // After a phase: this process's entries since the last call go to process 0, which adds every
  // other process's after its own (a leading opening entry, which the phase makes on every process,
  // left out); the documents each process kept (before: its documents before the phase) are agreed
  // on, and removed from listing on process 0. The study's documents and templates left.
  struct TLeft {
    int32_t documents = 0;
    int32_t templates = 0;
  };
  TLeft gather(const TFiles& files, TFiles* listing, const std::vector<const TDocument*>& before,
               const std::string& opening);

  // Where document (of the study's order) is: the process holding it.
  int rankOf(int32_t document) const;
  int32_t first() const { return firstOfRank[static_cast<size_t>(group.rank())]; }
  int32_t total() const { return firstOfRank.back(); }

 private:
  void shipLog(const std::string& opening);

  TProcessGroup& group;
  TLog* log;
  size_t logMark = 0;
  bool anyTemplate = false;
  // The study's documents (in its order) of each process: rank r has firstOfRank[r] ..
  // firstOfRank[r + 1] - 1.
  std::vector<int32_t> firstOfRank = {0, 0};
};

// Every process's documents' vocabulary files, written on process 0 in the study's order: each
// process has count documents whose chunk records records(d) gives; process 0 calls save with its
// own documents' records, then with each other process's as they arrive, in batches.
using TChunkRecords = std::vector<std::pair<std::string_view, int32_t>>;
void sendVocabularies(TProcessGroup& group, int count, const std::function<TChunkRecords(int)>& records);
void receiveVocabularies(TProcessGroup& group, int count, const std::function<TChunkRecords(int)>& records,
                         const std::function<void(const TChunkRecords&)>& save);
