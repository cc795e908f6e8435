// Word n-grams of every document: one pass over the text, every chunk a view into the text itself.
#include "grams/extract.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/parallel.h"
#include "base/words.h"
#include "context/logging.h"
#include "context/progress.h"

void TExtractGrams::configure(const TConfig& config) {
  gramsSize = config.gramsSize;
  threadCount = config.threads;
  keepWords = config.archiveAdd && !config.archive.empty();
}

int32_t TExtractGrams::extractDocument(TDocument* document) const {
  TChunkCutter cutter;
  return extractCounted(document, cutter);
}

int32_t TExtractGrams::extractCounted(TDocument* document, TChunkCutter& cutter) const {
  if (document == nullptr || document->text().empty()) return -1;
  if (gramsSize <= 0) return document->chunkCount();
  TVocabulary& vocabulary = *document->vocabulary();
  cutter.cut(document->mutableText(), static_cast<size_t>(gramsSize),
             [&vocabulary](std::string_view chunk, uint64_t hash) { vocabulary.addHashed(chunk, hash); });
  return document->chunkCount();
}

bool TExtractGrams::extractNumbered(TDocument* document, TChunkDictionary& dictionary, TWorkerScratch& scratch,
                                    std::vector<uint32_t>& numbers) const {
  if (document == nullptr || document->text().empty()) return false;
  // Chunks go into the dictionary a block at a time, so that only their numbers are kept per
  // occurrence, never their views or hashes.
  constexpr size_t block = 1 << 14;
  scratch.chunks.reserve(block);
  scratch.hashes.reserve(block);
  numbers.clear();
  const auto flush = [&] {
    dictionary.addAll(scratch.chunks, scratch.hashes, scratch.blockNumbers);
    numbers.insert(numbers.end(), scratch.blockNumbers.begin(), scratch.blockNumbers.end());
    scratch.chunks.clear();
    scratch.hashes.clear();
  };
  scratch.cutter.cut(document->mutableText(), gramsSize > 0 ? static_cast<size_t>(gramsSize) : 0,
                     [&](std::string_view chunk, uint64_t hash) {
                       scratch.chunks.push_back(chunk);
                       scratch.hashes.push_back(hash);
                       if (scratch.chunks.size() == block) flush();
                     });
  if (!scratch.chunks.empty()) flush();
  return true;
}

template <typename Cut, typename Remove>
int32_t TExtractGrams::cutEach(TFiles& files, Cut cut, Remove remove) {
  if (!files.allFilesExist()) return -1;
  const size_t count = static_cast<size_t>(files.size());
  std::vector<char> failed(count, 0);
  TParallelTasks parallel(threadCount, count);
  std::vector<TWorkerScratch> scratch(static_cast<size_t>(parallel.size()));
  progressStart("chunks extracted", files.size());
  const std::vector<int> runs = files.textRuns(8 * parallel.size());
  parallel.run(
      runs.empty() ? 0 : runs.size() - 1,
      [&](size_t task, int worker) {
        TWorkerScratch& mine = scratch[static_cast<size_t>(worker)];
        for (int d = runs[task]; d < runs[task + 1]; ++d) {
          TDocument* document = files.document(d);
          failed[static_cast<size_t>(d)] = cut(d, document, mine) ? 0 : 1;
          // Its chunks are counted: the text is not needed any more.
          if (document != nullptr && !keepWords) std::string().swap(document->mutableText());
        }
      },
      [&](size_t task) {
        for (int d = runs[task]; d < runs[task + 1]; ++d) {
          if (failed[static_cast<size_t>(d)]) {
            const std::string path = files.document(d)->fullPath();
            logWarning("warning_chunks_not_extracted", path);
            // Given as a warning although information entries govern it.
            logWarningUnderShowLog("file_removed_from_process", path);
          }
          progressAdvance();
        }
      });
  remove(failed);
  for (size_t i = count; i-- > 0;) {
    if (failed[i]) files.remove(static_cast<int>(i));
  }
  progressEnd();
  return files.size();
}

int32_t TExtractGrams::extractAll(TFiles& files) {
  return cutEach(
      files,
      [this](int, TDocument* document, TWorkerScratch& scratch) {
        const bool cut = extractCounted(document, scratch.cutter) >= 0;
        // The look-up table is not needed any more: only the counts are written.
        if (document != nullptr) document->vocabulary()->dropLookup();
        return cut;
      },
      [](const std::vector<char>&) {});
}

std::optional<TChunkSets> TExtractGrams::numberAll(TFiles& files) {
  // Each document's chunks go straight into the study's dictionary, on the thread that cut them,
  // so that no document needs a vocabulary of its own.
  auto dictionary = std::make_shared<TChunkDictionary>();
  std::vector<std::vector<uint32_t>> occurrences(static_cast<size_t>(std::max(files.size(), 0)));
  const int32_t left = cutEach(
      files,
      [&](int d, TDocument* document, TWorkerScratch& scratch) {
        return extractNumbered(document, *dictionary, scratch, occurrences[static_cast<size_t>(d)]);
      },
      [&](const std::vector<char>& failed) {
        size_t kept = 0;
        for (size_t d = 0; d < occurrences.size(); ++d) {
          if (failed[d]) continue;
          if (kept != d) occurrences[kept] = std::move(occurrences[d]);
          ++kept;
        }
        occurrences.resize(kept);
      });
  if (left < 0) return std::nullopt;
  return numberedSets(std::move(dictionary), occurrences, threadCount);
}
