// Finding shared passages: chunks compared as word-hash windows, runs mapped back to the text shown.
#include "pages/passages.h"

#include <algorithm>
#include <numeric>

#include "base/words.h"

namespace {

using TChunkIndex = std::vector<std::pair<uint64_t, uint32_t>>;  // chunk hash, first word; sorted

// The chunks of a text as extraction forms them.
size_t chunkCount(const TMatchText& text, size_t size) { return windowCount(text.words.size(), size); }
size_t chunkLength(const TMatchText& text, size_t size) { return windowLength(text.words.size(), size); }
uint64_t chunkHashAt(const TMatchText& text, size_t start, size_t length) {
  return windowHash(text.wordHashes.data() + start, length);
}

bool sameChunk(const TMatchText& a, size_t startA, const TMatchText& b, size_t startB, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (a.wordHashes[startA + i] != b.wordHashes[startB + i] || a.words[startA + i] != b.words[startB + i]) return false;
  }
  return true;
}

TChunkIndex indexChunks(const TMatchText& text, size_t size) {
  TChunkIndex index;
  const size_t count = chunkCount(text, size);
  const size_t length = chunkLength(text, size);
  index.reserve(count);
  for (size_t i = 0; i < count; ++i) index.emplace_back(chunkHashAt(text, i, length), static_cast<uint32_t>(i));
  std::sort(index.begin(), index.end());
  return index;
}

size_t filterSlot(uint64_t hash, size_t slots) {
  return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ULL) >> 32) & (slots - 1);
}

std::vector<uint64_t> filterChunks(const TChunkIndex& index) {
  size_t slots = 64;
  while (slots < index.size() * 16 && slots < (size_t{1} << 30)) slots *= 2;
  std::vector<uint64_t> filter(slots / 64, 0);
  for (const auto& entry : index) {
    const size_t slot = filterSlot(entry.first, slots);
    filter[slot / 64] |= uint64_t{1} << (slot % 64);
  }
  return filter;
}

