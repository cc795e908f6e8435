// One input document: where its file lies, its text and its vocabulary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/reading.h"
#include "formats/formats.h"
#include "unicode/unicode.h"
#include "vocabulary/chunkdictionary.h"
#include "vocabulary/vocabulary.h"

// How documents' files become their texts.
struct TDocumentReading {
  TTextEncoding encoding = TTextEncoding::bytes;
  TFormatReaders readers;
};

// Why a document's text was or was not had.
struct TDocumentRead {
  TReadStatus status = TReadStatus::read;
  TDocumentFormat format = TDocumentFormat::text;
  std::string error;  // why a document in a format of its own could not be read; empty else
  bool empty = false;
};

// The text of the document at path (named name, for its extension): a plain text file by the line
// rule, decoded by reading.encoding; a document in a format of its own (detectFormat) as its
// reader gives it. A file of more than largest bytes is not read.
TDocumentRead readDocumentText(const std::string& path, const TDocumentReading& reading, uint64_t largest,
                               std::string& text);

class TDocument {
 public:
  TDocument(const std::string& fileName, const std::string& directory);

  // Empty once the chunks are numbered (takeChunkNumbers).
  TVocabulary* vocabulary() const { return vocabularyPtr.get(); }
  int32_t chunkCount() const {
    if (dictionary) return static_cast<int32_t>(ids.size()) + outsideChunks;
    return vocabularyPtr ? vocabularyPtr->chunkCount() : 0;
  }
  std::string fileName() const { return fileNameText; }
  std::string directory() const { return directoryText; }
  const std::string& text() const { return textValue; }
  // The setters ignore an empty value.
  void setFileName(const std::string& value);
  void setDirectory(const std::string& value);
  void setText(std::string value);
  // The text for the stages that rewrite it in place (preprocessing, extraction): a copy would
  // double a large document's memory.
  std::string& mutableText() { return textValue; }
  // Frees the text once its chunks are extracted.
  void releaseText() { std::string().swap(textValue); }
  // directory, separator, file name
  std::string fullPath() const;
  // The fileN entry exactly as the configuration gave it; fullPath() when set otherwise.
  std::string givenPath() const { return givenPathText.empty() ? fullPath() : givenPathText; }
  void setGivenPath(const std::string& value) { givenPathText = value; }
  // The name the archive keeps it under: the fileN entry, or for a document from a folder of
  // submissions the folder with its path below it, so that every year's "alice/essay.txt" differs.
  std::string archiveName() const { return archiveNameText.empty() ? givenPath() : archiveNameText; }
  void setArchiveName(const std::string& value) { archiveNameText = value; }
  // The name a person reads: the student's when the document came from a folder of submissions,
  // else givenPath().
  // An archived document's is marked as such.
  std::string displayName() const;
  void setDisplayName(const std::string& value) { displayNameText = value; }
  // The name its output files are named by: the student's with the file's extension when it has a
  // readable name (every student hands in "essay.txt"), else the file name. Characters no
  // Windows name may hold become "_".
  std::string outputName() const;
  // A document of an earlier year, from the archive: compared with the study's documents only, and
  // without files of its own. Its chunks are those the study's dictionary holds (ids, ascending)
  // and outside more that no document of the study has, which only count.
  bool isArchived() const { return archivedFlag; }
  void setArchived(std::vector<uint32_t> sortedIds, int32_t outside, std::shared_ptr<const TChunkDictionary> shared);
  // What the pages show instead of reading a file: an archived document's text, or its shared chunks.
  const std::string& shownText() const { return shownTextValue; }
  void setShownText(std::string value) { shownTextValue = std::move(value); }
  // The text as read, kept for the archive while preprocessing rewrites text().
  const std::string& keptText() const { return keptTextValue; }
  void setKeptText(std::string value) { keptTextValue = std::move(value); }
  // The dictionary its chunks are numbered in, for documents numbered alongside.
  const std::shared_ptr<const TChunkDictionary>& sharedDictionary() const { return dictionary; }
  // Only says which chunks to leave out of the others' sets; never compared.
  bool isTemplate() const { return templateFlag; }
  void setTemplate(bool value) { templateFlag = value; }
  bool fileExists() const;
  // One more occurrence of chunk in the document's own vocabulary; hash is its TVocabulary::hashOf.
  void addChunk(std::string_view chunk, uint64_t hash) { vocabularyPtr->addHashed(chunk, hash); }
  void addChunk(std::string_view chunk) { addChunk(chunk, TVocabulary::hashOf(chunk)); }

