// Earlier years' documents in an SQLite database, kept for lookups by chunk.
//
// Tables (the application id 'TXCA' and user_version say it is such an archive, and which schema):
//   settings(name, value)              how every archived document's chunks were made
//   documents(id, name, student, chunks)
//                                      its name as the configuration gave it (and the student's,
//                                      from a folder of submissions), its distinct chunks
//   contents(id, words, text)          its words as they were cut (blank-joined, zlib) and its
//                                      text as read when kept (zlib): apart, so that listing the
//                                      documents reads only their names
//   postings(bucket, entries)          for every chunk, the documents holding it with their counts,
//                                      in buckets by the chunk's hash
// A chunk is found by its 64-bit hash: the top kBucketBits pick the bucket row, the next 24 bits
// (its key) tell it apart within the bucket. Chunks of equal key share an entry, so what a look-up
// counts is at most what the documents truly share; the words give the exact chunks. One row
// per bucket rather than per chunk keeps an occurrence to a few bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;

using TArchiveSettings = std::vector<std::pair<std::string, std::string>>;

struct TArchivedDocument {
  int64_t id = 0;
  std::string name;
  std::string student;  // when it came from a folder of submissions
  int32_t chunks = 0;   // distinct
};

// One of a run's documents on its way into the archive.
struct TArchiveEntry {
  std::string name;
  std::string student;
  std::string words;  // packText of the words as cut, joined by single blanks
  std::string text;   // packText of the text as read, when kept
  bool keepText = false;
  // Its distinct chunks' hashes with their counts, in any order.
  std::vector<std::pair<uint64_t, int32_t>> chunks;
};

// The form archived documents' names are compared in: "/" between their folders ("subs/Emma/essay.txt"
// for "subs\Emma\essay.txt"), so that a name a run on Windows kept finds the same document a run
// elsewhere names, and a file listed once with each separator is one document. Names are kept as
// the run gave them.
[[nodiscard]] std::string archiveNameForm(std::string name);

class TArchive {
 public:
  static constexpr int kSchema = 1;
  static constexpr int kBucketBits = 20;

  ~TArchive();
  TArchive(const TArchive&) = delete;
  TArchive& operator=(const TArchive&) = delete;

  // Opens the archive at path. With create, a path that does not exist, or an empty database,
  // becomes an archive with the first add; a file that is not such an archive, or one of a newer
  // schema, is refused untouched. Null with error set (a sentence naming path) on failure.
  static std::unique_ptr<TArchive> open(const std::string& path, bool create, std::string& error);

  // A read transaction: what is read between them is one state of the archive, though other runs
  // add to it meanwhile.
  bool beginRead(std::string& error);
  void endRead();

  // The settings its documents were made with; empty for an archive that holds none yet.
  bool readSettings(TArchiveSettings& settings, std::string& error);
  bool readDocuments(std::vector<TArchivedDocument>& documents, std::string& error);
  // For every hash, found(index in hashes, document id, count) for each archived document holding a
  // chunk of that bucket and key.
  bool lookup(const std::vector<uint64_t>& hashes,
              const std::function<void(size_t index, int64_t document, int32_t count)>& found, std::string& error);
  // The words of document id, and its text when kept (hasText then true).
  bool loadDocument(int64_t id, std::string& words, std::string* text, bool& hasText, std::string& error);

  // Adds entries in one transaction, after waiting for any other run's: a document already
  // archived under an entry's name is replaced (its name goes into replaced; hashesOf gives its
  // distinct chunks' hashes from its words). Settings are recorded by the first add; a later add
  // with others is refused (error names the difference) and nothing changes. On any failure
  // nothing changes.
  using THashesOf = std::function<std::vector<uint64_t>(const std::string& words)>;
  bool add(const TArchiveSettings& settings, const std::vector<TArchiveEntry>& entries, const THashesOf& hashesOf,
           std::vector<std::string>& replaced, std::string& error);

  const std::string& path() const { return pathText; }

 private:
  TArchive(sqlite3* db, std::string path) : db(db), pathText(std::move(path)) {}
  bool execute(const char* sql, std::string& error);
  // Calls row(statement) for each row sql selects; false with error set when they cannot all be read.
  template <typename Row>
  bool selectRows(const char* sql, Row row, std::string& error);
  std::string failure(const std::string& doing) const;
  bool removePostings(int64_t id, const std::vector<uint64_t>& hashes, std::string& error);
  // An added chunk's bucket and key, entry and count: 16 bytes an occurrence, for adds of many
  // documents at once.
  struct TNewPosting {
    uint64_t bucketKey;
    uint32_t entry;
    int32_t count;
  };
  // The steps of add, inside its transaction; false with error set. A fresh archive's tables made:
  bool makeSchema(std::string& error);
  // The settings checked against those recorded, and recorded by the first add:
  bool recordSettings(const TArchiveSettings& settings, std::string& error);
  // The names kept with "\" (they may stand for a name given with "/"), by their form.
  bool readBackslashedNames(std::unordered_map<std::string, std::string>& keptAs, std::string& error);
  // Inserts entries, replacing the documents of their names, and gives their ids and the postings
  // of their chunks.
  bool insertEntries(const std::vector<TArchiveEntry>& entries, const THashesOf& hashesOf,
                     std::vector<std::string>& replaced, std::vector<int64_t>& ids, std::vector<TNewPosting>& postings,
                     std::string& error);
  // Merges postings (sorted here) into their buckets.
  bool mergePostings(std::vector<TNewPosting>& postings, const std::vector<int64_t>& ids, std::string& error);
  // Whether its schema is this program's; problem says how not.
  bool hasSchema(std::string& problem);

  sqlite3* db;
  // An empty database, made an archive by the first add.
  bool fresh = false;
  std::string pathText;
};

// The first difference between an archive's settings and a study's, as "gramsSize is 3 in the
// archive and 4 here"; empty when they agree or the archive has none yet.
std::string settingsDifference(const TArchiveSettings& archived, const TArchiveSettings& study);

// zlib with the length in front, for the words and texts.
std::string packText(const std::string& text);
bool unpackText(const std::string& packed, std::string& text);
