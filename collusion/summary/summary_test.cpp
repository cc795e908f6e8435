// Tests of the readable results: CSV fields and ranking, HTML text, passages on the authors' bytes,
// and the files written for a small study.
#include "summary/summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "base/fileio.h"
#include "base/paths.h"
#include "base/textwriter.h"
#include "run_context.h"
#include "summary/csv.h"
#include "summary/html.h"
#include "summary/passages.h"
#include "summary/shown.h"
#include "temp_dir.h"
#include "zip_builder.h"
#include "numbered.h"

namespace {

// Each marked passage of a page as "side colour text".
std::vector<std::string> marksOf(const std::string& page) {
  const std::regex mark("<mark id=\"(d[12])-(\\d+)\" class=\"(c\\d)\"[^>]*>([^<]*)</mark>");
  std::vector<std::string> marks;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), mark); it != std::sregex_iterator(); ++it) {
    marks.push_back((*it)[1].str() + " " + (*it)[3].str() + " " + (*it)[4].str());
  }
  return marks;
}

// The text a JavaScript string literal's content stands for, in UTF-8 (the escapes the pages use).
std::string unescapeScript(std::string_view literal) {
  std::string out;
  for (size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] != '\\' || i + 1 == literal.size()) {
      out += literal[i];
      continue;
    }
    const char c = literal[++i];
    if (c == 'n') {
      out += '\n';
    } else if (c == 't') {
      out += '\t';
    } else if (c == 'u') {
      const unsigned value = static_cast<unsigned>(std::stoul(std::string(literal.substr(i + 1, 4)), nullptr, 16));
      i += 4;
      out += static_cast<char>(0xE0 | (value >> 12));
      out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
      out += c;
    }
  }
  return out;
}

