// HTML text from bytes of an unknown single-byte encoding or UTF-8.
#include "summary/html.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Windows-1252 at 0x80-0x9F; 0 where the code page defines nothing.
const uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes one to three bytes, so c must not exceed 0xFFFF; the callers pass 0xFFFD at most.
// Example: 0x20AC becomes E2 82 AC.
void appendCodePoint(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Length of the well-formed UTF-8 sequence at bytes[at], 0 when there is none.
size_t utf8Length(std::string_view bytes, size_t at) {
  // char may be signed, and then bytes from 0x80 up would compare as negative numbers.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // Reads bytes[at] unchecked: at must be below bytes.size().
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length;
  uint32_t value;
  // C0 and C1 could only begin overlong forms of ASCII and 80 to BF only continue a sequence, so
  // these fall through to 0, as does F5 and above.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // Two-byte forms need no check here, since a lead of C2 already gives at least 0x80. E0 80 80
  // decodes to 0 and is refused as overlong; F4 90 80 80 gives 0x110000, past the last code point.
  if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF) return 0;
  // Surrogates are no characters of their own: ED A0 80 would decode to 0xD800.
  if (value >= 0xD800 && value <= 0xDFFF) return 0;
  return length;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  // Moves on by whole sequences and stops at the first bad one. Empty input counts as valid.
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = utf8Length(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

void appendHtmlText(std::string& out, std::string_view bytes, size_t from, size_t to, bool utf8) {
  // Most bytes go out as they are: runs of them are appended whole.
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c) plain[c] = true;
    for (const unsigned char c : {'<', '>', '&', '"', '\''}) plain[c] = false;
    plain['\n'] = plain['\t'] = true;
    return plain;
  }();
  // Each turn copies a run of plain bytes, then handles the one byte that ended it. The continue
  // statements in the switch go on with this loop, whose ++at steps over that byte.
  for (size_t at = from; at < to; ++at) {
    size_t run = at;
    while (run < to && kPlain[static_cast<unsigned char>(bytes[run])]) ++run;
    if (run > at) {
      out.append(bytes.data() + at, run - at);
      at = run;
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
    // Tab and newline are plain and CR was handled above, so the other control bytes arrive here:
    // 0x01 becomes U+2401.
    if (c < 0x20) {
      appendCodePoint(out, 0x2400 + c);  // the Control Pictures block: NUL shows as a small "NUL"
    } else if (c == 0x7F) {
      appendCodePoint(out, 0x2421);
    } else if (utf8) {
      // The text was checked whole, so the sequence is complete; callers cut only at ASCII bytes.
      const size_t length = utf8Length(bytes, at);
      // Only one byte is used up, so the next one is examined afresh. The second condition keeps
      // the copy from running past to.
      if (length == 0 || at + length > to) {
        appendCodePoint(out, 0xFFFD);
        continue;
      }
      out.append(bytes.data() + at, length);
      // The loop's ++at adds the last byte of the sequence.
      at += length - 1;
    } else if (c < 0xA0) {
      // 0x80 gives U+20AC; 0x81 has a 0 in the table and gives U+FFFD.
      appendCodePoint(out, kCp1252High[c - 0x80] != 0 ? kCp1252High[c - 0x80] : 0xFFFD);
    } else {
      // From 0xA0 up Windows-1252 agrees with Unicode, so the byte is the code point: 0xE9 is
      // U+00E9.
      appendCodePoint(out, c);
    }
  }
}

// Appends the inside of a script string. Single quotes are left alone, so the result belongs
// between double quotes, which the caller supplies.
void appendScriptText(std::string& out, std::string_view bytes, bool utf8) {
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c) plain[c] = true;
    // Unlike in appendHtmlText, newline and tab are not plain: a raw line end would break the
    // string literal.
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
        // CR LF and a lone CR each become one line end, as in appendHtmlText, so both outputs show
        // the same characters.
        out += "\\n";
        if (at + 1 < size && bytes[at + 1] == '\n') ++at;
        continue;
      default: break;
    }
    if (c < 0x20) {
      appendCodePoint(out, 0x2400 + c);
    } else if (c == 0x7F) {
      appendCodePoint(out, 0x2421);
    } else if (utf8) {
      const size_t length = utf8Length(bytes, at);
      if (length == 0) {
        appendCodePoint(out, 0xFFFD);
        continue;
      }
      // U+2028 and U+2029 end a line in older script parsers.
      if (length == 3 && c == 0xE2 && static_cast<unsigned char>(bytes[at + 1]) == 0x80 &&
          (static_cast<unsigned char>(bytes[at + 2]) & 0xFE) == 0xA8) {
        // The mask 0xFE accepts both A8 and A9 as third byte. The escape is written as ASCII, and
        // the script reads it back as the same single character.
        out += bytes[at + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      } else {
        out.append(bytes.data() + at, length);
      }
      at += length - 1;
    } else if (c < 0xA0) {
      appendCodePoint(out, kCp1252High[c - 0x80] != 0 ? kCp1252High[c - 0x80] : 0xFFFD);
    } else {
      appendCodePoint(out, c);
    }
  }
}

// Rewrites byte offsets in place as UTF-16 units of the shown text. They must be ascending,
// because a single pass over bytes serves them all and at never goes back. With UTF-8 bytes C3 A9
// 0D 0A 78, offsets 2, 4, 5 become 1, 2, 3.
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
        // An invalid byte has length 0 and is taken as one byte and one unit, matching the single
        // U+FFFD shown for it. A four-byte sequence is a surrogate pair, hence two units.
        length = std::max<size_t>(1, utf8Length(bytes, at));
        count = length == 4 ? 2 : 1;
      }
      unitsBefore = units;
      at += length;
      units += count;
    }
    // An offset inside a character, such as between CR and LF, falls back to that character's
    // start. One past the end gets the total.
    offset = offset < at ? unitsBefore : units;
  }
}

std::string htmlName(std::string_view name) {
  std::string out;
  // Plain ASCII is valid UTF-8 too; a name that is not valid is read as Windows-1252.
  appendHtmlText(out, name, 0, name.size(), isValidUtf8(name));
  return out;
}

std::string fractionText(int32_t tenThousandths) {
  if (tenThousandths < 0) tenThousandths = 0;
  std::string digits = std::to_string(tenThousandths % 10000);
  // The remainder has at most four digits, so the padding length cannot go below 0: 50 gives
  // "0.0050", 12345 gives "1.2345".
  return std::to_string(tenThousandths / 10000) + "." + std::string(4 - digits.size(), '0') + digits;
}
