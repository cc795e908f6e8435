// Shared passages of two documents, found on their normalised words and placed on the text the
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

// One document prepared for matching: its normalised words and where each lies in the text shown.
struct TMatchText {
  std::vector<std::string_view> words;  // views into normalised
  std::vector<uint64_t> wordHashes;
  std::vector<uint32_t> wordBegin;      // first byte of the word in the text shown
  std::vector<uint32_t> wordEnd;        // one past its last byte
  std::string normalised;
};

// Normalises shown, a document's text as the run read it (or the start of it), as the run did, and
// cuts it into words by the rule extraction uses.
void prepareMatchText(std::string_view shown, const TNormalise& normalise, TMatchText& out);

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
