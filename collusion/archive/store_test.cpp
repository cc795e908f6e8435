// The archive's guard rails, its look-ups by chunk and its adds.
#include "archive/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <thread>

#include "temp_dir.h"

namespace {

// Drives the archive through real database files in a temporary folder: open, add, look up, and
// often close and open again to read what reached the disk. Hashes are built by hand so that
// chunks fall into chosen buckets, and found ids are turned back into names so that expectations
// do not depend on ids. Where an open or an add must be refused, the file's bytes are compared
// before and after. Adds share one set of settings, since a later add with different ones fails.
const TArchiveSettings kSettings = {{"gramsSize", "3"}, {"lowerCase", "1"}};

// The chunks are taken as given and need not follow from words, so a test can place postings
// freely. An empty text means none is kept.
TArchiveEntry entry(const std::string& name, std::vector<std::pair<uint64_t, int32_t>> chunks,
                    const std::string& words = "w", const std::string& text = "") {
  TArchiveEntry made;
  made.name = name;
  made.words = packText(words);
  made.keepText = !text.empty();
  made.text = packText(text);
  made.chunks = std::move(chunks);
  return made;
}

// A hash of the given bucket and key, with low bits that the archive does not look at.
uint64_t hashOf(uint64_t bucket, uint64_t key, uint64_t low = 0) {
  // With 20 bucket bits the bucket is shifted by 44 and the key by 20, so hashOf(7, 1, 12345) is 7
  // << 44 | 1 << 20 | 12345. Nothing is masked: a key of 2^24 or more would spill into the bucket,
  // and a low of 2^20 or more into the key.
  return (bucket << (64 - TArchive::kBucketBits)) | (key << (64 - TArchive::kBucketBits - 24)) | low;
}

// Every (document name, count) the archive gives for hash.
std::vector<std::pair<std::string, int32_t>> holders(TArchive& archive, uint64_t hash) {
  std::vector<TArchivedDocument> documents;
  std::string error;
  EXPECT_TRUE(archive.readDocuments(documents, error)) << error;
  std::vector<std::pair<std::string, int32_t>> found;
  // One hash is asked for, so the index tells nothing and is dropped; the id is matched against
  // the documents read above.
  EXPECT_TRUE(archive.lookup({hash}, [&](size_t, int64_t id, int32_t count) {
    for (const TArchivedDocument& document : documents) {
      if (document.id == id) found.emplace_back(document.name, count);
    }
  }, error)) << error;
  // The order in which lookup reports documents is not part of its contract, so the pairs are
  // sorted by name to compare with a literal list.
  std::sort(found.begin(), found.end());
  return found;
}

// Changes a file through a connection of its own, past TArchive's checks. Callers close their
// archive first. The ASSERT leaves only this function, not the calling test.
void runSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

const std::vector<uint64_t> kNoHashes;
// Fits only adds that replace nothing: for a replaced document it would name no old chunks whose
// postings have to go.
const TArchive::THashesOf kNoChunks = [](const std::string&) { return kNoHashes; };

}  // namespace

TEST(ArchiveStore, RefusesWhatIsNotSuchAnArchiveAndLeavesItAsItWas) {
  TempDir dir;
  const std::string text = dir.write("notes.txt", "not a database at all\n");
  const std::string empty = dir.write("empty.db", "");
  const std::string other = dir.file("other.db");
  // A sound SQLite database, so being readable by SQLite is not enough to be accepted.
  runSql(other, "CREATE TABLE t(x); INSERT INTO t VALUES(1);");
  const std::string newer = dir.file("newer.db");
  {
    std::string error;
    auto archive = TArchive::open(newer, true, error);
    ASSERT_TRUE(archive) << error;
    std::vector<std::string> replaced;
    ASSERT_TRUE(archive->add(kSettings, {entry("a.txt", {{hashOf(1, 1), 1}})}, kNoChunks, replaced, error)) << error;
  }
  // Only the version changes, from kSchema's 1 to 2, so nothing else can be the reason for the
  // refusal.
  runSql(newer, "PRAGMA user_version=2;");
  const std::string missing = dir.file("missing.db");

  struct Case {
    std::string path;
    bool create;
    std::string says;
  };
  // The empty and the missing file are opened without create, because with it both would be
  // accepted. The others are opened with create, where leave to make an archive must still not
  // touch what is there.
  for (const Case& c : {Case{text, true, "is not an archive of txcollusion"},
                        Case{empty, false, "is empty: no document was ever added to it"},
                        Case{other, true, "is not an archive of txcollusion"},
                        Case{newer, true, "was made by a newer txcollusion (schema 2, this one reads 1)"},
                        Case{missing, false, "does not exist"}, Case{dir.str(), true, "is not a file"}}) {
    SCOPED_TRACE(c.path);
    // Noted before the open, which could itself create the missing file.
    const bool existed = std::filesystem::exists(c.path);
    const std::string before = existed && std::filesystem::is_regular_file(c.path) ? readBytes(c.path) : "";
    std::string error;
    EXPECT_EQ(TArchive::open(c.path, c.create, error), nullptr);
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(std::filesystem::exists(c.path), existed);
    if (existed && std::filesystem::is_regular_file(c.path)) {
      EXPECT_EQ(readBytes(c.path), before);
    }
  }
}

