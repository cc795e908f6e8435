// Loading a document's text and saving its vocabulary file.
#include "documents/document.h"

#include "base/paths.h"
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
  if (!readTextFileIfPresent(fullPath(), read)) {
    logWarning("warning_file_not_found", fullPath());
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
  return vocabularyPtr->saveToFile(path) >= 0;
}
