// Punctuation removal run by run: what the entries' passes, one after the other, make of a text is
// made piece by piece in a single pass.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Why a text can be done run by run. Call a byte that no entry holds a word byte. No pass ever
// matches, replaces or erases a word byte, and to every pass a word byte is just "not a blank",
// both as the byte before an occurrence and as the byte after one, exactly as the text's start and
// end are. So the passes keep every word byte, and change the bytes between two word bytes (a run
// of entry bytes and blanks) the same way they would change that run standing alone as a whole
// text: each run's result can be worked out by the passes themselves, on the run alone, and reused
// wherever the same run recurs. An entry that a removal creates, entries that overlap and
// multi-byte entries all stay inside one run, so they are covered by the same argument.
class TPunctuationRuns {
 public:
  enum TClass : uint8_t { wordByte, blankByte, entryByte };

  // The entries in list order; empty entries take no part.
  explicit TPunctuationRuns(std::vector<std::string> entries);

  // Blanks belong to runs; they are entry bytes when an entry holds one, since a run of blanks
  // alone is then changed too.
  TClass classOf(char c) const { return classes[static_cast<unsigned char>(c)]; }
  // The passes of every entry, in list order, over text, as the per-entry form runs them.
  void applyEntries(std::string& text, std::vector<uint32_t>* origins) const;

 private:
  std::vector<std::string> entries;
  std::array<TClass, 256> classes{};
};

// The results of the runs met so far, for one thread: a text holds few distinct runs (". ", ", ",
// " (", ...), and each is worked out once.
class TRunResults {
 public:
  // Runs longer than this are worked out each time they occur.
  static constexpr size_t kLongestKept = 16;

  // The bytes run becomes, and for each of them the offset in run of the byte whose origin it
  // takes. Valid until the next call.
  struct TResult {
    std::string_view bytes;
    const uint8_t* from = nullptr;  // kLongestKept or shorter
    const uint32_t* fromLong = nullptr;  // for a run longer than kLongestKept
    size_t origin(size_t k) const { return from != nullptr ? from[k] : fromLong[k]; }
  };
  TResult resultOf(const TPunctuationRuns& runs, std::string_view run);

 private:
  struct TSlot {
    uint8_t runLength = 0xFF;  // none
    uint8_t resultLength = 0;
    char run[kLongestKept];
    char result[kLongestKept];
    uint8_t from[kLongestKept];
  };
  static constexpr size_t kSlotBits = 8;
  // Worked out by the passes on the run alone, with each byte its own offset as origin.
  void workOut(const TPunctuationRuns& runs, std::string_view run);

  std::vector<TSlot> slots = std::vector<TSlot>(size_t{1} << kSlotBits);
  std::string scratch;
  std::vector<uint32_t> scratchFrom;
};
