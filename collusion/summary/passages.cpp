// Finding shared passages: chunks compared as word-hash windows, runs mapped back to the text shown.
#include "summary/passages.h"

#include <algorithm>

#include "base/words.h"

namespace {

struct TChunkIndex {
  std::vector<std::pair<uint64_t, uint32_t>> hashes;  // chunk hash, first word; sorted
};

// The chunks of a text as extraction forms them.
size_t chunkCount(const TMatchText& text, size_t size) { return windowCount(text.words.size(), size); }
size_t chunkLength(const TMatchText& text, size_t size) { return windowLength(text.words.size(), size); }
uint64_t chunkHashAt(const TMatchText& text, size_t start, size_t length) {
  return windowHash(text.wordHashes.data() + start, length);
}

bool sameChunk(const TMatchText& a, size_t startA, const TMatchText& b, size_t startB, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (a.words[startA + i] != b.words[startB + i]) return false;
  }
  return true;
}

TChunkIndex indexChunks(const TMatchText& text, size_t size) {
  TChunkIndex index;
  const size_t count = chunkCount(text, size);
  const size_t length = chunkLength(text, size);
  index.hashes.reserve(count);
  for (size_t i = 0; i < count; ++i) index.hashes.emplace_back(chunkHashAt(text, i, length), static_cast<uint32_t>(i));
  std::sort(index.hashes.begin(), index.hashes.end());
  return index;
}

// The first position in other where the chunk of text at start occurs, or -1.
int64_t findChunk(const TMatchText& text, size_t start, size_t length, const TMatchText& other,
                  const TChunkIndex& otherIndex) {
  if (chunkLength(other, length) != length) return -1;
  const uint64_t hash = chunkHashAt(text, start, length);
  auto it = std::lower_bound(otherIndex.hashes.begin(), otherIndex.hashes.end(), std::make_pair(hash, uint32_t{0}));
  for (; it != otherIndex.hashes.end() && it->first == hash; ++it) {
    if (sameChunk(text, start, other, it->second, length)) return it->second;
  }
  return -1;
}

struct TRun {
  uint32_t firstChunk;
  uint32_t lastChunk;
  int64_t otherChunk;  // where its first chunk occurs on the other side
};

struct TSide {
  std::vector<TRun> runs;
  std::vector<int32_t> passageOfChunk;  // per chunk start, its passage or -1
  std::vector<TPassage> passages;
};

bool isWordByte(std::string_view bytes, uint32_t at) { return at < bytes.size() && !isWordSeparator(bytes[at]); }

TSide findRuns(const TMatchText& text, std::string_view bytes, const TMatchText& other, const TChunkIndex& otherIndex,
               size_t size) {
  TSide side;
  const size_t count = chunkCount(text, size);
  const size_t length = chunkLength(text, size);
  side.passageOfChunk.assign(count, -1);
  for (size_t i = 0; i < count; ++i) {
    const int64_t found = findChunk(text, i, length, other, otherIndex);
    if (found < 0) continue;
    if (!side.runs.empty() && side.runs.back().lastChunk + 1 == i) {
      side.runs.back().lastChunk = static_cast<uint32_t>(i);
    } else {
      side.runs.push_back(TRun{static_cast<uint32_t>(i), static_cast<uint32_t>(i), found});
    }
  }
  for (const TRun& run : side.runs) {
    uint32_t begin = text.wordBegin[run.firstChunk];
    uint32_t end = text.wordEnd[run.lastChunk + length - 1];
    // Whole words of what the author wrote: "Hello," and not "Hello" of the normalised "hello".
    while (begin > 0 && isWordByte(bytes, begin - 1)) --begin;
    while (isWordByte(bytes, end)) ++end;
    if (!side.passages.empty() && begin <= side.passages.back().end) {
      side.passages.back().end = std::max(side.passages.back().end, end);
    } else {
      side.passages.push_back(TPassage{begin, end, -1, 0});
    }
    const int32_t passage = static_cast<int32_t>(side.passages.size()) - 1;
    for (uint32_t c = run.firstChunk; c <= run.lastChunk; ++c) side.passageOfChunk[c] = passage;
  }
  return side;
}

}  // namespace

void prepareMatchText(std::string_view shown, const TNormalise& normalise, TMatchText& out) {
  // The run read the whole file, whose last line got its "\n": a stop word or number at the very end
  // is treated alike only when it is followed by the same.
  std::string reading(shown);
  if (!reading.empty() && reading.back() != '\n') reading += '\n';
  std::vector<uint32_t> origins;
  out.normalised = normalise(reading, &origins);
  out.words.clear();
  out.wordHashes.clear();
  out.wordBegin.clear();
  out.wordEnd.clear();
  const std::string_view text = out.normalised;
  const uint32_t shownSize = static_cast<uint32_t>(shown.size());
  const auto shownOffset = [&](size_t at) { return at < origins.size() ? std::min(origins[at], shownSize) : shownSize; };
  forEachWord(text, [&](size_t begin, size_t end) {
    const std::string_view word = text.substr(begin, end - begin);
    out.words.push_back(word);
    out.wordHashes.push_back(wordHash(word));
    out.wordBegin.push_back(shownOffset(begin));
    out.wordEnd.push_back(std::min<uint32_t>(shownOffset(end - 1) + 1, shownSize));
  });
}

TPassagePair findPassages(const TMatchText& first, std::string_view firstBytes, const TMatchText& second,
                          std::string_view secondBytes, int gramsSize) {
  const size_t size = static_cast<size_t>(std::max(1, gramsSize));
  const TChunkIndex firstIndex = indexChunks(first, size);
  const TChunkIndex secondIndex = indexChunks(second, size);
  TSide a = findRuns(first, firstBytes, second, secondIndex, size);
  TSide b = findRuns(second, secondBytes, first, firstIndex, size);
  for (const TRun& run : a.runs) {
    TPassage& passage = a.passages[a.passageOfChunk[run.firstChunk]];
    if (passage.counterpart < 0) passage.counterpart = b.passageOfChunk[run.otherChunk];
  }
  for (const TRun& run : b.runs) {
    TPassage& passage = b.passages[b.passageOfChunk[run.firstChunk]];
    if (passage.counterpart < 0) passage.counterpart = a.passageOfChunk[run.otherChunk];
  }
  // Colours follow the first document's passages; the second side borrows its counterpart's.
  for (size_t i = 0; i < a.passages.size(); ++i) a.passages[i].colour = static_cast<int32_t>(i);
  for (TPassage& passage : b.passages) {
    passage.colour = passage.counterpart >= 0 ? a.passages[passage.counterpart].colour : 0;
  }
  return TPassagePair{std::move(a.passages), std::move(b.passages)};
}
