// What the readable results show, as one value: the CSV files and the pages are written from it
// alone, so that none of them depends on how the run keeps its documents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compare/compare.h"
#include "documents/document.h"
#include "results/groups.h"

// A document as the results name it, and where a page has its text again.
struct TResultDocument {
  std::string givenPath;    // as the configuration gave it: the summary's, the groups' and the plain pages' name
  std::string displayName;  // the name a person reads: the student's, else givenPath; an archived one says so
  bool archived = false;    // of an earlier year, from the archive: it has no file
  std::string filePath;     // the file a page reads again, by the run's reading rule; empty when archived
  // An archived document's text as the archive kept it, else the chunks it shares (empty: none);
  // a view into the run's document, which outlives the results.
  std::string_view archivedText;
};

// What the results say of the study as a whole.
struct TResultNotes {
  int32_t pageMinimum = 0;   // pairs below this similarity get no page
  int32_t groupMinimum = 0;  // pairs at or above it join students into a group (class layout)
  int minPassageWords = 1;   // shorter passages are not marked (class layout); at least 1
};

struct TResults {
  // The class layout: students' names, each side's share, the groups, the index in pages of rows.
  bool classLayout = false;
  std::vector<TResultDocument> documents;  // by document number
  TDocumentReading reading;                // how the documents' files become their texts
  // The kept pairs in pair order, each with its figures: the comparison's, which outlives this.
  std::span<const TPairResult> pairs;
  std::vector<char> reported;   // per pair, whether its report file was written
  std::vector<size_t> order;    // pair positions, ranked (rankedPairs)
  std::vector<TGroup> groups;   // the class layout's groups; none otherwise
  // Chunks every comparison left out (template, too common), as extraction wrote them; the
  // comparison's. The class layout's pages leave them unmarked.
  std::span<const std::string> leftOutChunks;
  TResultNotes notes;
};
