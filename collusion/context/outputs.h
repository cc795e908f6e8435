// The paths one run writes to, so that no output of the run replaces another.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/fileio.h"
#include "base/hashslots.h"

// Several documents are often called alike (every student's essay.txt in a folder of its own); a
// later output whose path this run already used gets a free name instead of silently replacing
// the earlier file. Safe to use from several threads.
class TRunOutputs {
 public:
  // The path to write: the one asked for when this run has not used it, otherwise the first free
  // of name~2.ext, name~3.ext, ... (the number before the last extension of the file name).
  // Reserves the returned path. renamed tells whether it differs from the one asked for.
  [[nodiscard]] std::string claim(const std::string& path, bool& renamed);

  // The outputs that could not be written; the run records its writers' failures here while
  // it holds a TScopedOutputFailures on it.
  TOutputFailures failures;

 private:
  // Marks path as used; false when it already was.
  bool use(const std::string& path);

  std::mutex lock;
  // A run of a million pair files would hold a million path texts: keep two independent 64-bit
  // hashes of each instead, as the table's slots. Two different paths agree in all 128 bits with
  // odds far below any hardware fault's.
  struct TPathHashes {
    uint64_t first;
    uint64_t second;
    bool free() const { return first == 0 && second == 0; }  // use stores no such pair
    size_t home() const { return static_cast<size_t>(first); }
    bool operator==(const TPathHashes&) const = default;
  };
  THashSlots<TPathHashes, 1024> used;
  size_t usedCount = 0;
  // Per asked path, the number to try first: every lower one is taken, so a thousand essay.txt
  // cost one look-up each instead of a thousand.
  std::map<std::string, int> nextNumber;
};
