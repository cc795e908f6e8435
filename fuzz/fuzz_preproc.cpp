// Preprocessing with and without byte origins, then chunk extraction, with the switches, gram size
// and lists taken from the input.
#include <cstdint>

#include "config/keyvaluefile.h"
#include "context/environment.h"
#include "documents/files.h"
#include "fuzz_support.h"
#include "grams/extract.h"
#include "log/log.h"
#include "preproc/preproc.h"
#include "base/text.h"

namespace {

// The one call of normalise, so that a change of its signature is a change of this line.
std::string normalised(const TPreProcDoc& preProc, std::string_view original, std::vector<uint32_t>* origins) {
  return preProc.normalise(original, origins);
}

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text is the same whether origins are kept; each origin lies in the input, never before the
// one of the byte before it, and a byte other than a blank is the input byte it names (in small
// letters when lowering): steps only move bytes or put blanks in.
//
// Decoded (textEncoding), bytes change but the text is UTF-8, since the lists are normalised as
// the text is and a UTF-8 entry matches only whole characters.
void checkOrigins(const TPreProcDoc& preProc, std::string_view original, bool lowerCase, bool decoded) {
  std::vector<uint32_t> origins;
  const std::string text = normalised(preProc, original, &origins);
  FUZZ_CHECK(text == normalised(preProc, original, nullptr));
  FUZZ_CHECK(origins.size() == text.size());
  if (decoded) FUZZ_CHECK(isValidUtf8(text));
  for (size_t i = 0; i < text.size(); ++i) {
    FUZZ_CHECK(origins[i] <= original.size());
    FUZZ_CHECK(i == 0 || origins[i] >= origins[i - 1]);
    if (text[i] == ' ' || decoded) continue;
    FUZZ_CHECK(origins[i] < original.size());
    const char source = original[origins[i]];
    FUZZ_CHECK(text[i] == (lowerCase ? lowered(source) : source));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t switches = data[0];
  const int grams = 1 + data[1] % 10;
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  // Lists, then documents, separated by 0x00 0x01.
  const std::string separator("\0\x01", 2);
  size_t at = rest.find(separator);
  const std::string_view listsText = rest.substr(0, at);
  std::vector<std::string_view> documents;
  while (at != std::string_view::npos && documents.size() < 4) {
    rest.remove_prefix(at + 2);
    at = rest.find(separator);
    documents.push_back(rest.substr(0, at));
  }

  TKeyValueFile store;
  const char* keys[] = {"removePontuation", "removeNumbers", "lowerCase", "removeStopWords"};
  for (int i = 0; i < 4; ++i) store.setValue(keys[i], (switches >> i) & 1 ? "1" : "0");
  store.setValue("gramsSize", std::to_string(grams));
  store.setValue("threads", (switches & 0x80) ? "2" : "1");
  const bool decoded = (switches & 0x40) != 0;
  if (decoded) store.setValue("textEncoding", "utf-8");
  store.setValue("languageFileName", scratchFile("lists", listsText));
  TLog log;
  TEnvironment environment(store);
  environment.log = &log;
  TScopedEnvironment installed(environment);

  TFiles files;
  files.configure(environment.config);
  for (size_t i = 0; i < documents.size(); ++i) {
    files.addFile("d" + std::to_string(i) + ".txt", "fuzz");
    files.document(static_cast<int>(i))->setText(std::string(documents[i]));
  }
  TPreProcDoc preProc;
  preProc.configure(environment.config);
  for (const std::string_view document : documents) {
    checkOrigins(preProc, document, environment.config.lowerCase, decoded);
  }

  // The whole set, on the configured threads, gets the same texts.
  preProc.preProcessAll(files);
  for (size_t i = 0; i < documents.size(); ++i) {
    FUZZ_CHECK(files.document(static_cast<int>(i))->text() == normalised(preProc, documents[i], nullptr));
  }
  TExtractGrams extract;
  extract.configure(environment.config);
  // The result is a count or -1 without chunks; only the sanitizers judge the cutting itself.
  extract.extractAll(files);
  for (int i = 0; i < files.size(); ++i) {
    FUZZ_CHECK(files.document(i)->chunkCount() >= 0);
  }
  return 0;
}
