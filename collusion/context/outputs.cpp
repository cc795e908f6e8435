// Claiming output paths, with the next free number remembered per name.
#include "context/outputs.h"

#include "base/paths.h"

std::string TRunOutputs::claim(const std::string& path, bool& renamed) {
  const std::lock_guard<std::mutex> guard(lock);
  const std::string key = pathKey(path);
  renamed = false;
  if (used.insert(key).second) return path;
  int& number = nextNumber.try_emplace(key, 2).first->second;
  for (;; ++number) {
    const std::string candidate = numberedPath(path, number);
    if (used.insert(pathKey(candidate)).second) {
      ++number;
      renamed = true;
      return candidate;
    }
  }
}
