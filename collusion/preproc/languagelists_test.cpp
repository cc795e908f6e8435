// The lists file: sections of stop words, punctuation and numbers.
#include "preproc/languagelists.h"

#include <gtest/gtest.h>

#include <vector>

#include "temp_dir.h"

using namespace std::string_literals;

namespace {

// The rows fill this by position, in the order stop words, punctuation, numbers. The comparison is
// exact, so order, duplicates and blanks inside entries count.
struct Lists {
  std::vector<std::string> stopWords, punctuation, numbers;
  bool operator==(const Lists&) const = default;
};

// Reads through the public counts and accessors; an index below the count never gives nullptr, so
// the pointers can be followed unchecked.
Lists contents(const TLanguageLists& lists) {
  Lists got;
  for (int i = 0; i < lists.stopWordCount(); ++i) got.stopWords.push_back(*lists.stopWord(i));
  for (int i = 0; i < lists.punctuationCount(); ++i) got.punctuation.push_back(*lists.punctuationEntry(i));
  for (int i = 0; i < lists.numberCount(); ++i) got.numbers.push_back(*lists.number(i));
  return got;
}

// googletest finds this by the type of its argument, so it has to stay in the namespace of Lists;
// a failed comparison then prints the three lists.
void PrintTo(const Lists& lists, std::ostream* os) {
  *os << testing::PrintToString(lists.stopWords) << " " << testing::PrintToString(lists.punctuation)
      << " " << testing::PrintToString(lists.numbers);
}

}  // namespace

TEST(LanguageListsLoad, ReadsSectionsByTheirMarkers) {
  struct Case { const char* name; std::string file; Lists want; };
  // load looks for the start markers in the order stop words, punctuation, numbers, wherever they
  // stand in the line, so a line holding all three opens the stop words. Inside a section only its
  // own stop marker counts. In the row with the zero byte the suffix s keeps the whole literal,
  // which a plain char pointer would cut at that byte.
  const Case cases[] = {
      {"empty lines skipped", "[start stopWords]\nthe\n\na\n[stop stopWords]\n", {{"the", "a"}, {}, {}}},
      {"all three, file order kept, duplicates and case kept",
       "[start punctuation]\n,\n...\n,\n[stop punctuation]\n[start numbers]\none\n[stop numbers]\n"
       "[start stopWords]\nThe\nthe\n[stop stopWords]\n",
       {{"The", "the"}, {",", "...", ","}, {"one"}}},
      {"entries not trimmed", "[start stopWords]\nthe \n\tan\n[stop stopWords]\n", {{"the ", "\tan"}, {}, {}}},
      {"markers anywhere in the line",
       "see [start stopWords] here\nthe\nend [stop stopWords].\nignored\n", {{"the"}, {}, {}}},
      {"first start marker of the fixed order wins",
       "[start numbers][start punctuation][start stopWords]\nx\n[stop stopWords]\n", {{"x"}, {}, {}}},
      {"punctuation wins over numbers", "[start numbers] [start punctuation]\n;\n", {{}, {";"}, {}}},
      {"other markers inside a section are entries",
       "[start stopWords]\n[start punctuation]\n[stop punctuation]\n[stop stopWords]\n",
       {{"[start punctuation]", "[stop punctuation]"}, {}, {}}},
      {"a section opened again keeps only its last content",
       "[start stopWords]\na\n[stop stopWords]\n[start stopWords]\nb\n[stop stopWords]\n", {{"b"}, {}, {}}},
      {"unterminated section runs to the end", "[start punctuation]\n.\n\n,", {{}, {".", ","}, {}}},
      {"start marker as last line without a break", "[start numbers]", {{}, {}, {}}},
      {"lines outside sections ignored",
       "the\n[stop stopWords]\n[start stopWords]\nx\n[stop stopWords]\nafter\n", {{"x"}, {}, {}}},
      {"crlf line ends", "[start stopWords]\r\nthe\r\n\r\na\r\n[stop stopWords]\r\n", {{"the", "a"}, {}, {}}},
      {"utf-8 byte order mark before the first marker",
       "\xEF\xBB\xBF[start stopWords]\r\nder\r\n[stop stopWords]", {{"der"}, {}, {}}},
      {"lone cr ends a line", "[start punctuation]\n;\r;\n", {{}, {";", ";"}, {}}},
      {"cr-only line ends", "[start stopWords]\rthe\ra\r[stop stopWords]\r", {{"the", "a"}, {}, {}}},
      {"byte order mark before a stop marker that follows at once",
       "\xEF\xBB\xBF" "[start numbers]\r1\r[stop numbers]", {{}, {}, {"1"}}},
      {"nul and high bytes kept", "[start stopWords]\n\xe9t\xe9\n\0x\n"s, {{"\xe9t\xe9", "\0x"s}, {}, {}}},
      {"no sections", "just some\nlines\n", {{}, {}, {}}},
      {"empty file", "", {{}, {}, {}}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each row, since load leaves lists without a section as they were and an earlier row
    // would show through.
    TLanguageLists lists;
    EXPECT_TRUE(lists.load(dir.write("lists.txt", c.file)));
    EXPECT_EQ(contents(lists), c.want);
  }
}

TEST(LanguageListsLoad, ReplacesOnlyTheListsWhoseSectionsOccur) {
  TempDir dir;
  TLanguageLists lists;
  ASSERT_TRUE(lists.load(dir.write("a.txt",
                                   "[start stopWords]\nthe\n[stop stopWords]\n"
                                   "[start punctuation]\n,\n[stop punctuation]\n")));
  // The second file has no stop words, so "the" stays; its punctuation replaces "," with "."
  // instead of adding to it. The numbers section opens on the last line and leaves an empty list.
  ASSERT_TRUE(lists.load(dir.write("b.txt", "[start punctuation]\n.\n[stop punctuation]\n[start numbers]\n")));
  EXPECT_EQ(contents(lists), (Lists{{"the"}, {"."}, {}}));
}

TEST(LanguageListsLoad, UnusablePathIsFalseAndKeepsTheLists) {
  TempDir dir;
  TLanguageLists lists;
  // The section has no stop marker and ends with the file, which still counts as loaded.
  ASSERT_TRUE(lists.load(dir.write("a.txt", "[start stopWords]\nthe\n")));
  // An empty path, a file that is not there and a folder: load returns before it touches a list,
  // so "the" must survive all three.
  EXPECT_FALSE(lists.load(""));
  EXPECT_FALSE(lists.load(dir.file("missing.txt")));
  EXPECT_FALSE(lists.load(dir.str()));
  EXPECT_EQ(contents(lists), (Lists{{"the"}, {}, {}}));

  TLanguageLists fresh;
  EXPECT_FALSE(fresh.load(dir.file("missing.txt")));
  EXPECT_EQ(contents(fresh), Lists{});
}

TEST(LanguageListsLoad, EntryOutsideTheListIsNone) {
  TempDir dir;
  TLanguageLists lists;
  ASSERT_TRUE(lists.load(dir.write("a.txt", "[start stopWords]\nthe\n")));
  // The list has one entry, so -1 and 1 are the nearest indexes outside it on either side. The
  // other two lists are empty, where even 0 is outside.
  EXPECT_EQ(lists.stopWord(-1), nullptr);
  EXPECT_EQ(lists.stopWord(1), nullptr);
  EXPECT_EQ(lists.punctuationEntry(0), nullptr);
  EXPECT_EQ(lists.number(0), nullptr);
}
