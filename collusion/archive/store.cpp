// The archive's tables, the look-ups in its buckets of postings and its one-transaction adds.
#include "archive/store.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "archive/buckets.h"
#include "base/filestatus.h"
#include "base/paths.h"

namespace {

// 'TXCA': tells this program's archives from any other SQLite database.
constexpr int32_t kApplicationId = 0x54584341;
// Another run adding to the same archive holds it for as long as its add takes.
constexpr int kBusyMilliseconds = 15 * 60 * 1000;

// A prepared statement finalised on every path.
class TStatement {
 public:
  // A statement that fails to compile stays null, which sqlite3_finalize accepts, so the
  // destructor needs no check. Users test the object as a bool before they bind or step it.
  TStatement(sqlite3* db, const char* sql) { ok = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK; }
  ~TStatement() { sqlite3_finalize(statement); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  explicit operator bool() const { return ok; }
  sqlite3_stmt* get() const { return statement; }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int step() const { return sqlite3_step(statement); }
  // sqlite3_reset alone keeps the old bindings. Clearing them makes a parameter that is not bound
  // again NULL, and insertEntries counts on that for a document without a student or a kept text.
  void reset() const {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
  void bind(int index, int64_t value) const { sqlite3_bind_int64(statement, index, value); }
  // SQLITE_TRANSIENT makes SQLite take its own copy at once, so a caller may change or reuse its
  // buffer before the step, as the bucket writers do with theirs.
  void bind(int index, const std::string& text) const {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void bindBlob(int index, const std::string& bytes) const {
    sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  // A NULL column reads as an empty string. The text is fetched before its size, so that the size
  // is that of the UTF-8 form returned.
  std::string text(int column) const {
    const unsigned char* bytes = sqlite3_column_text(statement, column);
    return bytes == nullptr ? std::string()
                            : std::string(reinterpret_cast<const char*>(bytes),
                                          static_cast<size_t>(sqlite3_column_bytes(statement, column)));
  }
  // SQLite returns a null pointer for a blob of no bytes as well as for NULL, and both come out
  // empty here.
  std::string blob(int column) const {
    const void* bytes = sqlite3_column_blob(statement, column);
    return bytes == nullptr ? std::string()
                            : std::string(static_cast<const char*>(bytes),
                                          static_cast<size_t>(sqlite3_column_bytes(statement, column)));
  }

 private:
  sqlite3_stmt* statement = nullptr;
  bool ok = false;
};

// A document's row and its contents row share one id, so documents can be listed without reading
// their words. Names are unique, so a document handed in again has to be deleted before its new
// row goes in. Postings hold one row per bucket, always rewritten as a whole.
const char* const kCreateSchema =
    "CREATE TABLE settings(name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE documents(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, student TEXT, chunks INTEGER NOT NULL);"
    "CREATE TABLE contents(id INTEGER PRIMARY KEY, words BLOB NOT NULL, text BLOB);"
    "CREATE TABLE postings(bucket INTEGER PRIMARY KEY, entries BLOB NOT NULL);";

}  // namespace

std::string archiveNameForm(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// The packed form is the unpacked length as a varint, then a zlib stream. An empty result means
// that compression failed: even an empty text packs to at least its length byte, and unpackText
// refuses a string without one.
std::string packText(const std::string& text) {
  std::string packed;
  putVarint(packed, text.size());
  const size_t head = packed.size();
  // compressBound gives the worst case, so the output always has room. compress2 then sets size to
  // what it used, and the second resize cuts the rest off.
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  packed.resize(head + size);
  if (compress2(reinterpret_cast<Bytef*>(&packed[head]), &size, reinterpret_cast<const Bytef*>(text.data()),
                static_cast<uLong>(text.size()), 6) != Z_OK) {
    return std::string();
  }
  packed.resize(head + size);
  return packed;
}

bool unpackText(const std::string& packed, std::string& text) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(packed.data());
  const unsigned char* const end = at + packed.size();
  uint64_t length = 0;
  // The stored length sizes the output buffer, so it must first fit both zlib's length type, which
  // has 32 bits on some platforms, and a string.
  if (!getVarint(at, end, length) || length > std::numeric_limits<uLong>::max() || length > text.max_size()) {
    return false;
  }
  text.resize(static_cast<size_t>(length));
  uLongf size = static_cast<uLongf>(length);
  // A stream that holds more than the stated length makes uncompress fail, and one that holds less
  // is caught by comparing the sizes. Either way the caller gets an empty text, not half of one.
  if (uncompress(reinterpret_cast<Bytef*>(text.data()), &size, at, static_cast<uLong>(end - at)) != Z_OK ||
      size != length) {
    text.clear();
    return false;
  }
  return true;
}

// An empty result means the two can be compared, and an archive with no settings yet fits any
// study. The first loop finds values that differ or that the archive lacks, the second finds names
// only the archive has. Just the first difference is told: "3" against "4" for a setting gives
// "<name> is 3 in the archive and 4 here".
std::string settingsDifference(const TArchiveSettings& archived, const TArchiveSettings& study) {
  if (archived.empty()) return std::string();
  for (const auto& [name, value] : study) {
    std::string before = "(none)";
    for (const auto& setting : archived) {
      if (setting.first == name) before = setting.second;
    }
    if (before != value) return name + " is " + before + " in the archive and " + value + " here";
  }
  for (const auto& setting : archived) {
    const bool known = std::any_of(study.begin(), study.end(), [&](const auto& s) { return s.first == setting.first; });
    if (!known) return setting.first + " is " + setting.second + " in the archive and not known here";
  }
  return std::string();
}

// sqlite3_close_v2 accepts a null handle, and puts off the closing while a statement on the
// connection is still to be finalised.
TArchive::~TArchive() { sqlite3_close_v2(db); }

// sqlite3_errmsg describes the latest call on the connection, so this has to run before any other
// SQLite call on it. That is why add rolls back only after the failing step has set its error.
std::string TArchive::failure(const std::string& doing) const {
  return "the archive " + pathText + " could not be " + doing + ": " + sqlite3_errmsg(db);
}

bool TArchive::execute(const char* sql, std::string& error) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  error = failure("used");
  return false;
}

// Without create, a missing or an empty file is an error. With create, either gives an archive
// marked fresh: it has no tables yet, reads from it answer with nothing, and add makes the tables.
std::unique_ptr<TArchive> TArchive::open(const std::string& path, bool create, std::string& error) {
  const bool exists = pathExists(path);
  if (!exists && !create) {
    error = "the archive " + path + " does not exist";
    return nullptr;
  }
  if (exists && !isRegularFile(path)) {
    // A FIFO or a device would keep SQLite waiting on its first read.
    error = "the archive " + path + " is not a file";
    return nullptr;
  }
  sqlite3* handle = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
  if (create) flags |= SQLITE_OPEN_CREATE;
  const std::string name = utf8Name(path);
  int opened = sqlite3_open_v2(name.c_str(), &handle, flags, nullptr);
  // Only an existing file opened without create gets a second, read-only try; with create the
  // first failure stands.
  if (opened != SQLITE_OK && exists && !create) {
    // An archive on a medium this user may only read can still be compared with.
    sqlite3_close_v2(handle);
    handle = nullptr;
    opened = sqlite3_open_v2(name.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
  }
  if (opened != SQLITE_OK) {
    // A failed open usually still hands back a handle. It carries the message, so the message is
    // built before the handle is closed; a null one means that SQLite could not allocate it.
    error = "the archive " + path + " could not be opened: " + (handle ? sqlite3_errmsg(handle) : "out of memory");
    sqlite3_close_v2(handle);
    return nullptr;
  }
  // From here the archive owns the handle, and each early return below closes it. The statements
  // are declared later and so are finalised before that.
  std::unique_ptr<TArchive> archive(new TArchive(handle, path));
  sqlite3_busy_timeout(handle, kBusyMilliseconds);
  sqlite3_extended_result_codes(handle, 1);
  // Read before anything is written: a file that is no archive of ours stays as it is.
  TStatement application(handle, "PRAGMA application_id");
  // SQLite opens a file without looking into it, so this first query is where a file that is no
  // database shows itself.
  if (!application || application.step() != SQLITE_ROW) {
    error = "the archive " + path + " is not an archive of txcollusion (" + sqlite3_errmsg(handle) + ")";
    return nullptr;
  }
  if (sqlite3_column_int(application.get(), 0) != kApplicationId) {
    // An empty database is what a first add that was killed, or another run's first add not yet
    // committed, leaves: the add makes it an archive, in its own transaction.
    TStatement objects(handle, "SELECT count(*) FROM sqlite_master");
    // Zero is the id of a database that never set one, so it proves nothing alone: a foreign
    // database with tables has it too. Only zero together with an empty sqlite_master counts as
    // empty.
    const bool empty = sqlite3_column_int(application.get(), 0) == 0 && objects && objects.step() == SQLITE_ROW &&
                       sqlite3_column_int(objects.get(), 0) == 0;
    if (empty && create) {
      archive->fresh = true;
      return archive;
    }
    error = "the archive " + path + (empty ? " is empty: no document was ever added to it"
                                           : " is not an archive of txcollusion");
    return nullptr;
  }
  std::string problem;
  if (!archive->hasSchema(problem)) {
    error = "the archive " + path + problem;
    return nullptr;
  }
  return archive;
}

// The problem text begins with a space or follows the path directly, as callers put it right after
// the archive's name. A newer schema is tested before the tables are counted, so it gets its own
// message even if its tables differ. A version that cannot be read becomes -1 and ends in the
// second message, as an older schema does.
bool TArchive::hasSchema(std::string& problem) {
  TStatement version(db, "PRAGMA user_version");
  const int schema = version && version.step() == SQLITE_ROW ? sqlite3_column_int(version.get(), 0) : -1;
  if (schema > kSchema) {
    problem = " was made by a newer txcollusion (schema " + std::to_string(schema) + ", this one reads " +
              std::to_string(kSchema) + ")";
    return false;
  }
  TStatement tables(db,
                    "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN "
                    "('settings','documents','contents','postings')");
  if (schema != kSchema || !tables || tables.step() != SQLITE_ROW || sqlite3_column_int(tables.get(), 0) != 4) {
    problem = " is not an archive of txcollusion (its tables are missing)";
    return false;
  }
  return true;
}

// A plain BEGIN takes no lock yet. The first read after it fixes the state that all reads up to
// endRead see, so the documents and the postings agree even while another run adds to the archive.
bool TArchive::beginRead(std::string& error) { return execute("BEGIN", error); }

// COMMIT only ends the read here, so there is no result to lose and its error is dropped.
void TArchive::endRead() {
  std::string ignored;
  execute("COMMIT", ignored);
}

// Rows are handed over as they come, so after a failure midway the caller's output already holds
// the earlier ones and must not be taken for complete.
template <typename Row>
bool TArchive::selectRows(const char* sql, Row row, std::string& error) {
  TStatement select(db, sql);
  if (!select) {
    error = failure("read");
    return false;
  }
  int step = 0;
  while ((step = select.step()) == SQLITE_ROW) row(select);
  if (step != SQLITE_DONE) error = failure("read");
  return step == SQLITE_DONE;
}

bool TArchive::readSettings(TArchiveSettings& settings, std::string& error) {
  settings.clear();
  // A fresh archive has no settings table to query. The empty list returned for it is what
  // settingsDifference takes as fitting any study.
  if (fresh) return true;
  return selectRows(
      "SELECT name, value FROM settings ORDER BY name",
      [&](const TStatement& select) { settings.emplace_back(select.text(0), select.text(1)); }, error);
}

bool TArchive::readDocuments(std::vector<TArchivedDocument>& documents, std::string& error) {
  documents.clear();
  if (fresh) return true;
  return selectRows(
      "SELECT id, name, student, chunks FROM documents ORDER BY id",
      [&](const TStatement& select) {
        TArchivedDocument document;
        document.id = sqlite3_column_int64(select.get(), 0);
        document.name = select.text(1);
        document.student = select.text(2);
        document.chunks = static_cast<int32_t>(sqlite3_column_int64(select.get(), 3));
        documents.push_back(std::move(document));
      },
      error);
}

// found gets the position in hashes, and the calls come in bucket and key order, not in the order
// of hashes. Only the bucket and key bits are compared: two hashes that differ in lower bits alone
// match the same postings. Calls made before a damaged bucket is met are not taken back when this
// returns false.
bool TArchive::lookup(const std::vector<uint64_t>& hashes,
                      const std::function<void(size_t index, int64_t document, int32_t count)>& found,
                      std::string& error) {
  if (fresh) return true;
  // By bucket, then key: each bucket row is read once, and walked beside its keys.
  std::vector<uint32_t> order(hashes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  // The shift leaves bucket and key as one number with the bucket on top, so one comparison sorts
  // by both. Equal ones go by position, which keeps the order of calls fixed.
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const uint64_t x = hashes[a] >> (64 - kBucketBits - kKeyBits);
    const uint64_t y = hashes[b] >> (64 - kBucketBits - kKeyBits);
    return x != y ? x < y : a < b;
  });
  TStatement select(db, "SELECT entries FROM postings WHERE bucket = ?");
  if (!select) {
    error = failure("read");
    return false;
  }
  for (size_t i = 0; i < order.size();) {
    const uint32_t bucket = bucketOf(hashes[order[i]]);
    size_t end = i;
    while (end < order.size() && bucketOf(hashes[order[end]]) == bucket) ++end;
    select.reset();
    select.bind(1, int64_t{bucket});
    const int step = select.step();
    if (step == SQLITE_ROW) {
      // Both sides ascend by key, so next only moves forward. With queries for keys 4, 9 and 9 and
      // entries under 2, 9 and 12, entry 2 leaves next at the 4, entry 9 skips to the first 9 and
      // reports both, and entry 12 runs next to the end.
      size_t next = i;  // the first query whose key is not below the entry's
      // The blob belongs to the statement and stays valid until its next step or reset, so it is
      // decoded in place without a copy.
      const bool whole =
          decodeBucket(sqlite3_column_blob(select.get(), 0), sqlite3_column_bytes(select.get(), 0),
                       [&](uint32_t key, int64_t document, int32_t count) {
                         while (next < end && keyOf(hashes[order[next]]) < key) ++next;
                         // A separate index walks the equal keys, because the next posting may be
                         // another document under the same key and needs the same queries again.
                         for (size_t q = next; q < end && keyOf(hashes[order[q]]) == key; ++q) found(order[q], document, count);
                       });
      if (!whole) {
        error = "the archive " + pathText + " is damaged (postings of bucket " + std::to_string(bucket) + ")";
        return false;
      }
    } else if (step != SQLITE_DONE) {
      error = failure("read");
      return false;
    }
    i = end;
  }
  return true;
}

// Passing null for text leaves that column unread. hasText tells a document archived with an empty
// text from one archived without any, and in the second case text is not touched. An id with no
// contents row is a failure.
bool TArchive::loadDocument(int64_t id, std::string& words, std::string* text, bool& hasText, std::string& error) {
  hasText = false;
  TStatement select(db, text != nullptr ? "SELECT words, text FROM contents WHERE id = ?"
                                        : "SELECT words FROM contents WHERE id = ?");
  if (!select) {
    error = failure("read");
    return false;
  }
  select.bind(1, id);
  if (select.step() != SQLITE_ROW) {
    error = failure("read");
    return false;
  }
  if (!unpackText(select.blob(0), words)) {
    error = "the archive " + pathText + " is damaged (the words of document " + std::to_string(id) + ")";
    return false;
  }
  if (text != nullptr && sqlite3_column_type(select.get(), 1) != SQLITE_NULL) {
    if (!unpackText(select.blob(1), *text)) {
      error = "the archive " + pathText + " is damaged (the text of document " + std::to_string(id) + ")";
      return false;
    }
    hasText = true;
  }
  return true;
}

// Postings cannot be searched by document, so the caller gives the hashes of the document's
// chunks, and these tell which buckets hold it. Each bucket is rewritten once, however many of the
// hashes fall into it.
bool TArchive::removePostings(int64_t id, const std::vector<uint64_t>& hashes, std::string& error) {
  std::vector<uint32_t> buckets;
  buckets.reserve(hashes.size());
  for (const uint64_t hash : hashes) buckets.push_back(bucketOf(hash));
  std::sort(buckets.begin(), buckets.end());
  buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
  TStatement select(db, "SELECT entries FROM postings WHERE bucket = ?");
  TStatement write(db, "INSERT OR REPLACE INTO postings(bucket, entries) VALUES(?, ?)");
  TStatement erase(db, "DELETE FROM postings WHERE bucket = ?");
  if (!select || !write || !erase) {
    error = failure("changed");
    return false;
  }
  std::vector<TBucketPosting> kept;
  std::string bytes;
  for (const uint32_t bucket : buckets) {
    select.reset();
    select.bind(1, int64_t{bucket});
    if (select.step() != SQLITE_ROW) continue;
    kept.clear();
    const bool whole = decodeBucket(sqlite3_column_blob(select.get(), 0), sqlite3_column_bytes(select.get(), 0),
                                    [&](uint32_t key, int64_t document, int32_t count) {
                                      // Filtering by document drops all its keys in this bucket at
                                      // once. The others keep their order, so encodeBucket can
                                      // take them without a sort.
                                      if (document != id) kept.push_back(TBucketPosting{key, document, count});
                                    });
    if (!whole) {
      // Rewriting what could be read would lose the rest for good.
      error = "the archive " + pathText + " is damaged (postings of bucket " + std::to_string(bucket) + ")";
      return false;
    }
    // A bucket left without postings loses its row; the look-ups take a missing row as no match.
    const TStatement& change = kept.empty() ? erase : write;
    change.reset();
    change.bind(1, int64_t{bucket});
    if (!kept.empty()) {
      encodeBucket(kept, bytes);
      change.bindBlob(2, bytes);
    }
    if (change.step() != SQLITE_DONE) {
      error = failure("changed");
      return false;
    }
  }
  return true;
}

bool TArchive::add(const TArchiveSettings& settings, const std::vector<TArchiveEntry>& entries,
                   const THashesOf& hashesOf, std::vector<std::string>& replaced, std::string& error) {
  replaced.clear();
  // Taking the write lock first: two runs that both read before writing would deadlock.
  if (!execute("BEGIN IMMEDIATE", error)) return false;
  std::string ignored;
  // A negative cache size counts KiB, so this is 256 MiB for the pages the add touches. It affects
  // speed alone, so a failure is ignored.
  execute("PRAGMA cache_size=-262144", ignored);
  std::vector<int64_t> ids;
  std::vector<TNewPosting> postings;
  // The order matters: the tables must exist before the settings are read, the settings must agree
  // before old documents are cut again to find their postings, and insertEntries collects the
  // postings and ids that mergePostings writes. The first failing step stops the chain and leaves
  // its error, and the rollback undoes whatever came before it.
  if ((fresh && !makeSchema(error)) || !recordSettings(settings, error) ||
      !insertEntries(entries, hashesOf, replaced, ids, postings, error) || !mergePostings(postings, ids, error) ||
      !execute("COMMIT", error)) {
    execute("ROLLBACK", ignored);
    return false;
  }
  return true;
}

bool TArchive::makeSchema(std::string& error) {
  // Made with its first documents, in their transaction: a killed first add leaves no half
  // archive. Another run may have made it meanwhile.
  TStatement application(db, "PRAGMA application_id");
  if (!application || application.step() != SQLITE_ROW) {
    error = failure("read");
    return false;
  }
  // add already holds the write lock, so no other run can make the schema between this check and
  // the statements below.
  if (sqlite3_column_int(application.get(), 0) == 0) {
    // Both numbers live in the database header, which belongs to the transaction like any page: a
    // rollback takes them back together with the tables.
    const std::string pragmas = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                                ";PRAGMA user_version=" + std::to_string(kSchema) + ";";
    if (!execute(kCreateSchema, error) || !execute(pragmas.c_str(), error)) return false;
  } else if (std::string problem; sqlite3_column_int(application.get(), 0) != kApplicationId || !hasSchema(problem)) {
    // hasSchema runs only when the id matches, so an empty problem here means that the id was a
    // foreign one.
    error = "the archive " + pathText + (problem.empty() ? " is not an archive of txcollusion" : problem);
    return false;
  }
  // readSettings answers with an empty list while this is set, so it has to be cleared before
  // recordSettings runs, or settings recorded by another run would go unseen.
  fresh = false;
  return true;
}

// The settings are compared inside the write transaction even if the caller compared them before,
// since another run may have recorded its own in between. The first add writes them; later ones
// only have to match.
bool TArchive::recordSettings(const TArchiveSettings& settings, std::string& error) {
  TArchiveSettings recorded;
  if (!readSettings(recorded, error)) return false;
  const std::string difference = settingsDifference(recorded, settings);
  if (!difference.empty()) {
    error = "the documents were not added to the archive " + pathText + ": " + difference;
    return false;
  }
  if (!recorded.empty()) return true;
  TStatement insert(db, "INSERT INTO settings(name, value) VALUES(?, ?)");
  if (!insert) {
    error = failure("changed");
    return false;
  }
  for (const auto& [name, value] : settings) {
    insert.reset();
    insert.bind(1, name);
    insert.bind(2, value);
    if (insert.step() != SQLITE_DONE) {
      error = failure("changed");
      return false;
    }
  }
  return true;
}

// Maps the "/" form of each such name to the spelling stored, which insertEntries needs to find
// the row. If two stored names share a form, emplace keeps the first. SQL has no backslash
// escapes, so the literal is a single backslash.
bool TArchive::readBackslashedNames(std::unordered_map<std::string, std::string>& keptAs, std::string& error) {
  return selectRows(
      "SELECT name FROM documents WHERE instr(name, '\\') > 0",
      [&](const TStatement& select) {
        const std::string name = select.text(0);
        keptAs.emplace(archiveNameForm(name), name);
      },
      error);
}

// Replaces or inserts each entry's rows. Its new postings are only collected, with the entry's
// index into ids in place of the id, so that mergePostings can write each bucket once for all
// entries together.
bool TArchive::insertEntries(const std::vector<TArchiveEntry>& entries, const THashesOf& hashesOf,
                             std::vector<std::string>& replaced, std::vector<int64_t>& ids,
                             std::vector<TNewPosting>& postings, std::string& error) {
  TStatement find(db, "SELECT documents.id, words FROM documents JOIN contents USING (id) WHERE name = ?");
  TStatement remove(db, "DELETE FROM documents WHERE id = ?");
  TStatement removeContents(db, "DELETE FROM contents WHERE id = ?");
  TStatement insert(db, "INSERT INTO documents(name, student, chunks) VALUES(?, ?, ?)");
  TStatement insertContents(db, "INSERT INTO contents(id, words, text) VALUES(?, ?, ?)");
  if (!find || !remove || !removeContents || !insert || !insertContents) {
    error = failure("changed");
    return false;
  }
  // A document is found under its name whichever separators either spelling uses (a run on
  // Windows keeps "\" where one elsewhere keeps "/"): names kept with "\" by their form, the
  // others as they are.
  std::unordered_map<std::string, std::string> keptAs;
  if (!readBackslashedNames(keptAs, error)) return false;
  ids.reserve(entries.size());
  for (const TArchiveEntry& entry : entries) {
    find.reset();
    const std::string form = archiveNameForm(entry.name);
    const auto kept = keptAs.find(form);
    // With "2019\a.txt" in the archive, the entry "2019/a.txt" finds it through keptAs. With
    // "2019/a.txt" in the archive, the entry "2019\a.txt" is not in keptAs and finds it by its
    // form.
    find.bind(1, kept == keptAs.end() ? form : kept->second);
    const int found = find.step();
    if (found == SQLITE_ROW) {
      const int64_t old = sqlite3_column_int64(find.get(), 0);
      std::string words;
      if (!unpackText(find.blob(1), words)) {
        error = "the archive " + pathText + " is damaged (the words of document " + std::to_string(old) + ")";
        return false;
      }
      find.reset();
      // The old chunk hashes are not stored but made again from the archived words. This reaches
      // the right buckets only if the words are cut as they were then, which recordSettings has
      // checked.
      if (!removePostings(old, hashesOf(words), error)) return false;
      for (const TStatement* statement : {&remove, &removeContents}) {
        statement->reset();
        statement->bind(1, old);
        if (statement->step() != SQLITE_DONE) {
          error = failure("changed");
          return false;
        }
      }
      replaced.push_back(entry.name);
    } else if (found != SQLITE_DONE) {
      error = failure("read");
      return false;
    }
    insert.reset();
    insert.bind(1, entry.name);
    // A student left unbound is stored as NULL, and reads back as an empty string.
    if (!entry.student.empty()) insert.bind(2, entry.student);
    insert.bind(3, static_cast<int64_t>(entry.chunks.size()));
    if (insert.step() != SQLITE_DONE) {
      error = failure("changed");
      return false;
    }
    // SQLite chooses the id, and the contents row takes the same one. The table has no
    // AUTOINCREMENT, so an id freed by the delete above can be given out again; postings left
    // under it would then count for the new document.
    ids.push_back(sqlite3_last_insert_rowid(db));
    insertContents.reset();
    insertContents.bind(1, ids.back());
    insertContents.bindBlob(2, entry.words);
    if (entry.keepText) insertContents.bindBlob(3, entry.text);
    if (insertContents.step() != SQLITE_DONE) {
      error = failure("changed");
      return false;
    }
    for (const auto& [hash, count] : entry.chunks) {
      // The shift drops the hash bits below the key, leaving the bucket and key as one number.
      postings.push_back(
          TNewPosting{hash >> (64 - kBucketBits - kKeyBits), static_cast<uint32_t>(ids.size() - 1), count});
    }
  }
  return true;
}

// Sorting brings the new postings of a bucket together, so each bucket touched is read, merged and
// written once, whatever the number of entries.
bool TArchive::mergePostings(std::vector<TNewPosting>& postings, const std::vector<int64_t>& ids, std::string& error) {
  std::sort(postings.begin(), postings.end(), [](const TNewPosting& a, const TNewPosting& b) {
    return a.bucketKey != b.bucketKey ? a.bucketKey < b.bucketKey : a.entry < b.entry;
  });
  TStatement select(db, "SELECT entries FROM postings WHERE bucket = ?");
  TStatement write(db, "INSERT OR REPLACE INTO postings(bucket, entries) VALUES(?, ?)");
  if (!select || !write) {
    error = failure("changed");
    return false;
  }
  std::vector<TBucketPosting> merged;
  std::string bytes;
  for (size_t i = 0; i < postings.size();) {
    // With 24 key bits, a bucketKey of 0x5000007 is bucket 5 and key 7.
    const uint32_t bucket = static_cast<uint32_t>(postings[i].bucketKey >> kKeyBits);
    merged.clear();
    select.reset();
    select.bind(1, int64_t{bucket});
    const int step = select.step();
    // A bucket without a row leaves merged empty, and the write below then makes its first row.
    if (step == SQLITE_ROW &&
        !decodeBucket(sqlite3_column_blob(select.get(), 0), sqlite3_column_bytes(select.get(), 0),
                      [&](uint32_t key, int64_t document, int32_t count) {
                        merged.push_back(TBucketPosting{key, document, count});
                      })) {
      error = "the archive " + pathText + " is damaged (postings of bucket " + std::to_string(bucket) + ")";
      return false;
    }
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
      error = failure("read");
      return false;
    }
    for (; i < postings.size() && static_cast<uint32_t>(postings[i].bucketKey >> kKeyBits) == bucket; ++i) {
      const TNewPosting& posting = postings[i];
      merged.push_back(TBucketPosting{static_cast<uint32_t>(posting.bucketKey) & ((1u << kKeyBits) - 1),
                                      ids[posting.entry], posting.count});
    }
    // New postings were appended behind the stored ones, but encodeBucket needs keys, then
    // documents, ascending: after (7, 3) and (9, 1), a new (7, 12) has to move between them. Two
    // chunks of one document that share bucket and key stay two postings, the second with a delta
    // of 0.
    std::sort(merged.begin(), merged.end());
    encodeBucket(merged, bytes);
    write.reset();
    write.bind(1, int64_t{bucket});
    write.bindBlob(2, bytes);
    if (write.step() != SQLITE_DONE) {
      error = failure("changed");
      return false;
    }
  }
  return true;
}
