// The key=value reader and the catalogue's parameter substitution.
#include "config/keyvaluefile.h"

#include <gtest/gtest.h>

#include "base/exception.h"
#include "temp_dir.h"

namespace {

// A store together with what load returned for it, so that a test can check the count apart from
// the entries.
struct Loaded {
  int result;
  TKeyValueFile store;
};

Loaded loadText(const std::string& bytes) {
  // The folder is needed only during load: the store keeps the entries in memory, so it can be
  // returned without the file.
  TempDir dir;
  Loaded loaded{0, {}};
  loaded.result = loaded.store.load(dir.write("store.txt", bytes));
  return loaded;
}

}  // namespace

// Each case loads a store of its own and checks the number of entries and one value. The count is
// of keys, not lines: "a=1\na=2\n" gives 1.
TEST(KeyValueFile, LoadsEntriesByTheLineRules) {
  struct Case { const char* name; std::string bytes; const char* key; const char* value; int count; };
  // In the byte-order mark case the literal is split after \xBF because the c of collusionMode is
  // a hex digit and would otherwise be read as part of the escape.
  const Case cases[] = {
      {"plain", "a=1\n", "a", "1", 1},
      {"no final break", "a=1", "a", "1", 1},
      {"empty first line", "\na=1\n", "a", "1", 1},
      {"blanks around", " a \t= 1 \r\n", "a", "1", 1},
      {"inner blanks stay", "my key = a b\n", "my key", "a b", 1},
      {"second = in value", "a=b=c\n", "a", "b=c", 1},
      {"value starts with =", "a==c\n", "a", "=c", 1},
      {"trailing comment is value", "a=1 // one\n", "a", "1 // one", 1},
      {"later line wins", "a=1\na=2\n", "a", "2", 1},
      {"indented // is a key", "  //a=1\n", "//a", "1", 1},
      {"keys are case-sensitive", "a=1\nA=2\n", "A", "2", 2},
      {"crlf file", "a=1\r\nb=2\r\n", "b", "2", 2},
      {"byte order mark before the first key", "\xEF\xBB\xBF" "collusionMode=1\r\nb=2\r\n", "collusionMode", "1", 2},
      {"cr-only file", "a=1\rb=2\r", "b", "2", 2},
      {"lone cr inside a line ends it", "a=1\rb=2\n", "a", "1", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded = loadText(c.bytes);
    // The count was taken by load, before the lookup below, which would itself add a key that is
    // not held.
    EXPECT_EQ(loaded.result, c.count);
    EXPECT_EQ(loaded.store.lookup(c.key), c.value);
  }
}

// The lines cover the separate reasons to skip: the first has a separator but begins with the
// comment mark, "novalue=" and "=nokey" lack one side, and the other three have no separator at
// all.
TEST(KeyValueFile, SkipsLinesThatHoldNoEntry) {
  const Loaded loaded = loadText("// a=1\n[section]\nnovalue=\n=nokey\n   \nplain text\n");
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loadText("").result, 0);
}

TEST(KeyValueFile, EmptyPathAndMissingFile) {
  TKeyValueFile store;
  // An entry is set first so that the checks at the end can show that neither the -1 nor the two
  // exceptions cost the store anything.
  store.setValue("kept", "yes");
  EXPECT_EQ(store.load(""), -1);
  TempDir dir;
  EXPECT_THROW(store.load(dir.file("missing.cfg")), CmtException);
  EXPECT_THROW(store.load(dir.str()), CmtException);  // a folder is no file
  EXPECT_EQ(store.count(), 1);
  EXPECT_EQ(store.lookup("kept"), "yes");
}

TEST(KeyValueFile, LoadAddsToWhatIsHeld) {
  TempDir dir;
  TKeyValueFile store;
  store.load(dir.write("one.txt", "a=1\nb=1\n"));
  // The result counts all that is held, not what this file brought: a stays, b is replaced and c
  // is new, which makes 3.
  EXPECT_EQ(store.load(dir.write("two.txt", "b=2\nc=2\n")), 3);
  EXPECT_EQ(store.lookup("a"), "1");
  EXPECT_EQ(store.lookup("b"), "2");
}

TEST(KeyValueFile, LookupOfAMissingKeyAddsItButNotAnEmptyKey) {
  TKeyValueFile store;
  store.setValue("a", "1");
  store.setValue("b", "2");
  // An empty key returns before the map is touched, so the count stays 2; looking up "c" inserts
  // it with an empty value and makes it 3.
  EXPECT_EQ(store.lookup(""), "");
  EXPECT_EQ(store.count(), 2);
  EXPECT_EQ(store.lookup("c"), "");
  EXPECT_EQ(store.count(), 3);
}

TEST(KeyValueFile, SetValueIgnoresEmptyTexts) {
  TKeyValueFile store;
  store.setValue("a", "1");
  // An empty value does not erase: the call is ignored and a keeps "1".
  store.setValue("a", "");
  store.setValue("", "2");
  EXPECT_EQ(store.count(), 1);
  EXPECT_EQ(store.lookup("a"), "1");
}

// The parameter goes in as plain text and is not searched again, so one that itself contains "%S"
// stays as it is.
TEST(Message, ReplacesTheFirstPlaceholderOrFallsBackToTheKey) {
  struct Case { const char* text; const char* parameter; const char* want; };
  const Case cases[] = {
      {"File %S gone", "a.txt", "File a.txt gone"},
      {"Gone: %S", "a.txt", "Gone: a.txt"},
      {"%S and %S", "x", "x and %S"},
      {"No placeholder", "lost", "No placeholder"},
      {"Value %S", "%S%d%n", "Value %S%d%n"},  // data, never a format
      {"Odd %d %n %s", "p", "Odd %d %n %s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TKeyValueFile catalogue;
    catalogue.setValue("key", c.text);
    EXPECT_EQ(catalogue.message("key", c.parameter, "%S"), c.want);
  }
  TKeyValueFile empty;
  EXPECT_EQ(empty.message("warning_empty_File", "d/a.txt", "%S"), "warning_empty_File d/a.txt");
  EXPECT_EQ(empty.message("log_files_loaded", "", "%S"), "log_files_loaded ");
  // message looks its key up, which adds it with an empty value: two different keys make 2. The
  // call after this finds such an empty entry and must still fall back to the key.
  EXPECT_EQ(empty.count(), 2);
  EXPECT_EQ(empty.message("log_files_loaded", "", "%S"), "log_files_loaded ");
}

TEST(KeyValueFile, KeysStartingWithListOnlyThoseHoldingAValue) {
  TKeyValueFile store;
  store.setValue("file1", "a");
  store.setValue("file10", "b");
  // "fil" sorts before the prefix "file" and "g" after the last match, so the two test both ends
  // of the range.
  store.setValue("fil", "c");
  store.setValue("g", "d");
  store.lookup("file2");  // added empty
  EXPECT_EQ(store.keysStartingWith("file"), (std::vector<std::string>{"file1", "file10"}));
  EXPECT_TRUE(store.keysStartingWith("x").empty());
}
