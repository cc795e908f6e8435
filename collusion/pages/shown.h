// Documents as the pages show them, each read and prepared once for all of its pairs.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "documents/document.h"
#include "pages/passages.h"
#include "results/results.h"

// A browser stays responsive with a few megabytes of marked text per side; beyond that the page
// says what it left out.
inline constexpr size_t kShownBytes = 2 * 1024 * 1024;

// The start of a document as the page shows it: read by the run's reading rule (regular files
// only, so that nothing can block), cut after white space, or else between characters, so that
// no word or character is split; and the file's whole size.
struct TShownDocument {
  bool readable = false;
  bool whole = true;
  bool utf8 = true;
  // No CR and no byte past ASCII: a byte offset is also the offset a browser counts in the text.
  bool sameUnits = true;
  std::string bytes;
  uint64_t fileSize = 0;
  TMatchText match;
};

// Where to cut the start of a longer text to at most limit bytes: after the last white space, else
// before a last character that does not fit whole.
size_t shownCut(std::string_view text, size_t limit);

// Reads and prepares document for the pages, its chunks of gramsSize words indexed: an archived
// one's kept text, else its file. reading is the run's: a document in a format of its own, or
// decoded, shows the text the run compared.
void loadShown(const TResultDocument& document, const TDocumentReading& reading, const TNormalise& normalise,
               int gramsSize, const TLeftOutChunks* leftOut, TShownDocument& shown);

// The bytes a prepared document holds, for the cache's bound.
size_t shownMemory(const TShownDocument& shown);

// Prepared documents for a known sequence of pages, safe to use from several threads. A document is
// prepared by the first thread that needs it (others needing it meanwhile wait for that one) and
// kept while the whole stays within budget bytes; beyond it, those needed again latest are let go
// first, and those needed no more at once.
class TShownDocuments {
 public:
  // pages: in order, the two documents each page shows; documents and reading are the results',
  // which must outlive this.
  TShownDocuments(const std::vector<TResultDocument>& documents, const TDocumentReading& reading, TNormalise normalise,
                  int gramsSize, const TLeftOutChunks* leftOut, const std::vector<std::pair<int32_t, int32_t>>& pages,
                  size_t budget);
  // The document as prepared, for page (a position in pages).
  std::shared_ptr<const TShownDocument> get(int32_t document, size_t page);
  // How many times a document was prepared: once each when the budget holds them all.
  size_t preparedCount() const { return prepared; }

 private:
  struct TSlot {
    std::shared_ptr<const TShownDocument> shown;
    bool loading = false;
    size_t bytes = 0;
  };
  // The first page after page that shows document; SIZE_MAX when none does.
  size_t nextUse(int32_t document, size_t page) const;
  // Lets go of documents until the whole is within budget again. Caller holds lock.
  void trim(size_t page);

  const std::vector<TResultDocument>& documents;
  const TDocumentReading& reading;
  const TNormalise normalise;
  const int gramsSize;
  const TLeftOutChunks* leftOut;
  const size_t budget;
  std::vector<std::vector<size_t>> pagesOf;  // per document, the pages that show it, ascending
  std::mutex lock;
  std::condition_variable loaded;
  std::vector<TSlot> slots;
  std::vector<int32_t> held;  // documents with a prepared text
  size_t heldBytes = 0;
  size_t prepared = 0;
};
