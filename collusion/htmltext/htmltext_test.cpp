// The text of HTML documents as a browser shows it, whatever their encoding, nesting or soup.
#include "htmltext/htmltext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

// A literal with its null bytes.
template <size_t N>
std::string htmlBytes(const char (&literal)[N]) {
  // N counts the literal's closing null, so N - 1 bytes are kept. The length is passed because a
  // string built from the pointer alone would end at the first null byte, which in the UTF-16
  // cases comes after one character.
  return std::string(literal, N - 1);
}

// Builds the inputs of great depth or length; the space is reserved at once, as some have a
// hundred thousand pieces.
std::string repeat(const std::string& piece, size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// The input and the expected text are strings, not views, because many cases are put together with
// + and repeat and must own their bytes.
struct THtmlCase {
  const char* name;
  std::string html;
  std::string want;
};

// Runs htmlText on each case of [begin, end). The checks are EXPECT, not ASSERT, so that one
// failing case does not hide those after it.
void expectTexts(const THtmlCase* begin, const THtmlCase* end) {
  for (const THtmlCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    // Starts filled, so that a case expecting an empty text also shows that htmlText replaces what
    // the caller's string held.
    std::string text = "left over";
    std::string error;
    EXPECT_TRUE(htmlText(c->html, text, error)) << error;
    EXPECT_EQ(text, c->want);
  }
}

// Valid UTF-8, with no control character but "\n", C1 ones included, and every line ended.
bool isCleanText(const std::string& text) {
  // Decodes one character a round; at moves by the whole length found, so it stands on a lead byte
  // at each start.
  for (size_t at = 0; at < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // The length comes from the lead byte. 0 marks bytes that can't lead: 0x80 to 0xBF continue a
    // character, 0xC0 and 0xC1 would only write ASCII in two bytes, and 0xF5 and up would pass
    // U+10FFFF.
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                  : lead >= 0xF0 && lead < 0xF5   ? 4
                                                                  : 0;
    // Must come before the bytes after the lead are read: it keeps at + k inside text when a
    // character is cut at the end.
    if (length == 0 || text.size() - at < length) return false;
    // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For C3 A9 that gives 3, and the loop makes it (3 << 6) | 0x29 = 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[at + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    // The least character each length may write, indexed by length. E0 80 80 decodes to 0, below
    // the 0x800 of three bytes, and is refused as overlong. Index 0 is never used, since length 0
    // has returned already.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Surrogates are no characters in UTF-8, though ED A0 80 has the right form and decodes to
    // U+D800.
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return false;
    // A tab fails here too: htmlText turns tabs into blanks, even inside pre.
    if ((c < 0x20 && c != '\n') || (c >= 0x7F && c < 0xA0)) return false;
    at += length;
  }
  // The empty test comes first because back() needs at least one character.
  return text.empty() || text.back() == '\n';
}

// Each case pins one rule of line making. In the table case the empty cell between a and b adds no
// second blank, so the row reads "a b"; where a cell holds paragraphs, these end lines of their
// own and no blank is left.
TEST(HtmlText, BlocksAreLinesAndWhiteSpaceCollapses) {
  const THtmlCase cases[] = {
      {"paragraphs", "<html><body><p>one</p><p>two</p></body></html>", "one\ntwo\n"},
      {"text with no tag at all", "just text", "just text\n"},
      {"empty document", "", ""},
      {"only blanks", " \r\n\t ", ""},
      {"a document with no visible text", "<html><head><title>T</title></head><body> </body></html>", ""},
      {"white space collapses and is trimmed", "<p>\n  a \t\r\n b  </p>", "a b\n"},
      {"inline elements run on", "<p>wo<b>rd</b> <i>and</i><span> more</span></p>", "word and more\n"},
      {"nested and empty blocks make no empty line",
       "<div><div><p>a</p></div><p></p><div> </div><section><h1>b</h1></section></div>", "a\nb\n"},
      {"text around a block", "<div>before<p>in</p>after</div>", "before\nin\nafter\n"},
      {"br is a blank", "<p>a<br>b<br/><br> c</p>", "a b c\n"},
      {"headings and rules", "<h1>Title</h1><h2>Sub</h2>text<hr>more", "Title\nSub\ntext\nmore\n"},
      {"lists", "<ul><li>one<li>two</ul><ol><li>three</li></ol><dl><dt>t<dd>d</dl>", "one\ntwo\nthree\nt\nd\n"},
      {"table rows are lines, cells apart",
       "<table><caption>C</caption><tr><th>h1<th>h2<tr><td>a</td><td></td><td>b</td></tr></table>",
       "C\nh1 h2\na b\n"},
      {"a cell holding blocks", "<table><tr><td><p>a</p><p>b</p></td><td>c</td></tr></table>", "a\nb\nc\n"},
      {"pre keeps its lines and blanks", "<p>x</p><pre>\n  a\tb\n\n c  \n</pre>y",
       "x\n  a b\n\n c  \ny\n"},
      {"only the line end right after pre's tag is dropped", "<pre>\n\na</pre>", "\na\n"},
      {"br inside pre ends a line", "<pre>a<br>b</pre>", "a\nb\n"},
      {"textarea is preformatted", "<form>Note: <textarea>\nline 1\nline 2</textarea></form>",
       "Note:\nline 1\nline 2\n"},
      {"CR LF and lone CR are line ends", "<pre>a\r\nb\rc</pre>", "a\nb\nc\n"},
      {"text after the body and the html end", "<html><body>a</body>b</html>c", "a\nb\nc\n"},
  };
  expectTexts(std::begin(cases), std::end(cases));
}

// Among the bogus comments, the last "<!" runs to the next ">" and so takes the "</p>" with it.
// Inside script the same "<!" must not count: taken as a comment it would swallow "</script>", and
// "shown" would be lost as script text.
TEST(HtmlText, WhatNoReaderSeesIsLeftOut) {
  const THtmlCase cases[] = {
      {"head and title",
       "<html><head><title>The title</title><meta name=x content=y><link rel=a></head><body>body</body></html>",
       "body\n"},
      {"a title in the body", "<body><title>T</title>text</body>", "text\n"},
      {"script and style, markup inside them too",
       "<p>a</p><script>if (x < 1) { s = '<p>no</p>'; }</script><style>p { color: red }</style><p>b</p>",
       "a\nb\n"},
      {"a script's text ends only at its own end tag", "<script>x = '</b>';</SCRIPT>shown", "shown\n"},
      {"noscript and template", "<p>a<noscript>enable scripts</noscript><template><p>t</p></template>b</p>",
       "ab\n"},
      {"comments and processing instructions", "<p>a<!-- gone --><?php echo 1; ?>b<!-- <p>x</p> -->c</p>",
       "abc\n"},
      {"an unclosed comment hides the rest", "<p>a</p><!-- b <p>c</p>", "a\n"},
      {"what browsers take for comments", "<p>a<!x>b<![CDATA[c]]>d<!>e</ f>g</>h</3>i<!</p>", "abdeghi\n"},
      {"Word's lists, conditional comments and its own elements",
       "<!--[if gte mso 9]><xml><w:WordDocument><w:View>Print</w:View></w:WordDocument></xml><![endif]-->"
       "<p class=MsoListParagraphCxSpFirst style='text-indent:-18.0pt;mso-list:l0 level1 lfo1'>"
       "<![if !supportLists]><span style='mso-list:Ignore'>1.<span style='font:7.0pt \"Times New Roman\"'>"
       "&nbsp;&nbsp; </span></span><![endif]>First<o:p></o:p></p>",
       "1.\xC2\xA0\xC2\xA0 First\n"},
      {"no comment inside script", "<script>x = 1 <!y; </script>shown", "shown\n"},
      {"attributes and alt text", "<p title=\"tip\">a<img src=x.png alt=\"a picture\">b</p>", "ab\n"},
      {"frames' and media fallbacks",
       "<iframe>no frames</iframe><video>no video</video><audio>no audio</audio><canvas>x</canvas>text",
       "text\n"},
      {"ruby guide text", "<p><ruby>漢<rp>(</rp><rt>kan</rt></ruby></p>", "漢\n"},
      {"svg and math text is kept", "<p>a <svg><text>b</text></svg> <math><mi>c</mi></math></p>", "a b c\n"},
  };
  expectTexts(std::begin(cases), std::end(cases));
}

// References to 128 to 159 go through Windows-1252: &#150; is byte 0x96, the en dash, while &#129;
// is undefined there and dropped. Some literals are split, as in "\xA0" "b", because a hex escape
// would otherwise take the letter after it as one more digit.
TEST(HtmlText, EntitiesAndCharacters) {
  const THtmlCase cases[] = {
      {"named and numeric entities", "<p>&lt;a&gt; &amp; &eacute;&#233;&#xE9; &euro;&#x1F600;</p>",
       "<a> & \xC3\xA9\xC3\xA9\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80\n"},
      {"no-break spaces are kept and never collapse", "<p>a&nbsp;&nbsp;b \xC2\xA0 c</p>",
       "a\xC2\xA0\xC2\xA0" "b \xC2\xA0 c\n"},
      {"unknown entities and those without their ; stay as written", "<p>&bogus; &amp &eacute x</p>",
       "&bogus; &amp &eacute x\n"},
      {"references to C1 numbers are Windows-1252's characters", "<p>&#150;&#146;&#x80;&#129;</p>",
       "\xE2\x80\x93\xE2\x80\x99\xE2\x82\xAC\n"},
      {"references to no character are dropped", "<p>a&#0;&#xD800;&#x110000;&#1;b</p>", "ab\n"},
      {"control characters and NUL are dropped", htmlBytes("<p>a\x01\0b\x7F\x1B" "c</p>"), "abc\n"},
      {"a form feed is a blank", "<p>a\fb</p>", "a b\n"},
      {"soft hyphens are dropped", "<p>hy&shy;phen\xC2\xAD</p>", "hyphen\n"},
  };
  expectTexts(std::begin(cases), std::end(cases));
}

// In the UTF-16 LE case the units D83D and DE00 join to 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
// In the case of lone halves, D800 is held until b shows that no second half follows, DC00 has no
// first half, and the odd last byte makes the third U+FFFD.
TEST(HtmlText, EncodingFromTheMarkTheMetaTagOrTheBytes) {
  // The comment takes 4 + 1024 + 3 = 1031 bytes, so a meta tag after it starts past the 1024
  // searched. Were its utf-8 label read, the byte E9 would give U+FFFD, not the é expected.
  const std::string padding = "<!--" + std::string(1024, '-') + "-->";
  const THtmlCase cases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF<p>caf\xC3\xA9</p>", "caf\xC3\xA9\n"},
      {"UTF-8 mark over a meta tag", "\xEF\xBB\xBF<meta charset=windows-1252><p>caf\xC3\xA9</p>", "caf\xC3\xA9\n"},
      {"UTF-16 LE mark", htmlBytes("\xFF\xFE<\0p\0>\0\xE9\0=\xD8\x00\xDE<\0/\0p\0>\0"), "\xC3\xA9\xF0\x9F\x98\x80\n"},
      {"UTF-16 BE mark", htmlBytes("\xFE\xFF\0<\0p\0>\x20\xAC\0<\0/\0p\0>"), "\xE2\x82\xAC\n"},
      {"UTF-16 lone halves and an odd byte", htmlBytes("\xFF\xFE" "a\0\x00\xD8" "b\0\x00\xDC" "c"),
       "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\n"},
      {"meta charset windows-1252", "<meta charset=\"windows-1252\"><p>\x93quoted\x94 caf\xE9 \x80</p>",
       "\xE2\x80\x9Cquoted\xE2\x80\x9D caf\xC3\xA9 \xE2\x82\xAC\n"},
      {"http-equiv content charset iso-8859-1",
       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\"><p>caf\xE9</p>",
       "caf\xC3\xA9\n"},
      {"Latin-1 labels read as Windows-1252, undefined bytes dropped",
       "<meta charset=latin1><p>\x96-\x81\x8D\x8F\x90\x9D-</p>", "\xE2\x80\x93--\n"},
      {"meta charset utf-8 over bytes that are not UTF-8", "<meta charset='utf-8'><p>caf\xE9 \xC3\xA9</p>",
       "caf\xEF\xBF\xBD \xC3\xA9\n"},
      {"a label we do not read, valid UTF-8", "<meta charset=shift_jis><p>\xC3\xA9</p>", "\xC3\xA9\n"},
      {"a label we do not read, not UTF-8", "<meta charset=koi8-r><p>\xE9</p>", "\xC3\xA9\n"},
      {"no label, valid UTF-8", "<p>\xE2\x80\x9C" "a\xE2\x80\x9D</p>", "\xE2\x80\x9C" "a\xE2\x80\x9D\n"},
      {"no label, not UTF-8", "<p>\x93" "a\x94 \xE9</p>", "\xE2\x80\x9C" "a\xE2\x80\x9D \xC3\xA9\n"},
      {"a meta tag past the first 1024 bytes is not read", padding + "<meta charset=utf-8><p>\xE9</p>",
       "\xC3\xA9\n"},
      {"the parser never follows the document's charset", "<meta charset=utf-16><p>\xC3\xA9</p>", "\xC3\xA9\n"},
  };
  expectTexts(std::begin(cases), std::end(cases));
}

