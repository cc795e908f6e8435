// One input document: what it is called, its text and its own vocabulary.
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
#include "documents/names.h"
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
  TDocument(const std::string& fileName, const std::string& directory) : TDocument(TDocumentNames(fileName, directory)) {}
  // One listed with its names; a template only says which chunks to leave out of the others' sets.
  explicit TDocument(TDocumentNames names, bool isTemplate = false);

  // Its own count of each chunk, for a study that writes vocabularies only; a comparing study
  // numbers its chunks in the study's dictionary instead (TChunkSets), and this stays empty.
  TVocabulary* vocabulary() const { return vocabularyPtr.get(); }
  int32_t chunkCount() const { return vocabularyPtr->chunkCount(); }

  const TDocumentNames& names() const { return namesValue; }
  // Set when it is listed (and by the tests of what shows names).
  TDocumentNames& names() { return namesValue; }
  std::string fileName() const { return namesValue.fileName(); }
  std::string directory() const { return namesValue.directory(); }
  // directory, separator, file name
  std::string fullPath() const { return namesValue.path(); }
  bool fileExists() const;
  bool isTemplate() const { return templateFlag; }

  // As read, then as preprocessed, then, where the archive keeps it, as the words cut (empty once
  // cut otherwise).
  const std::string& text() const { return textValue; }
  void setText(std::string value);
  // The text for the stages that rewrite it in place (preprocessing, extraction): a copy would
  // double a large document's memory.
  std::string& mutableText() { return textValue; }

  // True when the file was read and is not empty; warns "warning_file_not_found" or
  // "warning_empty_File" otherwise, and "warning_file_too_large" for a file of more than largest
  // bytes (0: the largest the memory the process can get allows), which is not read.
  bool load(uint64_t largest = 0, const TDocumentReading& reading = TDocumentReading());
  // load in two halves: read may run on any thread; report logs its warnings, in document order,
  // and says whether the document was read.
  TDocumentRead read(uint64_t largest, const TDocumentReading& reading);
  bool report(const TDocumentRead& result) const;
  // Writes its vocabulary as names().vocabularyFile() in directory; false for an empty directory or
  // a failed write.
  bool saveVocabulary(const std::string& directory) const;

 private:
  std::unique_ptr<TVocabulary> vocabularyPtr;
  TDocumentNames namesValue;
  std::string textValue;
  bool templateFlag = false;
};

// A run peaks at about this many bytes of memory per byte of its largest document (natural text,
// 64-bit; measured with scripts/bench_study.sh's large-document step): the text, its preprocessing
// and its chunk counts. Text of mostly distinct chunks needs more.
inline constexpr uint64_t kBytesPerDocumentByte = 4;
// The largest document a run can take on with available bytes of memory (0 when unknown: then
// every document is tried).
uint64_t largestDocument(uint64_t available);
