// The table of configuration keys, and what is made from it: the reading of TConfig, the known keys
// with the one nearest to a slip, and the keys' --help lines.
#include "config/keys.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "base/parallel.h"
#include "base/paths.h"
#include "base/text.h"

namespace {

void noteUnusable(TConfig& config, const char* key, const std::string& value, const std::string& used) {
  std::string parameter = key;
  parameter += "=";
  parameter += value;
  parameter += " (";
  parameter += used;
  parameter += " used)";
  config.notes.push_back(TConfigNote{"warning_setting_not_usable", parameter});
}

// 0 would leave out every chunk, and is noted; every chunk is in at most all documents, so a share
// of 1 leaves nothing out and is off too.
void offWithoutShare(TConfig& config, const TConfigKey& key, const std::string& text) {
  if (config.maxDocumentShare == 0) noteUnusable(config, key.name, text, key.defaultText);
  if (config.maxDocumentShare == 0 || config.maxDocumentShare == 10000) config.maxDocumentShare = key.fallback;
}

// Groups follow the page minimum unless given.
void groupsAtThePageMinimum(TConfig& config, const TConfigKey&, const std::string& text) {
  if (fractionInTenThousandths(text) < 0) config.groupMinSimilarity = config.htmlMinSimilarity;
}

// Without an archive there is nothing to add to: said, rather than the documents silently kept out.
void archiveAddNeedsArchive(TConfig& config, const TConfigKey& key, const std::string&) {
  if (config.archive.empty() && config.archiveAdd) noteUnusable(config, key.name, "1", "off");
}

// Outside the class layout every shared passage is marked, as the pages always did.
void passagesOutsideTheClass(TConfig& config, const TConfigKey&, const std::string& text) {
  if (text.empty() && !config.classLayout) config.htmlMinPassageWords = 1;
}

void encodingByName(TConfig& config, const TConfigKey& key, const std::string& text) {
  // Encoding names are read without case, as everywhere else they are written.
  std::string name = text;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  config.textEncoding = TTextEncoding::bytes;
  if (name == "utf-8") {
    config.textEncoding = TTextEncoding::utf8;
  } else if (name == "windows-1252") {
    config.textEncoding = TTextEncoding::windows1252;
  } else if (name == "auto") {
    config.textEncoding = TTextEncoding::automatic;
  } else if (!name.empty() && name != "bytes") {
    noteUnusable(config, key.name, text, key.defaultText);
  }
}

using K = TKeyKind;
using G = THelpGroup;
using C = TConfig;

const TConfigKey kConfigKeys[] = {
    {.name = "file", .kind = K::numbered,
     .help = {G::general, 1, "the documents, folder/name or folder\\name; the list ends at the first gap",
              "file1, file2, ..."}},
    {.name = "interLangFileName", .kind = K::text, .text = &C::interLangFileName,
     .help = {G::general, 9, "message catalogue of the log texts"},
     .readmeDefault = "none (messages read as their keys)"},
    {.name = "saveLogIn", .kind = K::folder, .text = &C::logFolder,
     .help = {G::general, 12, "folder of the run log log.log"}},
    {.name = "isToshowWarning", .kind = K::flag, .flag = &C::isToshowWarning,
     .help = {G::general, 14, "1: warning and error entries in the log"}, .readmeDefault = "off"},
    {.name = "isToshowLog", .kind = K::flag, .flag = &C::isToshowLog,
     .help = {G::general, 13, "1: information entries in the log"}, .readmeDefault = "off"},
    {.name = "dirVocabularies", .kind = K::folder, .text = &C::dirVocabularies,
     .help = {G::general, 10, "folder of the vocabulary files"}},
    {.name = "dirReports", .kind = K::folder, .text = &C::dirReports,
     .help = {G::general, 11, "folder of the pair reports"}},
    {.name = "collusionMode", .kind = K::ranged, .number = &C::collusionMode, .low = 1, .high = 3, .fallback = 3,
     .defaultText = "3",
     .help = {G::general, 2, "1 vocabularies only, 2 the first document against each other, 3 every pair"},
     .readmeDefault = "3"},
    // Each kind of stage has one implementation: the type keys are read and ignored.
    {.name = "preProcType", .kind = K::ignored},
    {.name = "languageFileName", .kind = K::text, .text = &C::languageFileName,
     .help = {G::general, 8, "lists file of stop words, punctuation and numbers"}, .readmeDefault = "none"},
    {.name = "extractType", .kind = K::ignored},
    {.name = "vocabularyType", .kind = K::ignored},
    {.name = "compareType", .kind = K::ignored},
    {.name = "removeMultipleBlanks", .kind = K::flag, .flag = &C::removeMultipleBlanks},
    {.name = "removeStopWords", .kind = K::flag, .flag = &C::removeStopWords,
     .help = {G::general, 7, "1: remove the stop words of the lists file"}, .readmeDefault = "off"},
    {.name = "removePontuation", .kind = K::flag, .flag = &C::removePontuation,
     .help = {G::general, 4, "1: remove the punctuation of the lists file"}, .readmeDefault = "off"},
    {.name = "removeNumbers", .kind = K::flag, .flag = &C::removeNumbers,
     .help = {G::general, 5, "1: remove digits that start a word"}, .readmeDefault = "off"},
    {.name = "lowerCase", .kind = K::flag, .flag = &C::lowerCase,
     .help = {G::general, 6, "1: compare in small letters"}, .readmeDefault = "off"},
    {.name = "gramsSize", .kind = K::ranged, .number = &C::gramsSize, .low = 1, .high = 10, .fallback = 3,
     .defaultText = "3", .help = {G::general, 3, "words per chunk, 1 to 10"}, .readmeDefault = "3"},
    // 0 is a valid count (all the hardware has); below it, or not a number, means the same. A run
    // never uses more than its bound, and per-worker memory grows with the count: above it, the bound.
    {.name = "threads", .kind = K::capped, .number = &C::threads, .low = 0, .high = kMaxTaskThreads, .fallback = 0,
     .defaultText = "0", .help = {G::general, 15, "worker threads, 0 all the machine has"},
     .readmeDefault = "all the machine has"},
    {.name = "minSimilarity", .kind = K::fraction, .number = &C::minSimilarity, .fallback = 0, .defaultText = "0",
     .help = {G::general, 16, "pairs below this similarity get no files, e.g. 0.05"},
     .readmeDefault = "0 (every pair)"},
    {.name = "summaryFile", .kind = K::text, .text = &C::summaryFile,
     .help = {G::general, 17, "ranked CSV of the pairs, most similar first"}, .readmeDefault = "none"},
    {.name = "htmlReport", .kind = K::folder, .text = &C::htmlReport,
     .help = {G::general, 18, "folder for index.html and the side-by-side pair pages"}, .readmeDefault = "none"},
    {.name = "htmlMinSimilarity", .kind = K::fraction, .number = &C::htmlMinSimilarity, .fallback = 500,
     .defaultText = "0.05", .help = {G::general, 19, "pairs below this similarity get no page"},
     .readmeDefault = "0.05"},
    {.name = "folder", .kind = K::numbered, .classKey = true,
     .help = {G::aClass, 1, "every file below a folder of submissions; a folder per student names them",
              "folder1, folder2, ..."}},
    {.name = "templateFile", .kind = K::numbered, .classKey = true,
     .help = {G::aClass, 2, "what every student was given: its chunks are left out of every comparison",
              "templateFile1, ..."}},
    {.name = "maxDocumentShare", .kind = K::fraction, .number = &C::maxDocumentShare, .fallback = -1,
     .defaultText = "off", .classKey = true, .rule = offWithoutShare,
     .help = {G::aClass, 3, "chunks in more than this share of the documents are left out, e.g. 0.5"},
     .readmeDefault = "off"},
    {.name = "groupMinSimilarity", .kind = K::fraction, .number = &C::groupMinSimilarity,
     .defaultText = "htmlMinSimilarity", .classKey = true, .rule = groupsAtThePageMinimum,
     .help = {G::aClass, 4, "pairs that join students into a group"}, .readmeDefault = "`htmlMinSimilarity`"},
    {.name = "groupsFile", .kind = K::text, .text = &C::groupsFile, .classKey = true,
     .help = {G::aClass, 5, "the groups as CSV"}, .readmeDefault = "none"},
    // Pairs with earlier years' documents read best with the names and containment of the class
    // layout, where an archived document is marked as such.
    {.name = "archive", .kind = K::text, .text = &C::archive, .classKey = true, .suggestedLast = true,
     .help = {G::earlierYears, 1, "archive file of earlier documents, each compared with every document"},
     .readmeDefault = "none"},
    {.name = "archiveAdd", .kind = K::flag, .flag = &C::archiveAdd, .rule = archiveAddNeedsArchive,
     .suggestedLast = true,
     .help = {G::earlierYears, 2, "1: this run's documents are added to the archive after a successful run"},
     .readmeDefault = "off"},
    {.name = "archiveTexts", .kind = K::flag, .flag = &C::archiveTexts, .suggestedLast = true,
     .help = {G::earlierYears, 3, "1: the archive also keeps their texts, for the pages"}, .readmeDefault = "off"},
    // After every other key that gives the class layout, which decides its default.
    {.name = "htmlMinPassageWords", .kind = K::ranged, .number = &C::htmlMinPassageWords, .low = 1,
     .high = 1000000, .fallback = 4, .defaultText = "4", .classKey = true, .rule = passagesOutsideTheClass,
     .help = {G::aClass, 6, "shorter shared passages are not marked on the pages"}, .readmeDefault = "4"},
    {.name = "textEncoding", .kind = K::choice, .defaultText = "bytes", .rule = encodingByName,
     .help = {G::documents, 1,
              "bytes (compare as they are), utf-8, windows-1252 or auto; any but bytes\n"
              "compares Unicode text: NFKC, and the switches above for every script"},
     .readmeDefault = "`bytes`"},
    {.name = "pdfToText", .kind = K::text, .text = &C::pdfToText, .defaultText = "pdftotext on the PATH",
     .help = {G::documents, 2, "the PDF-to-text program"}, .readmeDefault = "`pdftotext` on the `PATH`"},
};

const char* const kHelpHeadings[] = {
    "Configuration keys (key=value lines, // starts a comment line):",
    "A class (any of these keys also gives the summary and the pages their class layout):",
    "Documents as handed in (DOCX, ODT, RTF, HTML and PDF are read as the text they show):",
    "Earlier years (the summary and the pages then take the class layout):",
};
constexpr size_t kHelpGroups = sizeof kHelpHeadings / sizeof kHelpHeadings[0];
static_assert(kHelpGroups == static_cast<size_t>(THelpGroup::earlierYears) + 1);

// An optional sign and decimal digits, nothing else.
bool isPlainInteger(const std::string& text) {
  size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// A value with trailing text keeps its leading number, but is noted.
int32_t readInteger(TConfig& config, const TConfigKey& key, const std::string& text) {
  const int value = leadingInt(text);
  const bool usable = value >= key.low && value <= key.high;
  int32_t result = usable ? value : key.fallback;
  if (key.kind == TKeyKind::capped && value > key.high) result = key.high;
  if (!text.empty() && (!usable || !isPlainInteger(text))) noteUnusable(config, key.name, text, intToText(result));
  return result;
}

void readByKind(TConfig& config, const TConfigKey& key, const std::string& text) {
  switch (key.kind) {
    case TKeyKind::text:
      config.*key.text = text;
      return;
    case TKeyKind::folder:
      config.*key.text = configuredFolder(text);
      return;
    case TKeyKind::flag:
      config.*key.flag = text == "1";
      return;
    case TKeyKind::ranged:
    case TKeyKind::capped:
      config.*key.number = readInteger(config, key, text);
      return;
    case TKeyKind::fraction: {
      const int32_t value = fractionInTenThousandths(text);
      config.*key.number = value >= 0 ? value : key.fallback;
      if (!text.empty() && value < 0) noteUnusable(config, key.name, text, key.defaultText);
      return;
    }
    case TKeyKind::choice:
    case TKeyKind::ignored:
    case TKeyKind::numbered:
      return;
  }
}

size_t editDistance(const std::string& a, const std::string& b) {
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Which round of the suggestion a key is offered in: an earlier round wins a tie.
int suggestionRound(const TConfigKey& key) {
  if (key.kind == TKeyKind::numbered) return 2;
  return key.suggestedLast ? 1 : 0;
}

void appendHelpLines(std::vector<std::string>& lines, const TConfigKey& key) {
  // The text column starts after two blanks and twenty characters; a longer name takes one blank.
  constexpr size_t kNameColumn = 20;
  const std::string name = key.help.shownAs != nullptr ? key.help.shownAs : key.name;
  std::string text = key.help.text;
  if (*key.defaultText != '\0') {
    text += " (";
    text += key.defaultText;
    text += ")";
  }
  std::string line = "  ";
  line += name;
  line.append(name.size() < kNameColumn ? kNameColumn - name.size() : 1, ' ');
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(line + text.substr(start, end - start));
    line.assign(2 + kNameColumn, ' ');
    start = end + 1;
  }
  lines.push_back(line + text.substr(start));
}

}  // namespace

std::span<const TConfigKey> configKeys() { return kConfigKeys; }

const TConfigKey* findConfigKey(std::string_view name) {
  for (const TConfigKey& key : kConfigKeys) {
    const std::string_view stem(key.name);
    if (key.kind != TKeyKind::numbered) {
      if (name == stem) return &key;
      continue;
    }
    if (name.size() <= stem.size() || name.substr(0, stem.size()) != stem) continue;
    const std::string_view number = name.substr(stem.size());
    if (number[0] == '0' || number.size() > 9) continue;
    if (std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return &key;
  }
  return nullptr;
}

void readConfigKeys(TConfig& config, TKeyValueFile& store) {
  for (const TConfigKey& key : kConfigKeys) {
    if (key.kind == TKeyKind::numbered) {
      // Only the first entry is looked up, and only while it could still give the class layout.
      if (key.classKey && !config.classLayout && !store.lookup(std::string(key.name) + "1").empty()) {
        config.classLayout = true;
      }
      continue;
    }
    const std::string text = store.lookup(key.name);
    if (key.classKey && !text.empty()) config.classLayout = true;
    readByKind(config, key, text);
    if (key.rule != nullptr) key.rule(config, key, text);
  }
}

std::string nearestKnownKey(const std::string& whole) {
  // A numbered key is compared with the first of its list, which is what a slip usually meant. The
  // longest known key is far shorter than the cut.
  const std::string key = whole.substr(0, 64);
  std::string nearest;
  size_t best = SIZE_MAX;
  for (int round = 0; round <= 2; ++round) {
    for (const TConfigKey& known : kConfigKeys) {
      if (suggestionRound(known) != round) continue;
      std::string name = known.name;
      if (known.kind == TKeyKind::numbered) name += "1";
      const size_t distance = editDistance(key, name);
      if (distance < best) {
        best = distance;
        nearest = name;
      }
    }
  }
  return nearest;
}

std::vector<std::string> keyHelpLines() {
  std::vector<std::string> lines;
  for (size_t group = 0; group < kHelpGroups; ++group) {
    lines.emplace_back(kHelpHeadings[group]);
    std::vector<const TConfigKey*> listed;
    for (const TConfigKey& key : kConfigKeys) {
      if (static_cast<size_t>(key.help.group) == group && key.help.rank > 0) listed.push_back(&key);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const TConfigKey* a, const TConfigKey* b) { return a->help.rank < b->help.rank; });
    for (const TConfigKey* key : listed) appendHelpLines(lines, *key);
  }
  return lines;
}
