// Loading a document's text and saving its vocabulary file.
#include "documents/document.h"

#include <algorithm>

#include "base/memory.h"
#include "base/paths.h"
#include "base/parallel.h"
#include "base/reading.h"
#include "base/filestatus.h"
#include "context/logging.h"

TDocument::TDocument(TDocumentNames names, bool isTemplate)
    : vocabularyPtr(std::make_unique<TVocabulary>()), namesValue(std::move(names)), templateFlag(isTemplate) {}

void TDocument::setText(std::string value) {
  if (!value.empty()) textValue = std::move(value);
}

bool TDocument::fileExists() const { return pathExists(fullPath()); }

uint64_t largestDocument(uint64_t available) {
  return available == 0 ? UINT64_MAX : available / kBytesPerDocumentByte;
}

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

bool TDocument::load(uint64_t largest, const TDocumentReading& reading) {
  return report(read(largest == 0 ? largestDocument(availableMemory()) : largest, reading));
}

TDocumentRead TDocument::read(uint64_t largest, const TDocumentReading& reading) {
  if (fileName().empty() || directory().empty()) {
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
  if (fileName().empty() || directory().empty()) return false;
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
  return vocabularyPtr->saveToFile(claimOutput(joinPath(directory, namesValue.vocabularyFile()))) >= 0;
}
