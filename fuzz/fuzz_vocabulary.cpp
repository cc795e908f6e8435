// The vocabulary file round trip: what is written reads back to the same chunks and counts, each
// count zero-padded to the digits of the number of distinct chunks, the records in descending byte
// order of "count line, LF, chunk" (most frequent first while every count fits the padding).
#include <cstdint>
#include <map>

#include "base/reading.h"
#include "fuzz_support.h"
#include "vocabulary/vocabulary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Chunks are the input's LF-separated pieces; a chunk never holds a line break of its own.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TVocabulary vocabulary;
  std::map<std::string, int32_t> want;
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view chunk = bytes.substr(start, end - start);
    start = end + 1;
    if (chunk.empty() || chunk.back() == '\r') continue;
    vocabulary.addChunk(chunk);
    ++want[std::string(chunk)];
  }
  const std::string path = scratchFile("vocabulary.voc", "");
  FUZZ_CHECK(vocabulary.saveToFile(path) == static_cast<int32_t>(want.size()));

  const std::string text = readTextFile(path);
  std::map<std::string, int32_t> got;
  const size_t width = std::to_string(want.size()).size();
  std::string previous;
  bool first = true;
  size_t at = 0;
  while (at < text.size()) {
    const size_t countEnd = text.find('\n', at);
    FUZZ_CHECK(countEnd != std::string::npos);
    const std::string count = text.substr(at, countEnd - at);
    const size_t chunkEnd = text.find('\n', countEnd + 1);
    FUZZ_CHECK(chunkEnd != std::string::npos);
    const std::string chunk = text.substr(countEnd + 1, chunkEnd - countEnd - 1);
    at = chunkEnd + 1;
    FUZZ_CHECK(!(count.size() < width || (count.size() > width && count[0] == '0') ||
        count.find_first_not_of("0123456789") != std::string::npos));
    const std::string sortText = count + "\n" + chunk;
    FUZZ_CHECK(first || sortText < previous);
    FUZZ_CHECK(!got.count(chunk));
    first = false;
    previous = sortText;
    got[chunk] = std::stoi(count);
  }
  FUZZ_CHECK(got == want);
  return 0;
}