TEST(ArchiveStore, AnEmptyFileBecomesAnArchiveWithItsFirstAddOnly) {
  TempDir dir;
  // What a first add killed before it committed leaves behind.
  const std::string path = dir.write("archive.db", "");
  std::string error;
  auto archive = TArchive::open(path, true, error);
  ASSERT_TRUE(archive) << error;
  TArchiveSettings settings;
  std::vector<TArchivedDocument> documents;
  EXPECT_TRUE(archive->readSettings(settings, error) && settings.empty()) << error;
  EXPECT_TRUE(archive->readDocuments(documents, error) && documents.empty()) << error;
  EXPECT_TRUE(holders(*archive, hashOf(1, 1)).empty());
  // Still zero bytes after the open and three kinds of read: only an add may write.
  EXPECT_EQ(readBytes(path), "");
  std::vector<std::string> replaced;
  ASSERT_TRUE(archive->add(kSettings, {entry("a.txt", {{hashOf(1, 1), 1}})}, kNoChunks, replaced, error)) << error;
  // Closes the first connection, so that what is found next comes from the file. Opening without
  // create then works only because the file is no longer empty.
  archive.reset();
  archive = TArchive::open(path, false, error);
  ASSERT_TRUE(archive) << error;
  EXPECT_EQ(holders(*archive, hashOf(1, 1)).size(), 1u);
}

TEST(ArchiveStore, ADamagedBucketIsNeverRewrittenShort) {
  TempDir dir;
  const std::string path = dir.file("archive.db");
  std::string error;
  auto archive = TArchive::open(path, true, error);
  ASSERT_TRUE(archive);
  std::vector<std::string> replaced;
  ASSERT_TRUE(archive->add(kSettings, {entry("a.txt", {{hashOf(5, 1), 1}, {hashOf(5, 2), 1}})}, kNoChunks, replaced, error));
  archive.reset();
  // The bucket's second entry cut off in the middle.
  runSql(path, "UPDATE postings SET entries = substr(entries, 1, length(entries) - 1) WHERE bucket = 5;");
  // Taken after the damage, so that the comparison at the end shows what the refused add did and
  // nothing else.
  const std::string before = readBytes(path);
  archive = TArchive::open(path, true, error);
  ASSERT_TRUE(archive);
  // The new chunk has another key but the same bucket 5, so the add has to merge into the damaged
  // row.
  EXPECT_FALSE(archive->add(kSettings, {entry("b.txt", {{hashOf(5, 3), 1}})}, kNoChunks, replaced, error));
  EXPECT_NE(error.find("is damaged (postings of bucket 5)"), std::string::npos) << error;
  EXPECT_EQ(readBytes(path), before);
}

