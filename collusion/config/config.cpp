// Building the run configuration with its defaults and range rules.
#include "config/config.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "base/text.h"
#include "base/parallel.h"
#include "base/paths.h"

int leadingInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

namespace {

// Every key the program reads, besides the numbered lists.
const char* const kKnownKeys[] = {
    "interLangFileName", "saveLogIn", "isToshowWarning", "isToshowLog", "dirVocabularies", "dirReports",
    "collusionMode", "preProcType", "languageFileName", "extractType", "vocabularyType", "compareType",
    "removeMultipleBlanks", "removeStopWords", "removePontuation", "removeNumbers", "lowerCase", "gramsSize",
    "threads", "minSimilarity", "summaryFile", "htmlReport", "htmlMinSimilarity", "maxDocumentShare",
    "groupMinSimilarity", "groupsFile", "htmlMinPassageWords", "textEncoding", "pdfToText",
    "archive", "archiveAdd", "archiveTexts",
};
// Numbered from 1 without leading zeros, as the lists are read.
const char* const kNumberedKeys[] = {"file", "folder", "templateFile"};

bool isNumberedKey(const std::string& key) {
  for (const char* prefix : kNumberedKeys) {
    const std::string_view stem(prefix);
    if (key.size() <= stem.size() || key.compare(0, stem.size(), stem) != 0) continue;
    if (key[stem.size()] == '0' || key.size() - stem.size() > 9) continue;
    if (std::all_of(key.begin() + static_cast<std::ptrdiff_t>(stem.size()), key.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
      return true;
    }
  }
  return false;
}

bool isKnownKey(const std::string& key) {
  for (const char* known : kKnownKeys) {
    if (key == known) return true;
  }
  return isNumberedKey(key);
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

// The folder part of a file path; empty when it names none (the current folder).
std::string folderOf(const std::string& path) {
  const size_t split = kPathSeparator == '/' ? path.find_last_of('/') : path.find_last_of("/\\");
  if (split == std::string::npos) return std::string();
  return split == 0 ? path.substr(0, 1) : path.substr(0, split);
}

bool isOn(const std::string& value) { return value == "1"; }

// An optional sign and decimal digits, nothing else.
bool isPlainInteger(const std::string& text) {
  size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

void note(TConfig& config, const std::string& key, const std::string& value, const std::string& used) {
  config.notes.push_back(TConfigNote{"warning_setting_not_usable", key + "=" + value + " (" + used + " used)"});
}

// The integer setting key when it lies in [low, high]; otherwise fallback, with a note unless
// the key is absent. A value with trailing text keeps its leading number, but is noted.
int rangedInt(TConfig& config, TKeyValueFile& store, const std::string& key, int low, int high, int fallback) {
  const std::string text = store.lookup(key);
  const int value = leadingInt(text);
  const bool usable = value >= low && value <= high;
  const int result = usable ? value : fallback;
  if (!text.empty() && (!usable || !isPlainInteger(text))) note(config, key, text, intToText(result));
  return result;
}

// As rangedInt, but a value above high gives high rather than fallback.
int cappedInt(TConfig& config, TKeyValueFile& store, const std::string& key, int low, int high, int fallback) {
  const std::string text = store.lookup(key);
  const int value = leadingInt(text);
  const int result = value < low ? fallback : value > high ? high : value;
  if (!text.empty() && (result != value || !isPlainInteger(text))) note(config, key, text, intToText(result));
  return result;
}
}  // namespace

TConfig::TConfig(TKeyValueFile& store) {
  interLangFileName = store.lookup("interLangFileName");
  logFolder = configuredFolder(store.lookup("saveLogIn"));
  logFilePath = logFolder;
  isToshowWarning = isOn(store.lookup("isToshowWarning"));
  isToshowLog = isOn(store.lookup("isToshowLog"));
  logFilePath += "/log.log";
  dirVocabularies = configuredFolder(store.lookup("dirVocabularies"));
  dirReports = configuredFolder(store.lookup("dirReports"));
  collusionMode = rangedInt(*this, store, "collusionMode", 1, 3, 3);
  // The type keys are looked up, so that the store holds them, but each kind of stage has one
  // implementation.
  store.lookup("preProcType");
  languageFileName = store.lookup("languageFileName");
  store.lookup("extractType");
  store.lookup("vocabularyType");
  store.lookup("compareType");
  removeMultipleBlanks = isOn(store.lookup("removeMultipleBlanks"));
  removeStopWords = isOn(store.lookup("removeStopWords"));
  removePontuation = isOn(store.lookup("removePontuation"));
  removeNumbers = isOn(store.lookup("removeNumbers"));
  lowerCase = isOn(store.lookup("lowerCase"));
  gramsSize = rangedInt(*this, store, "gramsSize", 1, 10, 3);

  // 0 is a valid count (all the hardware has); below it, or not a number, means the same. A run
  // never uses more than its bound, and per-worker memory grows with the count: above it, the bound.
  threads = cappedInt(*this, store, "threads", 0, kMaxTaskThreads, 0);
  const std::string minimumText = store.lookup("minSimilarity");
  const int32_t minimum = fractionInTenThousandths(minimumText);
  minSimilarity = minimum > 0 ? minimum : 0;
  if (!minimumText.empty() && minimum < 0) note(*this, "minSimilarity", minimumText, "0");
  summaryFile = store.lookup("summaryFile");
  htmlReport = configuredFolder(store.lookup("htmlReport"));
  const std::string pageText = store.lookup("htmlMinSimilarity");
  const int32_t pageMinimum = fractionInTenThousandths(pageText);
  if (!pageText.empty() && pageMinimum >= 0) htmlMinSimilarity = pageMinimum;
  if (!pageText.empty() && pageMinimum < 0) note(*this, "htmlMinSimilarity", pageText, "0.05");

  classLayout = !store.lookup("folder1").empty() || !store.lookup("templateFile1").empty();
  const std::string shareText = store.lookup("maxDocumentShare");
  if (!shareText.empty()) {
    classLayout = true;
    const int32_t share = fractionInTenThousandths(shareText);
    // Every chunk is in at most all documents: a share of 1 leaves nothing out, so it is off too.
    if (share > 0 && share < 10000) maxDocumentShare = share;
    if (share <= 0) note(*this, "maxDocumentShare", shareText, "off");
  }
  groupMinSimilarity = htmlMinSimilarity;
  const std::string groupText = store.lookup("groupMinSimilarity");
  if (!groupText.empty()) {
    classLayout = true;
    const int32_t groupMinimum = fractionInTenThousandths(groupText);
    if (groupMinimum >= 0) groupMinSimilarity = groupMinimum;
    if (groupMinimum < 0) note(*this, "groupMinSimilarity", groupText, "htmlMinSimilarity");
  }
  groupsFile = store.lookup("groupsFile");
  if (!groupsFile.empty()) classLayout = true;
  archive = store.lookup("archive");
  archiveAdd = isOn(store.lookup("archiveAdd"));
  archiveTexts = isOn(store.lookup("archiveTexts"));
  // Pairs with earlier years' documents read best with the names and containment of the class
  // layout, where an archived document is marked as such.
  if (!archive.empty()) classLayout = true;
  // Without an archive there is nothing to add to: said, rather than the documents silently kept out.
  if (archive.empty() && archiveAdd) note(*this, "archiveAdd", "1", "off");
  const std::string passageText = store.lookup("htmlMinPassageWords");
  if (!passageText.empty()) classLayout = true;
  htmlMinPassageWords = classLayout ? 4 : 1;
  if (!passageText.empty()) {
    htmlMinPassageWords = rangedInt(*this, store, "htmlMinPassageWords", 1, 1000000, 4);
  }

  const std::string encodingText = store.lookup("textEncoding");
  // Encoding names are read without case, as everywhere else they are written.
  std::string encoding = encodingText;
  std::transform(encoding.begin(), encoding.end(), encoding.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (encoding == "utf-8") {
    textEncoding = TTextEncoding::utf8;
  } else if (encoding == "windows-1252") {
    textEncoding = TTextEncoding::windows1252;
  } else if (encoding == "auto") {
    textEncoding = TTextEncoding::automatic;
  } else if (!encoding.empty() && encoding != "bytes") {
    note(*this, "textEncoding", encodingText, "bytes");
  }
  pdfToText = store.lookup("pdfToText");

  // A few are named: a file of another kind read as a configuration would otherwise bury the run's
  // lines under one per line of it.
  constexpr size_t kNamedUnknownKeys = 10;
  int32_t moreUnknown = 0;
  for (const std::string& key : store.keysStartingWith("")) {
    if (isKnownKey(key)) continue;
    if (unknownKeys.size() == kNamedUnknownKeys) {
      ++moreUnknown;
      continue;
    }
    unknownKeys.push_back(TUnknownKey{key, nearestKnownKey(key)});
    notes.push_back(TConfigNote{"warning_setting_unknown", key + " (nearest known key: " + unknownKeys.back().nearest + ")"});
  }
  if (moreUnknown > 0) {
    unknownKeys.push_back(TUnknownKey{"and " + intToText(moreUnknown) + " more", ""});
    notes.push_back(TConfigNote{"warning_setting_unknown", "and " + intToText(moreUnknown) + " more"});
  }
}

std::string nearestKnownKey(const std::string& whole) {
  // A numbered key is compared with the first of its list, which is what a slip usually meant. The
  // longest known key is far shorter than the cut.
  const std::string key = whole.substr(0, 64);
  std::string nearest;
  size_t best = SIZE_MAX;
  const auto consider = [&](const std::string& known) {
    const size_t distance = editDistance(key, known);
    if (distance < best) {
      best = distance;
      nearest = known;
    }
  };
  for (const char* known : kKnownKeys) consider(known);
  for (const char* stem : kNumberedKeys) consider(std::string(stem) + "1");
  return nearest;
}

std::vector<TOutputFolderKey> outputFolders(const TConfig& config) {
  std::vector<TOutputFolderKey> folders;
  const auto add = [&folders](const char* key, const std::string& folder) {
    if (!folder.empty()) folders.push_back(TOutputFolderKey{key, folder});
  };
  add("saveLogIn", config.logFolder);
  add("dirVocabularies", config.dirVocabularies);
  if (config.collusionMode != 1) add("dirReports", config.dirReports);
  if (config.collusionMode != 1) add("htmlReport", config.htmlReport);
  if (config.collusionMode != 1) add("summaryFile", folderOf(config.summaryFile));
  if (config.collusionMode != 1) add("groupsFile", folderOf(config.groupsFile));
  return folders;
}

std::string firstMissingOutputKey(const TConfig& config) {
  if (config.logFolder.empty()) return "saveLogIn";
  if (config.dirVocabularies.empty()) return "dirVocabularies";
  if (config.collusionMode != 1 && config.dirReports.empty()) return "dirReports";
  return std::string();
}

int32_t fractionInTenThousandths(const std::string& text) {
  size_t i = 0;
  int32_t whole = 0;
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    whole = whole * 10 + (text[i] - '0');
    digits = true;
    if (whole > 1) return -1;
  }
  int32_t fraction = 0;
  int32_t scale = 1000;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      fraction += (text[i] - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  if (!digits || i != text.size()) return -1;
  const int32_t value = whole * 10000 + fraction;
  return value <= 10000 ? value : -1;
}
