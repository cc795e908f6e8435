// The text of RTF documents as a reader sees it, and the damaged documents refused.
#include "rtf/rtf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A literal with its null bytes.
template <size_t N>
std::string bytes(const char (&literal)[N]) {
  // N counts the null that ends the literal, so N - 1 drops just that one. Passing the length
  // keeps nulls inside the literal; the constructor taking only a pointer would stop at the first.
  return std::string(literal, N - 1);
}

struct TRtfCase {
  const char* name;
  // A std::string rather than a pointer, so that a case can hold null bytes made by bytes().
  std::string rtf;
  std::string want;
};

// Takes a pointer range because each test's array has its own length; std::begin and std::end of
// an array give these pointers.
void expectTexts(const TRtfCase* begin, const TRtfCase* end) {
  for (const TRtfCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    std::string text;
    std::string error;
    // A refusal prints its reason and does not stop the loop, so the remaining cases still run.
    EXPECT_TRUE(rtfText(c->rtf, text, error)) << error;
    EXPECT_EQ(text, c->want);
  }
}

TEST(RtfText, ParagraphsBreaksAndControlSymbols) {
  // Most inputs have no final \par: the wanted last "\n" then comes from the document's end, which
  // closes a line holding text. In the section and page case the first \page ends "a", but after
  // \par the text already ends in "\n", so \sect, the second \page and the end add nothing. In
  // "\b0  plain" the first blank delimits the word and the second is shown. In "\b-x" no digit
  // follows the minus, so it stays unread and becomes text.
  const TRtfCase cases[] = {
      {"each paragraph a line", "{\\rtf1 one\\par two\\par}", "one\ntwo\n"},
      {"a last paragraph without \\par", "{\\rtf1 one\\par two}", "one\ntwo\n"},
      {"empty paragraphs kept", "{\\rtf1 a\\par\\par b\\par}", "a\n\nb\n"},
      {"empty document", "{\\rtf1}", ""},
      {"section and page end only a line with text", "{\\rtf1 a\\page b\\par\\sect\\page}", "a\nb\n"},
      {"a backslash before a line end is a paragraph", "{\\rtf1 a\\\r\nb}", "a\nb\n"},
      {"line ends in the file are not text", "{\\rtf1 wo\r\nrd\n}", "word\n"},
      {"line and tab are blanks", "{\\rtf1 a\\line b\\tab c}", "a b c\n"},
      {"one blank ends a word, the next is text", "{\\rtf1 \\b bold\\b0  plain}", "bold plain\n"},
      {"signed parameters", "{\\rtf1 \\fi-360\\li720 x}", "x\n"},
      {"a minus without digits is text", "{\\rtf1 \\b-x}", "-x\n"},
      {"control symbols", "{\\rtf1 a\\~b\\-c\\_d \\{\\}\\\\ \\|\\:e}", "a bc-d {}\\ e\n"},
      {"typographic words",
       "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
       "\xE2\x80\x94\xE2\x80\x93\xE2\x80\xA2\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\n"},
      {"unknown words show nothing", "{\\rtf1 \\madeupword12 x\\ql y}", "xy\n"},
      {"control bytes dropped, a raw tab a blank", bytes("{\\rtf1 a\0\x01\x7F\tb}"), "a b\n"},
      {"byte-order mark and blanks before", "\xEF\xBB\xBF \r\n\t{\\rtf1 x}", "x\n"},
      {"what follows the document is not read", bytes("{\\rtf1 x}\r\n\0{junk"), "x\n"},
  };
  expectTexts(std::begin(cases), std::end(cases));
}

