// Reading the run settings: atoi-like numbers, their ranges, flags and texts; and the key table
// against what it must agree with: README.md's key table, the defaults --help shows, the numbered
// lists and the suggestions a slip has always got.
#include "config/config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "base/paths.h"
#include "base/text.h"
#include "config/keys.h"

// With an empty store each unnumbered key is looked up once, so reading a configuration also fills
// the store, and the count shows which lookups took place.
TEST(Config, LooksEveryKeyUpAndJoinsTheLogName) {
  TKeyValueFile store;
  const TConfig config(store);
  // An empty folder still gets the separator and file name, which puts the log at the root;
  // firstMissingOutputKey exists to catch that before a run.
  EXPECT_EQ(config.logFilePath, "/log.log");
  // The table has 32 unnumbered keys, and readConfigKeys adds folder1 and templateFile1, which it
  // looks up while no class key has been given. The file list has no classKey and is not looked up
  // there. A new row in kConfigKeys changes this number.
  EXPECT_EQ(store.count(), 34);  // every key it reads was added with an empty value
}

// encodingByName sets bytes first and replaces it only on an exact match after folding A to Z. So
// utf8 without its hyphen ends as bytes with a note, while an empty value ends as bytes without
// one.
TEST(Config, TextEncodingIsOneOfFourNamesWithoutCaseAndBytesOtherwise) {
  struct Case { const char* value; TTextEncoding want; bool noted; };
  const Case cases[] = {
      {"", TTextEncoding::bytes, false},          {"bytes", TTextEncoding::bytes, false},
      {"utf-8", TTextEncoding::utf8, false},      {"UTF-8", TTextEncoding::utf8, false},
      {"windows-1252", TTextEncoding::windows1252, false}, {"auto", TTextEncoding::automatic, false},
      {"utf8", TTextEncoding::bytes, true},       {"latin1", TTextEncoding::bytes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TKeyValueFile store;
    store.setValue("textEncoding", c.value);
    const TConfig config(store);
    EXPECT_EQ(config.textEncoding, c.want);
    // The note is found by its "textEncoding=" prefix: rfind from position 0 can match only at the
    // start. Notes about other settings would not count.
    const bool noted = std::any_of(config.notes.begin(), config.notes.end(), [](const TConfigNote& note) {
      return note.parameter.rfind("textEncoding=", 0) == 0;
    });
    EXPECT_EQ(noted, c.noted);
  }
}

// The result is truncated, not rounded: 0.12345 gives 1234. Unlike leadingInt, this reader takes
// no leading blank, sign or trailing text, and its -1 lets readByKind tell an unusable value from
// a valid 0.
TEST(Config, FractionsReadAsTheReportsPrintThem) {
  struct Case { const char* text; int32_t want; };
  const Case cases[] = {
      {"0.5", 5000}, {"0.05", 500}, {".25", 2500}, {"1", 10000}, {"1.0", 10000}, {"0", 0},
      {"0.12345", 1234}, {"1.5", -1}, {"2", -1}, {"", -1}, {".", -1}, {"0.5x", -1}, {"-0.5", -1}, {" 0.5", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fractionInTenThousandths(c.text), c.want);
  }
}

// Both keys get the same text and share the fallback 3, but their upper bounds are 3 and 10, so
// "4" gives mode 3 and chunks of 4 words. "2.5" stops at the point and reads as 2. The
// fourteen-digit value saturates, lands above both bounds and falls back.
TEST(Config, IntegerSettingsFollowAtoiAndTheirRanges) {
  struct Case { const char* value; int mode; int grams; };
  const Case cases[] = {
      {"1", 1, 1},     {"2", 2, 2},       {"3", 3, 3},      {"0", 3, 3},
      {"4", 3, 4},     {"-2", 3, 3},      {"word", 3, 3},   {"2.5", 2, 2},
      {"10", 3, 10},   {"11", 3, 3},      {"-3", 3, 3},     {"+2x", 2, 2},
      {"99999999999999", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TKeyValueFile store;
    store.setValue("collusionMode", c.value);
    store.setValue("gramsSize", c.value);
    const TConfig config(store);
    EXPECT_EQ(config.collusionMode, c.mode);
    EXPECT_EQ(config.gramsSize, c.grams);
  }
}

// Flags are compared as text with "1", not read as numbers, so "01" is off. Any other value turns
// the flag off without a note, unlike the numeric settings.
TEST(Config, FlagsAreOnOnlyForExactlyOne) {
  struct Case { const char* value; bool on; };
  const Case cases[] = {{"1", true}, {"true", false}, {"yes", false}, {"01", false}, {"2", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TKeyValueFile store;
    for (const char* key : {"removeStopWords", "removePontuation", "removeNumbers", "lowerCase",
                            "isToshowWarning", "isToshowLog", "removeMultipleBlanks"}) {
      store.setValue(key, c.value);
    }
    const TConfig config(store);
    EXPECT_EQ(config.removeStopWords, c.on);
    EXPECT_EQ(config.removePontuation, c.on);
    EXPECT_EQ(config.removeNumbers, c.on);
    EXPECT_EQ(config.lowerCase, c.on);
    EXPECT_EQ(config.isToshowWarning, c.on);
    EXPECT_EQ(config.isToshowLog, c.on);
    EXPECT_EQ(config.removeMultipleBlanks, c.on);
  }
}

// Text settings arrive unchanged, while saveLogIn goes through configuredFolder and then has
// "/log.log" appended. The separator the folder ends in is kept, hence the doubled one in the
// expected path.
TEST(Config, TextsAndTheLogPath) {
  TKeyValueFile store;
  store.setValue("saveLogIn", "C:\\logs\\");
  store.setValue("dirReports", "out/reports");
  store.setValue("dirVocabularies", "out/voc");
  store.setValue("languageFileName", "lists/en.txt");
  store.setValue("interLangFileName", "messages/en.txt");
  store.setValue("preProcType", "7");
  const TConfig config(store);
  // The folder's own separator stays on Windows; elsewhere it can only be Windows', and reads "/".
  EXPECT_EQ(config.logFilePath, kPathSeparator == '\\' ? "C:\\logs\\/log.log" : "C:\\logs//log.log");
  EXPECT_EQ(config.dirReports, "out/reports");
  EXPECT_EQ(config.dirVocabularies, "out/voc");
  EXPECT_EQ(config.languageFileName, "lists/en.txt");
  EXPECT_EQ(config.interLangFileName, "messages/en.txt");
  EXPECT_TRUE(config.notes.empty());  // a stage type is read and ignored: each has one implementation
}

// These four keys have the folder kind, so configuredFolder handles each of them alike. Where the
// separator is "/", every backslash at the end is turned, one for one: two become "//". Nothing is
// stripped, and backslashes further inside stay.
TEST(Config, OutputFoldersEndingInASeparatorNameTheFolder) {
  struct Case { const char* given; const char* posix; };
  const Case cases[] = {
      {"out", "out"},
      {"out/", "out/"},
      {"out\\", "out/"},
      {"out\\\\", "out//"},
      {"C:\\", "C:/"},
      {"in\\side", "in\\side"},  // only the end: elsewhere a name may hold a backslash
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    TKeyValueFile store;
    for (const char* key : {"saveLogIn", "dirVocabularies", "dirReports", "htmlReport"}) store.setValue(key, c.given);
    const TConfig config(store);
    // On Windows a backslash is the separator itself, so the value is expected exactly as given.
    const std::string want = kPathSeparator == '\\' ? c.given : c.posix;
    EXPECT_EQ(config.logFolder, want);
    EXPECT_EQ(config.dirVocabularies, want);
    EXPECT_EQ(config.dirReports, want);
    EXPECT_EQ(config.htmlReport, want);
  }
}

// The note quotes the value as written and then what the run uses. A number can be usable and
// still noted: "2x" reads as 2, is in range, but is not a plain integer. "many" reads as 0, which
// threads allows, and is noted for the same reason. Ranged keys fall back when too large; the
// capped threads key takes its bound.
TEST(Config, AnUnusableValueIsNotedWithTheValueUsedInstead) {
  struct Case { const char* key; const char* value; const char* note; };
  const Case cases[] = {
      {"gramsSize", "5", ""},
      {"gramsSize", "0", "gramsSize=0 (3 used)"},
      {"gramsSize", "-1", "gramsSize=-1 (3 used)"},
      {"gramsSize", "11", "gramsSize=11 (3 used)"},
      {"gramsSize", "abc", "gramsSize=abc (3 used)"},
      {"gramsSize", "2x", "gramsSize=2x (2 used)"},  // atoi keeps its leading number
      {"collusionMode", "1", ""},
      {"collusionMode", "4", "collusionMode=4 (3 used)"},
      {"collusionMode", "abc", "collusionMode=abc (3 used)"},
      {"threads", "0", ""},
      {"threads", "8", ""},
      {"threads", "-2", "threads=-2 (0 used)"},
      {"threads", "many", "threads=many (0 used)"},
      {"threads", "256", ""},
      // More threads than the bound of a run would only cost memory: the bound is used.
      {"threads", "257", "threads=257 (256 used)"},
      {"threads", "10000000", "threads=10000000 (256 used)"},
      {"threads", "2147483647", "threads=2147483647 (256 used)"},
      {"threads", "99999999999999", "threads=99999999999999 (256 used)"},
      {"threads", "300x", "threads=300x (256 used)"},
      {"threads", "8x", "threads=8x (8 used)"},
      {"minSimilarity", "0.25", ""},
      {"minSimilarity", "1.5", "minSimilarity=1.5 (0 used)"},
      {"htmlMinSimilarity", "half", "htmlMinSimilarity=half (0.05 used)"},
      {"htmlMinSimilarity", "0", ""},
      {"maxDocumentShare", "0.25", ""},
      {"maxDocumentShare", "1", ""},
      {"maxDocumentShare", "0", "maxDocumentShare=0 (off used)"},
      {"maxDocumentShare", "a quarter", "maxDocumentShare=a quarter (off used)"},
      {"groupMinSimilarity", "2", "groupMinSimilarity=2 (htmlMinSimilarity used)"},
      {"htmlMinPassageWords", "0", "htmlMinPassageWords=0 (4 used)"},
      // Nothing to add to without an archive.
      {"archiveAdd", "1", "archiveAdd=1 (off used)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    TKeyValueFile store;
    store.setValue(c.key, c.value);
    const TConfig config(store);
    // An empty expected note means the value is usable and must leave no note at all.
    if (*c.note == '\0') {
      EXPECT_TRUE(config.notes.empty());
      continue;
    }
    // Exactly one note matters where both the kind and the rule of a key can object. For
    // maxDocumentShare, "a quarter" is noted by readByKind, which stores -1, so offWithoutShare
    // finds no 0 to note again. "0" is a valid fraction and is noted by the rule alone. The
    // assertion also guards the indexing below.
    ASSERT_EQ(config.notes.size(), 1u);
    EXPECT_EQ(config.notes[0].key, "warning_setting_not_usable");
    EXPECT_EQ(config.notes[0].parameter, c.note);
  }
  // The cases above check only the wording of the notes; this checks that the number stored is the
  // one the note names.
  TKeyValueFile many;
  many.setValue("threads", "10000000");
  EXPECT_EQ(TConfig(many).threads, 256);
  // Empty and absent values read alike and take their defaults silently, so a short configuration
  // gives no warnings.
  TKeyValueFile empty;
  EXPECT_TRUE(TConfig(empty).notes.empty());
}

// The keys are checked in a fixed order and only the first gap is returned, so with all three
// empty the answer is saveLogIn. dirReports counts only in the modes that write reports.
TEST(Config, FirstMissingOutputFolderKey) {
  struct Case { const char* mode; const char* log; const char* vocabularies; const char* reports; const char* want; };
  const Case cases[] = {
      {"3", "l", "v", "r", ""},
      {"3", "", "v", "r", "saveLogIn"},
      {"3", "", "", "", "saveLogIn"},
      {"3", "l", "", "r", "dirVocabularies"},
      {"2", "l", "v", "", "dirReports"},
      {"1", "l", "v", "", ""},  // mode 1 writes no reports
      {"1", "l", "", "r", "dirVocabularies"},
  };
  for (const Case& c : cases) {
    TKeyValueFile store;
    store.setValue("collusionMode", c.mode);
    store.setValue("saveLogIn", c.log);
    store.setValue("dirVocabularies", c.vocabularies);
    store.setValue("dirReports", c.reports);
    SCOPED_TRACE(c.want);
    EXPECT_EQ(firstMissingOutputKey(TConfig(store)), c.want);
  }
}

// The layout turns on because a class key has any text, even one whose value ends up as the
// default: a share of "1" is 10000, becomes -1, and still gives the layout. The expected values
// also depend on the order of the key table: htmlMinSimilarity is read before groupMinSimilarity,
// which copies it, and htmlMinPassageWords after the keys that decide between 1 and 4.
TEST(Config, ClassKeysTurnOnTheClassLayoutWithTheirDefaults) {
  struct Case { const char* key; const char* value; bool layout; int32_t share; int32_t group; int passage; };
  const Case cases[] = {
      {"file1", "d/a.txt", false, -1, 500, 1},
      {"htmlMinSimilarity", "0.2", false, -1, 2000, 1},  // groups follow the page minimum
      {"folder1", "submissions", true, -1, 500, 4},
      {"templateFile1", "d/template.txt", true, -1, 500, 4},
      {"maxDocumentShare", "0.25", true, 2500, 500, 4},
      {"maxDocumentShare", "1", true, -1, 500, 4},  // every chunk is in at most all documents
      {"groupMinSimilarity", "0.3", true, -1, 3000, 4},
      {"groupsFile", "groups.csv", true, -1, 500, 4},
      {"htmlMinPassageWords", "6", true, -1, 500, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    TKeyValueFile store;
    store.setValue(c.key, c.value);
    const TConfig config(store);
    EXPECT_EQ(config.classLayout, c.layout);
    EXPECT_EQ(config.maxDocumentShare, c.share);
    EXPECT_EQ(config.groupMinSimilarity, c.group);
    EXPECT_EQ(config.htmlMinPassageWords, c.passage);
  }
}

// Keys are recognised with their case, but distance is measured without it: "lowercase" is unknown
// although its distance to lowerCase is 0. A slip in a numbered key is measured against the first
// entry, so "fiel3" suggests file1, not file3.
TEST(Config, UnknownKeysAreNamedWithTheNearestKnownKey) {
  struct Case { const char* key; const char* nearest; };
  const Case cases[] = {
      {"removePunctuation", "removePontuation"},
      {"lowercase", "lowerCase"},
      {"LOWERCASE", "lowerCase"},
      {"file01", "file1"},          // read as no entry: the list is numbered without zeros
      {"fiel3", "file1"},
      {"folders1", "folder1"},
      {"templatefile1", "templateFile1"},
      {"minSimilarty", "minSimilarity"},
      {"gramSize", "gramsSize"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TKeyValueFile store;
    store.setValue(c.key, "1");
    // Numbered keys are known by their form alone. These three have no first entry before them and
    // must still not be reported, which leaves the slip as the only unknown key.
    store.setValue("file12", "d/a.txt");
    store.setValue("folder3", "f");
    store.setValue("templateFile2", "t/t.txt");
    const TConfig config(store);
    ASSERT_EQ(config.unknownKeys.size(), 1u);
    EXPECT_EQ(config.unknownKeys[0].key, c.key);
    EXPECT_EQ(config.unknownKeys[0].nearest, c.nearest);
    // The other settings are absent and so silent; the one note is the unknown key's, under a
    // catalogue key of its own.
    ASSERT_EQ(config.notes.size(), 1u);
    EXPECT_EQ(config.notes[0].key, "warning_setting_unknown");
    EXPECT_EQ(config.notes[0].parameter, std::string(c.key) + " (nearest known key: " + c.nearest + ")");
  }
  // A file of another kind read as a configuration: ten named, the rest counted.
  TKeyValueFile other;
  // These 25 keys and the long one below make 26 unknown keys: ten are named and the last entry
  // counts the other 16, hence eleven entries.
  for (int i = 0; i < 25; ++i) other.setValue("line" + std::to_string(100 + i), "x");
  // nearestKnownKey cuts a key to 64 characters before measuring it, since the work of
  // editDistance grows with the length of both texts.
  other.setValue(std::string(100000, 'k'), "x");
  const TConfig config(other);
  ASSERT_EQ(config.unknownKeys.size(), 11u);
  EXPECT_EQ(config.unknownKeys.back().key, "and 16 more");
  EXPECT_EQ(config.notes.back().parameter, "and 16 more");
}

// Mode 1 drops the folders of dirReports, htmlReport and summaryFile even when they are given. A
// file name without a folder, such as "s.csv", adds no entry, while "/g.csv" names the root. The
// order is part of the result, as whole lists are compared.
TEST(Config, OutputFoldersAreTheOnesTheModeWritesInto) {
  struct Case { const char* mode; const char* summary; const char* groups; std::vector<std::string> want; };
  const Case cases[] = {
      {"3", "", "", {"saveLogIn=l", "dirVocabularies=v", "dirReports=r", "htmlReport=h"}},
      {"1", "out/s.csv", "", {"saveLogIn=l", "dirVocabularies=v"}},
      {"3", "s.csv", "/g.csv", {"saveLogIn=l", "dirVocabularies=v", "dirReports=r", "htmlReport=h", "groupsFile=/"}},
      {"2", "out/sub/s.csv", "o/g.csv",
       {"saveLogIn=l", "dirVocabularies=v", "dirReports=r", "htmlReport=h", "summaryFile=out/sub", "groupsFile=o"}},
  };
  for (const Case& c : cases) {
    TKeyValueFile store;
    store.setValue("collusionMode", c.mode);
    store.setValue("saveLogIn", "l");
    store.setValue("dirVocabularies", "v");
    store.setValue("dirReports", "r");
    store.setValue("htmlReport", "h");
    store.setValue("summaryFile", c.summary);
    store.setValue("groupsFile", c.groups);
    std::vector<std::string> got;
    // The temporary TConfig may be gone before the loop body runs; that is harmless because the
    // returned entries hold their own strings.
    for (const TOutputFolderKey& folder : outputFolders(TConfig(store))) got.push_back(folder.key + "=" + folder.folder);
    EXPECT_EQ(got, c.want) << c.mode << " " << c.summary;
  }
}

namespace {

// A row naming several keys gives one entry per name, each with that row's default.
struct TReadmeRowKey {
  std::string name;
  std::string defaultText;
};

// Each backquoted name in the first cell of README's key table, with the row's default cell. A row
// that is not three cells is a mismatch of its own.
std::vector<TReadmeRowKey> readmeTableKeys(std::istream& in, std::vector<std::string>& mismatches) {
  std::vector<TReadmeRowKey> keys;
  std::string line;
  // The heading must match to the character, apart from a carriage return. If it is not found, the
  // stream is read to its end, no key is collected, and every documented key is then reported as
  // missing.
  while (std::getline(in, line) && trim(line, "\r") != "| key | meaning | default |") {
  }
  std::getline(in, line);  // the separator row
  // The table ends at the first line that does not begin with a bar, or with the file.
  while (std::getline(in, line) && line.rfind('|', 0) == 0) {
    std::vector<std::string> cells;
    std::stringstream row(trim(line, "\r"));
    // The text before the first bar gives an empty cell 0, and nothing follows the last bar, so a
    // good row splits into four: names in cell 1, default in cell 3. An empty default still
    // counts, as its blank is trimmed to an empty cell. A bar inside a cell, or a blank after the
    // last bar, makes five.
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(trim(cell, " "));
    if (cells.size() != 4) {
      mismatches.push_back("not a row of three cells: " + line);
      continue;
    }
    // Each round takes one pair of backquotes and resumes just after the closing one; a backquote
    // without a partner ends the row.
    for (size_t open = cells[1].find('`'); open != std::string::npos; open = cells[1].find('`', open)) {
      const size_t close = cells[1].find('`', open + 1);
      if (close == std::string::npos) break;
      keys.push_back(TReadmeRowKey{cells[1].substr(open + 1, close - open - 1), cells[3]});
      open = close + 1;
    }
  }
  return keys;
}

// What README's key table and the key table disagree on, one line each.
std::vector<std::string> readmeMismatches(std::istream& in) {
  std::vector<std::string> mismatches;
  // Comparing addresses works because findConfigKey and configKeys both refer to the same static
  // table, so a key has one address. The entries of a numbered list all lead to one row, and any
  // of them marks it as listed.
  std::set<const TConfigKey*> listed;
  for (const TReadmeRowKey& row : readmeTableKeys(in, mismatches)) {
    const TConfigKey* key = findConfigKey(row.name);
    // Rank 0 marks a key that is read but not documented, such as preProcType; README must not
    // list it.
    if (key == nullptr || key->help.rank == 0) {
      mismatches.push_back(row.name + " is in README's key table, not among the documented keys");
      continue;
    }
    listed.insert(key);
    // readmeDefault holds the cell exactly as README writes it, backquotes included, which is why
    // it is kept apart from defaultText, the form used by the help and the notes.
    if (row.defaultText != key->readmeDefault) {
      mismatches.push_back(row.name + ": README's default \"" + row.defaultText + "\", the table's \"" +
                           key->readmeDefault + "\"");
    }
  }
  // The second pass covers the other direction: documented keys that no row of README named.
  for (const TConfigKey& key : configKeys()) {
    if (key.help.rank > 0 && listed.count(&key) == 0) {
      mismatches.push_back(std::string(key.name) + " is missing from README's key table");
    }
  }
  return mismatches;
}

bool holdsLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(ConfigKeys, ReadmeKeyTableHasEveryDocumentedKeyWithItsDefault) {
  std::ifstream readme(TX_README_PATH, std::ios::binary);
  // Stops here if README cannot be opened; otherwise each documented key would be reported as
  // missing.
  ASSERT_TRUE(readme.is_open()) << TX_README_PATH;
  for (const std::string& mismatch : readmeMismatches(readme)) ADD_FAILURE() << mismatch;
}

// Each table has a single row, so most documented keys are missing and many mismatches come back.
// The test therefore looks for one line among them instead of comparing the whole list. The line
// before the heading shows that leading text is skipped.
TEST(ConfigKeys, ReadmeMismatchesAreFound) {
  const std::string head = "text\n| key | meaning | default |\n|---|---|---|\n";
  struct Case { std::string rows; const char* found; };
  const Case cases[] = {
      {"| `gramsSize` | words per chunk | 4 |\n", "gramsSize: README's default \"4\", the table's \"3\""},
      {"| `gramsSize` | words per chunk | 3 |\n", "collusionMode is missing from README's key table"},
      {"| `removePunctuation` | a slip | off |\n", "removePunctuation is in README's key table, not among the documented keys"},
      {"| `preProcType` | read and ignored | |\n", "preProcType is in README's key table, not among the documented keys"},
      {"| `file1`, `file2`, ... | the documents | none |\n", "file2: README's default \"none\", the table's \"\""},
      {"| `archive` | a | b | none |\n", "not a row of three cells: | `archive` | a | b | none |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.found);
    std::istringstream in(head + c.rows);
    const std::vector<std::string> mismatches = readmeMismatches(in);
    EXPECT_TRUE(holdsLine(mismatches, c.found)) << testing::PrintToString(mismatches);
  }
}

TEST(ConfigKeys, AnUnusableValueFallsBackToTheDefaultTheHelpShows) {
  for (const TConfigKey& key : configKeys()) {
    // Keys without a shown default have nothing to compare, and a text key accepts any text, so
    // "x" would be usable there. The ranged, capped, fraction and choice keys remain.
    if (*key.defaultText == '\0' || key.kind == TKeyKind::text) continue;
    SCOPED_TRACE(key.name);
    TKeyValueFile store;
    store.setValue(key.name, "x");
    const TConfig config(store);
    std::vector<std::string> notes;
    for (const TConfigNote& note : config.notes) notes.push_back(note.parameter);
    // For whole numbers the note prints the fallback, while the help prints defaultText. This
    // check holds the two together: changing the fallback of gramsSize from 3 without its
    // defaultText fails here.
    EXPECT_TRUE(holdsLine(notes, std::string(key.name) + "=x (" + key.defaultText + " used)"))
        << testing::PrintToString(notes);
  }
}

// The number must have one to nine digits and no leading zero, so 123456789 is accepted and
// 1234567890 is not. The row found carries the stem "file", not the numbered name. Keys outside
// the lists match only as a whole and with their case.
TEST(ConfigKeys, NumberedListsCountFromOneWithoutLeadingZeros) {
  struct Case { const char* name; const char* found; };
  const Case cases[] = {
      {"file1", "file"},           {"file123456789", "file"},  {"file1234567890", nullptr},
      {"file0", nullptr},          {"file01", nullptr},        {"file", nullptr},
      {"file1x", nullptr},         {"folder7", "folder"},      {"templateFile2", "templateFile"},
      {"preProcType", "preProcType"}, {"archive1", nullptr},   {"Archive", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TConfigKey* key = findConfigKey(c.name);
    if (c.found == nullptr) {
      EXPECT_EQ(key, nullptr);
      continue;
    }
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key->name, c.found);
  }
}

// Keys are tried in three rounds, and only a strictly smaller distance replaces the best so far,
// so the earlier round wins a tie. "ts" is 5 edits from threads, which needs five letters added,
// and 5 from file1, which shares no letter with it; threads is tried first.
TEST(ConfigKeys, ATieGoesToTheKeysKnownLongestThenTheArchiveKeysThenTheLists) {
  struct Case { const char* key; const char* nearest; };
  const Case cases[] = {
      {"archiveEncoding", "textEncoding"},  // as near archiveAdd
      {"rning", "archive"},                 // as near file1
      {"ts", "threads"},                    // as near file1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(nearestKnownKey(c.key), c.nearest);
  }
}

// A name is padded to twenty characters after two blanks. htmlMinPassageWords has 19 and keeps one
// blank; "folder1, folder2, ..." has 21, gets one blank and pushes its text to the right. A line
// break in the text continues under 22 blanks, and the default in brackets follows the end of the
// whole text, so it lands on the last line.
TEST(ConfigKeys, HelpLinesKeepTheTextColumn) {
  const std::vector<std::string> lines = keyHelpLines();
  const char* const want[] = {
      "  gramsSize           words per chunk, 1 to 10 (3)",
      "  htmlMinPassageWords shorter shared passages are not marked on the pages (4)",
      "  folder1, folder2, ... every file below a folder of submissions; a folder per student names them",
      "                      compares Unicode text: NFKC, and the switches above for every script (bytes)",
      "  archiveAdd          1: this run's documents are added to the archive after a successful run",
  };
  for (const char* line : want) EXPECT_TRUE(holdsLine(lines, line)) << line;
  // Both keys are read from the store but have no help rank, so keyHelpLines leaves them out;
  // their names must not appear in another key's text either.
  for (const char* hidden : {"preProcType", "removeMultipleBlanks"}) {
    for (const std::string& line : lines) EXPECT_EQ(line.find(hidden), std::string::npos) << line;
  }
}
