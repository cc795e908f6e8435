// One pass of search and rewrite: what it writes never outgrows what it has read, so the unread
// rest of the text stays intact behind the write position.
#include "preproc/occurrences.h"

#include <cstring>

namespace {

// Moves the unread bytes [read, end) down to write; the two ranges may overlap. The byte origins,
// when kept, move along.
size_t keep(char* data, uint32_t* origins, size_t write, size_t read, size_t end) {
  if (write != read && end > read) {
    std::memmove(data + write, data + read, end - read);
    if (origins != nullptr) std::memmove(origins + write, origins + read, (end - read) * sizeof(uint32_t));
  }
  return write + (end - read);
}

// Finds a pattern by memchr on its first byte that is not a blank: stop-word patterns start with
// a blank, and blanks are the most frequent byte of a text.
class TFinder {
 public:
  TFinder(std::string_view text, std::string_view pattern)
      : text(text), pattern(pattern), anchor(pattern.find_first_not_of(' ')) {
    if (anchor == std::string_view::npos) anchor = 0;
  }

  // The first occurrence starting at or after from, or npos.
  size_t find(size_t from) const {
    if (pattern.empty() || from > text.size() || text.size() - from < pattern.size()) {
      return std::string_view::npos;
    }
    const char* const data = text.data();
    const size_t lastStart = text.size() - pattern.size();
    for (size_t at = from + anchor; at <= lastStart + anchor;) {
      const void* hit = std::memchr(data + at, pattern[anchor], lastStart + anchor + 1 - at);
      if (hit == nullptr) return std::string_view::npos;
      const size_t start = static_cast<size_t>(static_cast<const char*>(hit) - data) - anchor;
      if (std::memcmp(data + start, pattern.data(), pattern.size()) == 0) return start;
      at = start + anchor + 1;
    }
    return std::string_view::npos;
  }

 private:
  std::string_view text;
  std::string_view pattern;
  size_t anchor;
};

}  // namespace

void rewriteOccurrences(std::string& text, std::vector<uint32_t>* originList, std::string_view pattern,
                        bool eraseStandalone) {
  if (pattern.empty()) return;
  const TFinder finder(text, pattern);
  size_t found = finder.find(0);
  if (found == std::string_view::npos) return;
  char* data = text.data();
  uint32_t* origins = originList == nullptr ? nullptr : originList->data();
  const size_t size = text.size();
  size_t write = found;
  size_t read = found;
  while (found != std::string_view::npos) {
    write = keep(data, origins, write, read, found);
    const size_t after = found + pattern.size();
    if (eraseStandalone && write > 0 && data[write - 1] == ' ' && after < size && data[after] == ' ') {
      read = after + 1;
      if (read < size) {
        if (origins != nullptr) origins[write] = origins[read];
        data[write++] = data[read++];
      }
    } else {
      if (origins != nullptr) origins[write] = origins[found];
      data[write++] = ' ';
      read = after;
    }
    found = finder.find(read);
  }
  const size_t kept = keep(data, origins, write, read, size);
  text.resize(kept);
  if (originList != nullptr) originList->resize(kept);
}
