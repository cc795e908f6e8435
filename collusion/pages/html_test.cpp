// Tests of HTML and script text made from document bytes and names.
#include "pages/html.h"

#include <gtest/gtest.h>

#include "pages/testing.h"

namespace {

using pagestesting::toUtf16;
using pagestesting::unescapeScript;

TEST(Html, TextIsEscapedDecodedAndReadable) {
  struct Case { std::string in; bool utf8; std::string want; };
  // The NUL case gives its length because a plain literal would end at the NUL. The last case
  // holds Windows-1252 bytes, of which 0x81 has no character.
  const Case cases[] = {
      {"a<b & \"c\" 'd'>", true, "a&lt;b &amp; &quot;c&quot; &#39;d&#39;&gt;"},
      {"one\r\ntwo\rthree\n", true, "one\ntwo\nthree\n"},
      {std::string("nul\0!", 5), true, "nul\xE2\x90\x80!"},
      {"caf\xC3\xA9", true, "caf\xC3\xA9"},
      {"caf\xE9 \x80 \x81", false, "caf\xC3\xA9 \xE2\x82\xAC \xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string out;
    appendHtmlText(out, c.in, 0, c.in.size(), c.utf8);
    EXPECT_EQ(out, c.want);
  }
}

// The class layout's text files carry what appendHtmlText shows, and marks count as a browser does.
TEST(Html, ScriptTextShowsTheSameCharactersAndCountsCodeUnits) {
  struct Case { std::string in; bool utf8; std::string literal; };
  // The 0xFF in the fourth case is malformed although utf8 is true, so it must turn into U+FFFD
  // without disturbing its neighbours.
  const Case cases[] = {
      {"a<b & \"c\" 'd'> \\", true, "a<b & \\\"c\\\" 'd'> \\\\"},
      {"one\r\ntwo\rthree\n\tend", true, "one\\ntwo\\nthree\\n\\tend"},
      {std::string("nul\0!\x7F", 6), true, "nul\xE2\x90\x80!\xE2\x90\xA1"},
      {"caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80 x\xFFy", true,
       "caf\xC3\xA9 \\u2028 \xF0\x9F\x98\x80 x\xEF\xBF\xBDy"},
      {"caf\xE9 \x80 \x81", false, "caf\xC3\xA9 \xE2\x82\xAC \xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string literal;
    appendScriptText(literal, c.in, c.utf8);
    EXPECT_EQ(literal, c.literal);
    std::string html;
    appendHtmlText(html, c.in, 0, c.in.size(), c.utf8);
    std::string shown = unescapeScript(literal);
    // Escaping the unescaped script text must give exactly the HTML text. The & comes first, or
    // the ampersands of the other entities would be escaped again.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&#39;"}}) {
      // The search goes on after the replacement, since the & in "&amp;" would otherwise be found
      // forever.
      for (size_t at = shown.find(from); at != std::string::npos; at = shown.find(from, at + to.size())) {
        shown.replace(at, from.size(), to);
      }
    }
    EXPECT_EQ(shown, html);
    // Every offset before an ASCII byte other than a CR's LF counts the code units shown before it.
    std::vector<uint32_t> offsets;
    for (size_t at = 0; at <= c.in.size(); ++at) {
      // At these offsets no character or CR LF is split, so the prefix converted alone shows just
      // what it shows within the whole text. The end of the text counts as one too.
      if (at == c.in.size() || (static_cast<unsigned char>(c.in[at]) < 0x80 && !(c.in[at] == '\n' && at > 0 &&
                                                                                     c.in[at - 1] == '\r'))) {
        offsets.push_back(static_cast<uint32_t>(at));
      }
    }
    // The conversion overwrites its argument, so the byte offsets are kept apart to cut the
    // prefixes.
    std::vector<uint32_t> units = offsets;
    toShownUnits(c.in, c.utf8, units);
    for (size_t k = 0; k < offsets.size(); ++k) {
      std::string prefix;
      appendScriptText(prefix, c.in.substr(0, offsets[k]), c.utf8);
      EXPECT_EQ(units[k], toUtf16(unescapeScript(prefix)).size()) << "offset " << offsets[k];
    }
  }
  // Inside a character or a CR LF an offset counts as its start.
  std::vector<uint32_t> inside = {1, 5, 6};
  // The four-byte character takes bytes 1 to 4 and two code units, so the CR at 5 comes after 3
  // units; the LF at 6 belongs to the same line end.
  toShownUnits("a\xF0\x9F\x98\x80\r\nb", true, inside);
  EXPECT_EQ(inside, (std::vector<uint32_t>{1, 3, 3}));
}

TEST(Html, Utf8IsCheckedStrictly) {
  EXPECT_TRUE(isValidUtf8("plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
  // In turn: bytes of a one-byte encoding, an overlong form, a surrogate, a code point above
  // U+10FFFF and a sequence cut short.
  for (const char* bad : {"\xE9t\xE9", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
    EXPECT_FALSE(isValidUtf8(bad)) << bad;
  }
}

}  // namespace
