// Building the run configuration with its defaults and range rules.
#include "config/config.h"

#include <cctype>
#include <climits>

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
bool isOn(const std::string& value) { return value == "1"; }
}  // namespace

TConfig::TConfig(TKeyValueFile& store) {
  interLangFileName = store.lookup("interLangFileName");
  logFilePath = store.lookup("saveLogIn");
  isToshowWarning = isOn(store.lookup("isToshowWarning"));
  isToshowLog = isOn(store.lookup("isToshowLog"));
  logFilePath += "/log.log";
  dirVocabularies = store.lookup("dirVocabularies");
  dirReports = store.lookup("dirReports");
  const int mode = leadingInt(store.lookup("collusionMode"));
  collusionMode = (mode >= 1 && mode <= 3) ? mode : 3;
  // The type keys are read but each kind of stage has one implementation.
  leadingInt(store.lookup("preProcType"));
  languageFileName = store.lookup("languageFileName");
  leadingInt(store.lookup("extractType"));
  leadingInt(store.lookup("vocabularyType"));
  leadingInt(store.lookup("compareType"));
  removeMultipleBlanks = isOn(store.lookup("removeMultipleBlanks"));
  removeStopWords = isOn(store.lookup("removeStopWords"));
  removePontuation = isOn(store.lookup("removePontuation"));
  removeNumbers = isOn(store.lookup("removeNumbers"));
  lowerCase = isOn(store.lookup("lowerCase"));
  const int size = leadingInt(store.lookup("gramsSize"));
  gramsSize = (size >= 1 && size <= 10) ? size : 3;

  const std::string threadsText = store.lookup("threads");
  const int threadCount = leadingInt(threadsText);
  threads = threadCount >= 1 ? threadCount : 0;
  const int32_t minimum = fractionInTenThousandths(store.lookup("minSimilarity"));
  minSimilarity = minimum > 0 ? minimum : 0;
  summaryFile = store.lookup("summaryFile");
  htmlReport = store.lookup("htmlReport");
  const std::string pageText = store.lookup("htmlMinSimilarity");
  const int32_t pageMinimum = fractionInTenThousandths(pageText);
  if (!pageText.empty() && pageMinimum >= 0) htmlMinSimilarity = pageMinimum;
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