// Puts the single rules together on one page: a charset in an unquoted attribute, CR LF inside
// sentences, conditional comments, namespaced elements and list markers.
TEST(HtmlText, AWordWebPage) {
  const std::string page =
      "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns=\"http://www.w3.org/TR/REC-html40\">\r\n"
      "<head>\r\n<meta http-equiv=Content-Type content=\"text/html; charset=windows-1252\">\r\n"
      "<meta name=Generator content=\"Microsoft Word 15 (filtered)\">\r\n<title>Rivers</title>\r\n"
      "<!--[if gte mso 9]><xml>\r\n <o:DocumentProperties><o:Author>Emma</o:Author></o:DocumentProperties>\r\n"
      "</xml><![endif]-->\r\n<style>\r\n<!--\r\n p.MsoNormal {margin:0cm;}\r\n-->\r\n</style>\r\n</head>\r\n"
      "<body lang=EN-GB style='tab-interval:36.0pt'>\r\n<div class=WordSection1>\r\n"
      "<h1>Rivers and trade</h1>\r\n"
      "<p class=MsoNormal>Rivers carried trade long before roads.<a href=\"#_ftn1\" name=\"_ftnref1\">"
      "<span class=MsoFootnoteReference>[1]</span></a> As Braudel\r\nwrote, \x93the sea\x94 was a\r\n"
      "<span style='mso-spacerun:yes'>&nbsp;&nbsp; </span>road.<o:p></o:p></p>\r\n"
      "<p class=MsoNormal><o:p>&nbsp;</o:p></p>\r\n"
      "<table class=MsoTableGrid border=1 cellspacing=0 cellpadding=0>\r\n <tr>\r\n"
      "  <td width=301 valign=top><p class=MsoNormal>Port</p></td>\r\n"
      "  <td width=301 valign=top><p class=MsoNormal>Goods</p></td>\r\n </tr>\r\n</table>\r\n"
      "<p class=MsoListParagraphCxSpFirst style='text-indent:-18.0pt'><![if !supportLists]><span\r\n"
      "style='font-family:Symbol'>\xB7<span style='font:7.0pt \"Times New Roman\"'>&nbsp;&nbsp;&nbsp;&nbsp;\r\n"
      "</span></span><![endif]>Venice &#150; salt</p>\r\n"
      "</div>\r\n<div><br clear=all><hr align=left size=1 width=\"33%\">\r\n"
      "<div id=ftn1><p class=MsoFootnoteText><a href=\"#_ftnref1\" name=\"_ftn1\">[1]</a> Braudel, "
      "<i>The Mediterranean</i>.</p></div></div>\r\n</body>\r\n</html>\r\n";
  std::string text;
  std::string error;
  // ASSERT, as comparing the text says nothing more once the call has failed.
  ASSERT_TRUE(htmlText(page, text, error)) << error;
  // The paragraph holding only &nbsp; keeps its line, because U+00A0 counts as text and not as
  // white space. Port and Goods stand on two lines because each cell holds a paragraph. The br and
  // hr between the two divs add no empty line.
  EXPECT_EQ(text,
            "Rivers and trade\n"
            "Rivers carried trade long before roads.[1] As Braudel wrote, \xE2\x80\x9Cthe sea\xE2\x80\x9D was a "
            "\xC2\xA0\xC2\xA0 road.\n"
            "\xC2\xA0\n"
            "Port\n"
            "Goods\n"
            "\xC2\xB7\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0 Venice \xE2\x80\x93 salt\n"
            "[1] Braudel, The Mediterranean.\n");
}

