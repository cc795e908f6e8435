// A study against the documents of earlier years, and its documents added to them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/store.h"
#include "config/config.h"
#include "documents/files.h"
#include "vocabulary/chunksets.h"

// What decides an archived document's chunks, as the archive records it: an archive made
// otherwise cannot be compared with.
TArchiveSettings chunkSettings(const TConfig& config);

class TArchiveStudy {
 public:
  // Opens config.archive and checks that its documents were cut as this study cuts them; false
  // with error naming why not. Nothing is written into an archive that fails. A missing archive
  // is made by the add, so that a run that fails leaves none behind; its folder must exist.
  bool open(const TConfig& config, std::string& error);

  // Puts after the study's documents in files (numbered in one dictionary, leaveOut applied) the
  // archived documents that can reach the minimum similarity with one of them (every one without
  // a minimum), numbered in the same dictionary: templateIds are the chunk numbers of the
  // templates, leftOut the left-out flags by number (either may be empty). An archived document
  // under the archive name of one of the study's is the same document handed in again and is not
  // compared (sameNamed() counts them); notLoaded() counts those left in the archive, whose pairs
  // were compared all the same.
  // Their chunk sets follow the study's in sets, and shownTexts gets, per document of files, what
  // the pages show of an archived one (its text, or the passages it shares; empty for the study's).
  bool addArchived(TFiles& files, TChunkSets& sets, const std::vector<uint32_t>& templateIds,
                   const std::vector<char>& leftOut, std::vector<std::string>& shownTexts, std::string& error);
  int64_t notLoaded() const { return notLoadedCount; }
  int32_t sameNamed() const { return sameNamedCount; }

  // Adds the study's documents (their words kept by extraction, with archiveTexts their texts as
  // read, keptTexts by document) in one transaction; replaced names the documents that were already
  // archived, added counts them all.
  bool addStudy(const TFiles& files, const std::vector<std::string>& keptTexts, std::vector<std::string>& replaced,
                size_t& added, std::string& error);

 private:
  std::unique_ptr<TArchive> archive;  // none until the add makes a missing one
  std::string path;
  TArchiveSettings settings;
  int gramsSize = 3;
  int32_t minSimilarity = 0;
  int threads = 0;
  bool keepTexts = false;
  bool pages = false;  // archived documents' texts are read only for the pages
  int64_t notLoadedCount = 0;
  int32_t sameNamedCount = 0;
};
