// Word n-grams of every document: one pass over the text, every chunk a view into one copy of its words.
#include "grams/extract.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/threadpool.h"
#include "context/logging.h"
#include "context/progress.h"

namespace {

// The bytes that separate words, as a table: one load per byte of the text.
constexpr std::array<bool, 256> whiteSpace = [] {
  std::array<bool, 256> table{};
  for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[c] = true;
  return table;
}();

bool isWhiteSpace(char c) { return whiteSpace[static_cast<unsigned char>(c)]; }

}  // namespace

void TChunkCutter::cut(std::string_view text, size_t size) {
  // The words joined by single spaces: every chunk is then one substring of it, copied nowhere.
  words.clear();
  starts.clear();
  chunks.clear();
  words.reserve(text.size());
  for (size_t position = 0;;) {
    while (position < text.size() && isWhiteSpace(text[position])) ++position;
    if (position == text.size()) break;
    const size_t start = position;
    while (position < text.size() && !isWhiteSpace(text[position])) ++position;
    if (!words.empty()) words += ' ';
    starts.push_back(words.size());
    words.append(text, start, position - start);
  }
  if (starts.empty() || size == 0) return;
  // A text shorter than one window gives that one chunk and no more.
  const size_t count = starts.size() < size ? 1 : starts.size() - size + 1;
  chunks.reserve(count);
  for (size_t first = 0; first < count; ++first) {
    const size_t last = first + size;  // the word after the chunk, if any
    const size_t end = last < starts.size() ? starts[last] - 1 : words.size();
    chunks.push_back(std::string_view(words).substr(starts[first], end - starts[first]));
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
  for (const std::string_view chunk : cutter.chunks) document->addChunk(chunk);
  return document->chunkCount();
}

bool TExtractGrams::extractNumbered(TDocument* document, const std::shared_ptr<TChunkDictionary>& dictionary,
                                    TWorkerScratch& scratch) const {
  if (document == nullptr || document->text().empty()) return false;
  scratch.cutter.cut(document->text(), gramsSize > 0 ? static_cast<size_t>(gramsSize) : 0);
  const std::vector<std::string_view>& chunks = scratch.cutter.chunks;
  scratch.hashes.resize(chunks.size());
  for (size_t i = 0; i < chunks.size(); ++i) scratch.hashes[i] = TVocabulary::hashOf(chunks[i]);
  dictionary->addAll(chunks, scratch.hashes, scratch.numbers);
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
