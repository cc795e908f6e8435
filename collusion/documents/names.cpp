// The names of a document, made once from what its listing gave.
#include "documents/names.h"

#include <string_view>

#include "base/paths.h"

TDocumentNames::TDocumentNames(const std::string& fileName, const std::string& directory) {
  setFileName(fileName);
  setDirectory(directory);
}

void TDocumentNames::setFileName(const std::string& value) {
  if (!value.empty()) fileNameText = value;
}

void TDocumentNames::setDirectory(const std::string& value) {
  if (!value.empty()) directoryText = value;
}

std::string TDocumentNames::path() const { return joinPath(directoryText, fileNameText); }

std::string TDocumentNames::shown() const {
  std::string name = studentText.empty() ? given() : studentText;
  if (archivedFlag) name.append(" (archived)");
  return name;
}

std::string TDocumentNames::output() const {
  if (studentText.empty()) return fileNameText;
  const size_t dot = fileNameText.find_last_of('.');
  std::string name = studentText + (dot == std::string::npos ? "." + fileNameText : fileNameText.substr(dot));
  const std::string_view forbidden = "<>:\"/\\|?*";
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || forbidden.find(c) != std::string_view::npos) c = '_';
  }
  return name;
}

std::string TDocumentNames::vocabularyFile() const {
  // A name without a dot keeps its whole name, so that its vocabulary is written all the same.
  return nameBeforeLastDot(output()) + ".voc";
}
