#include "unicode/unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>

#include "base/text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The well-formed sequence at text[at], its length and code point; 0 when none starts there.
size_t sequenceAt(std::string_view text, size_t at, char32_t& c) {
  const size_t length = utf8CharAt(text, at, c);
  return length == 1 && static_cast<unsigned char>(text[at]) >= 0x80 ? 0 : length;
}

bool startsWithBom(std::string_view text) { return text.substr(0, 3) == "\xEF\xBB\xBF"; }

std::string decodeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    // Runs of ASCII, most of most texts, are copied whole.
    size_t ascii = at;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    out.append(text.data() + at, ascii - at);
    at = ascii;
    if (at == text.size()) break;
    char32_t c = 0;
    const size_t length = sequenceAt(text, at, c);
    if (length == 0) {
      appendUtf8(out, kReplacement);
      ++at;
      continue;
    }
    out.append(text.data() + at, length);
    at += length;
  }
  return out;
}

std::string decodeWindows1252(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (const char byte : text) {
    const auto b = static_cast<unsigned char>(byte);
    if (b < 0x80) {
      out += byte;
    } else {
      const char32_t c = windows1252Char(b);
      appendUtf8(out, c != 0 ? c : kReplacement);
    }
  }
  return out;
}

// UTF-16 code units as UTF-8; an unpaired surrogate or a last odd byte becomes U+FFFD.
std::string decodeUtf16(std::string_view bytes, bool littleEndian) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit = [&](size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char32_t>(littleEndian ? first | (second << 8) : (first << 8) | second);
  };
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
    char32_t c = unit(at);
    if (c >= 0xD800 && c < 0xDC00 && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = kReplacement;
    }
    appendUtf8(out, c);
  }
  if (bytes.size() % 2 != 0) appendUtf8(out, kReplacement);
  return out;
}

// What the step does with an ASCII byte: kept as mapped, made a blank, or dropped.
enum : uint8_t { kKeep, kBlank, kDrop };
struct TAsciiTable {
  std::array<uint8_t, 128> action{};
  std::array<char, 128> mapped{};
};

TAsciiTable asciiTable(const TUnicodeSteps& steps) {
  TAsciiTable table;
  for (int b = 0; b < 128; ++b) {
    const char c = static_cast<char>(b);
    table.mapped[b] = steps.foldCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    // ASCII's punctuation (category P); $ + < = > ^ ` | ~ are symbols.
    const bool punctuation = std::string_view("!\"#%&'()*,-./:;?@[\\]_{}").find(c) != std::string_view::npos;
    if (steps.blankPunctuation && punctuation) table.action[b] = kBlank;
    if (steps.dropDigits && c >= '0' && c <= '9') table.action[b] = kDrop;
  }
  return table;
}

// Whether c joins the character before it under normalisation: a combining mark, or a Hangul
// vowel or final consonant jamo after its syllable's start.
bool joinsPrevious(char32_t c) {
  if (c >= 0x1161 && c <= 0x11C2) return true;
  // The second parts of the Indic and Myanmar two-part vowels and length marks, which compose with
  // the character before them though they are no combining mark.
  static constexpr char32_t kSecondParts[] = {0x09BE, 0x09D7, 0x0B3E, 0x0B56, 0x0B57, 0x0BBE, 0x0BD7, 0x0C56, 0x0CC2,
                                              0x0CD5, 0x0CD6, 0x0D3E, 0x0D57, 0x0DCF, 0x0DDF, 0x102E, 0x1B35};
  if (c >= 0x09BE && c <= 0x1B35 && std::binary_search(std::begin(kSecondParts), std::end(kSecondParts), c)) {
    return true;
  }
  return utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->combining_class != 0;
}

// The most characters joined to one: past the Unicode stream-safe limit a text is no language's
// but a pile of marks, whose reordering would take quadratic time.
constexpr size_t kMostJoined = 30;

}  // namespace

std::string decodeText(std::string_view text, TTextEncoding encoding) {
  if (encoding != TTextEncoding::bytes && encoding != TTextEncoding::windows1252) {
    // What Windows' Notepad saves as "Unicode".
    if (text.substr(0, 2) == "\xFF\xFE") return decodeUtf16(text.substr(2), true);
    if (text.substr(0, 2) == "\xFE\xFF") return decodeUtf16(text.substr(2), false);
  }
  switch (encoding) {
    case TTextEncoding::bytes:
      return std::string(text);
    case TTextEncoding::utf8:
      return decodeUtf8(startsWithBom(text) ? text.substr(3) : text);
    case TTextEncoding::windows1252:
      return decodeWindows1252(text);
    case TTextEncoding::automatic:
      if (startsWithBom(text)) return decodeUtf8(text.substr(3));
      return isValidUtf8(text) ? std::string(text) : decodeWindows1252(text);
  }
  return std::string(text);
}

