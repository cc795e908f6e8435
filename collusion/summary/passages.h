// Shared passages of two documents, found on their normalised words and placed on the bytes the
// authors wrote.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Preprocessing of one text as the run did it: the normalised text and, per byte of it, the offset
// in the given text it came from.
using TNormalise = std::function<std::string(std::string_view original, std::vector<uint32_t>* origins)>;

// The text as the run's reader sees a file's bytes (a CR right before an LF dropped, a last line
// given its "\n"), and per byte of it the offset in the file's bytes.
std::string readingText(std::string_view fileBytes, std::vector<uint32_t>& offsets);

// One document prepared for matching: its normalised words and where each lies in the file's bytes.
struct TMatchText {
  std::vector<std::string_view> words;  // views into normalised
  std::vector<uint64_t> wordHashes;
  std::vector<uint32_t> wordBegin;      // first byte of the word in the file's bytes
  std::vector<uint32_t> wordEnd;        // one past its last byte
  std::string normalised;
};

// Normalises fileBytes and finds its words; a caller that shows only part of a document passes
// only that part.
void prepareMatchText(std::string_view fileBytes, const TNormalise& normalise, TMatchText& out);

// A highlighted range of a document's bytes, widened to whole words; counterpart is the index of
// the passage on the other side that holds the same wording (-1 when none).
struct TPassage {
  uint32_t begin = 0;
  uint32_t end = 0;
  int32_t counterpart = -1;
  int32_t colour = 0;
};

struct TPassagePair {
  std::vector<TPassage> first;
  std::vector<TPassage> second;
};

// Each maximal run of consecutive chunks of gramsSize words that the other text also holds
// becomes a passage (runs whose words overlap make one); passages are in text order on each side,
// and a passage and its counterpart share a colour.
TPassagePair findPassages(const TMatchText& first, std::string_view firstBytes, const TMatchText& second,
                          std::string_view secondBytes, int gramsSize);