TEST(ArchiveStore, FindsEachChunksDocumentsAndReplacesByName) {
  TempDir dir;
  const std::string path = dir.file("archive.db");
  std::string error;
  auto archive = TArchive::open(path, true, error);
  ASSERT_TRUE(archive) << error;
  // Two chunks in one bucket, one in a bucket of its own, one whose key differs only in the bits
  // the archive ignores.
  const uint64_t a = hashOf(7, 1), b = hashOf(7, 2), c = hashOf(9, 5), aLike = hashOf(7, 1, 12345);
  std::vector<std::string> replaced;
  ASSERT_TRUE(archive->add(kSettings,
                           {entry("2019/ann.txt", {{a, 2}, {c, 1}}, "ann words", "Ann's text"),
                            entry("2019/bob.txt", {{a, 1}, {b, 3}}, "bob words")},
                           kNoChunks, replaced, error))
      << error;
  EXPECT_TRUE(replaced.empty());
  using Holders = std::vector<std::pair<std::string, int32_t>>;
  EXPECT_EQ(holders(*archive, a), (Holders{{"2019/ann.txt", 2}, {"2019/bob.txt", 1}}));
  // Low bits 0 and 12345 give the same bucket and key, hence the same holders.
  EXPECT_EQ(holders(*archive, aLike), holders(*archive, a));
  EXPECT_EQ(holders(*archive, b), (Holders{{"2019/bob.txt", 3}}));
  EXPECT_EQ(holders(*archive, c), (Holders{{"2019/ann.txt", 1}}));
  // Bucket 7 has a row but no key 3, while bucket 8 has no row at all; both must simply find
  // nothing.
  EXPECT_TRUE(holders(*archive, hashOf(7, 3)).empty());
  EXPECT_TRUE(holders(*archive, hashOf(8, 1)).empty());

  std::vector<TArchivedDocument> documents;
  ASSERT_TRUE(archive->readDocuments(documents, error));
  ASSERT_EQ(documents.size(), 2u);
  // Ann's distinct chunks a and c make 2, though their counts add up to 3.
  EXPECT_EQ(documents[0].chunks, 2);
  std::string words, shown;
  bool hasText = false;
  ASSERT_TRUE(archive->loadDocument(documents[0].id, words, &shown, hasText, error)) << error;
  EXPECT_EQ(words, "ann words");
  EXPECT_TRUE(hasText);
  EXPECT_EQ(shown, "Ann's text");
  ASSERT_TRUE(archive->loadDocument(documents[1].id, words, &shown, hasText, error)) << error;
  // hasText was left true by the first document, so this also shows that a load resets it.
  EXPECT_FALSE(hasText);

  // Bob hands in again: his old chunks leave every bucket they were in.
  const TArchive::THashesOf bobsChunks = [&](const std::string& old) {
    // The callback must get the words archived before, not "bob again", or the wrong postings
    // would be removed.
    EXPECT_EQ(old, "bob words");
    return std::vector<uint64_t>{a, b};
  };
  ASSERT_TRUE(archive->add(kSettings, {entry("2019/bob.txt", {{c, 4}}, "bob again")}, bobsChunks, replaced, error))
      << error;
  EXPECT_EQ(replaced, std::vector<std::string>{"2019/bob.txt"});
  EXPECT_EQ(holders(*archive, a), (Holders{{"2019/ann.txt", 2}}));
  // Bob was the only holder of b, so nothing remains under it, while Ann's count for a is
  // untouched.
  EXPECT_TRUE(holders(*archive, b).empty());
  EXPECT_EQ(holders(*archive, c), (Holders{{"2019/ann.txt", 1}, {"2019/bob.txt", 4}}));
  ASSERT_TRUE(archive->readDocuments(documents, error));
  EXPECT_EQ(documents.size(), 2u);
}

TEST(ArchiveStore, AnAddWithOtherSettingsChangesNothing) {
  TempDir dir;
  const std::string path = dir.file("archive.db");
  std::string error;
  auto archive = TArchive::open(path, true, error);
  ASSERT_TRUE(archive);
  std::vector<std::string> replaced;
  ASSERT_TRUE(archive->add(kSettings, {entry("a.txt", {{hashOf(1, 1), 1}})}, kNoChunks, replaced, error));
  const std::string before = readBytes(path);
  // Only gramsSize differs, and b.txt is a new name, so the settings alone can stop the add.
  const TArchiveSettings other = {{"gramsSize", "4"}, {"lowerCase", "1"}};
  EXPECT_FALSE(archive->add(other, {entry("b.txt", {{hashOf(1, 1), 1}})}, kNoChunks, replaced, error));
  EXPECT_NE(error.find("gramsSize is 3 in the archive and 4 here"), std::string::npos) << error;
  EXPECT_EQ(readBytes(path), before);
  TArchiveSettings recorded;
  ASSERT_TRUE(archive->readSettings(recorded, error));
  // Compared by name rather than with ==, as settings may come back in another order.
  EXPECT_EQ(settingsDifference(recorded, kSettings), "");
}

