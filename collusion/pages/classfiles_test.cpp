// Tests of the class layout's files as made in memory: the page, a text file, a pair's marks.
#include "pages/classfiles.h"

#include <gtest/gtest.h>

#include "pages/assets.h"

namespace {

// Builds a readable document straight from bytes, so a test sets only the flags it is about. The
// file size starts equal to the bytes held, and a test of a cut document raises it afterwards.
TShownDocument shownText(std::string bytes, bool utf8 = true, bool sameUnits = true) {
  TShownDocument shown;
  shown.readable = true;
  shown.utf8 = utf8;
  shown.sameUnits = sameUnits;
  // Read before the move below, which leaves bytes unspecified.
  shown.fileSize = bytes.size();
  shown.bytes = std::move(bytes);
  return shown;
}

TEST(ClassFiles, ATextFileHoldsTheNameTheNotesAndTheText) {
  TShownDocument unread;
  TShownDocument cut = shownText("caf\xE9 \"x\"\r\nend", false);
  cut.whole = false;
  cut.fileSize = 3 * 1024 * 1024;
  // A reference member set by braces keeps the plain row's temporary alive as long as cases; a
  // constructor here would end that.
  struct Case { const char* what; const TShownDocument& shown; std::string want; };
  const Case cases[] = {
      {"plain", shownText("one\ttwo\nthree"), "txText(3,{name:\"Bob \\\"B\\\"\",notes:[],text:\"one\\ttwo\\nthree\"});\n"},
      {"unread", unread,
       "txText(3,{name:\"Bob \\\"B\\\"\",notes:[[\"note warn\",\"The document could not be read again for this "
       "page.\"]]});\n"},
      {"cut, Windows-1252", cut,
       "txText(3,{name:\"Bob \\\"B\\\"\",notes:[[\"note\",\"\\u00a0Not UTF-8: shown as Windows-1252 (Western "
       "European).\"],[\"note warn\",\"\\u00a0Only the first 0.0 MB of 3.0 MB are shown and searched for shared "
       "passages.\"]],text:\"caf\xC3\xA9 \\\"x\\\"\\nend\"});\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Document 2 is written as 3, since the files count from 1.
    EXPECT_EQ(classTextScript(2, "Bob \"B\"", c.shown), c.want);
  }
}

// Marks count in the UTF-16 code units a browser counts, whatever the bytes.
TEST(ClassFiles, APairsMarksGiveItsFiguresAndEachSidesPassagesInCodeUnits) {
  const TShownDocument first = shownText("ab cd ef");
  // The emoji takes 4 bytes but 2 code units, the accented letter 2 bytes but 1, and the line
  // break shrinks to one character, so bytes 9 to 14 become units 5 to 10.
  const TShownDocument second = shownText("\xF0\x9F\x98\x80 \xC3\xA9\r\nab cd", true, false);
  TPassagePair passages;
  passages.first = {{0, 5, 0, 9}};
  passages.second = {{0, 4, -1, 3}, {9, 14, 0, 9}};
  // With 2 common chunks, 2 of 3 gives 0.6666 and 2 of 9 gives 0.2222, cut off and not rounded.
  // Colour comes before counterpart in the output, the reverse of the passage's own fields.
  EXPECT_EQ(classPairMarks({0, 4, 3, 9, 2, 2000}, "index-2.html", first, second, passages),
            "txPair(1,5,{s:\"0.2000\",c1:\"0.6666\",c2:\"0.2222\",k:2,n1:3,n2:9,back:\"index-2.html\","
            "m1:[0,5,1,0],m2:[0,2,3,-1,5,10,1,0]});\n");
}

TEST(ClassFiles, ThePageNamesRenamedFilesAndSaysWhatIsLeftOut) {
  TClassViewer viewer;
  EXPECT_EQ(classViewerPage(viewer).find("is left out"), std::string::npos);
  EXPECT_EQ(classViewerPage(viewer).find("are not marked"), std::string::npos);
  viewer.leftOutChunks = 12;
  viewer.minPassageWords = 4;
  viewer.renamed = {{"text-1.js", "text-1~2.js"}, {"marks-1.js", "marks-1~2.js"}};
  const std::string page = classViewerPage(viewer);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find(std::string("<style>") + kPageStyle + kPrintStyle + "</style>"), std::string::npos);
  EXPECT_NE(page.find("(12 chunks in this study) is left out"), std::string::npos);
  EXPECT_NE(page.find("; those shorter than 4 words are not marked."), std::string::npos);
  // The renamed files must be declared ahead of the scripts, so the match covers the order too.
  EXPECT_NE(page.find("<script>\nvar txRenamed={\"text-1.js\":\"text-1~2.js\",\"marks-1.js\":\"marks-1~2.js\"};\n" +
                      std::string(kClassViewerScript) + "\n" + kPageScript + "\n</script>\n</body>\n</html>\n"),
            std::string::npos);
}

}  // namespace
