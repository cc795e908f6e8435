// Small text helpers every layer uses.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Appends the code point c (at most U+10FFFF, not a surrogate) to text in UTF-8.
void appendUtf8(std::string& text, char32_t c);

// The character that starts at bytes[at] (at < bytes.size()) and the bytes it takes; a byte that
// does not start a well-formed sequence (overlong, a surrogate, past U+10FFFF, cut) is U+FFFD on
// its own, so that a malformed byte reads as a length of 1 with a lead byte past ASCII.
size_t utf8CharAt(std::string_view bytes, size_t at, char32_t& c);

// True when bytes are well-formed UTF-8 (no stray continuation, overlong form, surrogate or value
// past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The character byte stands for in Windows-1252; 0 for the five bytes it leaves undefined.
char32_t windows1252Char(unsigned char byte);

// Decimal text as printf "%d" writes it.
std::string intToText(int32_t value);

// Copy of text without the leading and trailing characters that belong to set.
std::string trim(const std::string& text, const std::string& set);

// bytes[from, from + count) as a big-endian number, zeros past their end (count 1 to 8): keys
// whose integer order is the bytes' unsigned order. Sorting calls it once per key, so the usual
// case is one load.
inline uint64_t bigEndianKey(std::string_view bytes, size_t from, size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    if (from <= bytes.size() && bytes.size() - from >= 8) {
      uint64_t value;
      std::memcpy(&value, bytes.data() + from, 8);
      value = __builtin_bswap64(value);
      return count == 8 ? value : value >> (8 * (8 - count));
    }
  }
  uint64_t value = 0;
  for (size_t i = from; i < from + count; ++i) {
    value = (value << 8) | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
  }
  return value;
}
