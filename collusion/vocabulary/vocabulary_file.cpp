// The vocabulary file: records of a zero-padded count line and a chunk line, in descending byte
// order of their sort texts "count\nchunk" (so a count longer than the padding width sorts by its
// leading digits).
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/postings.h"
#include "base/text.h"
#include "base/textwriter.h"
#include "vocabulary/vocabulary.h"

namespace {

// The padded count, zero-filled on the left to width digits.
std::string paddedCount(int32_t count, size_t width) {
  std::string digits = intToText(count);
  if (digits.size() < width) digits.insert(digits.begin(), width - digits.size(), '0');
  return digits;
}

// A padded count followed by its line feed, as base-12 digits of one number (0 past the end <
// line feed < "0" to "9"): the order of the records' sort texts "count\nchunk" by their counts.
uint64_t countKey(const std::string& padded) {
  uint64_t key = 0;
  for (size_t i = 0; i < 11; ++i) {
    uint64_t digit = 0;
    if (i < padded.size()) {
      digit = static_cast<uint64_t>(padded[i] - '0') + 2;
    } else if (i == padded.size()) {
      digit = 1;
    }
    key = key * 12 + digit;
  }
  return key;
}

// A chunk's place among chunks of one count: its first twelve bytes (zeros past its end) as two
// big-endian numbers, then the whole chunk.
struct TChunkKey {
  uint64_t high;
  uint32_t low;
  std::string_view chunk;
};

TChunkKey chunkKey(std::string_view chunk) {
  return TChunkKey{bigEndianKey(chunk, 0, 8), static_cast<uint32_t>(bigEndianKey(chunk, 8, 4)), chunk};
}

bool greater(const TChunkKey& a, const TChunkKey& b) {
  if (a.high != b.high) return a.high > b.high;
  if (a.low != b.low) return a.low > b.low;
  return a.chunk > b.chunk;
}

// Sorts keys in descending order: a large run is first spread by its first two bytes, so that
// the comparisons left are few and short, which matters most where 64-bit integers cost two.
void sortDescending(std::vector<TChunkKey>::iterator first, std::vector<TChunkKey>::iterator last,
                    std::vector<TChunkKey>& scratch) {
  const size_t size = static_cast<size_t>(last - first);
  if (size < 4096) {
    std::sort(first, last, greater);
    return;
  }
  std::vector<size_t> start;
  buildPostings(
      65536,
      [&](auto&& emit) {
        for (auto key = first; key != last; ++key) emit(65535 - static_cast<size_t>(key->high >> 48), key);
      },
      start, scratch, [](std::vector<TChunkKey>::iterator key) { return *key; });
  for (size_t b = 0; b < 65536; ++b) {
    const auto from = scratch.begin() + static_cast<std::ptrdiff_t>(start[b]);
    const auto to = scratch.begin() + static_cast<std::ptrdiff_t>(start[b + 1]);
    if (to - from > 1) std::sort(from, to, greater);
  }
  std::copy(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(size), first);
}

// The runs of a vocabulary file: records of one count are one run, so the few distinct counts are
// ordered once and only chunks are compared record by record. Counts are mostly small: those are
// found through a table, the rare large ones by a search.
class TCountRuns {
 public:
  // The runs of recordCount records, record i counted countOf(i) times, counts padded to width.
  template <typename CountOf>
  TCountRuns(size_t recordCount, CountOf countOf, size_t width) {
    int32_t largest = 0;
    for (size_t i = 0; i < recordCount; ++i) largest = std::max(largest, countOf(i));
    groupOfSmall.assign(std::min<size_t>(static_cast<size_t>(largest) + 1, size_t{1} << 16), -1);
    std::vector<int32_t> counts;  // distinct: the small ones as met, then the large ones ascending
    for (size_t i = 0; i < recordCount; ++i) {
      const int32_t count = countOf(i);
      if (isSmall(count)) {
        int32_t& group = groupOfSmall[static_cast<size_t>(count)];
        if (group < 0) {
          group = static_cast<int32_t>(counts.size());
          counts.push_back(count);
        }
      } else {
        large.push_back(count);
      }
    }
    std::sort(large.begin(), large.end());
    large.erase(std::unique(large.begin(), large.end()), large.end());
    firstLarge = counts.size();
    counts.insert(counts.end(), large.begin(), large.end());
    order(counts, width);
  }
  size_t size() const { return leads.size(); }
  // The run of the records counted count times.
  size_t runOf(int32_t count) const { return rank[groupOf(count)]; }
  // What a record of run starts with: the line break before it (none before the file's first),
  // then its count line.
  std::string_view lead(size_t run, bool first) const { return std::string_view(leads[run]).substr(first ? 2 : 0); }

