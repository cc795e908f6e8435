// The phases of a study that differ between one process and the processes of an MPI job, behind
// one seam: which documents this process reads and cuts, how what a phase did to them is gathered,
// how the chunks are numbered and left out for the whole study, how the pairs are found and reach
// the process that writes, and how the vocabulary files are written. The study's sequence itself
// (run/study.cpp) is the same for both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compare/compare.h"
#include "compare/leaveout.h"
#include "config/config.h"
#include "documents/files.h"
#include "vocabulary/chunksets.h"

// What leaving out found, and the chunks it numbered for the whole study.
struct TNumbered {
  TChunkSets sets;  // this process's documents', in the study's numbers
  TLeftOut leftOut;
  bool templatesRead = false;        // a template survived reading: its count is logged
  std::vector<uint32_t> templateIds;  // the templates' chunks, where the archive needs them
};

// The pairs kept, on the process that writes.
struct TFoundPairs {
  TComparison comparison;
  // The chunk sets the pairs' reports are made of where they are not the study's sets (a cluster's
  // process 0 holds only the shared chunks of its kept pairs).
  std::optional<TChunkSets> reportSets;
};

// The study's documents and templates left after a phase.
struct TLeft {
  int32_t documents = 0;
  int32_t templates = 0;
};

class TStudyPhases {
 public:
  virtual ~TStudyPhases() = default;
  // The study ends by an exception on this process; the others must not wait for it.
  virtual void abandon() noexcept {}

  // Whether this process writes the outputs and the log: the one process, or process 0.
  virtual bool writes() const = 0;
  // Keeps in files the documents this process reads, preprocesses and cuts (in one process, all):
  // files holds the study's listing before, the process's share after; the listing that outputs are
  // named by stays with the process that writes (listing()).
  virtual void share(TFiles& files) = 0;
  // The study's documents the outputs are named by; on the process that writes only.
  virtual TFiles& listing(TFiles& files) = 0;
  // After a phase over this process's documents (before: its documents before the phase, templates
  // left out): what the phase logged and which documents it kept, gathered on the process that
  // writes in the study's order; opening, a first entry that every process made alike, is left out
  // of the others'. How many of the study's documents and templates are left.
  virtual TLeft gathered(TFiles& files, const std::vector<const TDocument*>& before,
                         const std::string& opening = std::string()) = 0;
  // Whether every process still has every one of its documents' files: one that vanished ends the
  // study before any document is cut.
  virtual bool filesPresent(const TFiles& files) = 0;
  // The documents' sets, numbered in this process's dictionary, numbered for the whole study, the
  // templates' chunks and, with maxDocumentShare, the too common ones left out of them.
  [[nodiscard]] virtual TNumbered number(TChunkSets sets, std::vector<TChunkSet> templates) = 0;
  // The pairs the mode chooses, compared, on the process that writes.
  [[nodiscard]] virtual TFoundPairs compare(const TFiles& files, const TChunkSets& sets) = 0;
  // Whether the study goes on to its files, as the process that writes decided: every process learns it.
  virtual bool goesOn(bool decided) = 0;
  // Writes every document's vocabulary file (sets by this process's documents) on the process that
  // writes; the number written there.
  virtual int saveVocabularies(TFiles& files, const TChunkSets& sets) = 0;
};

// The phases of a study in one process.
class TLocalPhases : public TStudyPhases {
 public:
  explicit TLocalPhases(const TConfig& config) : config(config) {}

  bool writes() const override { return true; }
  void share(TFiles&) override {}
  TFiles& listing(TFiles& files) override { return files; }
  TLeft gathered(TFiles& files, const std::vector<const TDocument*>& before, const std::string& opening) override;
  bool filesPresent(const TFiles& files) override { return files.allFilesExist(); }
  [[nodiscard]] TNumbered number(TChunkSets sets, std::vector<TChunkSet> templates) override;
  [[nodiscard]] TFoundPairs compare(const TFiles& files, const TChunkSets& sets) override;
  bool goesOn(bool decided) override { return decided; }
  int saveVocabularies(TFiles& files, const TChunkSets& sets) override { return files.saveVocabularies(&sets); }

 private:
  const TConfig& config;
};

// The study's documents in files, templates left out: the ones that count.
[[nodiscard]] std::vector<const TDocument*> documentsOf(const TFiles& files);