// A "<" with no letter, "!", "?" or "/" after it is plain text and stays, while a tag cut off by
// the end of input shows nothing. An unclosed script hides all that follows, as its raw text runs
// to the end.
TEST(HtmlText, TagSoupIsReadAsBrowsersRecoverIt) {
  const THtmlCase cases[] = {
      {"unclosed paragraphs and items", "<p>one<p>two<ul><li>a<li>b</ul>", "one\ntwo\na\nb\n"},
      {"unclosed cells and rows", "<table><tr><td>a<td>b<tr><td>c</table>", "a b\nc\n"},
      {"misnested inline elements", "<p><b>bold <i>both</b> italic</i></p>", "bold both italic\n"},
      {"stray end tags", "</div></p>a</span>b</td>", "ab\n"},
      {"a lone < and >", "<p>a < b > c <3 <</p>", "a < b > c <3 <\n"},
      {"a tag cut at the end", "<p>text<b", "text\n"},
      {"a start tag cut in an attribute", "<p>text<a href=\"x", "text\n"},
      {"an unclosed script", "<p>a</p><script>b", "a\n"},
  };
  expectTexts(std::begin(cases), std::end(cases));
}

// Every input here passes kHtmlDeepestNesting, so htmlText must stop and go on from a byte
// position. The 3000 two-byte letters tell a position in bytes, 6000, from one in characters. In
// the noscript case, reading must go on at the end tag of noscript, or "gone" would show.
TEST(HtmlText, DeepNestingKeepsItsText) {
  const THtmlCase cases[] = {
      {"a hundred thousand divs", repeat("<div>", 100000) + "deep" + repeat("</div>", 100000) + "after",
       "deep\nafter\n"},
      {"spans nested deep, then stray end tags", repeat("<span>", 100000) + "x" + repeat("</b>", 100000) + "y",
       "xy\n"},
      // Unclosed font tags nest one level a paragraph; every paragraph is kept.
      {"font soup", repeat("<p><font size=2>para", 1000), repeat("para\n", 1000)},
      // The cut ends the line it falls in; what comes before it is read from the right place.
      {"multi-byte text before the cut", repeat("\xC3\xA9", 3000) + repeat("<b>", 300) + "z",
       repeat("\xC3\xA9", 3000) + "\nz\n"},
      {"hidden text deep down stays out", "<noscript>" + repeat("<b>", 300) + "gone</noscript>shown", "shown\n"},
  };
  expectTexts(std::begin(cases), std::end(cases));
  // With html and body, the 255th <b> is the first element past the limit, or the script after 254.
  for (const size_t count : {250, 253, 254, 255, 300}) {
    // At 255 and 300 the cut falls before "a", where the line is still empty and ending it adds
    // nothing. At 254 html, body and the <b>s make 256, so the script is one too many and the cut
    // falls after "a". At 253 the script still fits.
    SCOPED_TRACE(count);
    std::string text;
    std::string error;
    EXPECT_TRUE(htmlText(repeat("<b>", count) + "a<script>x = '<i>';</script>b", text, error));
    EXPECT_EQ(text, count == 254 ? "a\nb\n" : "ab\n");  // a cut ends the line
  }
}