// The first position in other where the chunk of text at start occurs, or -1. otherFilter, when
// not empty, is other's filter of that index.
int64_t findChunk(const TMatchText& text, size_t start, size_t length, const TMatchText& other,
                  const TChunkIndex& otherIndex, const std::vector<uint64_t>& otherFilter) {
  if (chunkLength(other, length) != length) return -1;
  const uint64_t hash = chunkHashAt(text, start, length);
  if (!otherFilter.empty()) {
    const size_t slot = filterSlot(hash, otherFilter.size() * 64);
    if ((otherFilter[slot / 64] >> (slot % 64) & 1) == 0) return -1;
  }
  auto it = std::lower_bound(otherIndex.begin(), otherIndex.end(), std::make_pair(hash, uint32_t{0}));
  for (; it != otherIndex.end() && it->first == hash; ++it) {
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
  std::vector<std::pair<uint32_t, uint32_t>> passageWords;  // first and last word of each passage
};

bool isWordByte(std::string_view bytes, uint32_t at) { return at < bytes.size() && !isWordSeparator(bytes[at]); }

TSide findRuns(const TMatchText& text, std::string_view bytes, const TMatchText& other, const TChunkIndex& otherIndex,
               const std::vector<uint64_t>& otherFilter, size_t size) {
  TSide side;
  const size_t count = chunkCount(text, size);
  const size_t length = chunkLength(text, size);
  // A left-out chunk is left out of both texts alike: one side's mark is enough.
  const bool leavesOut = text.chunkSize == size && !text.leftOut.empty();
  side.passageOfChunk.assign(count, -1);
  const size_t otherCount = chunkCount(other, size);
  int64_t previous = -1;  // where the previous chunk was found in other, -1 when it was not
  for (size_t i = 0; i < count; ++i) {
    if (leavesOut && text.leftOut[i]) {
      previous = -1;
      continue;
    }
    // Shared wording runs on in both texts: the chunk after the previous one's match is tried
    // first. Only a run's first chunk needs its first occurrence in other.
    const bool continues = !side.runs.empty() && side.runs.back().lastChunk + 1 == i;
    // The chunks overlap the previous ones but for their last words: only those are compared.
    if (continues && previous >= 0 && static_cast<size_t>(previous) + 1 < otherCount &&
        chunkLength(other, length) == length &&
        sameChunk(text, i + length - 1, other, static_cast<size_t>(previous) + length, 1)) {
      ++previous;
      side.runs.back().lastChunk = static_cast<uint32_t>(i);
      continue;
    }
    const int64_t found = findChunk(text, i, length, other, otherIndex, otherFilter);
    previous = found;
    if (found < 0) continue;
    if (continues) {
      side.runs.back().lastChunk = static_cast<uint32_t>(i);
    } else {
      side.runs.push_back(TRun{static_cast<uint32_t>(i), static_cast<uint32_t>(i), found});
    }
  }
  for (const TRun& run : side.runs) {
    const uint32_t lastWord = static_cast<uint32_t>(run.lastChunk + length - 1);
    uint32_t begin = text.wordBegin[run.firstChunk];
    uint32_t end = text.wordEnd[lastWord];
    // Whole words of what the author wrote: "Hello," and not "Hello" of the normalised "hello".
    while (begin > 0 && isWordByte(bytes, begin - 1)) --begin;
    while (isWordByte(bytes, end)) ++end;
    if (!side.passages.empty() && begin <= side.passages.back().end) {
      side.passages.back().end = std::max(side.passages.back().end, end);
      side.passageWords.back().second = std::max(side.passageWords.back().second, lastWord);
    } else {
      side.passages.push_back(TPassage{begin, end, -1, 0});
      side.passageWords.emplace_back(run.firstChunk, lastWord);
    }
    const int32_t passage = static_cast<int32_t>(side.passages.size()) - 1;
    for (uint32_t c = run.firstChunk; c <= run.lastChunk; ++c) side.passageOfChunk[c] = passage;
  }
  return side;
}

// Leaves out the passages of fewer than minWords words; each side's new positions, -1 for those
// left out.
std::vector<int32_t> keepLongPassages(TSide& side, size_t minWords) {
  std::vector<int32_t> kept(side.passages.size(), -1);
  size_t count = 0;
  for (size_t i = 0; i < side.passages.size(); ++i) {
    const auto [first, last] = side.passageWords[i];
    if (last - first + 1 < minWords) continue;
    kept[i] = static_cast<int32_t>(count);
    side.passages[count++] = side.passages[i];
  }
  side.passages.resize(count);
  return kept;
}

void renumberCounterparts(std::vector<TPassage>& passages, const std::vector<int32_t>& otherKept) {
  for (TPassage& passage : passages) {
    if (passage.counterpart >= 0) passage.counterpart = otherKept[passage.counterpart];
  }
}

int32_t findRoot(std::vector<int32_t>& parent, int32_t node) {
  while (parent[node] != node) node = parent[node] = parent[parent[node]];
  return node;
}

// Passages joined by a counterpart share a colour; each such set takes the next colour in turn
// that none of its members' neighbours on their side has yet, so that the palette still cycles.
void colourApart(std::vector<TPassage>& first, std::vector<TPassage>& second) {
  const int32_t firstCount = static_cast<int32_t>(first.size());
  const int32_t count = firstCount + static_cast<int32_t>(second.size());
  const auto passage = [&](int32_t node) -> TPassage& { return node < firstCount ? first[node] : second[node - firstCount]; };
  std::vector<int32_t> parent(count);
  std::iota(parent.begin(), parent.end(), 0);
  for (int32_t node = 0; node < count; ++node) {
    const int32_t counterpart = passage(node).counterpart;
    if (counterpart < 0) continue;
    const int32_t other = node < firstCount ? firstCount + counterpart : counterpart;
    parent[findRoot(parent, node)] = findRoot(parent, other);
  }
  // Members of each set, listed from the set's root.
  std::vector<int32_t> nextMember(count, -1);
  std::vector<int32_t> lastMember(count, -1);
  std::vector<int32_t> firstMember(count, -1);
  for (int32_t node = 0; node < count; ++node) {
    const int32_t root = findRoot(parent, node);
    if (firstMember[root] < 0) {
      firstMember[root] = node;
    } else {
      nextMember[lastMember[root]] = node;
    }
    lastMember[root] = node;
  }
  std::vector<int32_t> colour(count, -1);
  const auto neighbourColours = [&](int32_t node) {
    unsigned banned = 0;
    const int32_t begin = node < firstCount ? 0 : firstCount;
    const int32_t end = node < firstCount ? firstCount : count;
    for (const int32_t near : {node - 1, node + 1}) {
      if (near >= begin && near < end && colour[findRoot(parent, near)] >= 0) banned |= 1u << colour[findRoot(parent, near)];
    }
    return banned;
  };
  int32_t turn = 0;
  for (int32_t node = 0; node < count; ++node) {
    const int32_t root = findRoot(parent, node);
    if (colour[root] >= 0) continue;
    unsigned banned = 0;
    for (int32_t member = firstMember[root]; member >= 0; member = nextMember[member]) banned |= neighbourColours(member);
    int32_t chosen = turn;
    for (int32_t step = 0; step < kPassageColours; ++step) {
      const int32_t candidate = (turn + step) % kPassageColours;
      if ((banned & (1u << candidate)) == 0) {
        chosen = candidate;
        break;
      }
    }
    colour[root] = chosen;
    turn = (chosen + 1) % kPassageColours;
  }
  for (int32_t node = 0; node < count; ++node) passage(node).colour = colour[findRoot(parent, node)];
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
  out.chunkSize = 0;
  out.chunkIndex.clear();
  out.leftOut.clear();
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

TLeftOutChunks::TLeftOutChunks(std::span<const std::string> chunks) : chunks(chunks) {
  hashes.reserve(chunks.size());
  for (size_t i = 0; i < chunks.size(); ++i) hashes.emplace_back(chunkHash(chunks[i]), static_cast<uint32_t>(i));
  std::sort(hashes.begin(), hashes.end());
}

bool TLeftOutChunks::contains(const TMatchText& text, size_t start, size_t length) const {
  if (hashes.empty()) return false;
  const uint64_t hash = chunkHashAt(text, start, length);
  for (auto it = std::lower_bound(hashes.begin(), hashes.end(), std::make_pair(hash, uint32_t{0}));
       it != hashes.end() && it->first == hash; ++it) {
    // Extraction joins a chunk's words with single blanks.
    const std::string_view chunk = chunks[it->second];
    size_t at = 0;
    bool same = true;
    for (size_t i = 0; i < length && same; ++i) {
      const std::string_view word = text.words[start + i];
      if (i > 0) same = at < chunk.size() && chunk[at++] == ' ';
      same = same && chunk.substr(at, word.size()) == word;
      at += word.size();
    }
    if (same && at == chunk.size()) return true;
  }
  return false;
}

void indexMatchText(TMatchText& text, int gramsSize, const TLeftOutChunks* leftOut) {
  const size_t size = static_cast<size_t>(std::max(1, gramsSize));
  text.chunkSize = size;
  text.chunkIndex = indexChunks(text, size);
  text.chunkFilter = filterChunks(text.chunkIndex);
  text.leftOut.clear();
  if (leftOut == nullptr || leftOut->empty()) return;
  const size_t count = chunkCount(text, size);
  const size_t length = chunkLength(text, size);
  bool any = false;
  std::vector<char> marks(count, 0);
  for (size_t i = 0; i < count; ++i) {
    marks[i] = leftOut->contains(text, i, length) ? 1 : 0;
    any = any || marks[i] != 0;
  }
  if (any) text.leftOut = std::move(marks);
}

TPassagePair findPassages(const TMatchText& first, std::string_view firstBytes, const TMatchText& second,
                          std::string_view secondBytes, const TPassageRules& rules) {
  const size_t size = static_cast<size_t>(std::max(1, rules.gramsSize));
  TChunkIndex firstOwn, secondOwn;
  if (first.chunkSize != size) firstOwn = indexChunks(first, size);
  if (second.chunkSize != size) secondOwn = indexChunks(second, size);
  const TChunkIndex& firstIndex = first.chunkSize == size ? first.chunkIndex : firstOwn;
  const TChunkIndex& secondIndex = second.chunkSize == size ? second.chunkIndex : secondOwn;
  const std::vector<uint64_t> none;
  TSide a = findRuns(first, firstBytes, second, secondIndex, second.chunkSize == size ? second.chunkFilter : none, size);
  TSide b = findRuns(second, secondBytes, first, firstIndex, first.chunkSize == size ? first.chunkFilter : none, size);
  for (const TRun& run : a.runs) {
    TPassage& passage = a.passages[a.passageOfChunk[run.firstChunk]];
    if (passage.counterpart < 0) passage.counterpart = b.passageOfChunk[run.otherChunk];
  }
  for (const TRun& run : b.runs) {
    TPassage& passage = b.passages[b.passageOfChunk[run.firstChunk]];
    if (passage.counterpart < 0) passage.counterpart = a.passageOfChunk[run.otherChunk];
  }
  if (rules.minWords > 1) {
    const std::vector<int32_t> keptA = keepLongPassages(a, rules.minWords);
    const std::vector<int32_t> keptB = keepLongPassages(b, rules.minWords);
    renumberCounterparts(a.passages, keptB);
    renumberCounterparts(b.passages, keptA);
  }
  if (rules.distinctNeighbours) {
    colourApart(a.passages, b.passages);
  } else {
    // Colours follow the first document's passages; the second side borrows its counterpart's.
    for (size_t i = 0; i < a.passages.size(); ++i) a.passages[i].colour = static_cast<int32_t>(i);
    for (TPassage& passage : b.passages) {
      passage.colour = passage.counterpart >= 0 ? a.passages[passage.counterpart].colour : 0;
    }
  }
  return TPassagePair{std::move(a.passages), std::move(b.passages)};
}
