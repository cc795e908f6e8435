// Loading a document's text and saving its vocabulary file.
#include "documents/document.h"

#include <algorithm>

#include "base/paths.h"
#include "base/threadpool.h"
#include "base/textfile.h"
#include "context/logging.h"

TDocument::TDocument(const std::string& fileName, const std::string& directory)
    : vocabularyPtr(std::make_unique<TVocabulary>()) {
  setFileName(fileName);
  setDirectory(directory);
}

void TDocument::setFileName(const std::string& value) {
  if (!value.empty()) fileNameText = value;
}

void TDocument::setDirectory(const std::string& value) {
  if (!value.empty()) directoryText = value;
}

void TDocument::setText(std::string value) {
  if (!value.empty()) textValue = std::move(value);
}

std::string TDocument::fullPath() const { return joinPath(directoryText, fileNameText); }

bool TDocument::fileExists() const { return pathExists(fullPath()); }

void TDocument::addChunk(std::string_view chunk) { vocabularyPtr->addChunk(chunk); }

int32_t TDocument::countCommonChunks(const TVocabulary& other, TVocabulary& common) const {
  if (!vocabularyPtr) return 0;
  return vocabularyPtr->intersect(other, common);
}

bool TDocument::load() {
  if (fileNameText.empty() || directoryText.empty()) return false;
  std::string read;
  switch (readTextFileWithStatus(fullPath(), read)) {
    case TReadStatus::read:
      break;
    case TReadStatus::missing:
      logWarning("warning_file_not_found", fullPath());
      return false;
    case TReadStatus::notReadable:
      logWarning("warning_file_not_readable", fullPath());
      return false;
    case TReadStatus::notRegular:
      // A folder reads as missing, as it always has; pipes and devices are named for what they are.
      logWarning(isDirectory(fullPath()) ? "warning_file_not_found" : "warning_file_not_regular", fullPath());
      return false;
    case TReadStatus::tooLarge:
      logWarning("warning_file_too_large", fullPath());
      return false;
  }
  textValue = std::move(read);
  if (!textValue.empty()) return true;
  logWarning("warning_empty_File", fullPath());
  return false;
}

bool TDocument::saveVocabulary(const std::string& directory) const {
  if (directory.empty()) return false;
  // A name without a dot keeps its whole name, so that its vocabulary is written all the same.
  const std::string path = claimOutput(joinPath(directory, nameBeforeLastDot(fileNameText) + ".voc"));
  if (!dictionary) return vocabularyPtr->saveToFile(path) >= 0;
  std::vector<std::pair<std::string_view, int32_t>> records;
  records.reserve(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) records.emplace_back(dictionary->chunk(ids[i]), counts[i]);
  return saveChunkCounts(path, records) >= 0;
}

void TDocument::internChunks(const std::shared_ptr<TChunkDictionary>& shared) {
  ids.clear();
  counts.clear();
  if (vocabularyPtr) {
    ids.reserve(static_cast<size_t>(vocabularyPtr->chunkCount()));
    counts.reserve(ids.capacity());
    vocabularyPtr->forEach([&](std::string_view chunk, int32_t count) {
      ids.push_back(shared->add(chunk));
      counts.push_back(count);
    });
    vocabularyPtr->clear();
  }
  dictionary = shared;
}

void TDocument::takeChunkNumbers(std::vector<uint32_t>& occurrences,
                                 const std::shared_ptr<TChunkDictionary>& shared) {
  // Counted when renumbered, so that the numbers are sorted once.
  ids.swap(occurrences);
  counts.clear();
  countsPending = true;
  if (vocabularyPtr) vocabularyPtr->clear();
  dictionary = shared;
}

void TDocument::renumberChunks(const std::vector<uint32_t>& renumbered) {
  if (countsPending) {
    // Made aside and swapped in at the end, so that running out of memory leaves the document as it was.
    std::vector<uint32_t> mapped(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) mapped[i] = renumbered[ids[i]];
    std::sort(mapped.begin(), mapped.end());
    size_t distinct = 0;
    for (size_t i = 0; i < mapped.size(); ++i) distinct += i == 0 || mapped[i] != mapped[i - 1];
    // Exactly sized: a study holds thousands of these at once.
    std::vector<uint32_t> distinctIds(distinct);
    std::vector<int32_t> distinctCounts(distinct);
    for (size_t i = 0, d = 0; i < mapped.size(); ++d) {
      size_t end = i + 1;
      while (end < mapped.size() && mapped[end] == mapped[i]) ++end;
      distinctIds[d] = mapped[i];
      distinctCounts[d] = static_cast<int32_t>(end - i);
      i = end;
    }
    ids.swap(distinctIds);
    counts.swap(distinctCounts);
    countsPending = false;
    return;
  }
  std::vector<uint64_t> pairs(ids.size());  // new number above, place below: one sort moves both
  for (size_t i = 0; i < ids.size(); ++i) pairs[i] = (uint64_t{renumbered[ids[i]]} << 32) | i;
  std::sort(pairs.begin(), pairs.end());
  std::vector<int32_t> sortedCounts(counts.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    ids[i] = static_cast<uint32_t>(pairs[i] >> 32);
    sortedCounts[i] = counts[pairs[i] & 0xffffffffu];
  }
  counts.swap(sortedCounts);
}

void finishNumbering(const std::vector<TDocument*>& documents, TChunkDictionary& dictionary, int threads) {
  const std::vector<uint32_t> renumbered = dictionary.sortByBytes(threads);
  TThreadPool(threads).run(
      documents.size(), [&](size_t task, int) { documents[task]->renumberChunks(renumbered); }, [](size_t) {});
}

void numberChunks(const std::vector<TDocument*>& documents, int threads) {
  std::vector<TDocument*> pending;
  auto dictionary = std::make_shared<TChunkDictionary>();
  for (TDocument* document : documents) {
    if (document->hasChunkIds()) continue;
    document->internChunks(dictionary);
    pending.push_back(document);
  }
  finishNumbering(pending, *dictionary, threads);
}
