// One input document: where its file lies, its text and its vocabulary.
#pragma once

#include <memory>
#include <string>

#include "vocabulary/vocabulary.h"

class TDocument {
 public:
  TDocument(const std::string& fileName, const std::string& directory);

  TVocabulary* vocabulary() const { return vocabularyPtr.get(); }
  int32_t chunkCount() const { return vocabularyPtr ? vocabularyPtr->chunkCount() : 0; }
  std::string fileName() const { return fileNameText; }
  std::string directory() const { return directoryText; }
  const std::string& text() const { return textValue; }
  // The setters ignore an empty value.
  void setFileName(const std::string& value);
  void setDirectory(const std::string& value);
  void setText(std::string value);
  // directory, separator, file name
  std::string fullPath() const;
  // The fileN entry exactly as the configuration gave it; fullPath() when set otherwise.
  std::string givenPath() const { return givenPathText.empty() ? fullPath() : givenPathText; }
  void setGivenPath(const std::string& value) { givenPathText = value; }
  bool fileExists() const;
  void addChunk(std::string_view chunk);
  // Shared chunks of this document's vocabulary and other, collected into common.
  int32_t countCommonChunks(const TVocabulary& other, TVocabulary& common) const;

  // True when the file was read and is not empty; warns "warning_file_not_found" or
  // "warning_empty_File" otherwise.
  bool load();
  // Writes "<name before the last dot>.voc" (or "<whole name>.voc") into directory; false for an
  // empty directory or a failed write.
  bool saveVocabulary(const std::string& directory) const;

 private:
  std::unique_ptr<TVocabulary> vocabularyPtr;
  std::string fileNameText;
  std::string directoryText;
  std::string textValue;
  std::string givenPathText;
};
