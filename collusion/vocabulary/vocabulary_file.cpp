// The vocabulary file: records of a zero-padded count line and a chunk line, in descending byte
// order of their sort texts "count\nchunk" (so a count longer than the padding width sorts by its
// leading digits).
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/text.h"
#include "base/textfile.h"
#include "vocabulary/vocabulary.h"

namespace {

// The padded count, zero-filled on the left to width digits.
std::string paddedCount(int32_t count, size_t width) {
  std::string digits = intToText(count);
  if (digits.size() < width) digits.insert(digits.begin(), width - digits.size(), '0');
  return digits;
}

// One record's place in the order, compared without building its sort text: the padded count
// followed by its line feed, as base-12 digits of one number (0 past the end < line feed < "0" to
// "9"), then the chunk's first eight bytes, then the whole chunk.
struct SortKey {
  uint64_t count;
  uint64_t prefix;
  std::string_view chunk;
  int32_t value;
};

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

uint64_t prefixKey(std::string_view chunk) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) key = (key << 8) | (i < chunk.size() ? static_cast<unsigned char>(chunk[i]) : 0u);
  return key;
}

bool greater(const SortKey& a, const SortKey& b) {
  if (a.count != b.count) return a.count > b.count;
  if (a.prefix != b.prefix) return a.prefix > b.prefix;
  return a.chunk > b.chunk;
}

}  // namespace

int32_t saveChunkCounts(const std::string& path, const std::vector<std::pair<std::string_view, int32_t>>& records) {
  if (path.empty()) return -1;
  const size_t width = records.empty() ? 0 : intToText(static_cast<int32_t>(records.size())).size();
  std::vector<SortKey> keys;
  keys.reserve(records.size());
  for (const auto& [chunk, count] : records) {
    keys.push_back(SortKey{countKey(paddedCount(count, width)), prefixKey(chunk), chunk, count});
  }
  std::sort(keys.begin(), keys.end(), greater);

  TTextWriter writer;
  if (!writer.open(path)) return -1;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) writer.write("\n");
    writer.write(paddedCount(keys[i].value, width));
    writer.write("\n");
    writer.write(keys[i].chunk);
  }
  if (!writer.close()) return -1;
  return static_cast<int32_t>(keys.size());
}

int32_t saveSingleChunks(const std::string& path, const std::vector<std::string_view>& chunks) {
  if (path.empty()) return -1;
  const size_t width = chunks.empty() ? 0 : intToText(static_cast<int32_t>(chunks.size())).size();
  // Equal counts: the order is the chunks' own, and every record starts alike.
  const std::string count = paddedCount(1, width) + "\n";
  std::string text;
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (i > 0) text += '\n';
    text += count;
    text += chunks[i];
  }
  TTextWriter writer;
  if (!writer.open(path)) return -1;
  writer.write(text);
  if (!writer.close()) return -1;
  return static_cast<int32_t>(chunks.size());
}

int32_t TVocabulary::saveToFile(const std::string& path) const {
  std::vector<std::pair<std::string_view, int32_t>> records;
  records.reserve(entries.size());
  forEach([&](std::string_view chunk, int32_t count) { records.emplace_back(chunk, count); });
  return saveChunkCounts(path, records);
}
