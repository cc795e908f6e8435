// The key=value reader against a reference of its rules, and the catalogue's substitution.
#include <cstdint>
#include <map>

#include "config/config.h"
#include "config/keyvaluefile.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first line after a 0x01 byte, if any, is the parameter for the catalogue texts.
  const size_t split = bytes.find('\x01');
  const std::string_view file = bytes.substr(0, split);
  const std::string parameter = split == std::string_view::npos ? "%S %n" : std::string(bytes.substr(split + 1));

  std::map<std::string, std::string> want;
  for (const std::string& line : settingsLines(file)) {
    const size_t at = line.find('=');
    if (at == std::string::npos || line.compare(0, 2, "//") == 0) continue;
    std::string key = trimBlanks(line.substr(0, at));
    std::string value = trimBlanks(line.substr(at + 1));
    if (key.empty() || value.empty()) continue;
    want[key] = value;
  }

  TKeyValueFile store;
  const int loaded = store.load(scratchFile("keyvalue", file));
  FUZZ_CHECK(loaded == static_cast<int>(want.size()));
  for (const auto& [key, value] : want) {
    FUZZ_CHECK(store.lookup(key) == value);
    // The catalogue: the first placeholder replaced once, the parameter inserted as it is.
    std::string expected = value;
    const size_t at = expected.find("%S");
    if (at != std::string::npos) expected.replace(at, 2, parameter);
    FUZZ_CHECK(store.message(key, parameter, "%S") == expected);
  }
  // A key the file does not give: its name and the parameter (unless the input gave that key too).
  if (want.count("no such key") == 0) {
    FUZZ_CHECK(store.message("no such key", parameter, "%S") == "no such key " + parameter);
  }
  // Every setting read from what was loaded, whatever the values.
  const TConfig config(store);
  FUZZ_CHECK(!(config.gramsSize < 1 || config.gramsSize > 10 || config.collusionMode < 1 || config.collusionMode > 3));
  FUZZ_CHECK(!(config.threads < 0 || config.minSimilarity < 0 || config.minSimilarity > 10000));
  return 0;
}
