// Finding and leaving out the template's and the too common chunks.
#include "compare/leaveout.h"

#include <algorithm>

#include "base/parallel.h"

namespace {

// One past the greatest number in ids, which must be ascending because only the last is looked at.
uint32_t numberLimit(const std::vector<uint32_t>& ids) { return ids.empty() ? 0 : ids.back() + 1; }

}  // namespace

TLeftOut findLeftOut(const TChunkSets& documents, const std::vector<TChunkSet>& templates, int32_t maxShare) {
  TLeftOut leftOut;
  uint32_t limit = 0;
  for (const TChunkSet& set : documents.sets) limit = std::max(limit, numberLimit(set.ids));
  // Chunks no document holds change no comparison.
  std::vector<int32_t> holders(limit, 0);
  for (const TChunkSet& set : documents.sets) {
    for (const uint32_t id : set.ids) ++holders[id];
  }
  leftOut.byNumber.assign(limit, 0);
  for (const TChunkSet& set : templates) {
    for (const uint32_t id : set.ids) {
      // Templates may hold numbers beyond the documents' limit, so the range test must come before
      // the lookups. The last test counts a chunk found in two templates once.
      if (id >= limit || holders[id] == 0 || leftOut.byNumber[id] != 0) continue;
      leftOut.byNumber[id] = 1;
      ++leftOut.fromTemplates;
    }
  }
  const int64_t count = static_cast<int64_t>(documents.sets.size());
  if (maxShare > 0) {
    for (uint32_t id = 0; id < limit; ++id) {
      // Chunks already taken from templates are skipped, so the two counts never overlap. The
      // bound is strict: at 5000, 2 of 4 documents keep a chunk and 3 of 4 lose it.
      if (leftOut.byNumber[id] != 0 || !heldByTooMany(holders[id], maxShare, count)) continue;
      leftOut.byNumber[id] = 1;
      ++leftOut.tooCommon;
    }
  }
  // Walking up the numbers gives chunks in byte order only if the dictionary numbers them so.
  for (uint32_t id = 0; id < limit && count > 0; ++id) {
    if (leftOut.byNumber[id] != 0) leftOut.chunks.emplace_back(documents.dictionary->chunk(id));
  }
  return leftOut;
}

void leaveOut(TChunkSets& documents, const TLeftOut& leftOut, int threads) {
  if (leftOut.empty()) return;
  const TParallelTasks parallel(threads, documents.sets.size());
  parallel.run(
      documents.sets.size(), [&](size_t task, int) { documents.sets[task].leaveOut(leftOut.byNumber); }, [](size_t) {});
}