TEST(RtfText, DestinationsNoReaderSeesAreLeftOut) {
  // \bin4 passes over the four bytes after its blank, "}{\}", so the next brace is the one that
  // closes the picture. In "{\*{x}}" the inner brace is the token after the star: it marks the
  // outer group as skipped before the inner one copies that state. In "{a\*b}" the letter has
  // already ended the group's start, so the star is just a symbol that shows nothing. In the
  // hidden text case a closing brace, \v0 and \plain each make text visible again.
  const TRtfCase cases[] = {
      {"document tables",
       "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
       "{\\listtable{\\list{\\listlevel{\\leveltext \\'01\\u-3913 ?;}}}}{\\listoverridetable{\\listoverride 1}}"
       "{\\rsidtbl \\rsid1}{\\*\\xmlnstbl {\\xmlns1 http://x}}{\\latentstyles{\\lsdlockedexcept Normal;}}text}",
       "text\n"},
      {"information and generator", "{\\rtf1{\\info{\\title T}{\\author A}}{\\*\\generator Riched20;}x}", "x\n"},
      {"pictures and objects", "{\\rtf1 a{\\pict\\pngblip 89504e47}{\\object{\\*\\objdata 0105}{\\result r}}b}",
       "ab\n"},
      {"headers and footers",
       "{\\rtf1{\\header h}{\\headerl h}{\\headerr h}{\\headerf h}{\\footer f}{\\footerl f}{\\footerr f}"
       "{\\footerf f}body}",
       "body\n"},
      {"theme and data stores",
       "{\\rtf1{\\*\\themedata 504b}{\\*\\colorschememapping 3c3f}{\\*\\datastore 0105}{\\themedata x}text}",
       "text\n"},
      {"unknown ignorable groups and what they hold",
       "{\\rtf1 a{\\*\\bkmkstart b}{\\*\\unknown {nested} \\par}{\\*{x}}c}", "ac\n"},
      {"a star later in a group is nothing", "{\\rtf1 {a\\*b}}", "ab\n"},
      {"a destination word later in its group", "{\\rtf1 a{\\b b\\pict c}d}", "abd\n"},
      {"the document's own group is never left out", "{\\rtf1 \\pict a\\footnote b}", "ab\n"},
      {"hidden text", "{\\rtf1 a{\\v secret}b\\v c\\v0 d\\v e\\plain f}", "abdf\n"},
      {"binary data may hold braces", "{\\rtf1 a{\\pict\\bin4 }{\\}}b}", "ab\n"},
      {"binary data in the text", "{\\rtf1 a\\bin3 }}}b}", "ab\n"},
      {"binary data without a blank", "{\\rtf1 a\\bin2{{b}", "ab\n"},
  };
  expectTexts(std::begin(cases), std::end(cases));
}

TEST(RtfText, FieldsTablesAndFootnotesKeepTheirText) {
  // The footnote's start ends the line "Text" and its closing brace ends " Note.", whose blank is
  // text because it follows a brace, not a word. In the starred case the \par right after the
  // footnote adds no second "\n", since the footnote has already ended the line. In the nested
  // table case \nestrow stands in a starred group and is skipped, so only \row ends the line.
  const TRtfCase cases[] = {
      {"a field shows its result",
       "{\\rtf1 see {\\field{\\*\\fldinst {HYPERLINK \"http://x\"}}{\\fldrslt {\\ul the site}}}.}",
       "see the site.\n"},
      {"field instructions without a star", "{\\rtf1 p.{\\field{\\fldinst PAGE}{\\fldrslt 3}}}", "p.3\n"},
      {"a table row a line, its cells apart",
       "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par}",
       "a b \nafter\n"},
      {"nested table cells", "{\\rtf1 x\\nestcell y\\nestcell{\\*\\nesttableprops\\nestrow}{\\nonesttables z}\\row}",
       "x y \n"},
      {"a footnote on a line of its own",
       "{\\rtf1 Text{\\super\\chftn}{\\footnote \\pard{\\super\\chftn} Note.}more\\par}", "Text\n Note.\nmore\n"},
      {"a starred footnote is kept too", "{\\rtf1 Text.{\\*\\footnote \\pard Note.}\\par}", "Text.\nNote.\n"},
      {"a footnote ending in a paragraph", "{\\rtf1 a{\\footnote n\\par}b}", "a\nn\nb\n"},
      {"list numbers as written for older readers", "{\\rtf1 {\\listtext 1.\\tab}Item\\par}", "1. Item\n"},
  };
  expectTexts(std::begin(cases), std::end(cases));
}

