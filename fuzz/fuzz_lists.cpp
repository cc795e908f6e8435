// The lists-file reader against a reference of its section rules: no comments and no trimming;
// empty lines skipped; a start marker anywhere in a line opens its section (stop words before
// punctuation before numbers), its stop marker anywhere in a line or the end of the file closes
// it; a section found replaces its list and the others stay as an earlier file left them.
#include <cstdint>

#include "fuzz_support.h"
#include "preproc/languagelists.h"

namespace {

struct Lists {
  std::vector<std::string> sections[3];
};

// Loaded before each input, so that a section the input lacks shows whether it was kept.
const char* const kEarlierFile =
    "[start stopWords]\nearlier\n[stop stopWords]\n[start punctuation]\n;\n[stop punctuation]\n"
    "[start numbers]\n7\n[stop numbers]\n";

Lists reference(std::string_view bytes) {
  static const char* const starts[] = {"[start stopWords]", "[start punctuation]", "[start numbers]"};
  static const char* const stops[] = {"[stop stopWords]", "[stop punctuation]", "[stop numbers]"};
  const std::vector<std::string> lines = settingsLines(bytes);
  Lists lists{{{"earlier"}, {";"}, {"7"}}};
  for (size_t i = 0; i < lines.size(); ++i) {
    int section = -1;
    for (int s = 0; s < 3 && section < 0; ++s) {
      if (lines[i].find(starts[s]) != std::string::npos) section = s;
    }
    if (section < 0) continue;
    std::vector<std::string>& list = lists.sections[section];
    list.clear();
    for (++i; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      if (lines[i].find(stops[section]) != std::string::npos) break;
      list.push_back(lines[i]);
    }
  }
  return lists;
}

std::vector<std::string> held(int count, const std::string* (TLanguageLists::*at)(int) const,
                              const TLanguageLists& lists) {
  std::vector<std::string> entries;
  for (int i = 0; i < count; ++i) entries.push_back(*(lists.*at)(i));
  FUZZ_CHECK(!((lists.*at)(count) != nullptr || (lists.*at)(-1) != nullptr));
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static const std::string earlier = scratchFile("lists-earlier", kEarlierFile);
  TLanguageLists lists;
  FUZZ_CHECK(lists.load(earlier));
  FUZZ_CHECK(lists.load(scratchFile("lists", bytes)));
  const Lists want = reference(bytes);
  FUZZ_CHECK(held(lists.stopWordCount(), &TLanguageLists::stopWord, lists) == want.sections[0]);
  FUZZ_CHECK(held(lists.punctuationCount(), &TLanguageLists::punctuationEntry, lists) == want.sections[1]);
  FUZZ_CHECK(held(lists.numberCount(), &TLanguageLists::number, lists) == want.sections[2]);
  return 0;
}
