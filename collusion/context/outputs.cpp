// Claiming output paths, with the next free number remembered per name.
#include "context/outputs.h"

#include "base/hash.h"
#include "base/paths.h"

// Reserves output paths under one lock: claim tries the asked path, then numbered ones, through
// use, which takes no lock itself and records two hashes of the path's key.
bool TRunOutputs::use(const std::string& path) {
  used.makeRoom(usedCount);
  const std::string key = pathKey(path);
  TPathHashes hashes{hash64(key), hash64(key, 0x9E3779B97F4A7C15ull)};
  if (hashes.free()) hashes.second = 1;
  const size_t slot = used.find(hashes.home(), [&](const TPathHashes& taken) { return taken == hashes; });
  if (!used[slot].free()) return false;
  used.fill(slot, hashes);
  ++usedCount;
  return true;
}

std::string TRunOutputs::claim(const std::string& path, bool& renamed) {
  const std::lock_guard<std::mutex> guard(lock);
  renamed = false;
  if (use(path)) return path;
  int& number = nextNumber.try_emplace(pathKey(path), 2).first->second;
  for (;; ++number) {
    const std::string candidate = numberedPath(path, number);
    if (use(candidate)) {
      // Moves past the number just taken: once name~2 is given out, the next claim for this path
      // starts at 3.
      ++number;
      renamed = true;
      return candidate;
    }
  }
}
