// Small text helpers every layer uses.
#include "base/text.h"

std::string intToText(int32_t value) { return std::to_string(value); }

std::string trim(const std::string& text, const std::string& set) {
  const size_t first = text.find_first_not_of(set);
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(set);
  return text.substr(first, last - first + 1);
}
