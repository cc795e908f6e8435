// A bucket's entries packed with variable-length numbers: most deltas and counts take a byte.
#include "archive/buckets.h"

// 300 goes out as AC 02: its low seven bits are 0x2C with the top bit set, and the 2 left after
// the shift ends the loop. Zero still takes one byte.
void putVarint(std::string& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

bool getVarint(const unsigned char*& at, const unsigned char* end, uint64_t& value) {
  value = 0;
  for (int shift = 0; at < end && shift < 64; shift += 7) {
    const unsigned char byte = *at++;
    value |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

void encodeBucket(const std::vector<TBucketPosting>& postings, std::string& out) {
  out.clear();
  for (size_t i = 0; i < postings.size();) {
    size_t end = i;
    while (end < postings.size() && postings[end].key == postings[i].key) ++end;
    const uint32_t key = postings[i].key;
    out.push_back(static_cast<char>(key >> 16));
    out.push_back(static_cast<char>(key >> 8));
    out.push_back(static_cast<char>(key));
    putVarint(out, end - i);
    // Deltas restart at zero for each key, so the first one is the document's id itself: documents
    // 5 and 9 give 5, then 4. Ascending order keeps a difference from turning negative, which the
    // unsigned cast would blow up to ten bytes.
    int64_t previous = 0;
    for (; i < end; ++i) {
      putVarint(out, static_cast<uint64_t>(postings[i].document - previous));
      putVarint(out, static_cast<uint64_t>(postings[i].count));
      previous = postings[i].document;
    }
  }
}