TEST(RtfText, UnicodeEscapesSkipTheirFallbacks) {
  // Negative numbers gain 65536: -3913 becomes 61623, U+F0B7. The pair -10179 and -8704 becomes
  // 0xD83D and 0xDE00, and 0x10000 + (0x3D << 10) + 0x200 gives U+1F600; the "?" skipped between
  // the halves does not part them. 99999999999 is first held at 2147483647, then read as U+FFFD
  // for being past 16 bits. Some wanted literals are split before "b" or "c" because a \x escape
  // takes in every hex digit that follows it.
  const TRtfCase cases[] = {
      {"one fallback by default", "{\\rtf1 \\u8212?x}", "\xE2\x80\x94x\n"},
      {"a fallback as a hex byte", "{\\rtf1 \\u233\\'e9t\\u233\\'e9}", "\xC3\xA9t\xC3\xA9\n"},
      {"negative numbers", "{\\rtf1 \\u-3913?}", "\xEF\x82\xB7\n"},
      {"\\uc0: no fallback", "{\\rtf1 \\uc0\\u8212 x}", "\xE2\x80\x94x\n"},
      {"\\uc2: two fallbacks", "{\\rtf1 \\uc2\\u20013\\'d6\\'d0x}", "\xE4\xB8\xADx\n"},
      {"\\uc belongs to its group", "{\\rtf1 {\\uc2\\u8212 ab}\\u8212 ?c}", "\xE2\x80\x94\xE2\x80\x94" "c\n"},
      {"a group end stops the skipping", "{\\rtf1 \\uc3{\\u8212 a}bc}", "\xE2\x80\x94" "bc\n"},
      {"a control word is one fallback", "{\\rtf1 \\u8220\\ldblquote x}", "\xE2\x80\x9Cx\n"},
      {"a surrogate pair joined", "{\\rtf1 \\u-10179?\\u-8704?}", "\xF0\x9F\x98\x80\n"},
      {"a pair without fallbacks", "{\\rtf1 \\uc0\\u55357\\u56832 }", "\xF0\x9F\x98\x80\n"},
      {"a lone first half", "{\\rtf1 \\u-10179?x}", "\xEF\xBF\xBDx\n"},
      {"a lone first half at the end", "{\\rtf1 x\\u-10179?}", "x\xEF\xBF\xBD\n"},
      {"a lone second half", "{\\rtf1 \\u-8704?x}", "\xEF\xBF\xBDx\n"},
      {"numbers past 16 bits", "{\\rtf1 \\u70000?\\u-40000?\\u99999999999?}", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\n"},
      {"control characters dropped, tab a blank", "{\\rtf1 a\\u0?\\u7?\\u9?\\u133?b}", "a b\n"},
      {"a huge \\uc skips only to its group's end", "{\\rtf1 {\\uc99999999999\\u65 abc}d}", "Ad\n"},
  };
  expectTexts(std::begin(cases), std::end(cases));
}

TEST(RtfText, BytesAreReadInTheCodePageOfTheDocumentOrFont) {
  // The font cases show one byte changing with the font: B9 is U+0105 under \f1 (charset 238, so
  // 1250) but U+00B9 under \f0, which has no charset and falls back to the document's 1252. The
  // closing brace after \f2 brings \f0 back, so the last B9 is U+00B9 again. In the broken hex
  // case "4g" is not consumed and shows as text, and the second \' leaves the brace to close the
  // document.
  const TRtfCase cases[] = {
      {"1252 by default", "{\\rtf1\\ansi caf\\'e9 \\'80 \\'93q\\'94}",
       "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D\n"},
      {"1252 named", "{\\rtf1\\ansi\\ansicpg1252 \\'9c\\'ff}", "\xC5\x93\xC3\xBF\n"},
      {"1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n"},
      {"1250", "{\\rtf1\\ansi\\ansicpg1250 \\'b9\\'9a\\'e8}", "\xC4\x85\xC5\xA1\xC4\x8D\n"},
      {"another code page read as 1252", "{\\rtf1\\ansi\\ansicpg1253 \\'e9}", "\xC3\xA9\n"},
      {"raw bytes above 127", "{\\rtf1\\ansicpg1251 \xcf\xf0\xe8}", "\xD0\x9F\xD1\x80\xD0\xB8\n"},
      {"a byte 1252 leaves undefined", "{\\rtf1 a\\'81\x8d" "b}", "ab\n"},
      {"a broken hex byte", "{\\rtf1 a\\'4gb\\'}", "a4gb\n"},
      {"a font's charset", "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fcharset238 Arial CE;}"
       "{\\f2\\fcharset204{\\*\\panose 020b}Arial Cyr;}}\\f1 \\'b9\\f2 \\'e0\\f0 \\'b9{\\f2 \\'e0}\\'b9}",
       "\xC4\x85\xD0\xB0\xC2\xB9\xD0\xB0\xC2\xB9\n"},
      {"a font's ANSI charset is the document's", "{\\rtf1\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Times;}}\\f0 \\'e0}",
       "\xD0\xB0\n"},
      {"a font table without groups, and \\cpg",
       "{\\rtf1{\\fonttbl\\f0\\fnil Helvetica;\\f1\\cpg1251 Cyr;}\\f1 \\'e0\\plain \\'e0}", "\xD0\xB0\xC3\xA0\n"},
  };
  expectTexts(std::begin(cases), std::end(cases));
}

TEST(RtfText, OnlyTheBodyOfAWordProcessorsDocument) {
  // Each sentence and each \par sits in a group of its own, so line ends must work from inside
  // inner groups. The \mmathPr group has neither a star nor a word in the table; it shows nothing
  // because it holds only control words.
  const std::string rtf =
      "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff31507\\deff0\\stshfdbch31505\\deflang2057\n"
      "{\\fonttbl{\\f0\\fbidi \\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}\n"
      "{\\f37\\fbidi \\fswiss\\fcharset0\\fprq2{\\*\\panose 020f0502020204030204}Calibri;}\n"
      "{\\f40\\fbidi \\froman\\fcharset238\\fprq2 Times New Roman CE;}}\n"
      "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\n"
      "{\\*\\defchp \\f31506\\fs22 }{\\*\\defpap \\ql \\li0\\ri0\\sa160\\sl259\\slmult1 }\n"
      "{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\f37\\fs22 \\snext0 \\sqformat \\spriority0 Normal;}\n"
      "{\\*\\cs10 \\additive \\ssemihidden Default Paragraph Font;}}\n"
      "{\\*\\rsidtbl \\rsid1050880\\rsid6298715}\n"
      "{\\mmathPr\\mmathFont34\\mbrkBin0}\n"
      "{\\info{\\title Essay on rivers}{\\author Emma Dubois}{\\operator Emma Dubois}"
      "{\\creatim\\yr2024\\mo3\\dy4\\hr10\\min2}{\\version2}{\\edmins1}{\\nofpages1}{\\nofwords12}}\n"
      "{\\*\\xmlnstbl {\\xmlns1 http://schemas.microsoft.com/office/word/2003/wordml}}\n"
      "\\paperw11906\\paperh16838\\margl1440\\margr1440\\margt1440\\margb1440\\gutter0\\ltrsect\n"
      "{\\*\\generator Microsoft Word 16.0;}\\viewkind1\\viewscale100\n"
      "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa160\\sl259\\slmult1\\widctlpar\\wrapdefault\\aspalpha\\rin0\\lin0"
      "\\itap0 \\rtlch\\fcs1 \\af31507\\afs22\\alang1025 \\ltrch\\fcs0 \\f37\\fs22\\lang2057\\langfe1033"
      "\\cgrid\\langnp2057\\langfenp1033 {\\rtlch\\fcs1 \\af31507 \\ltrch\\fcs0 \\insrsid6298715 Rivers carried "
      "trade long before roads.}{\\rtlch\\fcs1 \\af31507 \\ltrch\\fcs0 \\insrsid6298715 \\par }"
      "{\\rtlch\\fcs1 \\af31507 \\ltrch\\fcs0 \\insrsid6298715 Merchants learned to read the water\\rquote s "
      "moods.}{\\rtlch\\fcs1 \\af31507 \\ltrch\\fcs0 \\insrsid6298715 \\par }\n"
      "{\\*\\themedata 504b030414000600080000002100e9de0fbfff0000001c020000130000005b436f6e74656e745f54}\n"
      "{\\*\\colorschememapping 3c3f786d6c2076657273696f6e3d22312e302220656e636f64696e673d225554462d38}\n"
      "{\\*\\latentstyles\\lsdstimax376\\lsdlockeddef0{\\lsdlockedexcept \\lsdqformat1 Normal;}}\n"
      "{\\*\\datastore 01050000020000001800000057006f00720064002e0044006f00630075006d0065006e0074}\n"
      "}\n";
  std::string text;
  std::string error;
  // Stops here on a refusal, as the comparison below would then only report an empty text.
  ASSERT_TRUE(rtfText(rtf, text, error)) << error;
  // The blank after \rquote is its delimiter, so none appears before the "s". The raw line ends
  // between the groups add no lines.
  EXPECT_EQ(text, "Rivers carried trade long before roads.\nMerchants learned to read the water\xE2\x80\x99s moods.\n");
}

TEST(RtfText, DamagedDocumentsAreRefusedWithAReason) {
  // With the document's own group this opens 1001 groups, one past the limit, and closes as many,
  // so depth is the only fault.
  const std::string tooDeep = "{\\rtf1 " + std::string(kRtfDeepestGroup, '{') + "x" +
                              std::string(kRtfDeepestGroup + 1, '}');
  struct Case { const char* name; std::string rtf; const char* error; };
  // \bin100 finds only four bytes left and takes the closing brace with them, hence one group left
  // open; the huge count is held at 2147483647 and ends the same way. The case with 100000 braces
  // shows that depth counts in skipped groups too.
  const Case cases[] = {
      {"empty", "", "not RTF: it does not start with {\\rtf"},
      {"plain text", "Rivers carried trade.\n", "not RTF: it does not start with {\\rtf"},
      {"a start cut", "{\\rt", "not RTF: it does not start with {\\rtf"},
      {"text before the group", "x{\\rtf1 a}", "not RTF: it does not start with {\\rtf"},
      {"only the start", "{\\rtf", "cut short: 1 group left open"},
      {"the document's brace missing", "{\\rtf1 {\\b x}", "cut short: 1 group left open"},
      {"cut in a group", "{\\rtf1 {\\info{\\title T", "cut short: 3 groups left open"},
      {"cut after a backslash", "{\\rtf1 a\\", "cut short: 1 group left open"},
      {"binary data past the end", "{\\rtf1 \\bin100 abc}", "cut short: 1 group left open"},
      {"a huge binary count", "{\\rtf1 \\bin99999999999999999999 abc}", "cut short: 1 group left open"},
      {"too deep", tooDeep, "nested too deeply: more than 1000 groups"},
      {"too deep in a left-out group", "{\\rtf1 {\\*\\x" + std::string(100000, '{'),
       "nested too deeply: more than 1000 groups"},
      {"a closing brace too many", "{\\rtf1 x}}", "unbalanced braces: a } after the document's end"},
      {"a brace later", "{\\rtf1 x}\r\nabc}", "unbalanced braces: a } after the document's end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts filled so that the last check proves the text is emptied, even when the input is
    // refused before any reading.
    std::string text = "left over";
    std::string error;
    EXPECT_FALSE(rtfText(c.rtf, text, error));
    EXPECT_EQ(error, c.error);
    // Some cases fail only after text was shown, such as the "x" before a surplus brace; none of
    // it may remain.
    EXPECT_EQ(text, "");
  }
  // The deepest nesting allowed is read.
  const std::string deepest = "{\\rtf1 " + std::string(kRtfDeepestGroup - 1, '{') + "x" +
                              std::string(kRtfDeepestGroup, '}');
  std::string text;
  std::string error;
  // Here 999 inner groups and the document's own make exactly 1000.
  EXPECT_TRUE(rtfText(deepest, text, error)) << error;
  EXPECT_EQ(text, "x\n");
}

}  // namespace
