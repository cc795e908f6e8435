// Word n-grams of every document: one pass over the text, one reused chunk buffer, one count each.
#include "grams/extract.h"

#include <string>
#include <string_view>
#include <vector>

#include "base/threadpool.h"
#include "context/logging.h"
#include "context/progress.h"

namespace {

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The words of a text in order, as views into it.
class TWordReader {
 public:
  explicit TWordReader(std::string_view text) : text(text) {}

  bool next(std::string_view& word) {
    while (position < text.size() && isWhiteSpace(text[position])) ++position;
    if (position == text.size()) return false;
    const size_t start = position;
    while (position < text.size() && !isWhiteSpace(text[position])) ++position;
    word = text.substr(start, position - start);
    return true;
  }

 private:
  std::string_view text;
  size_t position = 0;
};

}  // namespace

void TExtractGrams::configure(const TConfig& config) {
  gramsSize = config.gramsSize;
  threadCount = config.threads;
  numberChunks = config.collusionMode != 1;
}

int32_t TExtractGrams::extractDocument(TDocument* document) const {
  if (document == nullptr || document->text().empty()) return -1;
  if (gramsSize <= 0) return document->chunkCount();
  const size_t size = static_cast<size_t>(gramsSize);
  TWordReader words(document->text());
  // A ring of the last `size` words; `first` is the oldest once the ring is full.
  std::vector<std::string_view> window;
  std::string_view word;
  while (window.size() < size && words.next(word)) window.push_back(word);
  if (window.empty()) return document->chunkCount();
  size_t first = 0;
  std::string chunk;
  for (;;) {
    chunk.clear();
    for (size_t k = 0; k < window.size(); ++k) {
      if (k > 0) chunk += ' ';
      chunk += window[(first + k) % window.size()];
    }
    document->addChunk(chunk);
    // A text shorter than one window gives that one chunk and no more.
    if (window.size() < size || !words.next(word)) break;
    window[first] = word;
    first = (first + 1) % size;
  }
  return document->chunkCount();
}

int32_t TExtractGrams::extractAll(TFiles& files) {
  if (!files.allFilesExist()) return -1;
  const size_t count = static_cast<size_t>(files.size());
  std::vector<char> extracted(count, 0);
  auto dictionary = std::make_shared<TChunkDictionary>();
  TThreadPool pool(threadCount);
  progressStart("chunks extracted", files.size());
  // Each document's chunks go into the study's dictionary as soon as it is done, so that only a
  // few documents' vocabularies exist at once.
  pool.run(
      count,
      [&](size_t task, int) { extracted[task] = extractDocument(files.document(static_cast<int>(task))) >= 0; },
      [&](size_t task) {
        TDocument* document = files.document(static_cast<int>(task));
        if (extracted[task]) {
          if (numberChunks) document->internChunks(dictionary);
        } else {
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
