// Word n-grams of every document: one pass over the text, every chunk a view into one copy of its words.
#include "grams/extract.h"

#include <string>
#include <string_view>
#include <vector>

#include "base/threadpool.h"
#include "base/words.h"
#include "context/logging.h"
#include "context/progress.h"

void TChunkCutter::cut(std::string_view text, size_t size) {
  words.clear();
  starts.clear();
  wordHashes.clear();
  chunks.clear();
  hashes.clear();
  words.reserve(text.size());
  forEachWord(text, [&](size_t begin, size_t end) {
    const std::string_view word = text.substr(begin, end - begin);
    if (!words.empty()) words += ' ';
    starts.push_back(words.size());
    words.append(word);
    wordHashes.push_back(wordHash(word));
  });
  const size_t count = windowCount(starts.size(), size);
  const size_t length = windowLength(starts.size(), size);
  chunks.reserve(count);
  hashes.reserve(count);
  for (size_t first = 0; first < count; ++first) {
    const size_t last = first + length;  // the word after the chunk, if any
    const size_t end = last < starts.size() ? starts[last] - 1 : words.size();
    chunks.push_back(std::string_view(words).substr(starts[first], end - starts[first]));
    hashes.push_back(windowHash(wordHashes.data() + first, length));
  }
}

void TExtractGrams::configure(const TConfig& config) {
  gramsSize = config.gramsSize;
  threadCount = config.threads;
  numberChunks = config.collusionMode != 1;
}

int32_t TExtractGrams::extractDocument(TDocument* document) const {
  TChunkCutter cutter;
  return extractCounted(document, cutter);
}

int32_t TExtractGrams::extractCounted(TDocument* document, TChunkCutter& cutter) const {
  if (document == nullptr || document->text().empty()) return -1;
  if (gramsSize <= 0) return document->chunkCount();
  cutter.cut(document->text(), static_cast<size_t>(gramsSize));
  for (size_t i = 0; i < cutter.chunks.size(); ++i) document->addChunk(cutter.chunks[i], cutter.hashes[i]);
  return document->chunkCount();
}

bool TExtractGrams::extractNumbered(TDocument* document, const std::shared_ptr<TChunkDictionary>& dictionary,
                                    TWorkerScratch& scratch) const {
  if (document == nullptr || document->text().empty()) return false;
  scratch.cutter.cut(document->text(), gramsSize > 0 ? static_cast<size_t>(gramsSize) : 0);
  dictionary->addAll(scratch.cutter.chunks, scratch.cutter.hashes, scratch.numbers);
  document->takeChunkNumbers(scratch.numbers, dictionary);
  return true;
}

int32_t TExtractGrams::extractAll(TFiles& files) {
  if (!files.allFilesExist()) return -1;
  const size_t count = static_cast<size_t>(files.size());
  std::vector<char> extracted(count, 0);
  auto dictionary = std::make_shared<TChunkDictionary>();
  TThreadPool pool(threadCount);
  std::vector<TWorkerScratch> scratch(static_cast<size_t>(pool.size()));
  progressStart("chunks extracted", files.size());
  // When comparing, each document's chunks go straight into the study's dictionary, on the thread
  // that cut them, so that no document needs a vocabulary of its own.
  pool.run(
      count,
      [&](size_t task, int worker) {
        TDocument* document = files.document(static_cast<int>(task));
        TWorkerScratch& mine = scratch[static_cast<size_t>(worker)];
        extracted[task] = numberChunks ? extractNumbered(document, dictionary, mine)
                                       : extractCounted(document, mine.cutter) >= 0;
      },
      [&](size_t task) {
        TDocument* document = files.document(static_cast<int>(task));
        if (!extracted[task]) {
          const std::string path = document->fullPath();
          logWarning("warning_chunks_not_extracted", path);
          // Given as a warning although information entries govern it.
          logWarningUnderShowLog("file_removed_from_process", path);
        }
        progressAdvance();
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
