// Preprocessing and chunk extraction with switches, gram size and lists taken from the input.
#include <cstdint>
#include <optional>

#include "config/keyvaluefile.h"
#include "context/environment.h"
#include "documents/files.h"
#include "fuzz_support.h"
#include "grams/extract.h"
#include "log/log.h"
#include "preproc/preproc.h"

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
  const char* keys[] = {"removePontuation", "removeNumbers", "lowerCase", "removeStopWords", "removeMultipleBlanks"};
  for (int i = 0; i < 5; ++i) store.setValue(keys[i], (switches >> i) & 1 ? "1" : "0");
  store.setValue("gramsSize", std::to_string(grams));
  store.setValue("threads", (switches & 0x80) ? "2" : "1");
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
  TExtractGrams extract;
  extract.configure(environment.config);
  preProc.preProcessAll(files);
  // The result is a count or -1 without chunks; only the sanitizers judge the work itself.
  extract.extractAll(files);
  for (int i = 0; i < files.size(); ++i) {
    FUZZ_CHECK(files.document(i)->chunkCount() >= 0);
  }
  return 0;
}
