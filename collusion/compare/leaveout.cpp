// Finding and leaving out the template's and the too common chunks.
#include "compare/leaveout.h"

#include <algorithm>

#include "base/parallel.h"

namespace {

uint32_t numberLimit(const std::vector<uint32_t>& ids) { return ids.empty() ? 0 : ids.back() + 1; }

}  // namespace

TLeftOut findLeftOut(const TFiles& files, const std::vector<std::unique_ptr<TDocument>>& templates,
                     int32_t maxShare) {
  TLeftOut leftOut;
  uint32_t limit = 0;
  for (int d = 0; d < files.size(); ++d) limit = std::max(limit, numberLimit(files.document(d)->chunkIds()));
  // Chunks no document holds change no comparison.
  std::vector<int32_t> holders(limit, 0);
  for (int d = 0; d < files.size(); ++d) {
    for (const uint32_t id : files.document(d)->chunkIds()) ++holders[id];
  }
  leftOut.byNumber.assign(limit, 0);
  for (const std::unique_ptr<TDocument>& document : templates) {
    for (const uint32_t id : document->chunkIds()) {
      if (id >= limit || holders[id] == 0 || leftOut.byNumber[id] != 0) continue;
      leftOut.byNumber[id] = 1;
      ++leftOut.fromTemplates;
    }
  }
  if (maxShare > 0) {
    for (uint32_t id = 0; id < limit; ++id) {
      if (leftOut.byNumber[id] != 0 || !heldByTooMany(holders[id], maxShare, files.size())) continue;
      leftOut.byNumber[id] = 1;
      ++leftOut.tooCommon;
    }
  }
  const TChunkDictionary* dictionary = files.size() > 0 ? files.document(0)->chunkDictionary() : nullptr;
  for (uint32_t id = 0; id < limit && dictionary != nullptr; ++id) {
    if (leftOut.byNumber[id] != 0) leftOut.chunks.emplace_back(dictionary->chunk(id));
  }
  return leftOut;
}

void leaveOut(const TFiles& files, const TLeftOut& leftOut, int threads) {
  if (leftOut.empty()) return;
  const TParallelTasks parallel(threads, static_cast<size_t>(files.size()));
  parallel.run(
      static_cast<size_t>(files.size()),
      [&](size_t task, int) { files.document(static_cast<int>(task))->leaveOut(leftOut.byNumber); }, [](size_t) {});
}
