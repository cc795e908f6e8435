// The ordered, owning set of a study's documents.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/keyvaluefile.h"
#include "documents/document.h"
#include "vocabulary/chunksets.h"

// Writes document's vocabulary file in folder from its chunk records (in any order); false for a
// failed write.
bool saveChunkRecords(const std::string& folder, const TDocument& document,
                      const std::vector<std::pair<std::string_view, int32_t>>& records);

class TFiles {
 public:
  // Takes the vocabularies folder and the mode.
  void configure(const TConfig& config);
  int size() const { return static_cast<int>(documents.size()); }
  // None for an index outside 0 .. size - 1.
  TDocument* document(int index) const;
  // Appends a document made elsewhere (an archived one).
  void addDocument(std::unique_ptr<TDocument> document) { documents.push_back(std::move(document)); }
  // Destroys the document at index; later ones move up. False for an index out of range.
  bool remove(int index);
  // 0 after appending; -1 and nothing added when either text is empty.
  int addFile(const std::string& fileName, const std::string& directory);
  // One document per file1, file2, ... up to the first missing key, then one per regular file below
  // folder1, folder2, ..., then the templates templateFile1, templateFile2, ...; the number of
  // documents added, templates not counted; -1 for an empty store. An entry without a folder is
  // skipped with "warning_file_not_added", a folder that is missing or no folder with
  // "warning_folder_not_found", one that cannot be listed with "warning_folder_not_readable";
  // entries numbered after the first missing key of each list are named in "warning_files_after_gap".
  // A folder's documents are named by their paths below it ("/" between names) in that order; where
  // each is alone in a subfolder of its own, the subfolder names the student (displayName), without
  // a submission system's "_<digits>_assignsubmission_<word>_".
  int addFiles(TKeyValueFile& store);
  // Moves the templates (documents that only say which chunks to leave out) out of the set, in
  // their order; the documents keep theirs.
  std::vector<std::unique_ptr<TDocument>> takeTemplates();
  // Loads every document and template, removing those that cannot be read or are empty; the number
  // of documents left, templates not counted. One document left in a comparing mode is
  // "warning_no_pair", none "error_files_not_loaded".
  int loadFiles();
  // loadFiles's closing entries for loaded documents, first the first of them.
  static void reportLoaded(int loaded, int collusionMode, const TDocument* first);
  // loadFiles without its closing entries: every document read and reported, the failed ones
  // removed; the number of documents left, templates not counted.
  int readAll();
  // Keeps the documents first .. last - 1 only, in their order.
  void keepRange(int first, int last);
  bool allFilesExist() const;
  // The set cut into about parts runs of consecutive documents with about equal text, each of at
  // least one document: the first document of each run, then size(). Threads take a run at a time,
  // since handing a task over costs more than a short document's work. Empty for an empty set.
  std::vector<int> textRuns(int parts) const;
  // How the documents' files become their texts, for the pages' reading of them.
  const TDocumentReading& reading() const { return readingRule; }
  // -1 without a vocabularies directory, otherwise the number of vocabulary files saved: each
  // document's own vocabulary, or with numbered its set there.
  int saveVocabularies(const TChunkSets* numbered = nullptr);

 private:
  // A fileN or templateFileN entry split at its last separator; false, with a warning, when not added.
  bool addEntry(const std::string& value, bool isTemplate);
  bool addNamed(const std::string& fileName, const std::string& directory, const std::string& given, bool isTemplate);
  // The documents below folder; how many.
  int addFolder(const std::string& folder);

  std::vector<std::unique_ptr<TDocument>> documents;
  std::string dirVocabularies;
  int collusionMode = 3;
  int threads = 0;
  TDocumentReading readingRule;
};
