// Word n-grams of every document: one pass over the text, every chunk a view into the text itself.
#include "grams/extract.h"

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
  numberChunks = config.collusionMode != 1;
  keepWords = config.archiveAdd && !config.archive.empty();
}

int32_t TExtractGrams::extractDocument(TDocument* document) const {
  TChunkCutter cutter;
  return extractCounted(document, cutter);
}

int32_t TExtractGrams::extractCounted(TDocument* document, TChunkCutter& cutter) const {
  if (document == nullptr || document->text().empty()) return -1;
  if (gramsSize <= 0) return document->chunkCount();
  cutter.cut(document->mutableText(), static_cast<size_t>(gramsSize),
             [document](std::string_view chunk, uint64_t hash) { document->addChunk(chunk, hash); });
  return document->chunkCount();
}

bool TExtractGrams::extractNumbered(TDocument* document, const std::shared_ptr<TChunkDictionary>& dictionary,
                                    TWorkerScratch& scratch) const {
  if (document == nullptr || document->text().empty()) return false;
  // Chunks go into the dictionary a block at a time, so that only their numbers are kept per
  // occurrence, never their views or hashes.
  constexpr size_t block = 1 << 14;
  scratch.chunks.reserve(block);
  scratch.hashes.reserve(block);
  scratch.numbers.clear();
  const auto flush = [&] {
    dictionary->addAll(scratch.chunks, scratch.hashes, scratch.blockNumbers);
    scratch.numbers.insert(scratch.numbers.end(), scratch.blockNumbers.begin(), scratch.blockNumbers.end());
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
  document->takeChunkNumbers(scratch.numbers, dictionary);
  return true;
}

int32_t TExtractGrams::extractAll(TFiles& files) {
  if (!files.allFilesExist()) return -1;
  const size_t count = static_cast<size_t>(files.size());
  std::vector<char> extracted(count, 0);
  auto dictionary = std::make_shared<TChunkDictionary>();
  TParallelTasks parallel(threadCount, count);
  std::vector<TWorkerScratch> scratch(static_cast<size_t>(parallel.size()));
  progressStart("chunks extracted", files.size());
  // When comparing, each document's chunks go straight into the study's dictionary, on the thread
  // that cut them, so that no document needs a vocabulary of its own.
  const std::vector<int> runs = files.textRuns(8 * parallel.size());
  parallel.run(
      runs.empty() ? 0 : runs.size() - 1,
      [&](size_t task, int worker) {
        TWorkerScratch& mine = scratch[static_cast<size_t>(worker)];
        for (int d = runs[task]; d < runs[task + 1]; ++d) {
          TDocument* document = files.document(d);
          extracted[static_cast<size_t>(d)] = numberChunks ? extractNumbered(document, dictionary, mine)
                                                           : extractCounted(document, mine.cutter) >= 0;
          // Its chunks are counted: the text and the look-up table are not needed any more.
          if (document != nullptr) {
            if (!keepWords) document->releaseText();
            if (!numberChunks) document->vocabulary()->dropLookup();
          }
        }
      },
      [&](size_t task) {
        for (int d = runs[task]; d < runs[task + 1]; ++d) {
          if (!extracted[static_cast<size_t>(d)]) {
            const std::string path = files.document(d)->fullPath();
            logWarning("warning_chunks_not_extracted", path);
            // Given as a warning although information entries govern it.
            logWarningUnderShowLog("file_removed_from_process", path);
          }
          progressAdvance();
        }
      });
  for (size_t i = count; i-- > 0;) {
    if (!extracted[i]) files.remove(static_cast<int>(i));
  }
  if (numberChunks) {
    std::vector<TDocument*> documents;
    for (int i = 0; i < files.size(); ++i) documents.push_back(files.document(i));
    finishNumbering(documents, *dictionary, threadCount);
  }
  progressEnd();
  return files.size();
}
