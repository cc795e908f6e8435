// Numbering the documents' chunks in byte order, and what is read off the numbered sets.
#include "vocabulary/chunksets.h"

#include <algorithm>

#include "base/parallel.h"

namespace {

// The distinct numbers of one document's occurrences, renumbered, with their counts.
TChunkSet setOf(const std::vector<uint32_t>& occurrences, const std::vector<uint32_t>& renumbered) {
  std::vector<uint32_t> mapped(occurrences.size());
  for (size_t i = 0; i < occurrences.size(); ++i) mapped[i] = renumbered[occurrences[i]];
  std::sort(mapped.begin(), mapped.end());
  size_t distinct = 0;
  for (size_t i = 0; i < mapped.size(); ++i) distinct += i == 0 || mapped[i] != mapped[i - 1];
  // Exactly sized: a study holds thousands of these at once.
  TChunkSet set;
  set.ids.resize(distinct);
  set.counts.resize(distinct);
  for (size_t i = 0, d = 0; i < mapped.size(); ++d) {
    size_t end = i + 1;
    while (end < mapped.size() && mapped[end] == mapped[i]) ++end;
    set.ids[d] = mapped[i];
    set.counts[d] = static_cast<int32_t>(end - i);
    i = end;
  }
  return set;
}

}  // namespace

TChunkSets numberedSets(std::shared_ptr<TChunkDictionary> dictionary, std::vector<std::vector<uint32_t>>& occurrences,
                        int threads) {
  TChunkSets numbered;
  numbered.dictionary = std::move(dictionary);
  const std::vector<uint32_t> renumbered = numbered.dictionary->sortByBytes(threads);
  numbered.sets.resize(occurrences.size());
  // A few documents per task: handing a task over costs more than renumbering a short document.
  const TParallelTasks parallel(threads, occurrences.size());
  const size_t tasks = std::min(occurrences.size(), 8 * static_cast<size_t>(parallel.size()));
  parallel.run(
      tasks,
      [&](size_t task, int) {
        const auto first = [&](size_t t) { return static_cast<size_t>(uint64_t{t} * occurrences.size() / tasks); };
        for (size_t d = first(task); d < first(task + 1); ++d) {
          numbered.sets[d] = setOf(occurrences[d], renumbered);
          std::vector<uint32_t>().swap(occurrences[d]);
        }
      },
      [](size_t) {});
  return numbered;
}

void TChunkSet::leaveOut(const std::vector<char>& leftOut) {
  compared.clear();
  for (const uint32_t id : ids) {
    if (id >= leftOut.size() || leftOut[id] == 0) compared.push_back(id);
  }
  leftOutAny = compared.size() != ids.size();
  if (!leftOutAny) std::vector<uint32_t>().swap(compared);
}

std::vector<std::pair<std::string_view, int32_t>> TChunkSet::records(const TChunkDictionary& dictionary) const {
  std::vector<std::pair<std::string_view, int32_t>> list;
  list.reserve(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) list.emplace_back(dictionary.chunk(ids[i]), i < counts.size() ? counts[i] : 1);
  return list;
}

void TChunkSets::removeWhere(const std::vector<char>& remove) {
  size_t kept = 0;
  for (size_t d = 0; d < sets.size(); ++d) {
    if (d < remove.size() && remove[d] != 0) continue;
    if (kept != d) sets[kept] = std::move(sets[d]);
    ++kept;
  }
  sets.resize(kept);
}

void sharedChunks(const TChunkSet& first, const TChunkSet& second, const TChunkDictionary& dictionary,
                  std::vector<std::string_view>& chunks) {
  // The shared numbers from the top down: the vocabulary file lists equal counts in descending
  // byte order, which number order follows.
  chunks.clear();
  const std::vector<uint32_t>& a = first.comparedIds();
  const std::vector<uint32_t>& b = second.comparedIds();
  const std::vector<uint32_t>& fewer = a.size() <= b.size() ? a : b;
  const std::vector<uint32_t>& more = a.size() <= b.size() ? b : a;
  if (fewer.size() * 16 < more.size()) {
    // A short document against a long one, as every document meets the study's longest: each of
    // the few is looked up among the many rather than the many walked through.
    auto end = more.end();
    for (auto x = fewer.rbegin(); x != fewer.rend() && end != more.begin(); ++x) {
      end = std::lower_bound(more.begin(), end, *x);
      if (end != more.end() && *end == *x) chunks.push_back(dictionary.chunk(*x));
    }
    return;
  }
  for (size_t x = a.size(), y = b.size(); x > 0 && y > 0;) {
    if (a[x - 1] > b[y - 1]) {
      --x;
    } else if (a[x - 1] < b[y - 1]) {
      --y;
    } else {
      chunks.push_back(dictionary.chunk(a[--x]));
      --y;
    }
  }
}
