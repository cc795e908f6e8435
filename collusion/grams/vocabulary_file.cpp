// The vocabulary file: most frequent chunks first, by the byte order of the padded sort texts.
#include <algorithm>
#include <functional>
#include <vector>

#include "documents/textfile.h"
#include "grams/vocabulary.h"

namespace {

// "count\nchunk" with the count zero-padded to the digits of the number of distinct chunks,
// sorted descending byte-wise (a longer count then sorts by its leading digits).
std::vector<std::string> sortTexts(const TVocabulary& vocabulary) {
  const size_t width = vocabulary.chunkCount() == 0 ? 0 : intToText(vocabulary.chunkCount()).size();
  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(vocabulary.chunkCount()));
  vocabulary.forEach([&](std::string_view chunk, int32_t count) {
    const std::string digits = intToText(count);
    std::string text;
    const size_t padding = digits.size() < width ? width - digits.size() : 0;
    text.reserve(padding + digits.size() + 1 + chunk.size());
    text.append(padding, '0');
    text += digits;
    text += '\n';
    text += chunk;
    texts.push_back(std::move(text));
  });
  std::sort(texts.begin(), texts.end(), std::greater<>());
  return texts;
}

}  // namespace

int32_t TVocabulary::saveToFile(const std::string& path) const {
  const std::vector<std::string> texts = sortTexts(*this);
  if (path.empty()) return -1;
  TTextWriter writer;
  if (!writer.open(path)) return -1;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) writer.write("\n");
    writer.write(texts[i]);
  }
  if (!writer.close()) return -1;
  return static_cast<int32_t>(texts.size());
}
