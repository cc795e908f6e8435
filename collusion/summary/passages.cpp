// Finding shared passages: chunks compared as word-hash windows, runs mapped back to the file bytes.
#include "summary/passages.h"

#include <algorithm>

#include "base/hash.h"

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

struct TChunkIndex {
  std::vector<std::pair<uint64_t, uint32_t>> keys;  // chunk key, first word; sorted
};

uint64_t mix(uint64_t key, uint64_t wordHash) {
  key ^= wordHash + 0x9E3779B97F4A7C15ull + (key << 6) + (key >> 2);
  return key * 0xFF51AFD7ED558CCDull;
}

// The chunks of a text as extraction forms them: one per window of size words, or one of all the
// words when there are fewer.
size_t chunkCount(const TMatchText& text, size_t size) {
  if (text.words.empty()) return 0;
  return text.words.size() < size ? 1 : text.words.size() - size + 1;
}

size_t chunkLength(const TMatchText& text, size_t size) { return std::min(size, text.words.size()); }

uint64_t chunkKey(const TMatchText& text, size_t start, size_t length) {
  uint64_t key = length;
  for (size_t i = start; i < start + length; ++i) key = mix(key, text.wordHashes[i]);
  return key;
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
  index.keys.reserve(count);
  for (size_t i = 0; i < count; ++i) index.keys.emplace_back(chunkKey(text, i, length), static_cast<uint32_t>(i));
  std::sort(index.keys.begin(), index.keys.end());
  return index;
}

// The first position in other where the chunk of text at start occurs, or -1.
int64_t findChunk(const TMatchText& text, size_t start, size_t length, const TMatchText& other,
                  const TChunkIndex& otherIndex) {
  if (chunkLength(other, length) != length) return -1;
  const uint64_t key = chunkKey(text, start, length);
  auto it = std::lower_bound(otherIndex.keys.begin(), otherIndex.keys.end(), std::make_pair(key, uint32_t{0}));
  for (; it != otherIndex.keys.end() && it->first == key; ++it) {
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

bool isWordByte(std::string_view bytes, uint32_t at) { return at < bytes.size() && !isSpace(bytes[at]); }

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

std::string readingText(std::string_view fileBytes, std::vector<uint32_t>& offsets) {
  std::string text;
  text.reserve(fileBytes.size() + 1);
  offsets.clear();
  offsets.reserve(fileBytes.size() + 1);
  for (size_t i = 0; i < fileBytes.size(); ++i) {
    if (fileBytes[i] == '\r' && i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n') continue;
    text += fileBytes[i];
    offsets.push_back(static_cast<uint32_t>(i));
  }
  if (!text.empty() && text.back() != '\n') {
    text += '\n';
    offsets.push_back(static_cast<uint32_t>(fileBytes.size()));
  }
  return text;
}

void prepareMatchText(std::string_view fileBytes, const TNormalise& normalise, TMatchText& out) {
  std::vector<uint32_t> fileOffsets;
  const std::string reading = readingText(fileBytes, fileOffsets);
  std::vector<uint32_t> origins;
  out.normalised = normalise(reading, &origins);
  out.words.clear();
  out.wordHashes.clear();
  out.wordBegin.clear();
  out.wordEnd.clear();
  const std::string_view text = out.normalised;
  const auto fileOffset = [&](size_t at) -> uint32_t {
    const uint32_t inReading = at < origins.size() ? origins[at] : 0;
    if (inReading >= fileOffsets.size()) return static_cast<uint32_t>(fileBytes.size());
    return fileOffsets[inReading];
  };
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && isSpace(text[at])) ++at;
    if (at == text.size()) break;
    const size_t start = at;
    while (at < text.size() && !isSpace(text[at])) ++at;
    const std::string_view word = text.substr(start, at - start);
    out.words.push_back(word);
    out.wordHashes.push_back(hash64(word));
    out.wordBegin.push_back(fileOffset(start));
    out.wordEnd.push_back(std::min<uint32_t>(fileOffset(at - 1) + 1, static_cast<uint32_t>(fileBytes.size())));
  }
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
