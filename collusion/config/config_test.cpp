// Reading the run settings: atoi-like numbers, their ranges, flags and texts.
#include "config/config.h"

#include <gtest/gtest.h>

TEST(Config, LooksEveryKeyUpAndJoinsTheLogName) {
  TKeyValueFile store;
  const TConfig config(store);
  EXPECT_EQ(config.logFilePath, "/log.log");
  EXPECT_EQ(store.count(), 29);  // every key it reads was added with an empty value
}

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

TEST(Config, TextsAndTheLogPath) {
  TKeyValueFile store;
  store.setValue("saveLogIn", "C:\\logs\\");
  store.setValue("dirReports", "out/reports");
  store.setValue("dirVocabularies", "out/voc");
  store.setValue("languageFileName", "lists/en.txt");
  store.setValue("interLangFileName", "messages/en.txt");
  store.setValue("preProcType", "7");
  const TConfig config(store);
  EXPECT_EQ(config.logFilePath, "C:\\logs\\/log.log");
  EXPECT_EQ(config.dirReports, "out/reports");
  EXPECT_EQ(config.dirVocabularies, "out/voc");
  EXPECT_EQ(config.languageFileName, "lists/en.txt");
  EXPECT_EQ(config.interLangFileName, "messages/en.txt");
  EXPECT_TRUE(config.notes.empty());  // a stage type is read and ignored: each has one implementation
}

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    TKeyValueFile store;
    store.setValue(c.key, c.value);
    const TConfig config(store);
    if (*c.note == '\0') {
      EXPECT_TRUE(config.notes.empty());
      continue;
    }
    ASSERT_EQ(config.notes.size(), 1u);
    EXPECT_EQ(config.notes[0].key, "warning_setting_not_usable");
    EXPECT_EQ(config.notes[0].parameter, c.note);
  }
  TKeyValueFile many;
  many.setValue("threads", "10000000");
  EXPECT_EQ(TConfig(many).threads, 256);
  TKeyValueFile empty;
  EXPECT_TRUE(TConfig(empty).notes.empty());
}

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
