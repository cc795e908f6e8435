// HTML text from bytes of an unknown single-byte encoding or UTF-8.
#include "pages/html.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Length of the well-formed UTF-8 sequence at bytes[at], 0 when there is none.
size_t utf8Length(std::string_view bytes, size_t at) {
  char32_t c = 0;
  const size_t length = utf8CharAt(bytes, at, c);
  // A byte of 0x80 or above is never a whole UTF-8 character, so a length of 1 there means the
  // sequence is malformed.
  return length == 1 && static_cast<unsigned char>(bytes[at]) >= 0x80 ? 0 : length;
}

}  // namespace

void appendHtmlText(std::string& out, std::string_view bytes, size_t from, size_t to, bool utf8) {
  // Most bytes go out as they are: runs of them are appended whole.
  static constexpr auto kPlain = [] {
    // CR, the other control bytes and everything from 0x7F up stay false, since each of them needs
    // a decision below.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c) plain[c] = true;
    for (const unsigned char c : {'<', '>', '&', '"', '\''}) plain[c] = false;
    plain['\n'] = plain['\t'] = true;
    return plain;
  }();
  // Each pass copies one plain run and then handles the single byte that ended it; the loop's own
  // step moves past that byte.
  for (size_t at = from; at < to; ++at) {
    size_t run = at;
    while (run < to && kPlain[static_cast<unsigned char>(bytes[run])]) ++run;
    if (run > at) {
      out.append(bytes.data() + at, run - at);
      at = run;
      // Without this, a run reaching the end of the range would have bytes[to] read as a special
      // byte.
      if (at == to) break;
    }
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    switch (c) {
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '&': out += "&amp;"; continue;
      case '"': out += "&quot;"; continue;
      case '\'': out += "&#39;"; continue;
      case '\r':
        out += '\n';
        if (at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
        continue;
      default: break;
    }
    if (c < 0x20) {
      appendUtf8(out, 0x2400 + c);  // the Control Pictures block: NUL shows as a small "NUL"
    } else if (c == 0x7F) {
      // DEL has its symbol outside the row that 0x2400 + c reaches, hence its own case.
      appendUtf8(out, 0x2421);
    } else if (utf8) {
      // The text was checked whole, so the sequence is complete; callers cut only at ASCII bytes.
      const size_t length = utf8Length(bytes, at);
      // Only one byte is consumed here, so decoding starts again at the very next one.
      if (length == 0 || at + length > to) {
        appendUtf8(out, 0xFFFD);
        continue;
      }
      out.append(bytes.data() + at, length);
      at += length - 1;
    } else if (c < 0xA0) {
      // Bytes that Windows-1252 leaves without a character give 0 and show as U+FFFD: 0x80 becomes
      // the euro sign, 0x81 the replacement character.
      appendUtf8(out, windows1252Char(c) != 0 ? windows1252Char(c) : 0xFFFD);
    } else {
      // From 0xA0 up, Windows-1252 agrees with Unicode, so the byte is its own code point: 0xE9 is
      // U+00E9.
      appendUtf8(out, c);
    }
  }
}

// Works in the same steps as appendHtmlText. A change in how either one shows a byte must be made
// in both, and in the counts of toShownUnits.
void appendScriptText(std::string& out, std::string_view bytes, bool utf8) {
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c) plain[c] = true;
    plain['"'] = plain['\\'] = false;
    return plain;
  }();
  const size_t size = bytes.size();
  for (size_t at = 0; at < size; ++at) {
    size_t run = at;
    while (run < size && kPlain[static_cast<unsigned char>(bytes[run])]) ++run;
    if (run > at) {
      out.append(bytes.data() + at, run - at);
      at = run;
      if (at == size) break;
    }
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\t': out += "\\t"; continue;
      case '\r':
        out += "\\n";
        if (at + 1 < size && bytes[at + 1] == '\n') ++at;
        continue;
      default: break;
    }
    if (c < 0x20) {
      appendUtf8(out, 0x2400 + c);
    } else if (c == 0x7F) {
      appendUtf8(out, 0x2421);
    } else if (utf8) {
      const size_t length = utf8Length(bytes, at);
      if (length == 0) {
        appendUtf8(out, 0xFFFD);
        continue;
      }
      // U+2028 and U+2029 end a line in older script parsers.
      if (length == 3 && c == 0xE2 && static_cast<unsigned char>(bytes[at + 1]) == 0x80 &&
          (static_cast<unsigned char>(bytes[at + 2]) & 0xFE) == 0xA8) {
        // The mask above accepts both 0xA8 and 0xA9 as last byte, so this one comparison tells the
        // two separators apart.
        out += bytes[at + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      } else {
        out.append(bytes.data() + at, length);
      }
      at += length - 1;
    } else if (c < 0xA0) {
      appendUtf8(out, windows1252Char(c) != 0 ? windows1252Char(c) : 0xFFFD);
    } else {
      appendUtf8(out, c);
    }
  }
}

// One walk over bytes serves all the offsets: at and units carry on from one to the next, which is
// why the offsets must ascend.
void toShownUnits(std::string_view bytes, bool utf8, std::vector<uint32_t>& offsets) {
  size_t at = 0;
  uint32_t units = 0;
  uint32_t unitsBefore = 0;  // at the start of the character that ends at at
  for (uint32_t& offset : offsets) {
    while (at < offset && at < bytes.size()) {
      const unsigned char c = static_cast<unsigned char>(bytes[at]);
      size_t length = 1;
      uint32_t count = 1;
      if (c == '\r') {
        length = at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
      } else if (c >= 0x80 && utf8) {
        // A malformed byte has length 0 but shows as one U+FFFD; at least one byte must be passed
        // or the loop would never end.
        length = std::max<size_t>(1, utf8Length(bytes, at));
        // Only four-byte sequences lie beyond U+FFFF and take a surrogate pair; whatever else is
        // shown takes one unit.
        count = length == 4 ? 2 : 1;
      }
      unitsBefore = units;
      at += length;
      units += count;
    }
    // When the walk went past the offset, it lies inside the last character and takes the count
    // before it. In "a", a four-byte character, CR LF, offset 6 is the LF: the walk stops at 7
    // with 4 units, and the offset becomes 3. Offsets beyond the text get the full count.
    offset = offset < at ? unitsBefore : units;
  }
}

std::string htmlName(std::string_view name) {
  std::string out;
  appendHtmlText(out, name, 0, name.size(), isValidUtf8(name));
  return out;
}
