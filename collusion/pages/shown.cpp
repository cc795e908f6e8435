// Reading documents for the pages, and keeping them prepared while they are needed again.
#include "pages/shown.h"

#include <algorithm>

#include "base/reading.h"
#include "base/text.h"

// Turns a result's document into the cut, normalised and indexed text a page shows, and keeps such
// texts between pages. loadShown handles one document: it fetches the bytes, cuts them with
// shownCut and has the match data built on the rest. TShownDocuments::get calls it outside the
// mutex, then sizes the outcome with shownMemory and stores it in a slot under the mutex; trim
// empties slots by the page order the constructor recorded.
size_t shownCut(std::string_view text, size_t limit) {
  limit = std::min(limit, text.size());
  size_t cut = limit;
  while (cut > 0 && static_cast<unsigned char>(text[cut - 1]) > ' ') --cut;
  if (cut > 0) return cut;
  // With no white space to cut at, step back over UTF-8 continuation bytes to the last character's
  // lead byte. For "ab" followed by C3 A9 and a limit of 3, lead stops at 2 and the length is 2; 2
  // + 2 exceeds 3, so the cut is 2.
  size_t lead = limit;
  for (int back = 0; back < 4 && lead > 0; ++back) {
    if ((static_cast<unsigned char>(text[--lead]) & 0xC0) != 0x80) break;
  }
  const unsigned char first = static_cast<unsigned char>(text[lead]);
  const size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  return lead + length > limit && lead > 0 ? lead : limit;
}

void loadShown(const TResultDocument& document, const TDocumentReading& reading, const TNormalise& normalise,
               int gramsSize, const TLeftOutChunks* leftOut, TShownDocument& shown) {
  shown.readable = false;
  if (document.archived) {
    shown.bytes = document.archivedText;
    shown.fileSize = shown.bytes.size();
    if (shown.bytes.empty()) return;
  } else if (readTextFilePrefix(document.filePath, kShownBytes + 1, shown.bytes, shown.fileSize) !=
             TReadStatus::read) {
    // Swapping frees the buffer, while clear() would keep its capacity, which shownMemory counts.
    std::string().swap(shown.bytes);
    return;
  }
  // A zip archive is told by its whole bytes as they are, which the text reading's dropped CRs
  // may have damaged and a long one's start lacks.
  const bool maybeZip = shown.bytes.compare(0, 2, "PK") == 0;
  if (!document.archived &&
      (reading.encoding != TTextEncoding::bytes || maybeZip ||
       detectFormat(document.filePath, shown.bytes) != TDocumentFormat::text)) {
    // The text the run compared, read the same way.
    const TDocumentRead read = readDocumentText(document.filePath, reading, UINT64_MAX, shown.bytes);
    if (read.status != TReadStatus::read || !read.error.empty()) {
      std::string().swap(shown.bytes);
      return;
    }
    // From here the size is that of the extracted text, so whole and the cut are judged on what is
    // shown, not on the file's size.
    shown.fileSize = shown.bytes.size();
  }
  shown.whole = shown.fileSize <= kShownBytes;
  if (!shown.whole) shown.bytes.resize(shownCut(shown.bytes, kShownBytes));
  shown.readable = true;
  shown.utf8 = isValidUtf8(shown.bytes);
  shown.sameUnits = std::none_of(shown.bytes.begin(), shown.bytes.end(),
                                 [](char c) { return c == '\r' || static_cast<unsigned char>(c) >= 0x80; });
  // Only after the cut, as the match data holds offsets into the bytes shown.
  prepareMatchText(shown.bytes, normalise, shown.match);
  indexMatchText(shown.match, gramsSize, leftOut);
}

size_t shownMemory(const TShownDocument& shown) {
  const TMatchText& match = shown.match;
  // Capacities, not sizes, are what is allocated. words holds views, so its letters are counted
  // once, in normalised.
  return sizeof shown + shown.bytes.capacity() + match.normalised.capacity() +
         match.words.capacity() * sizeof(std::string_view) + match.wordHashes.capacity() * sizeof(uint64_t) +
         (match.wordBegin.capacity() + match.wordEnd.capacity()) * sizeof(uint32_t) +
         match.chunkIndex.capacity() * sizeof(match.chunkIndex[0]) +
         match.chunkFilter.capacity() * sizeof(uint64_t) + match.leftOut.capacity();
}

