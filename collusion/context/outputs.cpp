// Claiming output paths, with the next free number remembered per name.
#include "context/outputs.h"

#include "base/hash.h"
#include "base/paths.h"

namespace {
bool isFree(const std::pair<uint64_t, uint64_t>& slot) { return slot.first == 0 && slot.second == 0; }
}  // namespace

void TRunOutputs::grow() {
  std::vector<std::pair<uint64_t, uint64_t>> larger(used.empty() ? 1024 : used.size() * 2);
  const size_t mask = larger.size() - 1;
  for (const auto& key : used) {
    if (isFree(key)) continue;
    size_t slot = static_cast<size_t>(key.first) & mask;
    while (!isFree(larger[slot])) slot = (slot + 1) & mask;
    larger[slot] = key;
  }
  used.swap(larger);
}

bool TRunOutputs::use(const std::string& path) {
  if ((usedCount + 1) * 2 > used.size()) grow();
  const std::string key = pathKey(path);
  std::pair<uint64_t, uint64_t> hashes{hash64(key), hash64(key, 0x9E3779B97F4A7C15ull)};
  if (isFree(hashes)) hashes.second = 1;
  const size_t mask = used.size() - 1;
  for (size_t slot = static_cast<size_t>(hashes.first) & mask;; slot = (slot + 1) & mask) {
    if (used[slot] == hashes) return false;
    if (isFree(used[slot])) {
      used[slot] = hashes;
      ++usedCount;
      return true;
    }
  }
}

std::string TRunOutputs::claim(const std::string& path, bool& renamed) {
  const std::lock_guard<std::mutex> guard(lock);
  renamed = false;
  if (use(path)) return path;
  int& number = nextNumber.try_emplace(pathKey(path), 2).first->second;
  for (;; ++number) {
    const std::string candidate = numberedPath(path, number);
    if (use(candidate)) {
      ++number;
      renamed = true;
      return candidate;
    }
  }
}
