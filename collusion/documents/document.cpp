// Loading a document's text and saving its vocabulary file.
#include "documents/document.h"

#include <algorithm>

#include "base/memory.h"
#include "base/paths.h"
#include "base/parallel.h"
#include "base/reading.h"
#include "base/filestatus.h"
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

std::string TDocument::displayName() const {
  std::string name = displayNameText.empty() ? givenPath() : displayNameText;
  if (archivedFlag) name.append(" (archived)");
  return name;
}

std::string TDocument::outputName() const {
  if (displayNameText.empty()) return fileNameText;
  const size_t dot = fileNameText.find_last_of('.');
  std::string name = displayNameText + (dot == std::string::npos ? "." + fileNameText : fileNameText.substr(dot));
  const std::string_view forbidden = "<>:\"/\\|?*";
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || forbidden.find(c) != std::string_view::npos) c = '_';
  }
  return name;
}

std::string TDocument::fullPath() const { return joinPath(directoryText, fileNameText); }

bool TDocument::fileExists() const { return pathExists(fullPath()); }

uint64_t largestDocument(uint64_t available) {
  return available == 0 ? UINT64_MAX : available / kBytesPerDocumentByte;
}

bool TDocument::load() { return load(largestDocument(availableMemory()), TDocumentReading()); }

TDocumentRead readDocumentText(const std::string& path, const TDocumentReading& reading, uint64_t largest,
                               std::string& text) {
  TDocumentRead result;
  text.clear();
  std::string bytes;
  result.status = readFileBytes(path, bytes, largest);
  if (result.status != TReadStatus::read) return result;
  result.format = detectFormat(path, bytes);
  if (bytes.empty()) result.format = TDocumentFormat::text;
  if (result.format == TDocumentFormat::text) {
    // Decoded before the line rule: in UTF-16 a CR byte before an LF byte may be half of a character.
    text = reading.encoding == TTextEncoding::bytes ? std::move(bytes) : decodeText(bytes, reading.encoding);
    toLineText(text);
  } else if (!formattedText(result.format, path, bytes, reading.readers, largest, text, result.error)) {
    return result;
  }
  result.empty = text.empty();
  return result;
}

bool TDocument::load(uint64_t largest, const TDocumentReading& reading) { return report(read(largest, reading)); }

TDocumentRead TDocument::read(uint64_t largest, const TDocumentReading& reading) {
  if (fileNameText.empty() || directoryText.empty()) {
    TDocumentRead result;
    result.status = TReadStatus::missing;
    result.empty = true;
    return result;
  }
  // Named before it is read: a document the process cannot hold would otherwise end the run, or
  // have the system end it without a word.
  return readDocumentText(fullPath(), reading, largest, textValue);
}

bool TDocument::report(const TDocumentRead& result) const {
  if (fileNameText.empty() || directoryText.empty()) return false;
  switch (result.status) {
    case TReadStatus::read:
      break;
    case TReadStatus::missing:
      logWarning("warning_file_not_found", fullPath());
      return false;
    case TReadStatus::notReadable:
      logWarning("warning_file_not_readable", fullPath());
      return false;
    case TReadStatus::notRegular:
      // A folder reads as missing, the warning callers of the log know for it; pipes and devices are
      // named for what they are.
      logWarning(isDirectory(fullPath()) ? "warning_file_not_found" : "warning_file_not_regular", fullPath());
      return false;
    case TReadStatus::tooLarge:
      logWarning("warning_file_too_large", fullPath());
      return false;
  }
  if (!result.error.empty()) {
    logWarning("warning_document_not_readable",
               fullPath() + " (" + formatName(result.format) + ": " + result.error + ")");
    return false;
  }
  if (!result.empty) return true;
  logWarning("warning_empty_File", fullPath());
  return false;
}

bool TDocument::saveVocabulary(const std::string& directory) const {
  if (directory.empty()) return false;
  if (dictionary) return saveVocabulary(directory, chunkRecords());
  return vocabularyPtr->saveToFile(claimOutput(vocabularyPath(directory))) >= 0;
}

bool TDocument::saveVocabulary(const std::string& directory,
                               const std::vector<std::pair<std::string_view, int32_t>>& records) const {
  if (directory.empty()) return false;
  return saveChunkCounts(claimOutput(vocabularyPath(directory)), records) >= 0;
}

std::string TDocument::vocabularyPath(const std::string& directory) const {
  // A name without a dot keeps its whole name, so that its vocabulary is written all the same.
  return joinPath(directory, nameBeforeLastDot(outputName()) + ".voc");
}

std::vector<std::pair<std::string_view, int32_t>> TDocument::chunkRecords() const {
  std::vector<std::pair<std::string_view, int32_t>> records;
  if (!dictionary) return records;
  records.reserve(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) records.emplace_back(dictionary->chunk(ids[i]), counts[i]);
  return records;
}

void TDocument::setSharedChunks(std::vector<uint32_t> sortedIds, std::shared_ptr<const TChunkDictionary> shared) {
  ids = std::move(sortedIds);
  counts.assign(ids.size(), 1);
  countsPending = false;
  dictionary = std::move(shared);
}

void TDocument::setArchived(std::vector<uint32_t> sortedIds, int32_t outside,
                            std::shared_ptr<const TChunkDictionary> shared) {
  archivedFlag = true;
  ids = std::move(sortedIds);
  counts.assign(ids.size(), 1);
  countsPending = false;
  outsideChunks = outside;
  dictionary = std::move(shared);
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
  if (!countsPending) return;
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
}

void finishNumbering(const std::vector<TDocument*>& documents, TChunkDictionary& dictionary, int threads) {
  const std::vector<uint32_t> renumbered = dictionary.sortByBytes(threads);
  // A few documents per task: handing a task over costs more than renumbering a short document.
  const TParallelTasks parallel(threads, documents.size());
  const size_t tasks = std::min(documents.size(), 8 * static_cast<size_t>(parallel.size()));
  parallel.run(
      tasks,
      [&](size_t task, int) {
        const auto first = [&](size_t t) { return static_cast<size_t>(uint64_t{t} * documents.size() / tasks); };
        for (size_t d = first(task); d < first(task + 1); ++d) documents[d]->renumberChunks(renumbered);
      },
      [](size_t) {});
}

void TDocument::leaveOut(const std::vector<char>& leftOut) {
  comparedIds.clear();
  for (const uint32_t id : ids) {
    if (id >= leftOut.size() || leftOut[id] == 0) comparedIds.push_back(id);
  }
  leftOutAny = comparedIds.size() != ids.size();
  if (!leftOutAny) std::vector<uint32_t>().swap(comparedIds);
}