TShownDocuments::TShownDocuments(const std::vector<TResultDocument>& documents, const TDocumentReading& reading,
                                 TNormalise normalise, int gramsSize, const TLeftOutChunks* leftOut,
                                 const std::vector<std::pair<int32_t, int32_t>>& pages, size_t budget)
    : documents(documents),
      reading(reading),
      normalise(std::move(normalise)),
      gramsSize(gramsSize),
      leftOut(leftOut),
      budget(budget),
      pagesOf(documents.size()),
      slots(pagesOf.size()) {
  for (size_t page = 0; page < pages.size(); ++page) {
    for (const int32_t document : {pages[page].first, pages[page].second}) {
      std::vector<size_t>& uses = pagesOf[static_cast<size_t>(document)];
      // A page showing one document on both sides counts once. Pages are visited in order, which
      // leaves each list sorted for the search in nextUse.
      if (uses.empty() || uses.back() != page) uses.push_back(page);
    }
  }
}

size_t TShownDocuments::nextUse(int32_t document, size_t page) const {
  const std::vector<size_t>& uses = pagesOf[static_cast<size_t>(document)];
  // Strictly after page: a document on pages 0, 1 and 3 gives 3 for page 1.
  const auto it = std::upper_bound(uses.begin(), uses.end(), page);
  return it == uses.end() ? SIZE_MAX : *it;
}

void TShownDocuments::trim(size_t page) {
  if (heldBytes <= budget) return;
  // Down to nine tenths, so that the sort is paid once per many documents prepared.
  std::vector<std::pair<size_t, int32_t>> byNextUse;
  byNextUse.reserve(held.size());
  for (const int32_t document : held) byNextUse.emplace_back(nextUse(document, page), document);
  std::sort(byNextUse.begin(), byNextUse.end(), std::greater<>());
  const size_t goal = budget / 10 * 9;
  size_t k = 0;
  // A budget of 0 makes the goal 0, so even the document just added goes. The reset drops only the
  // cache's reference; callers holding the pointer keep their text.
  for (; k < byNextUse.size() && heldBytes > goal; ++k) {
    TSlot& slot = slots[static_cast<size_t>(byNextUse[k].second)];
    heldBytes -= slot.bytes;
    slot.bytes = 0;
    slot.shown.reset();
  }
  held.clear();
  for (; k < byNextUse.size(); ++k) held.push_back(byNextUse[k].second);
}

std::shared_ptr<const TShownDocument> TShownDocuments::get(int32_t document, size_t page) {
  TSlot& slot = slots[static_cast<size_t>(document)];
  {
    std::unique_lock<std::mutex> hold(lock);
    loaded.wait(hold, [&] { return !slot.loading; });
    // The slot can be empty after a wait, when the other thread threw or did not keep its result;
    // this thread then loads it.
    if (slot.shown) return slot.shown;
    slot.loading = true;
  }
  auto shown = std::make_shared<TShownDocument>();
  try {
    loadShown(documents[static_cast<size_t>(document)], reading, normalise, gramsSize, leftOut, *shown);
  } catch (...) {
    // If loading stayed set, the threads waiting for this document would never go on.
    const std::lock_guard<std::mutex> hold(lock);
    slot.loading = false;
    loaded.notify_all();
    throw;
  }
  const size_t bytes = shownMemory(*shown);
  const std::lock_guard<std::mutex> hold(lock);
  slot.loading = false;
  ++prepared;
  // One needed by no later page is not kept at all.
  if (nextUse(document, page) != SIZE_MAX) {
    slot.shown = shown;
    slot.bytes = bytes;
    heldBytes += bytes;
    held.push_back(document);
    trim(page);
  }
  // One condition variable serves all slots, so every waiter is woken to check its own.
  loaded.notify_all();
  return shown;
}
