// Decoding documents' bytes and the Unicode step of preprocessing.
#include "unicode/unicode.h"

#include <gtest/gtest.h>

#include <numeric>

// Feeds decodeText and unicodeStep strings spelled out byte by byte and compares what comes back
// with the exact UTF-8 expected. The two functions are tested apart: no decoded text is passed on
// to the Unicode step. Broad behaviour sits in tables of cases run by a loop, while long piles of
// marks and the tracking of origins have tests of their own. The tests share no state, so they can
// run in any order.
TEST(DecodeText, EachEncodingReadsTheBytesAsItSays) {
  struct Case {
    const char* name;
    std::string bytes;
    TTextEncoding encoding;
    std::string want;
  };
  // Rows with zero bytes inside give std::string an explicit length, as a plain literal would end
  // at the first zero; change the bytes and the length must follow. Some literals are split in two
  // because a \x escape swallows every hex digit after it: the "c" of "caf" would join \xBF. A
  // malformed UTF-8 sequence is expected to give one U+FFFD per byte, so the cut E2 80 gives two.
  const Case cases[] = {
      {"bytes as they are", "caf\xE9 \xEF\xBB\xBF", TTextEncoding::bytes, "caf\xE9 \xEF\xBB\xBF"},
      {"UTF-8 kept", "caf\xC3\xA9 \xE2\x80\x94", TTextEncoding::utf8, "caf\xC3\xA9 \xE2\x80\x94"},
      {"UTF-8 byte-order mark dropped", "\xEF\xBB\xBFok", TTextEncoding::utf8, "ok"},
      {"a stray byte in UTF-8", "a\xE9z", TTextEncoding::utf8, "a\xEF\xBF\xBDz"},
      {"a cut sequence in UTF-8", "a\xE2\x80", TTextEncoding::utf8, "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"an overlong form in UTF-8", "\xC0\xAF", TTextEncoding::utf8, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a surrogate in UTF-8", "\xED\xA0\x80", TTextEncoding::utf8, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"Windows-1252 letters and quotes", "caf\xE9 \x93q\x94 \x80", TTextEncoding::windows1252,
       "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC"},
      {"Windows-1252's undefined byte", "\x81", TTextEncoding::windows1252, "\xEF\xBF\xBD"},
      {"auto: valid UTF-8", "caf\xC3\xA9", TTextEncoding::automatic, "caf\xC3\xA9"},
      {"auto: not UTF-8 is Windows-1252", "caf\xE9", TTextEncoding::automatic, "caf\xC3\xA9"},
      {"auto: a byte-order mark means UTF-8", "\xEF\xBB\xBF" "caf\xE9", TTextEncoding::automatic,
       "caf\xEF\xBF\xBD"},
      {"auto: UTF-16 LE as Notepad saves it", std::string("\xFF\xFE" "c\0\xE9\0\x3D\xD8\x00\xDE\r\0\n\0", 14),
       TTextEncoding::automatic, "c\xC3\xA9\xF0\x9F\x98\x80\r\n"},
      {"utf-8: UTF-16 BE, an unpaired surrogate and an odd last byte",
       std::string("\xFE\xFF\0a\xD8\x00\0b\0", 9), TTextEncoding::utf8, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"windows-1252 takes a UTF-16 mark for letters", "\xFF\xFEz", TTextEncoding::windows1252,
       "\xC3\xBF\xC3\xBEz"},
  };
  for (const Case& c : cases) {
    // Adds the row's name to a failure's message; EXPECT_EQ then lets the remaining rows run.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeText(c.bytes, c.encoding), c.want);
  }
}