// Well-formed UTF-8 as the UTF-16 code units a browser's string holds, and back.
std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (value >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(value);
    }
    i += length;
  }
  return out;
}
std::string toUtf8(std::u16string_view units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string readAll(const std::string& path);

// The text of a class layout's document file ("text-N.js"); "?" when it has none.
std::string classText(const std::string& folder, int document) {
  const std::string script = readAll(folder + "/text-" + std::to_string(document) + ".js");
  const std::string start = "txText(" + std::to_string(document) + ",{name:";
  const size_t text = script.find("],text:\"");
  if (script.rfind(start, 0) != 0 || text == std::string::npos || script.size() < text + 8 + 5) return "?";
  return unescapeScript(script.substr(text + 8, script.size() - (text + 8) - 5));  // ends "\"});\r\n"
}

// The entry of pair first-second in its first document's marks file, "" when there is none.
std::string classPairEntry(const std::string& folder, int first, int second) {
  const std::string script = readAll(folder + "/marks-" + std::to_string(first) + ".js");
  const std::string start = "txPair(" + std::to_string(first) + "," + std::to_string(second) + ",{";
  const size_t at = script.find(start);
  return at == std::string::npos ? std::string() : script.substr(at, script.find('\n', at) - at);
}

// Each passage the class layout's page marks for pair first-second, as "side colour text": its
// marks applied to the documents' text files, as the page's script does.
std::vector<std::string> classMarksOf(const std::string& folder, int first, int second) {
  const std::string entry = classPairEntry(folder, first, second);
  std::vector<std::string> marks;
  for (const auto& [side, document] : {std::pair("d1", first), std::pair("d2", second)}) {
    const std::string key = std::string(",m") + side[1] + ":[";
    const size_t at = entry.find(key);
    if (at == std::string::npos) return {"no marks " + entry};
    const std::string list = entry.substr(at + key.size(), entry.find(']', at) - at - key.size());
    const std::u16string units = toUtf16(classText(folder, document));
    std::vector<size_t> numbers;
    for (size_t from = 0; from < list.size();) {
      const size_t comma = std::min(list.find(',', from), list.size());
      numbers.push_back(static_cast<size_t>(std::stol(list.substr(from, comma - from)) & 0xFFFFFFF));
      from = comma + 1;
    }
    for (size_t k = 0; k + 3 < numbers.size(); k += 4) {
      marks.push_back(std::string(side) + " c" + std::to_string(numbers[k + 2]) + " " +
                      toUtf8(units.substr(numbers[k], numbers[k + 1] - numbers[k])));
    }
  }
  return marks;
}

TEST(Csv, QuotesOnlyWhatNeedsIt) {
  struct Case { std::string in; std::string want; };
  const Case cases[] = {
      {"essays/a.txt", "essays/a.txt"},
      {"a,b.txt", "\"a,b.txt\""},
      {"say \"hi\".txt", "\"say \"\"hi\"\".txt\""},
      {"cr\rname", "\"cr\rname\""},
      {"lf\nname", "\"lf\nname\""},
      {"caf\xE9.txt", "caf\xE9.txt"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(csvField(c.in), c.want);
  }
}

TEST(Csv, RanksBySimilarityThenSharedChunksKeepingPairOrder) {
  const std::vector<TPairResult> pairs = {
      {0, 1, 10, 10, 2, 1000}, {0, 2, 10, 10, 5, 2899}, {1, 2, 10, 10, 3, 1000}, {0, 3, 10, 10, 2, 1000},
      {1, 3, 10, 10, 0, 0},
  };
  EXPECT_EQ(rankedPairs(pairs), (std::vector<size_t>{1, 2, 0, 3, 4}));
  EXPECT_EQ(csvRow(pairs[1], "a,1", "b"), "\"a,1\",b,10,10,5,0.2899\n");
}

// For the browser checks: a CSV of awkward names that Python's csv module must read back exactly.
// Paths come from configuration lines, so they hold CR but never LF.
TEST(Csv, WritesAFixtureForPythonWhenAsked) {
  const char* keep = std::getenv("TX_READABLE_OUT");
  if (keep == nullptr || *keep == '\0') GTEST_SKIP() << "only for the browser checks";
  TTextWriter writer;
  ASSERT_TRUE(writer.open(std::string(keep) + "/fields.csv"));
  writer.write(kCsvHeader);
  writer.write(csvRow({0, 1, 7, 8, 3, 2899}, "dir,1/a \"b\".txt", "caf\xE9\xFF/\r\rx.txt"));
  writer.write(csvRow({0, 2, 70000, 0, 0, 10000}, "\"", ",,\r"));
  ASSERT_TRUE(writer.close());
}

TEST(Html, FractionsHaveFourDigits) {
  const std::pair<int32_t, const char*> cases[] = {{2899, "0.2899"}, {5, "0.0005"}, {10000, "1.0000"}, {0, "0.0000"}};
  for (const auto& [value, want] : cases) EXPECT_EQ(fractionText(value), want);
}

TEST(Html, TextIsEscapedDecodedAndReadable) {
  struct Case { std::string in; bool utf8; std::string want; };
  const Case cases[] = {
      {"a<b & \"c\" 'd'>", true, "a&lt;b &amp; &quot;c&quot; &#39;d&#39;&gt;"},
      {"one\r\ntwo\rthree\n", true, "one\ntwo\nthree\n"},
      {std::string("nul\0!", 5), true, "nul\xE2\x90\x80!"},
      {"caf\xC3\xA9", true, "caf\xC3\xA9"},
      {"caf\xE9 \x80 \x81", false, "caf\xC3\xA9 \xE2\x82\xAC \xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string out;
    appendHtmlText(out, c.in, 0, c.in.size(), c.utf8);
    EXPECT_EQ(out, c.want);
  }
}

// The class layout's text files carry what appendHtmlText shows, and marks count as a browser does.
TEST(Html, ScriptTextShowsTheSameCharactersAndCountsCodeUnits) {
  struct Case { std::string in; bool utf8; std::string literal; };
  const Case cases[] = {
      {"a<b & \"c\" 'd'> \\", true, "a<b & \\\"c\\\" 'd'> \\\\"},
      {"one\r\ntwo\rthree\n\tend", true, "one\\ntwo\\nthree\\n\\tend"},
      {std::string("nul\0!\x7F", 6), true, "nul\xE2\x90\x80!\xE2\x90\xA1"},
      {"caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80 x\xFFy", true,
       "caf\xC3\xA9 \\u2028 \xF0\x9F\x98\x80 x\xEF\xBF\xBDy"},
      {"caf\xE9 \x80 \x81", false, "caf\xC3\xA9 \xE2\x82\xAC \xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string literal;
    appendScriptText(literal, c.in, c.utf8);
    EXPECT_EQ(literal, c.literal);
    std::string html;
    appendHtmlText(html, c.in, 0, c.in.size(), c.utf8);
    std::string shown = unescapeScript(literal);
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&#39;"}}) {
      for (size_t at = shown.find(from); at != std::string::npos; at = shown.find(from, at + to.size())) {
        shown.replace(at, from.size(), to);
      }
    }
    EXPECT_EQ(shown, html);
    // Every offset before an ASCII byte other than a CR's LF counts the code units shown before it.
    std::vector<uint32_t> offsets;
    for (size_t at = 0; at <= c.in.size(); ++at) {
      if (at == c.in.size() || (static_cast<unsigned char>(c.in[at]) < 0x80 && !(c.in[at] == '\n' && at > 0 &&
                                                                                     c.in[at - 1] == '\r'))) {
        offsets.push_back(static_cast<uint32_t>(at));
      }
    }
    std::vector<uint32_t> units = offsets;
    toShownUnits(c.in, c.utf8, units);
    for (size_t k = 0; k < offsets.size(); ++k) {
      std::string prefix;
      appendScriptText(prefix, c.in.substr(0, offsets[k]), c.utf8);
      EXPECT_EQ(units[k], toUtf16(unescapeScript(prefix)).size()) << "offset " << offsets[k];
    }
  }
  // Inside a character or a CR LF an offset counts as its start.
  std::vector<uint32_t> inside = {1, 5, 6};
  toShownUnits("a\xF0\x9F\x98\x80\r\nb", true, inside);
  EXPECT_EQ(inside, (std::vector<uint32_t>{1, 3, 3}));
}

TEST(Html, Utf8IsCheckedStrictly) {
  EXPECT_TRUE(isValidUtf8("plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
  for (const char* bad : {"\xE9t\xE9", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
    EXPECT_FALSE(isValidUtf8(bad)) << bad;
  }
}

// Lower-cases and turns "," and "." into blanks, keeping origins, as a small preprocessing would.
std::string fakeNormalise(std::string_view text, std::vector<uint32_t>* origins) {
  std::string out = " ";
  origins->assign(1, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ',' || c == '.') c = ' ';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out += c;
    origins->push_back(static_cast<uint32_t>(i));
  }
  out += ' ';
  origins->push_back(static_cast<uint32_t>(text.size()));
  return out;
}

std::vector<std::string> marked(std::string_view bytes, const std::vector<TPassage>& passages) {
  std::vector<std::string> texts;
  for (const TPassage& p : passages) texts.emplace_back(bytes.substr(p.begin, p.end - p.begin));
  return texts;
}

TEST(Passages, LandOnTheAuthorsWholeWordsOnBothSidesWithMatchingColours) {
  const std::string one = "Intro words here.\r\nThe Quick brown fox, jumps over. End x y z and the lazy dog.";
  const std::string two = "Other start: the quick Brown fox jumps OVER; then the lazy dog sleeps.";
  TMatchText a, b;
  prepareMatchText(one, fakeNormalise, a);
  prepareMatchText(two, fakeNormalise, b);
  const TPassagePair passages = findPassages(a, one, b, two, 3);
  EXPECT_EQ(marked(one, passages.first), (std::vector<std::string>{"The Quick brown fox, jumps", "the lazy dog."}));
  // "OVER;" keeps its ";" (not removed here), so on both sides the run ends at "jumps".
  EXPECT_EQ(marked(two, passages.second), (std::vector<std::string>{"the quick Brown fox jumps", "the lazy dog"}));
  ASSERT_EQ(passages.second.size(), 2u);
  EXPECT_EQ(passages.first[0].counterpart, 0);
  EXPECT_EQ(passages.first[1].counterpart, 1);
  EXPECT_EQ(passages.second[1].counterpart, 1);
  EXPECT_EQ(passages.second[1].colour, passages.first[1].colour);
  EXPECT_NE(passages.first[0].colour, passages.first[1].colour);
}

TEST(Passages, ShortTextsAndNoSharedWords) {
  TMatchText a, b, c;
  prepareMatchText("alpha beta", fakeNormalise, a);
  prepareMatchText("x alpha beta", fakeNormalise, b);
  prepareMatchText("gamma delta epsilon", fakeNormalise, c);
  // Fewer words than a chunk: the one chunk of all words, as extraction makes it.
  EXPECT_EQ(findPassages(a, "alpha beta", b, "x alpha beta", 3).first.size(), 0u);
  EXPECT_EQ(findPassages(a, "alpha beta", a, "alpha beta", 3).first.size(), 1u);
  EXPECT_TRUE(findPassages(a, "alpha beta", c, "gamma delta epsilon", 2).second.empty());
}

// A passage shorter than the minimum is not marked, on either side.
TEST(Passages, ShorterThanTheMinimumAreNotMarked) {
  const std::string one = "aa bb cc dd ee. xx yy. ff gg hh. zz";
  const std::string two = "aa bb cc dd ee ff gg hh";
  TMatchText a, b;
  prepareMatchText(one, fakeNormalise, a);
  prepareMatchText(two, fakeNormalise, b);
  struct Case { size_t minWords; std::vector<std::string> first, second; };
  const Case cases[] = {
      {1, {"aa bb cc dd ee.", "ff gg hh."}, {"aa bb cc dd ee", "ff gg hh"}},
      {4, {"aa bb cc dd ee."}, {"aa bb cc dd ee"}},
      {6, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minWords);
    TPassageRules rules;
    rules.minWords = c.minWords;
    const TPassagePair passages = findPassages(a, one, b, two, rules);
    EXPECT_EQ(marked(one, passages.first), c.first);
    EXPECT_EQ(marked(two, passages.second), c.second);
    for (size_t k = 0; k < passages.first.size(); ++k) EXPECT_EQ(passages.first[k].counterpart, static_cast<int32_t>(k));
  }
}

// Nine shared passages, the second text holding the last before the first: taken in turn from
// the first side, their colours would repeat side by side on the second.
TEST(Passages, NeighboursGetDifferentColoursAndCounterpartsTheSame) {
  const auto passage = [](int k) {
    const std::string w = numbered("w", k);
    return w + "a " + w + "b " + w + "c " + w + "d ";
  };
  std::string one, two = passage(8);
  for (int k = 0; k < 9; ++k) one += passage(k) + "f" + std::to_string(k) + " ";
  for (int k = 0; k < 8; ++k) two += numbered("g", k) + " " + passage(k);
  TMatchText a, b;
  prepareMatchText(one, fakeNormalise, a);
  prepareMatchText(two, fakeNormalise, b);
  const auto neighboursAlike = [](const std::vector<TPassage>& side) {
    for (size_t k = 1; k < side.size(); ++k) {
      if (side[k].colour % kPassageColours == side[k - 1].colour % kPassageColours) return true;
    }
    return false;
  };
  EXPECT_TRUE(neighboursAlike(findPassages(a, one, b, two, 3).second));
  TPassageRules rules;
  rules.distinctNeighbours = true;
  const TPassagePair passages = findPassages(a, one, b, two, rules);
  ASSERT_EQ(passages.first.size(), 9u);
  ASSERT_EQ(passages.second.size(), 9u);
  EXPECT_FALSE(neighboursAlike(passages.first));
  EXPECT_FALSE(neighboursAlike(passages.second));
  std::set<int32_t> colours;
  for (const TPassage& p : passages.first) {
    ASSERT_GE(p.counterpart, 0);
    EXPECT_EQ(p.colour, passages.second[p.counterpart].colour);
    EXPECT_LT(p.colour, kPassageColours);
    colours.insert(p.colour);
  }
  EXPECT_EQ(colours.size(), static_cast<size_t>(kPassageColours));  // the palette still cycles
}

// Chunks of the class template or common to many documents, given as extraction writes them
// (words joined by single blanks), are never shared wording.
TEST(Passages, LeftOutChunksAreNotMarked) {
  const std::string one = "The quick brown fox, jumps high today.";
  const std::string two = "so the quick brown fox jumps high";
  struct Case { std::vector<std::string> leftOut; std::vector<std::string> first; };
  const Case cases[] = {
      {{}, {"The quick brown fox, jumps high"}},
      {{"quick brown fox", "the quick brown"}, {"brown fox, jumps high"}},
      {{"fox jumps high", "brown fox jumps", "quick brown fox", "the quick brown"}, {}},
      // Only the blank-joined form of a chunk of the same size names it.
      {{"quick  brown fox", "quick brown", "quick brown fox high"}, {"The quick brown fox, jumps high"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leftOut.size());
    const TLeftOutChunks leftOut(c.leftOut);
    TMatchText a, b;
    prepareMatchText(one, fakeNormalise, a);
    prepareMatchText(two, fakeNormalise, b);
    indexMatchText(a, 3, &leftOut);
    indexMatchText(b, 3, &leftOut);
    const TPassagePair passages = findPassages(a, one, b, two, 3);
    EXPECT_EQ(marked(one, passages.first), c.first);
    EXPECT_EQ(passages.second.size(), c.first.size());
  }
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The readable results of pairs whose reports were all written, or those marked in written.
bool writeResults(const TConfig& config, const TFiles& files, const TPreProc& preProc,
                  const std::vector<TPairResult>& pairs, std::vector<char> written = {},
                  const std::vector<std::string>& leftOut = {}) {
  TComparison comparison;
  comparison.pairs = pairs;
  comparison.leftOutChunks = leftOut;
  TSavedReports saved;
  saved.reportWritten = written.empty() ? std::vector<char>(pairs.size(), 1) : written;
  saved.written = static_cast<int>(std::count(saved.reportWritten.begin(), saved.reportWritten.end(), 1));
  return writeReadableResults(config, files, {}, preProc, comparison, saved);
}

// A first document whose name needs quoting in CSV and escaping in HTML; Windows refuses quotes and
// angle brackets in file names.
#ifdef _WIN32
const char* const kOddName = "a, 'q' &1.txt";
const char* const kOddNameInHtml = "a, &#39;q&#39; &amp;1.txt";
#else
const char* const kOddName = "a, \"q\" <1>.txt";
const char* const kOddNameInHtml = "a, &quot;q&quot; &lt;1&gt;.txt";
#endif

// A small study with planted passages; TX_READABLE_OUT names a folder to keep its output in, for
// the browser checks.
class ReadableResults : public testing::Test {
 protected:
  void SetUp() override {
    const char* keep = std::getenv("TX_READABLE_OUT");
    out = keep != nullptr && *keep != '\0' ? std::string(keep) : temp.str();
    std::filesystem::create_directories(out + "/html");
    temp.write("lists.txt", "[start punctuation]\n,\n.\n;\n:\n!\n?\n[stop punctuation]\n[start stopWords]\nthe\na\n"
                            "[stop stopWords]\n");
    temp.write(kOddName,
               "Rivers & Trade\r\n\r\nRivers carried goods long before roads did. Along the Nile, farmers "
               "moved grain to markets on boats that followed the annual flood.\r\nMerchants learned to read the "
               "water like a ledger.\r\n");
    temp.write("b.txt",
               "Essay on rivers\n\nIn my view, ALONG THE NILE FARMERS MOVED GRAIN TO MARKETS ON BOATS, which "
               "shows how much depended on water. Later, merchants learned to read the water like a ledger!\n");
    temp.write("c.txt", "Caf\xE9 notes: nothing in common with the others at all, only a few \xE9 words.\r");
  }

  // The configuration's documents, all count of them loaded, and the preprocessing it sets.
  void load(RunContext& context, int count) {
    ASSERT_EQ(files.addFiles(context.store), count);
    ASSERT_EQ(files.loadFiles(), count);
    preProc.configure(context.environment->config);
  }

  std::string out;
  TempDir temp;
  TFiles files;
  TPreProcDoc preProc;
};

TEST_F(ReadableResults, WritesTheSummaryAndPagesWithPassagesMarkedOnBothSides) {
  RunContext context({{"gramsSize", "3"}, {"removePontuation", "1"}, {"lowerCase", "1"},
                      {"removeStopWords", "1"}, {"isToshowWarning", "1"},
                      {"languageFileName", temp.file("lists.txt").c_str()},
                      {"summaryFile", (out + "/summary.csv").c_str()}, {"htmlReport", (out + "/html").c_str()},
                      {"file1", temp.file(kOddName).c_str()}, {"file2", temp.file("b.txt").c_str()},
                      {"file3", temp.file("c.txt").c_str()}});
  ASSERT_NO_FATAL_FAILURE(load(context, 3));
  const std::vector<TPairResult> pairs = {{0, 1, 40, 30, 12, 2105}, {0, 2, 40, 12, 0, 0}, {1, 2, 30, 12, 0, 0}};
  ASSERT_TRUE(writeResults(context.environment->config, files, preProc, pairs));
  EXPECT_TRUE(context.entries().empty());

  const std::string csv = readAll(out + "/summary.csv");
  const std::string a = csvField(files.document(0)->names().given());
  EXPECT_EQ(csv.substr(0, csv.find('\n') + 1), "document1,document2,chunks1,chunks2,common,similarity\r\n");
  EXPECT_NE(csv.find("\r\n" + a + "," + files.document(1)->names().given() + ",40,30,12,0.2105\r\n"), std::string::npos);

  const std::string index = readAll(out + "/html/index.html");
  EXPECT_NE(index.find("<a href=\"pair-1-2.html\">"), std::string::npos);
  EXPECT_NE(index.find("2 pairs with a similarity below 0.0500 have no page"), std::string::npos);
  EXPECT_NE(index.find(kOddNameInHtml), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out + "/html/pair-1-3.html"));

  const std::string page = readAll(out + "/html/pair-1-2.html");
  EXPECT_EQ(page.find("\n"), page.find("\r\n") + 1);
  const std::vector<std::string> marks = marksOf(page);
  EXPECT_EQ(marks, (std::vector<std::string>{
                       "d1 c0 Along the Nile, farmers moved grain to markets on boats",
                       "d1 c1 Merchants learned to read the water like a ledger.",
                       "d2 c0 ALONG THE NILE FARMERS MOVED GRAIN TO MARKETS ON BOATS,",
                       "d2 c1 merchants learned to read the water like a ledger!",
                   }));
  EXPECT_NE(page.find("Rivers &amp; Trade"), std::string::npos);
}

TEST_F(ReadableResults, MissingFoldersWarnAndFailWithoutLosingTheOtherOutput) {
  RunContext context({{"isToshowWarning", "1"}, {"summaryFile", temp.file("no/summary.csv").c_str()},
                      {"htmlReport", temp.file("html").c_str()}, {"file1", temp.file("b.txt").c_str()},
                      {"file2", temp.file("c.txt").c_str()}});
  std::filesystem::create_directories(temp.file("html"));
  ASSERT_NO_FATAL_FAILURE(load(context, 2));
  const std::vector<TPairResult> pairs = {{0, 1, 20, 10, 0, 0}};
  EXPECT_FALSE(writeResults(context.environment->config, files, preProc, pairs));
  EXPECT_EQ(context.entries(), (std::vector<std::string>{"3 warning_summary_not_written " + temp.file("no/summary.csv")}));
  EXPECT_TRUE(std::filesystem::exists(temp.file("html/index.html")));

  RunContext second({{"isToshowWarning", "1"}, {"htmlReport", temp.file("none").c_str()},
                     {"htmlMinSimilarity", "0"}});
  EXPECT_FALSE(writeResults(second.environment->config, files, preProc, pairs));
  ASSERT_EQ(second.entries().size(), 1u);
  EXPECT_EQ(second.entries()[0].rfind("3 warning_html_not_written " + temp.file("none"), 0), 0u);
}

// A pair whose report could not be written has no page, and the index says so rather than
// counting it below the minimum; its page name is among the lost outputs, since a page of an
// earlier run may stand there.
TEST_F(ReadableResults, APairWithoutItsReportIsToldApartFromAFilteredOne) {
  RunContext context({{"htmlReport", (out + "/html").c_str()}, {"summaryFile", (out + "/summary.csv").c_str()},
                      {"file1", temp.file("b.txt").c_str()}, {"file2", temp.file("c.txt").c_str()},
                      {"file3", temp.file(kOddName).c_str()}});
  ASSERT_NO_FATAL_FAILURE(load(context, 3));
  TOutputFailures failures;
  const TScopedOutputFailures recording(failures);
  const std::vector<TPairResult> pairs = {{0, 1, 20, 10, 9, 5000}, {0, 2, 20, 10, 1, 100}, {1, 2, 10, 10, 0, 0}};
  ASSERT_TRUE(writeResults(context.environment->config, files, preProc, pairs, {0, 1, 1}));
  EXPECT_FALSE(std::filesystem::exists(out + "/html/pair-1-2.html"));
  EXPECT_EQ(failures.paths(), (std::vector<std::string>{joinPath(out + "/html", "pair-1-2.html")}));
  const std::string index = readAll(out + "/html/index.html");
  EXPECT_NE(index.find("3 pairs. 2 pairs with a similarity below 0.0500 have no page. 1 pairs have no report"),
            std::string::npos);
  EXPECT_NE(index.find("<td>Not written</td>"), std::string::npos);
  const std::string csv = readAll(out + "/summary.csv");
  EXPECT_EQ(csv.find("0.5000"), std::string::npos);  // the summary lists reports written
  EXPECT_NE(csv.find("0.0100"), std::string::npos);
}

// A right-to-left override in one name must not turn the other name around in the heading.
TEST_F(ReadableResults, NamesInThePageHeadingAreIsolated) {
  const std::string reversed = "\xE2\x80\xAE" "evil.txt";
  temp.write(reversed, "one two three four five");
  temp.write("plain.txt", "one two three four five");
  RunContext context({{"htmlReport", (out + "/html").c_str()}, {"file1", temp.file(reversed).c_str()},
                      {"file2", temp.file("plain.txt").c_str()}});
  ASSERT_NO_FATAL_FAILURE(load(context, 2));
  ASSERT_TRUE(writeResults(context.environment->config, files, preProc, {{0, 1, 3, 3, 3, 10000}}));
  const std::string page = readAll(out + "/html/pair-1-2.html");
  const std::string first = htmlName(files.document(0)->names().given());
  const std::string second = htmlName(files.document(1)->names().given());
  EXPECT_NE(page.find("<h1><bdi>" + first + "</bdi> and <bdi>" + second + "</bdi></h1>"), std::string::npos);
  EXPECT_NE(page.find("<h2><bdi>" + second + "</bdi></h2>"), std::string::npos);
}

// A page shows at most the first 2 MB of a document: cut after white space, and where there is
// none, between two characters, so that a UTF-8 document still reads as UTF-8.
TEST_F(ReadableResults, ALargeDocumentIsCutBetweenCharacters) {
  std::string long1;
  for (int i = 0; i < 800000; ++i) long1 += "\xC3\xA9";  // 1.6 MB, no blank
  long1 = "x" + long1 + long1;                     // an odd offset: a cut at 2 MB splits a character
  temp.write("long1.txt", long1);
  temp.write("long2.txt", long1);
  RunContext context({{"htmlReport", (out + "/html").c_str()}, {"file1", temp.file("long1.txt").c_str()},
                      {"file2", temp.file("long2.txt").c_str()}});
  ASSERT_NO_FATAL_FAILURE(load(context, 2));
  ASSERT_TRUE(writeResults(context.environment->config, files, preProc, {{0, 1, 1, 1, 1, 10000}}));
  const std::string page = readAll(out + "/html/pair-1-2.html");
  EXPECT_EQ(page.find("Not UTF-8"), std::string::npos);
  EXPECT_NE(page.find("are shown and searched for shared passages"), std::string::npos);
  EXPECT_TRUE(isValidUtf8(page));
}

#ifndef _WIN32
// A document replaced by a FIFO after the run read it: the page says it could not be read again
// instead of waiting for a writer.
TEST_F(ReadableResults, ADocumentSwappedForAFifoIsNotWaitedOn) {
  RunContext context({{"htmlReport", (out + "/html").c_str()}, {"file1", temp.file("b.txt").c_str()},
                      {"file2", temp.file("c.txt").c_str()}});
  ASSERT_NO_FATAL_FAILURE(load(context, 2));
  std::filesystem::remove(temp.file("c.txt"));
  ASSERT_EQ(mkfifo(temp.file("c.txt").c_str(), 0600), 0);
  ASSERT_TRUE(writeResults(context.environment->config, files, preProc, {{0, 1, 10, 10, 5, 3333}}));
  EXPECT_NE(readAll(out + "/html/pair-1-2.html").find("could not be read again"), std::string::npos);
}
#endif

// Every file below folder, by its path below it, with its bytes.
std::map<std::string, std::string> filesBelow(const std::string& folder) {
  std::map<std::string, std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) found[std::filesystem::relative(entry.path(), folder).string()] = readAll(entry.path().string());
  }
  return found;
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The class layout: readable names, each side's share, the groups on the index and in their
// own file, the passage minimum and the chunks left out.
TEST_F(ReadableResults, TheClassLayoutNamesStudentsAndShowsSharesAndGroups) {
  const std::string html = out + "/class";
  std::filesystem::create_directories(html);
  RunContext context({{"gramsSize", "3"}, {"removePontuation", "1"}, {"lowerCase", "1"},
                      {"removeStopWords", "1"}, {"isToshowWarning", "1"},
                      {"languageFileName", temp.file("lists.txt").c_str()}, {"htmlMinPassageWords", "4"},
                      {"summaryFile", (out + "/class-summary.csv").c_str()}, {"htmlReport", html.c_str()},
                      {"groupsFile", (out + "/groups.csv").c_str()},
                      {"file1", temp.file(kOddName).c_str()}, {"file2", temp.file("b.txt").c_str()},
                      {"file3", temp.file("c.txt").c_str()}});
  ASSERT_TRUE(context.environment->config.classLayout);
  ASSERT_NO_FATAL_FAILURE(load(context, 3));
  files.document(0)->names().setStudent("Ann Lee");
  files.document(1)->names().setStudent("Bob <Stone>");
  const std::vector<TPairResult> pairs = {{0, 1, 40, 30, 12, 2105}, {0, 2, 40, 12, 0, 0}, {1, 2, 30, 12, 0, 0}};
  ASSERT_TRUE(writeResults(context.environment->config, files, preProc, pairs, {}, {"water like ledger"}));
  EXPECT_TRUE(context.entries().empty());

  const std::string csv = readAll(out + "/class-summary.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n') + 1),
            "document1,document2,chunks1,chunks2,common,similarity,name1,name2,containment1,containment2\r\n");
  EXPECT_NE(csv.find(",40,30,12,0.2105,Ann Lee,Bob <Stone>,0.3000,0.4000\r\n"), std::string::npos);
  EXPECT_NE(csv.find(",40,12,0,0.0000,Ann Lee," + files.document(2)->names().given() + ",0.0000,0.0000\r\n"),
            std::string::npos);

  const std::string groups = readAll(out + "/groups.csv");
  EXPECT_NE(groups.find("Ann Lee"), std::string::npos);
  EXPECT_NE(groups.find("\r\n"), std::string::npos);
  EXPECT_EQ(groups.find("c.txt"), std::string::npos);  // below the group minimum

  const std::string index = readAll(html + "/index.html");
  EXPECT_NE(index.find("<h2 id=\"groups\">Groups</h2>"), std::string::npos);
  EXPECT_NE(index.find("1 group of students joined by pairs with a similarity of 0.0500 or more"), std::string::npos);
  EXPECT_NE(index.find("<svg"), std::string::npos);
  EXPECT_NE(index.find("<a href=\"pair.html#1-2\"><bdi>Ann Lee</bdi> and <bdi>Bob &lt;Stone&gt;</bdi> (0.2105)</a>"),
            std::string::npos);
  EXPECT_NE(index.find(">Share of first</button>"), std::string::npos);
  EXPECT_NE(index.find("<td>Ann Lee</td><td>Bob &lt;Stone&gt;</td>"), std::string::npos);
  EXPECT_NE(index.find("0.2105</td><td class=\"n\">0.3000</td><td class=\"n\">0.4000</td>"), std::string::npos);
  EXPECT_EQ(index.find(kOddNameInHtml), std::string::npos);

  // One page shows every pair, from the documents' text files and the first document's marks.
  const std::string viewer = readAll(html + "/pair.html");
  EXPECT_NE(viewer.find("@media print{"), std::string::npos);
  EXPECT_NE(viewer.find("(1 chunks in this study) is left out"), std::string::npos);
  EXPECT_NE(viewer.find("those shorter than 4 words are not marked"), std::string::npos);
  EXPECT_NE(viewer.find("var txRenamed={};"), std::string::npos);
  EXPECT_EQ(viewer.find("Along the Nile"), std::string::npos);
  EXPECT_EQ(readAll(html + "/text-2.js").rfind("txText(2,{name:\"Bob <Stone>\",notes:[],text:\"", 0), 0u);
  EXPECT_EQ(classPairEntry(html, 1, 2),
            "txPair(1,2,{s:\"0.2105\",c1:\"0.3000\",c2:\"0.4000\",k:12,n1:40,n2:30,back:\"index.html\","
            "m1:[60,115,0,0,148,188,1,1],m2:[29,84,0,0,132,172,1,1]});\r");
  EXPECT_FALSE(std::filesystem::exists(html + "/pair-1-2.html"));
  const std::vector<std::string> marks = classMarksOf(html, 1, 2);
  // The left-out "water like ledger" ends the second passage early on both sides.
  EXPECT_EQ(marks, (std::vector<std::string>{
                       "d1 c0 Along the Nile, farmers moved grain to markets on boats",
                       "d1 c1 Merchants learned to read the water like",
                       "d2 c0 ALONG THE NILE FARMERS MOVED GRAIN TO MARKETS ON BOATS,",
                       "d2 c1 merchants learned to read the water like",
                   }));
}

// A text file that cannot be written is named, and the pairs that need it still get their marks.
TEST_F(ReadableResults, AClassTextFileThatCannotBeWrittenIsNamed) {
  const std::string html = out + "/blocked";
  std::filesystem::create_directories(html + "/text-1.js");  // a folder is never replaced
  RunContext context({{"isToshowWarning", "1"}, {"htmlMinPassageWords", "2"}, {"htmlReport", html.c_str()},
                      {"file1", temp.file("b.txt").c_str()}, {"file2", temp.file("c.txt").c_str()}});
  ASSERT_NO_FATAL_FAILURE(load(context, 2));
  EXPECT_FALSE(writeResults(context.environment->config, files, preProc, {{0, 1, 10, 10, 9, 9000}}));
  EXPECT_EQ(context.entries(), (std::vector<std::string>{"3 warning_html_not_written " + joinPath(html, "text-1.js")}));
  EXPECT_TRUE(std::filesystem::exists(html + "/text-2.js"));
  EXPECT_NE(classPairEntry(html, 1, 2), "");
  EXPECT_NE(readAll(html + "/index.html").find("<a href=\"pair.html#1-2\">"), std::string::npos);
}

// A configuration without the class keys keeps its summary's columns, even with readable names.
TEST_F(ReadableResults, WithoutTheClassKeysNamesAndGroupsStayOut) {
  RunContext context({{"summaryFile", (out + "/plain.csv").c_str()}, {"htmlReport", (out + "/html").c_str()},
                      {"file1", temp.file("b.txt").c_str()}, {"file2", temp.file("c.txt").c_str()}});
  ASSERT_FALSE(context.environment->config.classLayout);
  ASSERT_NO_FATAL_FAILURE(load(context, 2));
  files.document(0)->names().setStudent("Ann Lee");
  ASSERT_TRUE(writeResults(context.environment->config, files, preProc, {{0, 1, 10, 10, 5, 3333}}, {},
                           {"anything"}));
  EXPECT_EQ(readAll(out + "/plain.csv").find("Ann Lee"), std::string::npos);
  const std::string index = readAll(out + "/html/index.html");
  EXPECT_EQ(index.find("Ann Lee"), std::string::npos);
  EXPECT_EQ(index.find("Groups"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out + "/html/index-2.html"));
}

// The groups file is written when asked for alone; a folder that is missing loses it with a warning.
TEST_F(ReadableResults, TheGroupsFileIsWrittenOnItsOwn) {
  struct Case { std::string path; bool written; };
  const Case cases[] = {{temp.file("groups.csv"), true}, {temp.file("none/groups.csv"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RunContext context({{"isToshowWarning", "1"}, {"groupsFile", c.path.c_str()},
                        {"file1", temp.file("b.txt").c_str()}, {"file2", temp.file("c.txt").c_str()}});
    TFiles own;
    ASSERT_EQ(own.addFiles(context.store), 2);
    ASSERT_EQ(own.loadFiles(), 2);
    EXPECT_EQ(writeResults(context.environment->config, own, preProc, {{0, 1, 10, 10, 9, 9000}}), c.written);
    EXPECT_EQ(std::filesystem::exists(c.path), c.written);
    EXPECT_EQ(context.entries(), c.written ? std::vector<std::string>{}
                                           : std::vector<std::string>{"3 warning_groups_not_written " + c.path});
  }
}

// Twelve documents with pages for every pair: the bytes do not depend on the threads.
TEST_F(ReadableResults, SeveralThreadsWriteTheSameBytesAsOne) {
  std::vector<std::string> paths;
  for (int k = 0; k < 12; ++k) {
    std::string text;
    for (int w = 0; w < 60; ++w) text += numbered("w", (w * (k % 4 + 1) + k / 4) % 50) + (w % 9 == 8 ? ". " : " ");
    paths.push_back(temp.write("many/d" + std::to_string(k) + ".txt", text));
  }
  std::vector<TPairResult> pairs;
  for (int32_t i = 0; i < 12; ++i) {
    for (int32_t j = i + 1; j < 12; ++j) pairs.push_back({i, j, 50, 50, (i + j) % 50, (i * 7 + j * 3) % 100 * 100});
  }
  for (const bool classLayout : {false, true}) {
    std::map<std::string, std::string> written[2];
    for (const int threads : {1, 3}) {
      SCOPED_TRACE(std::to_string(threads) + (classLayout ? " class" : ""));
      const std::string folder = temp.file("threads-" + std::to_string(threads) + (classLayout ? "-class" : ""));
      std::filesystem::create_directories(folder);
      const std::string threadText = std::to_string(threads);
      RunContext context({{"threads", threadText.c_str()}, {"htmlMinSimilarity", "0"},
                          {"summaryFile", (folder + "/summary.csv").c_str()}, {"htmlReport", folder.c_str()},
                          {"groupMinSimilarity", classLayout ? "0.5" : ""}});
      ASSERT_EQ(context.environment->config.classLayout, classLayout);
      TFiles own;
      for (size_t k = 0; k < paths.size(); ++k) context.store.setValue("file" + std::to_string(k + 1), paths[k]);
      ASSERT_EQ(own.addFiles(context.store), 12);
      ASSERT_EQ(own.loadFiles(), 12);
      ASSERT_TRUE(writeResults(context.environment->config, own, preProc, pairs));
      written[threads == 1 ? 0 : 1] = filesBelow(folder);
    }
    // The class layout writes one page, each document's text once and each first document's marks.
    EXPECT_EQ(written[0].size(), classLayout ? 2 + 1 + 12 + 11 : pairs.size() + 2);
    EXPECT_TRUE(written[0] == written[1]);
  }
}

// Each document is prepared once while the budget holds them all; past it, documents are
// prepared again as needed, and read the same.
TEST_F(ReadableResults, ShownDocumentsArePreparedOnceWithinTheBudget) {
  RunContext context({{"file1", temp.file(kOddName).c_str()}, {"file2", temp.file("b.txt").c_str()},
                      {"file3", temp.file("c.txt").c_str()}});
  ASSERT_NO_FATAL_FAILURE(load(context, 3));
  const std::vector<std::pair<int32_t, int32_t>> pages = {{0, 1}, {0, 2}, {1, 2}, {0, 1}};
  struct Case { size_t budget; size_t prepared; };
  const Case cases[] = {{size_t{1} << 30, 3}, {0, 8}};
  std::map<int32_t, std::string> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    const std::vector<std::string> none;
    TShownDocuments documents(files, none, fakeNormalise, 3, nullptr, pages, c.budget);
    for (size_t page = 0; page < pages.size(); ++page) {
      for (const int32_t document : {pages[page].first, pages[page].second}) {
        const std::shared_ptr<const TShownDocument> shown = documents.get(document, page);
        EXPECT_TRUE(shown->readable);
        const auto [first, added] = seen.emplace(document, shown->bytes);
        if (!added) {
          EXPECT_EQ(shown->bytes, first->second);
        }
        EXPECT_FALSE(shown->match.words.empty());
        EXPECT_EQ(shown->match.chunkSize, 3u);
      }
    }
    EXPECT_EQ(documents.preparedCount(), c.prepared);
  }
}

// Past a thousand pairs the index goes on over further pages, each linking the others, and a
// pair's page leads back to the index page that lists it.
TEST_F(ReadableResults, TheClassIndexComesInPagesOfRows) {
  std::vector<std::string> paths;
  for (int k = 0; k < 50; ++k) paths.push_back(temp.write("class/s" + std::to_string(k) + ".txt", "one two three four"));
  std::vector<TPairResult> pairs;
  for (int32_t i = 0; i < 50; ++i) {
    for (int32_t j = i + 1; j < 50; ++j) pairs.push_back({i, j, 2, 2, 1, 9999 - static_cast<int32_t>(pairs.size())});
  }
  const std::string folder = temp.file("paged");
  std::filesystem::create_directories(folder);
  RunContext context({{"htmlReport", folder.c_str()}, {"htmlMinSimilarity", "0.5"}, {"groupMinSimilarity", "0.99"}});
  TFiles own;
  for (size_t k = 0; k < paths.size(); ++k) context.store.setValue("file" + std::to_string(k + 1), paths[k]);
  ASSERT_EQ(own.addFiles(context.store), 50);
  ASSERT_EQ(own.loadFiles(), 50);
  ASSERT_TRUE(writeResults(context.environment->config, own, preProc, pairs));
  const std::string first = readAll(folder + "/index.html");
  const std::string second = readAll(folder + "/index-2.html");
  EXPECT_FALSE(std::filesystem::exists(folder + "/index-3.html"));
  EXPECT_EQ(countOf(first, "<tr><td class=\"n\">"), 1000u);
  EXPECT_EQ(countOf(second, "<tr><td class=\"n\">"), 225u);
  EXPECT_NE(second.find("<tr><td class=\"n\">1001</td>"), std::string::npos);
  EXPECT_NE(first.find("<a href=\"index-2.html\" rel=\"next\">"), std::string::npos);
  EXPECT_NE(second.find("<a href=\"index.html\" rel=\"prev\">"), std::string::npos);
  EXPECT_NE(first.find("Pairs 1&ndash;1000 of 1225"), std::string::npos);
  EXPECT_EQ(second.find("id=\"groups\""), std::string::npos);  // the groups open the first page only
  EXPECT_NE(first.find("<a href=\"pair.html#1-2\">"), std::string::npos);
  EXPECT_NE(classPairEntry(folder, 1, 2).find(",back:\"index.html\","), std::string::npos);
  // Rank 1001 is pair 1001 in pair order: documents 22 and 43 (1-based).
  size_t rank = 0;
  int last[2] = {0, 0};
  for (int32_t i = 0; i < 50 && last[0] == 0; ++i) {
    for (int32_t j = i + 1; j < 50 && last[0] == 0; ++j) {
      if (++rank == 1001) last[0] = i + 1, last[1] = j + 1;
    }
  }
  EXPECT_NE(classPairEntry(folder, last[0], last[1]).find(",back:\"index-2.html\","), std::string::npos);
}

// For the browser checks: a class of 317 documents, 50,086 pairs, whose first two documents are
// long enough to fill several printed pages.
TEST(ClassResults, WritesALargeClassForTheBrowserWhenAsked) {
  const char* keep = std::getenv("TX_READABLE_OUT");
  if (keep == nullptr || *keep == '\0') GTEST_SKIP() << "only for the browser checks";
  const std::string root = std::string(keep) + "/large";
  std::filesystem::create_directories(root + "/html");
  std::string shared;
  for (int k = 0; k < 400; ++k) shared += "sentence " + std::to_string(k) + " of the shared essay about rivers and trade. ";
  TempDir temp;
  RunContext context({{"htmlReport", (root + "/html").c_str()}, {"htmlMinSimilarity", "0.5"},
                      {"groupMinSimilarity", "0.5"}, {"summaryFile", (root + "/summary.csv").c_str()}});
  for (int k = 0; k < 317; ++k) {
    std::string text = "Essay " + std::to_string(k) + ". ";
    text += k < 2 ? shared + (k == 0 ? "first ending words here" : "second ending other words")
                  : "a short text with words " + std::to_string(k) + " and more words " + std::to_string(k * 7);
    context.store.setValue(numbered("file", k + 1), temp.write(numbered("s", k) + ".txt", text));
  }
  TFiles files;
  ASSERT_EQ(files.addFiles(context.store), 317);
  ASSERT_EQ(files.loadFiles(), 317);
  for (int k = 0; k < 317; ++k) files.document(k)->names().setStudent("Student " + std::to_string(k + 1));
  TPreProcDoc preProc;
  preProc.configure(context.environment->config);
  std::vector<TPairResult> pairs;
  for (int32_t i = 0; i < 317; ++i) {
    for (int32_t j = i + 1; j < 317; ++j) {
      const int32_t similarity = i < 2 && j < 12 ? 9000 - j : static_cast<int32_t>((i * 31 + j * 17) % 4900);
      pairs.push_back({i, j, 400, 300, similarity / 40, similarity});
    }
  }
  ASSERT_TRUE(writeResults(context.environment->config, files, preProc, pairs));
}

}  // namespace

TEST(ShownDocument, ShowsTheTextTheRunComparedWhateverTheFormatOrEncoding) {
  TempDir dir;
  const std::string docx = buildZip({{.name = "word/document.xml",
                                      .data = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                                              "wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>Caf\xC3\xA9 "
                                              "words</w:t></w:r></w:p></w:body></w:document>"}});
  TDocumentReading bytes;
  TDocumentReading automatic;
  automatic.encoding = TTextEncoding::automatic;
  struct Case {
    const char* name;
    std::string content;
    const TDocumentReading* reading;
    bool readable;
    std::string shown;
    bool utf8;
  };
  const Case cases[] = {
      {"essay.docx", docx, &bytes, true, "Caf\xC3\xA9 words\n", true},
      {"essay.txt", "caf\xE9\r\nend", &bytes, true, "caf\xE9\nend", false},  // as before: the bytes
      {"essay.txt", "caf\xE9\r\nend", &automatic, true, "caf\xC3\xA9\nend\n", true},
      {"cut.docx", docx.substr(0, 40), &bytes, false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write(c.name, c.content);
    const TDocument document(c.name, dir.str());
    TShownDocument shown;
    loadShown(document, std::string(), *c.reading, fakeNormalise, 2, nullptr, shown);
    EXPECT_EQ(shown.readable, c.readable);
    if (!c.readable) continue;
    EXPECT_EQ(shown.bytes, c.shown);
    EXPECT_EQ(shown.utf8, c.utf8);
    EXPECT_TRUE(shown.whole);
    EXPECT_FALSE(shown.match.words.empty());
  }
}
