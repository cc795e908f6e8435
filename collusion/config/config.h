// The settings of one study, read once from the configuration store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/keyvaluefile.h"
#include "unicode/unicode.h"

// A setting that could not be used as given, for a warning once the run can log: the catalogue
// key and its parameter.
struct TConfigNote {
  std::string key;
  std::string parameter;
};

struct TConfig {
  // Reads every setting by the key table (config/keys.h), which holds the defaults the members
  // below take; missing or unusable values fall back to them. Each key is looked up once, which
  // adds the keys the file lacks to the store with empty values.
  explicit TConfig(TKeyValueFile& store);

  // Each kind of stage has one implementation: its type key is read and ignored.
  static constexpr int preProcType = 1;
  static constexpr int extractType = 1;
  static constexpr int compareType = 1;
  int collusionMode = 0;
  bool removeMultipleBlanks = false;
  bool removeStopWords = false;
  bool removePontuation = false;
  bool removeNumbers = false;
  bool lowerCase = false;
  std::string languageFileName;
  int gramsSize = 0;
  std::string interLangFileName;
  std::string logFilePath;
  bool isToshowWarning = false;
  bool isToshowLog = false;
  std::string placeholder = "%S";
  std::string dirVocabularies;
  std::string dirReports;

  // Optional settings: their defaults write exactly the files the settings above describe, which
  // callers parse.
  int threads = 0;               // "threads": worker threads, 0 all the hardware has, 1 the calling thread,
                                 // at most kMaxTaskThreads
  int32_t minSimilarity = 0;     // "minSimilarity": pairs below it (in ten-thousandths) get no files
  std::string summaryFile;       // "summaryFile": ranked CSV of the pairs, none when empty
  std::string htmlReport;        // "htmlReport": folder of the side-by-side pages, none when empty
  int32_t htmlMinSimilarity = 0;    // "htmlMinSimilarity": pairs below it get no page

  // A class as a teacher has it. Documents also come from "folder1", "folder2", ... (every regular
  // file below, recursively); "templateFile1", ... are read like documents but only say which
  // chunks to leave out; TFiles reads those keys itself.
  int32_t maxDocumentShare = 0;     // "maxDocumentShare": chunks in more than this share of the
                                    // documents (ten-thousandths) are left out; -1 off
  int32_t groupMinSimilarity = 0;    // "groupMinSimilarity": pairs that join students into a group;
                                     // the page minimum unless given
  std::string groupsFile;            // "groupsFile": the groups as CSV, none when empty
  int htmlMinPassageWords = 0;       // "htmlMinPassageWords": shorter passages are not marked; 4
                                     // under the class layout unless given
  // Any of the keys above given: the summary and the pages take the class layout (names,
  // containment, groups, pages of rows). Without them they stay byte for byte as before, since
  // callers parse them.
  bool classLayout = false;

  // Documents as handed in: "textEncoding" bytes (compared as they are), utf-8, windows-1252 or
  // auto; any but bytes decodes plain text documents and normalises every text as Unicode (NFKC,
  // and the switches for every script). "pdfToText" names the PDF-to-text program; empty looks for
  // pdftotext on the PATH.
  TTextEncoding textEncoding = TTextEncoding::bytes;
  std::string pdfToText;
  // Earlier years: "archive" names a database of archived documents every document is also
  // compared with; "archiveAdd" adds this run's documents to it after a successful run,
  // "archiveTexts" with their texts for the pages.
  std::string archive;
  bool archiveAdd = false;
  bool archiveTexts = false;

  std::string logFolder;  // "saveLogIn" as given; logFilePath is built from it
  // Keys of the file this program does not read, each with the known key nearest to it: a
  // misspelt switch would otherwise be ignored without a word.
  struct TUnknownKey {
    std::string key;
    std::string nearest;
  };
  std::vector<TUnknownKey> unknownKeys;
  // Values that were ignored, in the order the keys are read: "warning_setting_not_usable" with
  // "key=value (default used)".
  std::vector<TConfigNote> notes;
};

// The first output folder key the study needs but the configuration leaves empty: "saveLogIn",
// then "dirVocabularies", then "dirReports" when the mode writes reports; empty when none is
// missing. Without it the outputs would land at the file system's root.
[[nodiscard]] std::string firstMissingOutputKey(const TConfig& config);

// A folder the study writes into, and the key that names it.
struct TOutputFolderKey {
  std::string key;
  std::string folder;
};
// The folders the study's outputs go into, in the order the keys are read: "saveLogIn",
// "dirVocabularies", "dirReports" (when the mode writes reports), "htmlReport", and the folders of
// "summaryFile" and "groupsFile" when they name one. They must exist before any work: a study that
// finds out only when it writes has lost its work.
[[nodiscard]] std::vector<TOutputFolderKey> outputFolders(const TConfig& config);

// A fraction as the reports print it ("0.5", "0.05", "1", ".25") in ten-thousandths, truncated;
// -1 for text that is not such a fraction between 0 and 1.
[[nodiscard]] int32_t fractionInTenThousandths(const std::string& text);

// The leading decimal integer of text as C's atoi reads it: blanks skipped, optional sign, digits;
// 0 without digits. Saturates instead of overflowing.
[[nodiscard]] int leadingInt(const std::string& text);