// No time is measured: if each name were compared with all before it, the first case would need
// about five billion comparisons and the test would run noticeably long.
TEST(HtmlText, ManyAttributesAreReadInLinearTime) {
  std::string tag = "<p";
  // The names all differ, so none is found early as a duplicate. Every third attribute has a
  // quoted ">", which must not be taken for the tag's end.
  for (int i = 0; i < 100000; ++i) tag += " a" + std::to_string(i) + (i % 3 == 0 ? "=\"v>\"" : "");
  // In the second case the x past the 256th, title and y are dropped, yet title's value must still
  // be read as quoted: ending the tag at its ">" would show "b' y>" before the text.
  const THtmlCase cases[] = {
      {"a hundred thousand attributes", tag + ">text</p>", "text\n"},
      {"a quoted > past the last attribute read", "<p" + repeat(" x", 300) + " title='a>b' y>text</p>",
       "text\n"},
      {"tags inside comments and scripts are not tags",
       "<!-- <p" + repeat(" x", 300) + " --><script>a = '<p" + repeat(" y", 300) + "';</script>text", "text\n"},
  };
  expectTexts(std::begin(cases), std::end(cases));
}

// Checks no exact text, only what holds for any input: the call succeeds and isCleanText accepts
// the result.
TEST(HtmlText, HostileInputGivesCleanText) {
  std::vector<std::string> inputs;
  std::string allBytes;
  // The counter is an int, since an unsigned char would wrap from 255 to 0 and never end the loop.
  for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<char>(i));
  // With no mark and no label these bytes are not valid UTF-8, so they are read as Windows-1252;
  // the next two inputs force each encoding by label.
  inputs.push_back(allBytes);
  inputs.push_back("<meta charset=utf-8><pre>" + allBytes + "</pre>");
  inputs.push_back("<meta charset=windows-1252><p>" + allBytes + "</p>");
  // Read in pairs, the bytes D8 to DF give the units D9D8, DBDA, DDDC and DFDE: a lone first half,
  // a true pair and a lone second half.
  inputs.push_back("\xFF\xFE" + allBytes + "x");  // an odd byte at the end
  // Covers controls, C1 numbers with and without a Windows-1252 character, noncharacters, the last
  // code point and a number too large for 32 bits.
  inputs.push_back("<p>&#1;&#8;&#127;&#128;&#141;&#157;&#xFFFE;&#xFFFF;&#x10FFFF;&#99999999999;</p>");
  uint32_t state = 12345;  // a fixed pseudo-random soup of markup and bytes
  // The number of pieces must stay equal to the bound that pick is tested against below, or the
  // index would run past the array or leave pieces unused.
  const std::string pieces[] = {"<p>", "</p>", "<pre>", "</pre>", "<br>", "&#", ";", "&amp", "<!--", "-->",
                                "<script>", "</script>", "\r", "\n", "\t", "<td>", "<", ">", "'", "\""};
  for (int document = 0; document < 20; ++document) {
    std::string html;
    for (int i = 0; i < 2000; ++i) {
      // Unsigned arithmetic wraps by definition, so each run and platform builds the same
      // documents. The state carries over from one document to the next, which makes them differ.
      state = state * 1103515245 + 12345;
      // Taken from the high bits, as the low bits of such a generator repeat after a few steps.
      // Half the values, 0 to 19, choose a piece, the other half a raw byte.
      const uint32_t pick = (state >> 16) % 40;
      if (pick < 20) {
        html += pieces[pick];
      } else {
        // Bits 8 to 15, which pick does not use, so the byte does not follow from the choice.
        html.push_back(static_cast<char>(state >> 8));
      }
    }
    inputs.push_back(html);
  }
  for (const std::string& html : inputs) {
    std::string text;
    std::string error;
    EXPECT_TRUE(htmlText(html, text, error)) << error;
    // Prints the text on failure, since the inputs have no names to tell them apart.
    EXPECT_TRUE(isCleanText(text)) << text;
  }
}

