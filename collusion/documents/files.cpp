// Building the document set from the configuration, loading it and saving its vocabularies.
#include "documents/files.h"

#include "base/text.h"
#include "base/textfile.h"
#include "context/logging.h"

void TFiles::configure(const TConfig& config) { dirVocabularies = config.dirVocabularies; }

TDocument* TFiles::document(int index) const {
  if (index < 0 || index >= size()) return nullptr;
  return documents[static_cast<size_t>(index)].get();
}

bool TFiles::remove(int index) {
  if (index < 0 || index >= size()) return false;
  documents.erase(documents.begin() + index);
  return true;
}

int TFiles::addFile(const std::string& fileName, const std::string& directory) {
  if (fileName.empty() || directory.empty()) return -1;
  documents.push_back(std::make_unique<TDocument>(fileName, directory));
  return 0;
}

int TFiles::addFiles(TKeyValueFile& store) {
  if (store.count() == 0) return -1;
  int added = 0;
  for (int32_t n = 1;; ++n) {
    const std::string value = store.lookup("file" + intToText(n));
    if (value.empty()) return added;
    const size_t split = value.find_last_of("/\\");
    if (split == std::string::npos) continue;
    if (addFile(value.substr(split + 1), value.substr(0, split)) == 0) {
      documents.back()->setGivenPath(value);
      ++added;
    } else {
      logWarning("warning_file_not_added", value);
    }
  }
}

int TFiles::loadFiles() {
  int i = 0;
  while (i < size()) {
    if (documents[static_cast<size_t>(i)]->load()) {
      ++i;
      continue;
    }
    const std::string path = documents[static_cast<size_t>(i)]->fullPath();
    remove(i);
    logInfo("log_file_removed_from_process", path);
  }
  if (size() == 0) {
    logWarning("error_files_not_loaded");
    return 0;
  }
  logInfo("log_files_loaded", "", true);
  return size();
}

bool TFiles::allFilesExist() const {
  for (const auto& document : documents) {
    if (!document->fileExists()) return false;
  }
  return true;
}

int TFiles::saveVocabularies() {
  if (dirVocabularies.empty()) return -1;
  int saved = 0;
  for (const auto& document : documents) {
    if (document->saveVocabulary(dirVocabularies)) {
      ++saved;
    } else {
      logWarning("warning_vocabulary_not_saved", document->fullPath());
    }
  }
  return saved;
}