namespace {

// The step's result for one character and what joins it (well-formed UTF-8), appended to out.
void stepSegment(std::string_view segment, const TUnicodeSteps& steps, const TAsciiTable& table,
                 std::vector<utf8proc_int32_t>& buffer, std::string& out) {
  const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT |
                                                      UTF8PROC_IGNORE | (steps.foldCase ? UTF8PROC_CASEFOLD : 0));
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(segment.data());
  const auto size = static_cast<utf8proc_ssize_t>(segment.size());
  utf8proc_ssize_t count =
      utf8proc_decompose(bytes, size, buffer.data(), static_cast<utf8proc_ssize_t>(buffer.size()), options);
  if (count > static_cast<utf8proc_ssize_t>(buffer.size())) {
    buffer.resize(static_cast<size_t>(count));
    count = utf8proc_decompose(bytes, size, buffer.data(), count, options);
  }
  if (count < 0) return;  // well-formed UTF-8: not reached
  count = utf8proc_normalize_utf32(buffer.data(), count, options);
  for (utf8proc_ssize_t i = 0; i < count; ++i) {
    const utf8proc_int32_t c = buffer[static_cast<size_t>(i)];
    if (c < 0x80) {
      const uint8_t action = table.action[static_cast<size_t>(c)];
      if (action != kDrop) out += action == kBlank ? ' ' : table.mapped[static_cast<size_t>(c)];
      continue;
    }
    const utf8proc_category_t category = utf8proc_category(c);
    if (category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL || category == UTF8PROC_CATEGORY_ZP ||
        (steps.blankPunctuation && category >= UTF8PROC_CATEGORY_PC && category <= UTF8PROC_CATEGORY_PO)) {
      out += ' ';
      continue;
    }
    if (steps.dropDigits && category == UTF8PROC_CATEGORY_ND) continue;
    appendUtf8(out, static_cast<char32_t>(c));
  }
}

// The results for the characters of two bytes (U+0080 to U+07FF, the accented letters of the Latin,
// Greek and Cyrillic scripts) standing alone, worked out once per combination of steps: most
// non-ASCII characters of European texts then cost a lookup.
using TTwoByteResults = std::array<std::string, 0x800>;

const TTwoByteResults& twoByteResults(const TUnicodeSteps& steps) {
  static std::array<std::once_flag, 8> built;
  static std::array<TTwoByteResults, 8> results;
  const size_t which = (steps.foldCase ? 1u : 0u) | (steps.blankPunctuation ? 2u : 0u) | (steps.dropDigits ? 4u : 0u);
  std::call_once(built[which], [&] {
    const TAsciiTable table = asciiTable(steps);
    std::vector<utf8proc_int32_t> buffer(64);
    std::string character;
    for (char32_t c = 0x80; c < 0x800; ++c) {
      character.clear();
      appendUtf8(character, c);
      stepSegment(character, steps, table, buffer, results[which][c]);
    }
  });
  return results[which];
}

}  // namespace

std::string unicodeStep(std::string_view text, const TUnicodeSteps& steps, std::vector<uint32_t>* origins) {
  const TAsciiTable table = asciiTable(steps);
  const TTwoByteResults& twoByte = twoByteResults(steps);
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  std::vector<uint32_t> outOrigins;
  if (origins != nullptr) outOrigins.reserve(origins->size());
  std::vector<utf8proc_int32_t> buffer(64);
  std::string segment;
  const auto fillOrigins = [&](size_t from) {
    if (origins != nullptr) outOrigins.resize(out.size(), (*origins)[from]);
  };
  const auto asciiAt = [&](size_t at) { return at >= text.size() || static_cast<unsigned char>(text[at]) < 0x80; };
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // An ASCII byte is its own character unless a combining mark follows it.
    if (byte < 0x80 && asciiAt(at + 1)) {
      if (table.action[byte] != kDrop) {
        out += table.action[byte] == kBlank ? ' ' : table.mapped[byte];
        fillOrigins(at);
      }
      ++at;
      continue;
    }
    char32_t c = 0;
    const size_t length = sequenceAt(text, at, c);
    if (length == 2 && asciiAt(at + 2)) {
      out += twoByte[c];
      fillOrigins(at);
      at += 2;
      continue;
    }
    // One character and what joins it, as well-formed UTF-8 (a stray byte as U+FFFD).
    const size_t start = at;
    segment.clear();
    bool first = true;
    size_t joined = 0;
    while (at < text.size()) {
      size_t next = sequenceAt(text, at, c);
      if (!first && (next == 0 || c < 0x80 || !joinsPrevious(c) || ++joined > kMostJoined)) break;
      if (next == 0) {
        c = kReplacement;
        next = 1;
      }
      appendUtf8(segment, c);
      at += next;
      first = false;
    }
    stepSegment(segment, steps, table, buffer, out);
    fillOrigins(start);
  }
  if (origins != nullptr) origins->swap(outOrigins);
  return out;
}