 private:
  bool isSmall(int32_t count) const { return count >= 0 && static_cast<size_t>(count) < groupOfSmall.size(); }
  size_t groupOf(int32_t count) const {
    if (isSmall(count)) return static_cast<size_t>(groupOfSmall[static_cast<size_t>(count)]);
    return firstLarge + static_cast<size_t>(std::lower_bound(large.begin(), large.end(), count) - large.begin());
  }
  // Ranks the counts' runs in descending order of their sort texts, and makes their leads; a count
  // may be longer than the padding.
  void order(const std::vector<int32_t>& counts, size_t width) {
    std::vector<uint64_t> keyOf(counts.size());
    std::vector<size_t> byKey(counts.size());
    for (size_t g = 0; g < counts.size(); ++g) {
      keyOf[g] = countKey(paddedCount(counts[g], width));
      byKey[g] = g;
    }
    std::sort(byKey.begin(), byKey.end(), [&](size_t a, size_t b) { return keyOf[a] > keyOf[b]; });
    rank.resize(counts.size());
    for (size_t r = 0; r < byKey.size(); ++r) rank[byKey[r]] = r;
    leads.resize(counts.size());
    for (size_t g = 0; g < counts.size(); ++g) leads[rank[g]] = "\r\n" + paddedCount(counts[g], width) + "\r\n";
  }

  std::vector<int32_t> groupOfSmall;  // by count below the table's size, -1 for none
  std::vector<int32_t> large;         // the distinct counts past the table, ascending
  size_t firstLarge = 0;              // the group of large[0]
  std::vector<size_t> rank;           // the run of each group
  std::vector<std::string> leads;     // by run
};

// Writes a vocabulary file of count records, record i being chunkOf(i) counted countOf(i) times;
// the result as saveToFile's.
template <typename ChunkOf, typename CountOf>
int32_t saveRecords(const std::string& path, size_t recordCount, ChunkOf chunkOf, CountOf countOf) {
  if (path.empty()) return -1;
  TTextWriter writer;
  if (!writer.open(path)) return -1;
  const size_t width = recordCount == 0 ? 0 : intToText(static_cast<int32_t>(recordCount)).size();
  const TCountRuns runs(recordCount, countOf, width);
  std::vector<size_t> start;
  std::vector<TChunkKey> keys;
  buildPostings(
      runs.size(),
      [&](auto&& emit) {
        for (size_t i = 0; i < recordCount; ++i) emit(runs.runOf(countOf(i)), i);
      },
      start, keys, [&](size_t i) { return chunkKey(chunkOf(i)); });
  std::vector<TChunkKey> scratch;
  // The writer gathers the records into its own bounded buffer: the file never exists whole in
  // memory beside the vocabulary.
  bool first = true;
  for (size_t r = 0; r < runs.size(); ++r) {
    const auto from = keys.begin() + static_cast<std::ptrdiff_t>(start[r]);
    const auto to = keys.begin() + static_cast<std::ptrdiff_t>(start[r + 1]);
    sortDescending(from, to, scratch);
    for (auto key = from; key != to; ++key) {
      // A chunk holds no line feed (it is made of words): these are the file's bytes already.
      writer.writeRaw(runs.lead(r, first));
      writer.writeRaw(key->chunk);
      first = false;
    }
  }
  if (!writer.close()) return -1;
  return static_cast<int32_t>(recordCount);
}

}  // namespace

int32_t saveChunkCounts(const std::string& path, const std::vector<std::pair<std::string_view, int32_t>>& records) {
  return saveRecords(
      path, records.size(), [&](size_t i) { return records[i].first; }, [&](size_t i) { return records[i].second; });
}

namespace {

// Equal counts: the order is the chunks' own, and every record starts alike.
template <class Sink>
void emitSingleChunks(const std::vector<std::string_view>& chunks, Sink&& sink) {
  const size_t width = chunks.empty() ? 0 : intToText(static_cast<int32_t>(chunks.size())).size();
  const std::string count = paddedCount(1, width) + "\r\n";
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (i > 0) sink(std::string_view("\r\n"));
    sink(std::string_view(count));
    sink(chunks[i]);
  }
}

int32_t writeSingleChunks(TTextWriter& writer, const std::vector<std::string_view>& chunks) {
  emitSingleChunks(chunks, [&writer](std::string_view piece) { writer.writeRaw(piece); });
  if (!writer.close()) return -1;
  return static_cast<int32_t>(chunks.size());
}

}  // namespace

int32_t saveSingleChunks(const std::string& path, const std::vector<std::string_view>& chunks) {
  TTextWriter writer;
  if (path.empty() || !writer.open(path)) return -1;
  return writeSingleChunks(writer, chunks);
}

int32_t saveSingleChunks(const TOutputFolder& folder, const std::string& name,
                         const std::vector<std::string_view>& chunks) {
  TTextWriter writer;
  if (!writer.open(folder, name)) return -1;
  return writeSingleChunks(writer, chunks);
}

size_t formatSingleChunks(const std::vector<std::string_view>& chunks, std::string& bytes, size_t largest) {
  size_t size = 0;
  emitSingleChunks(chunks, [&size](std::string_view piece) { size += piece.size(); });
  if (size > largest) return size;
  bytes.clear();
  bytes.reserve(size);
  emitSingleChunks(chunks, [&bytes](std::string_view piece) { bytes.append(piece); });
  return size;
}

int32_t TVocabulary::saveToFile(const std::string& path) const {
  // Read straight from the vocabulary: no list of its records is made.
  return saveRecords(
      path, counts.size(), [this](size_t i) { return chunkOf(i); }, [this](size_t i) { return counts[i]; });
}
