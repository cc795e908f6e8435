// Building the document set from the configuration, loading it and saving its vocabularies.
#include "documents/files.h"

#include <algorithm>

#include "base/folders.h"
#include "base/memory.h"
#include "base/parallel.h"
#include "base/paths.h"
#include "base/text.h"
#include "context/logging.h"

void TFiles::configure(const TConfig& config) {
  dirVocabularies = config.dirVocabularies;
  collusionMode = config.collusionMode;
  threads = config.threads;
  readingRule.encoding = config.textEncoding;
  readingRule.readers = formatReaders(config.pdfToText);
}

namespace {

// The number of a key of the list prefix1, prefix2, ... as addFiles looks it up, or 0 for any other key.
int32_t entryNumber(const std::string& key, const std::string& prefix) {
  const std::string digits = key.substr(prefix.size());
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return 0;
  int32_t number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

// Entries numbered after the missing one are never read: say which, so that a gap is not silent.
void warnAboutEntriesAfterGap(const TKeyValueFile& store, const std::string& prefix, int32_t missing) {
  std::string ignored;
  int listed = 0;
  int more = 0;
  for (const std::string& key : store.keysStartingWith(prefix)) {
    if (entryNumber(key, prefix) <= missing) continue;
    if (listed == 5) {
      ++more;
      continue;
    }
    ignored += (listed++ == 0 ? "" : ", ") + key;
  }
  if (listed == 0) return;
  if (more > 0) ignored += " and " + intToText(more) + " more";
  logWarning("warning_files_after_gap", prefix + intToText(missing) + "; ignored: " + ignored);
}

// Calls add with the values of prefix1, prefix2, ... up to the first missing number.
template <typename Add>
void forEachEntry(TKeyValueFile& store, const std::string& prefix, Add add) {
  for (int32_t n = 1;; ++n) {
    const std::string value = store.lookup(prefix + intToText(n));
    if (value.empty()) {
      warnAboutEntriesAfterGap(store, prefix, n);
      return;
    }
    add(value);
  }
}

bool isWordCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A submission folder's name without what the submission system appends to the student's name,
// "_<digits>_assignsubmission_<word>_"; the whole name when it has no such end or is nothing else.
std::string studentName(const std::string& folder) {
  static const std::string marker = "_assignsubmission_";
  if (folder.empty() || folder.back() != '_') return folder;
  size_t at = folder.size() - 1;
  while (at > 0 && isWordCharacter(folder[at - 1])) --at;
  if (at == folder.size() - 1 || at < marker.size() || folder.compare(at - marker.size(), marker.size(), marker) != 0) {
    return folder;
  }
  at -= marker.size();
  const size_t digitsEnd = at;
  while (at > 0 && folder[at - 1] >= '0' && folder[at - 1] <= '9') --at;
  if (at == digitsEnd || at < 2 || folder[at - 1] != '_') return folder;
  return folder.substr(0, at - 1);
}

bool isDocument(const std::unique_ptr<TDocument>& document) { return !document->isTemplate(); }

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

bool TFiles::addEntry(const std::string& value, bool isTemplate) {
  const size_t split = value.find_last_of("/\\");
  // A new key need not keep the document entries' old rule: a bare template is in the current folder.
  if (split == std::string::npos && isTemplate) return addNamed(value, ".", value, isTemplate);
  if (split == std::string::npos || !addNamed(value.substr(split + 1), value.substr(0, split), value, isTemplate)) {
    logWarning("warning_file_not_added", value);
    return false;
  }
  return true;
}

bool TFiles::addNamed(const std::string& fileName, const std::string& directory, const std::string& given,
                      bool isTemplate) {
  if (fileName.empty() || directory.empty()) return false;
  TDocumentNames names(fileName, directory);
  names.setGiven(given);
  documents.push_back(std::make_unique<TDocument>(std::move(names), isTemplate));
  return true;
}

int TFiles::addFolder(const std::string& folder) {
  const TFolderListing listing = regularFilesBelow(folder);
  if (listing.status != TFolderStatus::listed) {
    logWarning("warning_folder_not_found", folder);
    return 0;
  }
  for (const std::string& unlisted : listing.unlisted) logWarning("warning_folder_not_readable", unlisted);
  // A submission system gives each student a folder named after them with the student's file in it.
  // In byte order the paths of one subfolder lie together, so a second file there follows the first.
  bool bySubfolder = true;
  std::string previous;
  for (const TFoundFile& file : listing.files) {
    const size_t slash = file.relativePath.find('/');
    const std::string subfolder = slash == std::string::npos ? std::string() : file.relativePath.substr(0, slash);
    if (subfolder.empty() || file.relativePath.find('/', slash + 1) != std::string::npos || subfolder == previous) {
      bySubfolder = false;
      break;
    }
    previous = subfolder;
  }
  int added = 0;
  for (const TFoundFile& file : listing.files) {
    if (file.name.empty() || file.directory.empty()) continue;
    TDocumentNames names(file.name, file.directory);
    names.setGiven(file.relativePath);
    names.setArchive(names.path());
    if (bySubfolder) names.setStudent(studentName(file.relativePath.substr(0, file.relativePath.find('/'))));
    documents.push_back(std::make_unique<TDocument>(std::move(names)));
    ++added;
  }
  return added;
}

int TFiles::addFiles(TKeyValueFile& store) {
  if (store.count() == 0) return -1;
  int added = 0;
  forEachEntry(store, "file", [&](const std::string& value) { added += addEntry(value, false) ? 1 : 0; });
  forEachEntry(store, "folder", [&](const std::string& value) { added += addFolder(value); });
  forEachEntry(store, "templateFile", [&](const std::string& value) { addEntry(value, true); });
  return added;
}

int TFiles::loadFiles() {
  const int loaded = readAll();
  const auto first = std::find_if(documents.begin(), documents.end(), isDocument);
  reportLoaded(loaded, collusionMode, first != documents.end() ? first->get() : nullptr);
  return loaded;
}

void TFiles::reportLoaded(int loaded, int collusionMode, const TDocument* first) {
  if (loaded == 0) {
    logWarning("error_files_not_loaded");
    return;
  }
  logInfo("log_files_loaded", "", true);
  // The study ends without a pair and would otherwise not say why.
  if (loaded == 1 && collusionMode != 1) logWarning("warning_no_pair", first->fullPath());
}

void TFiles::keepRange(int first, int last) {
  first = std::clamp(first, 0, size());
  last = std::clamp(last, first, size());
  documents.erase(documents.begin() + last, documents.end());
  documents.erase(documents.begin(), documents.begin() + first);
}

int TFiles::readAll() {
  // Kept documents move down over the failed ones in one pass: a million failures cost a million
  // steps, not a million erasures from the front.
  size_t kept = 0;
  // Asked once: the system's figure costs a file read.
  const uint64_t largest = largestDocument(availableMemory());
  // Read on the run's threads (a word processor's document is unzipped and parsed), reported in
  // document order, so that the log reads the same whatever the threads.
  const TParallelTasks parallel(threads, documents.size());
  std::vector<TDocumentRead> results(documents.size());
  parallel.run(
      documents.size(), [&](size_t d, int) { results[d] = documents[d]->read(largest, readingRule); },
      [&](size_t d) {
        std::unique_ptr<TDocument>& document = documents[d];
        if (!document->report(results[d])) {
          logInfo("log_file_removed_from_process", document->fullPath());
          document.reset();
          return;
        }
        documents[kept++] = std::move(document);
      });
  documents.resize(kept);
  return static_cast<int>(std::count_if(documents.begin(), documents.end(), isDocument));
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

bool saveChunkRecords(const std::string& folder, const TDocument& document,
                      const std::vector<std::pair<std::string_view, int32_t>>& records) {
  return saveChunkCounts(claimOutput(joinPath(folder, document.names().vocabularyFile())), records) >= 0;
}

int TFiles::saveVocabularies(const TChunkSets* numbered) {
  if (dirVocabularies.empty()) return -1;
  int saved = 0;
  for (size_t d = 0; d < documents.size(); ++d) {
    const TDocument& document = *documents[d];
    if (document.names().archived()) continue;  // its vocabulary file was written the year it was handed in
    const bool written = numbered == nullptr ? document.saveVocabulary(dirVocabularies)
                                             : saveChunkRecords(dirVocabularies, document,
                                                                numbered->sets[d].records(*numbered->dictionary));
    if (written) {
      ++saved;
    } else {
      logWarning("warning_vocabulary_not_saved", document.fullPath());
    }
  }
  return saved;
}
