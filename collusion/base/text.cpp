// Small text helpers every layer uses.
#include "base/text.h"

std::string intToText(int32_t value) { return std::to_string(value); }

std::string trim(const std::string& text, const std::string& set) {
  const size_t first = text.find_first_not_of(set);
  // Empty text, or text wholly of set's characters, ends here, so the search from the back is sure
  // to find one.
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(set);
  return text.substr(first, last - first + 1);
}

void appendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (c >> 6)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+20AC goes out as E2 82 AC: its top four bits are 2, the middle six 0x02, the low six 0x2C.
    text.push_back(static_cast<char>(0xE0 | (c >> 12)));
    text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | (c >> 18)));
    text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

size_t utf8CharAt(std::string_view bytes, size_t at, char32_t& c) {
  const unsigned char lead = static_cast<unsigned char>(bytes[at]);
  size_t length = 0;
  // The smallest value a sequence of this length may spell. C0 and C1 match no branch below, since
  // they could only start overlong forms; nor do F5 and up, which would pass U+10FFFF.
  char32_t least = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4, c = lead & 0x07, least = 0x10000;
  }
  // A stray continuation byte leaves length 0; a cut sequence must stop here, before the loop
  // reads past the end.
  if (length == 0 || bytes.size() - at < length) {
    c = 0xFFFD;
    return 1;
  }
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(bytes[at + k]);
    if ((next & 0xC0) != 0x80) {
      c = 0xFFFD;
      return 1;
    }
    c = (c << 6) | (next & 0x3F);
  }
  // E0 80 80 has the right shape but gives 0, below 0x800; ED A0 80 gives the surrogate 0xD800.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
    c = 0xFFFD;
    return 1;
  }
  return length;
}

bool isValidUtf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    // With ASCII stepped over here, a length of 1 below can only mean malformed; a genuine U+FFFD
    // takes three bytes and passes.
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    char32_t c = 0;
    const size_t length = utf8CharAt(bytes, at, c);
    if (length == 1) return false;  // a lead byte past ASCII alone is malformed
    at += length;
  }
  return true;
}

char32_t windows1252Char(unsigned char byte) {
  // 0x80 to 0x9F; from 0xA0 on, Windows-1252 is Latin-1.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
  };
  // 0x80 picks entry 0, U+20AC; 0xE9 is outside the table and stands for itself.
  return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}
