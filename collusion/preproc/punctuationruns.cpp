// The runs of entry bytes and blanks, and the results of those met so far.
#include "preproc/punctuationruns.h"

#include <cstring>
#include <numeric>
#include <utility>

#include "preproc/occurrences.h"

// Turns a run of entry bytes and blanks into what the removal passes leave of it, and remembers
// short runs. The constructor classes each byte, applyEntries runs the passes, and resultOf
// answers from a slot table, calling workOut when the slot holds another run. Slots are keyed by
// the run's bytes alone, so one TRunResults must serve one TPunctuationRuns.
TPunctuationRuns::TPunctuationRuns(std::vector<std::string> list) : entries(std::move(list)) {
  // Set before the entries are read, so that an entry holding a blank can still turn it into
  // entryByte.
  classes[static_cast<unsigned char>(' ')] = blankByte;
  for (const std::string& entry : entries) {
    for (const char c : entry) classes[static_cast<unsigned char>(c)] = entryByte;
  }
}

void TPunctuationRuns::applyEntries(std::string& text, std::vector<uint32_t>* origins) const {
  for (const std::string& entry : entries) rewriteOccurrences(text, origins, entry, true);
}

void TRunResults::workOut(const TPunctuationRuns& runs, std::string_view run) {
  scratch.assign(run);
  scratchFrom.resize(run.size());
  std::iota(scratchFrom.begin(), scratchFrom.end(), uint32_t{0});
  runs.applyEntries(scratch, &scratchFrom);
}

TRunResults::TResult TRunResults::resultOf(const TPunctuationRuns& runs, std::string_view run) {
  if (run.size() > kLongestKept) {
    workOut(runs, run);
    return TResult{scratch, nullptr, scratchFrom.data()};
  }
  uint32_t hash = static_cast<uint32_t>(run.size());
  for (const char c : run) hash = (hash ^ static_cast<unsigned char>(c)) * 0x01000193u;
  // The shift by 32 - 8 = 24 keeps the top 8 bits, an index from 0 to 255. Runs that share a slot
  // replace each other.
  TSlot& slot = slots[(hash * 0x9E3779B1u) >> (32 - kSlotBits)];
  // An unused slot's length of 0xFF matches no run of at most 16 bytes.
  if (slot.runLength != run.size() || std::memcmp(slot.run, run.data(), run.size()) != 0) {
    workOut(runs, run);
    // The passes never lengthen a text, so the result fits where the run does.
    std::memcpy(slot.run, run.data(), run.size());
    std::memcpy(slot.result, scratch.data(), scratch.size());
    // Offsets stay below 16 here, so the narrowing loses nothing.
    for (size_t k = 0; k < scratch.size(); ++k) slot.from[k] = static_cast<uint8_t>(scratchFrom[k]);
    slot.runLength = static_cast<uint8_t>(run.size());
    slot.resultLength = static_cast<uint8_t>(scratch.size());
  }
  return TResult{std::string_view(slot.result, slot.resultLength), slot.from, nullptr};
}
