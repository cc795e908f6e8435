// Building the run configuration from the key table, and the folders and numbers it names.
#include "config/config.h"

#include <cctype>
#include <climits>

#include "base/paths.h"
#include "base/text.h"
#include "config/keys.h"

int leadingInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at INT_MAX + 1 keeps the next multiplication from overflowing however many digits
    // follow, and still lets -2147483648 through exactly; without the minus sign the same digits
    // end as INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

namespace {

// The folder part of a file path; empty when it names none (the current folder).
std::string folderOf(const std::string& path) {
  const size_t split = kPathSeparator == '/' ? path.find_last_of('/') : path.find_last_of("/\\");
  if (split == std::string::npos) return std::string();
  // A file directly under the root keeps the separator as its folder: "/a.txt" gives "/", while
  // "out/a.txt" gives "out".
  return split == 0 ? path.substr(0, 1) : path.substr(0, split);
}

}  // namespace

TConfig::TConfig(TKeyValueFile& store) {
  readConfigKeys(*this, store);
  // Has to follow readConfigKeys, which fills in logFolder.
  logFilePath = logFolder + "/log.log";

  // A few are named: a file of another kind read as a configuration would otherwise bury the run's
  // lines under one per line of it.
  constexpr size_t kNamedUnknownKeys = 10;
  int32_t moreUnknown = 0;
  for (const std::string& key : store.keysStartingWith("")) {
    if (findConfigKey(key) != nullptr) continue;
    // Past the limit keys are only counted: 13 unknown ones give ten named entries and a closing
    // "and 3 more", so unknownKeys can hold one entry more than the limit.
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

std::vector<TOutputFolderKey> outputFolders(const TConfig& config) {
  std::vector<TOutputFolderKey> folders;
  // Unset folders are skipped, and so is a summary or groups file named without a folder, since
  // folderOf returns nothing for it. Two keys naming the same folder both stay in the list.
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

// Checks in a fixed order and reports just the first gap; an empty result means none. Mode 1 does
// not require dirReports.
std::string firstMissingOutputKey(const TConfig& config) {
  if (config.logFolder.empty()) return "saveLogIn";
  if (config.dirVocabularies.empty()) return "dirVocabularies";
  if (config.collusionMode != 1 && config.dirReports.empty()) return "dirReports";
  return std::string();
}

// Reads a plain decimal from 0 to 1 without floating point, so 0.6 becomes exactly 6000; -1 stands
// for anything else, including signs, spaces and empty text.
int32_t fractionInTenThousandths(const std::string& text) {
  size_t i = 0;
  int32_t whole = 0;
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    whole = whole * 10 + (text[i] - '0');
    digits = true;
    // Stopping here also keeps a long run of digits from overflowing whole.
    if (whole > 1) return -1;
  }
  int32_t fraction = 0;
  int32_t scale = 1000;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      fraction += (text[i] - '0') * scale;
      // The scale reaches 0 after four decimals, so later digits are accepted but add nothing:
      // 0.59996 gives 5999.
      scale /= 10;
      digits = true;
    }
  }
  // ".5" and "1." pass because a digit on either side of the point is enough; "." alone and
  // trailing text do not.
  if (!digits || i != text.size()) return -1;
  const int32_t value = whole * 10000 + fraction;
  // 1.0001 comes to 10001 and is refused, while 1.00001 loses its last digit and counts as 1.
  return value <= 10000 ? value : -1;
}
