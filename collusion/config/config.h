// The settings of one study, read once from the configuration store.
#pragma once

#include <string>

#include "config/keyvaluefile.h"

struct TConfig {
  // Reads every setting; missing or unusable values fall back to their defaults. Each key is
  // looked up once, which adds the keys the file lacks to the store with empty values.
  explicit TConfig(TKeyValueFile& store);

  int preProcType = 1;
  int extractType = 1;
  int vocabularyType = 1;
  int compareType = 1;
  int collusionMode = 3;
  bool removeMultipleBlanks = false;
  bool removeStopWords = false;
  bool removePontuation = false;
  bool removeNumbers = false;
  bool lowerCase = false;
  std::string languageFileName;
  int gramsSize = 3;
  std::string interLangFileName;
  std::string logFilePath;
  bool isToshowWarning = false;
  bool isToshowLog = false;
  std::string placeholder = "%S";
  std::string dirVocabularies;
  std::string dirReports;
};

// The leading decimal integer of text as C's atoi reads it: blanks skipped, optional sign, digits;
// 0 without digits. Saturates instead of overflowing.
int leadingInt(const std::string& text);