TEST(UnicodeStep, NormalisesFoldsAndRemovesForEveryScript) {
  const TUnicodeSteps none;
  // The three values fill TUnicodeSteps by position: foldCase, blankPunctuation, dropDigits.
  // Reordering those fields would silently change what these rows test.
  const TUnicodeSteps fold{true, false, false};
  const TUnicodeSteps punctuation{false, true, false};
  const TUnicodeSteps digits{false, false, true};
  struct Case {
    const char* name;
    std::string text;
    TUnicodeSteps steps;
    std::string want;
  };
  // Several rows pin the order of work: NFKC comes first, and the other steps see its result.
  // U+00BD becomes 1, U+2044, 2, and dropping digits then leaves only U+2044; an ellipsis becomes
  // three full stops and so three blanks. Neighbouring blanks are not merged.
  const Case cases[] = {
      {"ASCII unchanged", "Plain text, 42!\n", none, "Plain text, 42!\n"},
      {"a combining accent composes", "cafe\xCC\x81", none, "caf\xC3\xA9"},
      {"compatibility forms", "\xEF\xAC\x81ne \xE2\x91\xA0", none, "fine 1"},
      {"spaces of every kind are blanks", "a\xC2\xA0" "b\xE2\x80\x83" "c\xE3\x80\x80" "d\xE2\x80\xA8" "e", none,
       "a b c d e"},
      {"soft hyphen and zero-width characters vanish", "co\xC2\xADop\xE2\x80\x8B" "er\xEF\xBB\xBF" "ate", none,
       "cooperate"},
      {"a stray byte is U+FFFD", "a\xFFz", none, "a\xEF\xBF\xBDz"},
      {"case folds: accented capitals", "CAF\xC3\x89 \xC3\x89T\xC3\x89", fold, "caf\xC3\xA9 \xC3\xA9t\xC3\xA9"},
      {"case folds: sharp s, capital and small", "Stra\xC3\x9F" "e STRASSE \xE1\xBA\x9E", fold,
       "strasse strasse ss"},
      {"case folds: final sigma", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 \xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", fold,
       "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83 \xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83"},
      {"case folds: Cyrillic", "\xD0\x9C\xD0\x98\xD0\xA0", fold, "\xD0\xBC\xD0\xB8\xD1\x80"},
      {"punctuation of every script is a blank",
       "\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x94 \xC2\xA1" "a! \xC2\xAB" "b\xC2\xBB x_y", punctuation,
       " q     a   b  x y"},
      {"an ellipsis is three full stops, each a blank", "so\xE2\x80\xA6", punctuation, "so   "},
      {"symbols are not punctuation", "$5 + 3 = 8", punctuation, "$5 + 3 = 8"},
      {"decimal digits of every script go", "a1 \xD9\xA1\xD9\xA2 \xE0\xA5\xAA" "b 2x", digits, "a  b x"},
      {"numbers NFKC makes digits go too", "\xC2\xBD \xE2\x85\xA0", digits, "\xE2\x81\x84 I"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unicodeStep(c.text, c.steps, nullptr), c.want);
  }
}

// Both Tamil vowel parts have combining class 0, so text cut before every character of class 0
// would never join them.
TEST(UnicodeStep, ComposesIndicTwoPartVowelsAndStopsJoiningAPileOfMarks) {
  // Tamil o (U+0BCA) written as its two parts, U+0BC6 and U+0BBE.
  EXPECT_EQ(unicodeStep("\xE0\xAE\x95\xE0\xAF\x86\xE0\xAE\xBE", TUnicodeSteps(), nullptr),
            "\xE0\xAE\x95\xE0\xAF\x8A");
  // Marks out of canonical order, far past any language's: the step must stay linear and keep them.
  std::string pile = "a";
  for (int i = 0; i < 100000; ++i) pile += "\xCC\x81\xCC\x96";  // U+0301 (above), U+0316 (below)
  const std::string result = unicodeStep(pile, TUnicodeSteps(), nullptr);
  // U+0316 has a lower combining class than U+0301, so it does not block the accent from reaching
  // "a". Reordering marks keeps their bytes, so only that one composition changes the size:
  // 400,001 bytes in, 400,000 out.
  EXPECT_EQ(result.size(), pile.size() - 1);  // "a" and its first U+0301 compose to "\xC3\xA1"
}

TEST(UnicodeStep, EachResultByteKeepsTheOriginOfItsCharacter) {
  // "é" decomposed (3 bytes) at 1, "ﬁ" (3 bytes) at 5, "ß" (2 bytes) at 9 folding to "ss".
  const std::string text = "xe\xCC\x81 \xEF\xAC\x81 \xC3\x9F!";
  std::vector<uint32_t> origins(text.size());
  // Starting at 100 keeps origins apart from byte indexes, so a result that returned positions
  // instead of the given values would fail.
  std::iota(origins.begin(), origins.end(), 100u);
  const std::string result = unicodeStep(text, TUnicodeSteps{true, true, false}, &origins);
  EXPECT_EQ(result, "x\xC3\xA9 fi ss ");
  // Twelve origins shrink to ten. Both bytes of the composed "é" carry 101, from its "e", and 102
  // and 103 vanish; "fi" repeats 105, "ss" repeats 109, and the blank made from "!" keeps 111.
  const std::vector<uint32_t> want = {100, 101, 101, 104, 105, 105, 108, 109, 109, 111};
  EXPECT_EQ(origins, want);
}
