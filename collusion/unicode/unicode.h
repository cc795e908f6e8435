// Text encodings and Unicode normalisation, with utf8proc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How a plain text document's bytes are read. bytes compares them as they are, the others decode
// them to Unicode.
enum class TTextEncoding { bytes, utf8, windows1252, automatic };

// text's bytes as UTF-8. utf8 reads them as UTF-8, a byte that starts no well-formed sequence
// becoming U+FFFD; windows1252 as Windows-1252, its five undefined bytes becoming U+FFFD;
// automatic as UTF-8 when they start with a UTF-8 byte-order mark or are well-formed UTF-8, else
// as Windows-1252. utf8 and automatic drop a UTF-8 byte-order mark at the start, and read text
// that starts with a UTF-16 one (as Notepad saves "Unicode") as UTF-16. bytes gives text unchanged.
std::string decodeText(std::string_view text, TTextEncoding encoding);

// What the Unicode step does beside NFKC normalisation.
struct TUnicodeSteps {
  bool foldCase = false;      // full case folding, every script: "Straße" and "STRASSE" alike
  bool blankPunctuation = false;  // every punctuation character (general category P) a blank
  bool dropDigits = false;    // every decimal digit (Nd) of any script dropped
};

// The Unicode step over UTF-8 text: NFKC, default-ignorable characters (soft hyphen, zero-width
// characters, byte-order marks) dropped, every space separator, line and paragraph separator a
// blank, and steps. A byte that starts no well-formed sequence becomes U+FFFD. NFKC works a
// character and its combining marks at a time (and Hangul jamo with their syllable), which is
// exact for every text, and keeps time linear: past 30 marks on one character (no language's
// text), the next mark starts a character of its own.
//
// With origins (one per byte of text), they become one per byte of the result: the origin of
// the first byte of the character (and marks) it came from. Linear time; ASCII goes through a
// table without utf8proc.
std::string unicodeStep(std::string_view text, const TUnicodeSteps& steps, std::vector<uint32_t>* origins);