TEST(ArchiveStore, SettingsDifferences) {
  const TArchiveSettings study = {{"gramsSize", "3"}, {"lowerCase", "1"}};
  struct Case {
    TArchiveSettings archived;
    std::string difference;
  };
  // No archived settings agree with anything, and order does not count. A setting missing from the
  // archive reads as (none); one that only the archive has is reported as not known here.
  for (const Case& c : {Case{{}, ""}, Case{{{"lowerCase", "1"}, {"gramsSize", "3"}}, ""},
                        Case{{{"gramsSize", "3"}, {"lowerCase", "0"}}, "lowerCase is 0 in the archive and 1 here"},
                        Case{{{"gramsSize", "3"}}, "lowerCase is (none) in the archive and 1 here"},
                        Case{{{"gramsSize", "3"}, {"lowerCase", "1"}, {"stem", "1"}},
                             "stem is 1 in the archive and not known here"}}) {
    EXPECT_EQ(settingsDifference(c.archived, study), c.difference);
  }
}

TEST(ArchiveStore, RunsAddingAtOnceBothLand) {
  TempDir dir;
  const std::string path = dir.file("archive.db");
  std::string error;
  // The archive is dropped at the end of the statement with nothing added, so the threads below
  // compete for the first add too, tables and settings included.
  ASSERT_TRUE(TArchive::open(path, true, error));
  constexpr int kRuns = 4;
  // Each thread writes only its own slot, so no lock is needed, and the slots are checked after
  // the joins.
  std::vector<std::string> errors(kRuns);
  std::vector<std::thread> runs;
  for (int run = 0; run < kRuns; ++run) {
    runs.emplace_back([&, run] {
      auto archive = TArchive::open(path, true, errors[static_cast<size_t>(run)]);
      if (!archive) return;
      std::vector<TArchiveEntry> entries;
      for (int d = 0; d < 50; ++d) {
        // Names carry the run's number, so no run replaces another's documents. All 4 * 50 = 200
        // share hashOf(99, 7), so every run rewrites bucket 99, and an update lost between runs
        // would leave fewer than 200 holders.
        entries.push_back(entry("run" + std::to_string(run) + "/" + std::to_string(d) + ".txt",
                                {{hashOf(static_cast<uint64_t>(d), 1), 1}, {hashOf(99, 7), 1}}));
      }
      std::vector<std::string> replaced;
      archive->add(kSettings, entries, kNoChunks, replaced, errors[static_cast<size_t>(run)]);
    });
  }
  for (std::thread& run : runs) run.join();
  for (const std::string& failure : errors) EXPECT_EQ(failure, "");
  auto archive = TArchive::open(path, false, error);
  ASSERT_TRUE(archive);
  std::vector<TArchivedDocument> documents;
  ASSERT_TRUE(archive->readDocuments(documents, error));
  EXPECT_EQ(documents.size(), size_t{kRuns} * 50);
  EXPECT_EQ(holders(*archive, hashOf(99, 7)).size(), size_t{kRuns} * 50);
}

TEST(ArchiveStore, PackedTextsComeBackAndDamageIsSeen) {
  for (const std::string& text : {std::string(), std::string("one two three"), std::string(100000, 'x')}) {
    // Starts out filled, so that the empty text passes only if unpackText really overwrites it.
    std::string back = "stale";
    ASSERT_TRUE(unpackText(packText(text), back));
    EXPECT_EQ(back, text);
  }
  std::string packed = packText("some words to pack");
  std::string back;
  // The length in front is intact here; it is the end of the compressed data that is missing.
  EXPECT_FALSE(unpackText(packed.substr(0, packed.size() - 3), back));
  packed[0] = static_cast<char>(packed[0] + 1);  // a length that does not match
  EXPECT_FALSE(unpackText(packed, back));
  EXPECT_FALSE(unpackText(std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 11), back));
}
