// Names with a number in them, as the tests make many: "d7", "w12".
#pragma once

#include <string>
#include <string_view>

// stem followed by number in decimal. Appended piece by piece: GCC 12 warns, wrongly, of an
// overlapping copy in "literal" + std::to_string(n) at -O3.
inline std::string numbered(std::string_view stem, long long number) {
  std::string name(stem);
  name += std::to_string(number);
  return name;
}