  // Keeps the numbers in shared of the document's chunks, given one per occurrence in any order
  // (occurrences gets a vector back to reuse); once renumberChunks has run, the document holds its
  // distinct chunks' numbers ascending with their counts (chunkCount means nothing before). The
  // vocabulary stays empty.
  void takeChunkNumbers(std::vector<uint32_t>& occurrences, const std::shared_ptr<TChunkDictionary>& shared);
  // After the dictionary's sortByBytes: the numbers become the new ones, in ascending order.
  void renumberChunks(const std::vector<uint32_t>& renumbered);
  bool hasChunkIds() const { return dictionary != nullptr; }
  // The chunks' numbers, ascending once renumbered.
  const std::vector<uint32_t>& chunkIds() const { return ids; }
  const TChunkDictionary* chunkDictionary() const { return dictionary.get(); }
  // The chunks a comparison sees: chunkIds() without those left out (leaveOut), ascending.
  const std::vector<uint32_t>& comparedChunkIds() const { return leftOutAny ? comparedIds : ids; }
  int32_t comparedChunkCount() const { return static_cast<int32_t>(comparedChunkIds().size()) + outsideChunks; }
  // Leaves out of comparisons the numbered chunks whose byte in leftOut is non-zero (numbers past
  // its end stay); the vocabulary file stays whole. Once renumbered.
  void leaveOut(const std::vector<char>& leftOut);

  // True when the file was read and is not empty; warns "warning_file_not_found" or
  // "warning_empty_File" otherwise, and "warning_file_too_large" for a file of more than largest
  // bytes, which is not read; load() takes the largest the memory the process can get allows.
  bool load(uint64_t largest, const TDocumentReading& reading = TDocumentReading());
  bool load();
  // load in two halves: read may run on any thread; report logs its warnings, in document order,
  // and says whether the document was read.
  TDocumentRead read(uint64_t largest, const TDocumentReading& reading);
  bool report(const TDocumentRead& result) const;
  // Writes "<name before the last dot>.voc" (or "<whole name>.voc") into directory; false for an
  // empty directory or a failed write.
  bool saveVocabulary(const std::string& directory) const;
  // The same from its chunk records (chunkRecords()) made elsewhere: a cluster run's process 0
  // writes the vocabularies of documents other processes cut.
  bool saveVocabulary(const std::string& directory,
                      const std::vector<std::pair<std::string_view, int32_t>>& records) const;
  // Its numbered chunks with their counts, as its vocabulary file lists them (in any order).
  std::vector<std::pair<std::string_view, int32_t>> chunkRecords() const;
  // Where the study's chunks were numbered elsewhere (a cluster run): the chunks it shares with the
  // partners it is reported with, numbered ascending in shared, which is all its pairs' shared
  // chunks need.
  void setSharedChunks(std::vector<uint32_t> sortedIds, std::shared_ptr<const TChunkDictionary> shared);

 private:
  // "<name before the last dot>.voc" (or "<whole name>.voc") in directory.
  std::string vocabularyPath(const std::string& directory) const;

  std::unique_ptr<TVocabulary> vocabularyPtr;
  std::string fileNameText;
  std::string directoryText;
  std::string textValue;
  std::string givenPathText;
  std::string archiveNameText;
  std::string displayNameText;
  bool templateFlag = false;
  bool archivedFlag = false;
  int32_t outsideChunks = 0;
  std::string shownTextValue;
  std::string keptTextValue;
  bool leftOutAny = false;
  std::vector<uint32_t> comparedIds;
  std::shared_ptr<const TChunkDictionary> dictionary;
  std::vector<uint32_t> ids;
  std::vector<int32_t> counts;
  bool countsPending = false;  // ids holds one number per occurrence, unsorted
};

// A run peaks at about this many bytes of memory per byte of its largest document (natural text,
// 64-bit; measured with scripts/bench_study.sh's large-document step): the text, its preprocessing
// and its chunk counts. Text of mostly distinct chunks needs more.
inline constexpr uint64_t kBytesPerDocumentByte = 4;
// The largest document a run can take on with available bytes of memory (0 when unknown: then
// every document is tried).
uint64_t largestDocument(uint64_t available);

// Sorts dictionary, to which every document in documents has added its chunks, and renumbers
// the documents' chunks.
void finishNumbering(const std::vector<TDocument*>& documents, TChunkDictionary& dictionary, int threads);