TEST(HtmlText, NoMessageOnStandardErrorAndManyThreadsAtOnce) {
  // Gives the parser much to complain about: mismatched end tags, an unknown entity, nesting past
  // the limit, a control character and an unclosed comment. libxml2 by default prints such errors
  // to standard error.
  const std::string soup = "<html><p>a<b>b</i></span>&bogus;" + repeat("<div>", 500) + "\x01<!-- c</html>";
  testing::internal::CaptureStderr();
  std::string single;
  std::string error;
  EXPECT_TRUE(htmlText(soup, single, error));
  // This call also ends the capture, so it has to come before anything else that should reach
  // standard error.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Needs both the Windows-1252 decoding and a cut at the nesting limit, so that the threads run
  // through these paths together. The text expected is made first, on this thread alone.
  const std::string document = "<meta charset=windows-1252><p>caf\xE9</p>" + repeat("<div>", 400) + "deep";
  std::string want;
  EXPECT_TRUE(htmlText(document, want, error));
  // Sized before any thread starts and never resized after, so the references the threads hold
  // stay valid.
  std::vector<std::string> texts(4);
  std::vector<std::thread> threads;
  for (std::string& text : texts) {
    // Capturing text by reference binds to the vector's element, not to the loop variable, so it
    // outlives the round. Each thread writes only its own element, and document is only read.
    threads.emplace_back([&document, &text] {
      for (int i = 0; i < 20; ++i) {
        // Local to the thread: sharing the error above would be a data race.
        std::string threadError;
        if (!htmlText(document, text, threadError)) text = threadError;
      }
    });
  }
  // Joining comes before the texts are read, and a std::thread destroyed while still joinable
  // would end the program.
  for (std::thread& thread : threads) thread.join();
  for (const std::string& text : texts) EXPECT_EQ(text, want);
}

}  // namespace
