// The chunks of a study shared out among a group, numbered for the whole study: each chunk goes to
// the process its hash names, which numbers every distinct one and counts the documents holding it,
// in passes that each hold a slice of the hash space; the template's and, with a share, the too
// common chunks are then left out of every process's sets.
#pragma once

#include <cstdint>
#include <vector>

#include "base/postings.h"
#include "cluster/group.h"
#include "vocabulary/chunksets.h"

// This process's documents' chunks in the study's numbers.
struct TGlobalChunks {
  // Per local document: its chunks' local numbers in the order of their global ones.
  std::vector<std::vector<uint32_t>> localIds;
  // Per local chunk number: how many of the study's documents hold it, and its global number.
  std::vector<uint32_t> holders;
  std::vector<uint64_t> globalOf;
  // The study's templates read, and the distinct chunks left out as a template's and as too common:
  // on process 0.
  int64_t templatesRead = 0;
  int64_t fromTemplates = 0;
  int64_t tooCommon = 0;

  // Local document d's chunks' global numbers, ascending.
  void globalSet(size_t d, std::vector<uint64_t>& set) const {
    set.clear();
    for (const uint32_t id : localIds[d]) set.push_back(globalOf[id]);
  }
};

struct TNumberingRules {
  int64_t documents = 0;        // the study's, on every process
  int32_t maxShare = -1;        // maxDocumentShare in ten-thousandths, -1 off
  bool templatesListed = false;  // the configuration lists templates
  int64_t passBytes = 0;         // about what the process that sends most sends per pass
};

// Numbers sets (this process's documents', numbered in its own dictionary; templates, its templates',
// in the same dictionary) for the study, and leaves what is left out out of sets.
[[nodiscard]] TGlobalChunks numberGlobally(TProcessGroup& group, TChunkSets& sets, const std::vector<TChunkSet>& templates,
                                           const TNumberingRules& rules);

// How many passes an exchange of bytes (this process's part) takes: the same on every process, at
// most 255; passBytes as in TNumberingRules.
[[nodiscard]] uint32_t passesFor(TProcessGroup& group, int64_t bytes, int64_t passBytes);

// The items 0 .. count - 1 grouped by their pass (passOf(item), below passes; passes for none),
// ascending within each: pass p's are items[start[p]] .. items[start[p + 1] - 1]. Each pass then
// visits only its own.
template <typename PassOf>
void bucketByPass(uint32_t count, uint32_t passes, PassOf passOf, std::vector<uint32_t>& items,
                  std::vector<size_t>& start) {
  buildPostings(
      passes,
      [&](auto&& emit) {
        for (uint32_t i = 0; i < count; ++i) {
          const uint32_t pass = passOf(i);
          if (pass < passes) emit(pass, i);
        }
      },
      start, items);
}
