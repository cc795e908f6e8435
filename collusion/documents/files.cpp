// Building the document set from the configuration, loading it and saving its vocabularies.
#include "documents/files.h"

#include <algorithm>

#include "base/memory.h"
#include "base/text.h"
#include "base/textfile.h"
#include "context/logging.h"

void TFiles::configure(const TConfig& config) {
  dirVocabularies = config.dirVocabularies;
  collusionMode = config.collusionMode;
}

namespace {

// The number of a "fileN" key as addFiles looks it up, or 0 for any other key.
int32_t fileNumber(const std::string& key) {
  const std::string digits = key.substr(4);
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return 0;
  int32_t number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

// Entries numbered after the missing one are never read: say which, so that a gap is not silent.
void warnAboutEntriesAfterGap(const TKeyValueFile& store, int32_t missing) {
  std::string ignored;
  int listed = 0;
  int more = 0;
  for (const std::string& key : store.keysStartingWith("file")) {
    if (fileNumber(key) <= missing) continue;
    if (listed == 5) {
      ++more;
      continue;
    }
    ignored += (listed++ == 0 ? "" : ", ") + key;
  }
  if (listed == 0) return;
  if (more > 0) ignored += " and " + intToText(more) + " more";
  logWarning("warning_files_after_gap", "file" + intToText(missing) + "; ignored: " + ignored);
}

}  // namespace

TDocument* TFiles::document(int index) const {
  if (index < 0 || index >= size()) return nullptr;
  return documents[static_cast<size_t>(index)].get();
}

std::vector<std::unique_ptr<TDocument>> TFiles::takeTemplates() {
  std::vector<std::unique_ptr<TDocument>> templates;
  std::vector<std::unique_ptr<TDocument>> kept;
  for (std::unique_ptr<TDocument>& document : documents) {
    (document->isTemplate() ? templates : kept).push_back(std::move(document));
  }
  documents.swap(kept);
  return templates;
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
    if (value.empty()) {
      warnAboutEntriesAfterGap(store, n);
      return added;
    }
    const size_t split = value.find_last_of("/\\");
    if (split == std::string::npos) {
      logWarning("warning_file_not_added", value);
      continue;
    }
    if (addFile(value.substr(split + 1), value.substr(0, split)) == 0) {
      documents.back()->setGivenPath(value);
      ++added;
    } else {
      logWarning("warning_file_not_added", value);
    }
  }
}

int TFiles::loadFiles() {
  // Kept documents move down over the failed ones in one pass: a million failures cost a million
  // steps, not a million erasures from the front.
  size_t kept = 0;
  // Asked once: the system's figure costs a file read.
  const uint64_t largest = largestDocument(availableMemory());
  for (auto& document : documents) {
    if (!document->load(largest)) {
      logInfo("log_file_removed_from_process", document->fullPath());
      document.reset();
      continue;
    }
    documents[kept++] = std::move(document);
  }
  documents.resize(kept);
  if (size() == 0) {
    logWarning("error_files_not_loaded");
    return 0;
  }
  logInfo("log_files_loaded", "", true);
  // The study ends without a pair and would otherwise not say why.
  if (size() == 1 && collusionMode != 1) logWarning("warning_no_pair", documents.front()->fullPath());
  return size();
}

bool TFiles::allFilesExist() const {
  for (const auto& document : documents) {
    if (!document->fileExists()) return false;
  }
  return true;
}

std::vector<int> TFiles::textRuns(int parts) const {
  std::vector<int> starts;
  if (documents.empty()) return starts;
  uint64_t total = 0;
  for (const auto& document : documents) total += document->text().size();
  const uint64_t divisor = static_cast<uint64_t>(parts < 1 ? 1 : parts);
  const uint64_t share = std::max<uint64_t>(1, (total + divisor - 1) / divisor);
  uint64_t filled = share;  // a run starts with the first document
  for (int i = 0; i < size(); ++i) {
    if (filled >= share) {
      starts.push_back(i);
      filled = 0;
    }
    filled += documents[static_cast<size_t>(i)]->text().size();
  }
  starts.push_back(size());
  return starts;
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
