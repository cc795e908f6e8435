// Tests of the readable results as a run writes them: the model made from the run's documents and
// pairs, and the summary, the groups and the pages of either layout that the configuration asks for.
#include "summary/summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>

#include "base/fileio.h"
#include "base/paths.h"
#include "csv/csv.h"
#include "pages/testing.h"
#include "run_context.h"
#include "temp_dir.h"
#include "numbered.h"

namespace {

using pagestesting::classMarksOf;
using pagestesting::classPairEntry;
using pagestesting::readAll;

// Each marked passage of a page as "side colour text".
std::vector<std::string> marksOf(const std::string& page) {
  // Only marks holding plain text match: the text group stops at the first "<", so a passage with
  // a tag inside it would drop out of the list. The colour class is taken as one digit.
  const std::regex mark("<mark id=\"(d[12])-(\\d+)\" class=\"(c\\d)\"[^>]*>([^<]*)</mark>");
  std::vector<std::string> marks;
  // The iterator keeps references to both page and mark, so both have to outlive the loop. Matches
  // come in page order, which lets the tests compare the result with an ordered list.
  for (auto it = std::sregex_iterator(page.begin(), page.end(), mark); it != std::sregex_iterator(); ++it) {
    // Group 2, the passage's number on its side, is left out. What ties a d1 entry to its d2
    // counterpart in the expected lists is the shared colour.
    marks.push_back((*it)[1].str() + " " + (*it)[3].str() + " " + (*it)[4].str());
  }
  return marks;
}

// The readable results of pairs whose reports were all written, or those marked in written.
bool writeResults(const TConfig& config, const TFiles& files, const TPreProc& preProc,
                  const std::vector<TPairResult>& pairs, std::vector<char> written = {},
                  const std::vector<std::string>& leftOut = {}) {
  TComparison comparison;
  comparison.pairs = pairs;
  comparison.leftOutChunks = leftOut;
  TSavedReports saved;
  // The flags run parallel to pairs, by index. An empty argument stands for every report written,
  // so three pairs give {1, 1, 1}.
  saved.reportWritten = written.empty() ? std::vector<char>(pairs.size(), 1) : written;
  // Counted from the flags so that the two fields agree: {0, 1, 1} gives 2.
  saved.written = static_cast<int>(std::count(saved.reportWritten.begin(), saved.reportWritten.end(), 1));
  // The empty braces are the archived texts: no document in these tests is an archived one.
  return writeReadableResults(config, files, {}, preProc, comparison, saved);
}

// A first document whose name needs quoting in CSV and escaping in HTML; Windows refuses quotes and
// angle brackets in file names.
#ifdef _WIN32
const char* const kOddName = "a, 'q' &1.txt";
const char* const kOddNameInHtml = "a, &#39;q&#39; &amp;1.txt";
#else
// The comma and the double quotes need CSV quoting, the quotes and angle brackets need HTML
// escaping, so one name exercises both writers.
const char* const kOddName = "a, \"q\" <1>.txt";
const char* const kOddNameInHtml = "a, &quot;q&quot; &lt;1&gt;.txt";
#endif

// A small study with planted passages; TX_READABLE_OUT names a folder to keep its output in, for
// the browser checks.
class ReadableResults : public testing::Test {
 protected:
  void SetUp() override {
    const char* keep = std::getenv("TX_READABLE_OUT");
    // A variable that is set but empty counts as unset. Only the output moves to the kept folder;
    // the input documents stay in temp.
    out = keep != nullptr && *keep != '\0' ? std::string(keep) : temp.str();
    // This makes out as well as its html folder. The tests rely on it, because the writers warn
    // and fail on a missing folder instead of creating it.
    std::filesystem::create_directories(out + "/html");
    temp.write("lists.txt", "[start punctuation]\n,\n.\n;\n:\n!\n?\n[stop punctuation]\n[start stopWords]\nthe\na\n"
                            "[stop stopWords]\n");
    // The two sentences shared with b.txt differ there in case and punctuation, so they match only
    // after the run's preprocessing. The CRLF endings and the "&" in the title test how the page
    // writes line ends and escapes text.
    temp.write(kOddName,
               "Rivers & Trade\r\n\r\nRivers carried goods long before roads did. Along the Nile, farmers "
               "moved grain to markets on boats that followed the annual flood.\r\nMerchants learned to read the "
               "water like a ledger.\r\n");
    temp.write("b.txt",
               "Essay on rivers\n\nIn my view, ALONG THE NILE FARMERS MOVED GRAIN TO MARKETS ON BOATS, which "
               "shows how much depended on water. Later, merchants learned to read the water like a ledger!\n");
    // The byte E9 before a space is not well-formed UTF-8, so this document also puts a text in
    // another encoding through loading. That space also ends the hex escape; a letter from a to f
    // there would be read as part of it. The text ends in a lone CR.
    temp.write("c.txt", "Caf\xE9 notes: nothing in common with the others at all, only a few \xE9 words.\r");
  }

  // The configuration's documents, all count of them loaded, and the preprocessing it sets.
  void load(RunContext& context, int count) {
    // A failed ASSERT returns from load alone, not from the test that called it. Callers therefore
    // wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with documents that are not
    // loaded.
    ASSERT_EQ(files.addFiles(context.store), count);
    ASSERT_EQ(files.loadFiles(), count);
    preProc.configure(context.environment->config);
  }

  std::string out;
  TempDir temp;
  TFiles files;
  // The tests that load documents of their own skip load and pass this object unconfigured.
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
  // Each entry holds two document numbers from 0, the chunks of each, the common chunks and the
  // similarity in ten-thousandths, so 2105 is written as 0.2105. Page names count from 1: the pair
  // {0, 1} is pair-1-2.html. These figures are handed in, while the passages are found from the
  // texts.
  const std::vector<TPairResult> pairs = {{0, 1, 40, 30, 12, 2105}, {0, 2, 40, 12, 0, 0}, {1, 2, 30, 12, 0, 0}};
  ASSERT_TRUE(writeResults(context.environment->config, files, preProc, pairs));
  EXPECT_TRUE(context.entries().empty());

  const std::string csv = readAll(out + "/summary.csv");
  const std::string a = csvField(files.document(0)->names().given());
  // The cut runs through the first "\n", so the comparison also checks that the header ends in
  // CRLF.
  EXPECT_EQ(csv.substr(0, csv.find('\n') + 1), "document1,document2,chunks1,chunks2,common,similarity\r\n");
  EXPECT_NE(csv.find("\r\n" + a + "," + files.document(1)->names().given() + ",40,30,12,0.2105\r\n"), std::string::npos);

  const std::string index = readAll(out + "/html/index.html");
  EXPECT_NE(index.find("<a href=\"pair-1-2.html\">"), std::string::npos);
  // The configuration sets no htmlMinSimilarity, so 0.0500 is the default minimum. The two pairs
  // with similarity 0 fall below it.
  EXPECT_NE(index.find("2 pairs with a similarity below 0.0500 have no page"), std::string::npos);
  EXPECT_NE(index.find(kOddNameInHtml), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out + "/html/pair-1-3.html"));

  const std::string page = readAll(out + "/html/pair-1-2.html");
  // The first "\n" must directly follow the first "\r". A page without line ends fails too, since
  // npos + 1 wraps round to 0.
  EXPECT_EQ(page.find("\n"), page.find("\r\n") + 1);
  const std::vector<std::string> marks = marksOf(page);
  // With the stop words "the" and "a" gone, the first passage has 9 words and the second 7, which
  // make 7 + 5 = 12 chunks of three words, the common count given above. Marks show the authors'
  // own text, so the stop words reappear, and punctuation attached to a last word, as in "BOATS,",
  // is inside the mark.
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
  // Only this folder is made; "no" and "none" stay missing. The call is needed when the kept
  // folder is in use, because SetUp then makes html there and not in temp.
  std::filesystem::create_directories(temp.file("html"));
  ASSERT_NO_FATAL_FAILURE(load(context, 2));
  const std::vector<TPairResult> pairs = {{0, 1, 20, 10, 0, 0}};
  // One lost output makes the result false, but the pages are still attempted: the summary's
  // failure is only remembered, as the index checked below shows.
  EXPECT_FALSE(writeResults(context.environment->config, files, preProc, pairs));
  EXPECT_EQ(context.entries(), (std::vector<std::string>{"3 warning_summary_not_written " + temp.file("no/summary.csv")}));
  EXPECT_TRUE(std::filesystem::exists(temp.file("html/index.html")));

  // This run names no documents of its own and reuses those loaded above. The minimum of 0 lets
  // the pair with similarity 0 have a page, so both the index and a page are due in the missing
  // folder.
  RunContext second({{"isToshowWarning", "1"}, {"htmlReport", temp.file("none").c_str()},
                     {"htmlMinSimilarity", "0"}});
  EXPECT_FALSE(writeResults(second.environment->config, files, preProc, pairs));
  // A missing folder gives one warning, not one for each page that could not be written.
  ASSERT_EQ(second.entries().size(), 1u);
  // rfind with position 0 tests for a prefix, leaving whatever follows the folder's path in the
  // entry open.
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
  // Declared before the recorder that refers to it, so it is destroyed after it.
  TOutputFailures failures;
  const TScopedOutputFailures recording(failures);
  // The flags {0, 1, 1} passed below line up with these pairs. The first has 0.5000, well above
  // the pages' minimum, and lacks only its report; the others, at 0.0100 and 0, have reports but
  // are below the minimum.
  const std::vector<TPairResult> pairs = {{0, 1, 20, 10, 9, 5000}, {0, 2, 20, 10, 1, 100}, {1, 2, 10, 10, 0, 0}};
  // The result is still true: a page left out for want of its report does not count as a failure
  // of this step, though its path is recorded.
  ASSERT_TRUE(writeResults(context.environment->config, files, preProc, pairs, {0, 1, 1}));
  EXPECT_FALSE(std::filesystem::exists(out + "/html/pair-1-2.html"));
  EXPECT_EQ(failures.paths(), (std::vector<std::string>{joinPath(out + "/html", "pair-1-2.html")}));
  const std::string index = readAll(out + "/html/index.html");
  // The pair without a report is counted once: 3 pairs are 2 below the minimum and 1 without a
  // report.
  EXPECT_NE(index.find("3 pairs. 2 pairs with a similarity below 0.0500 have no page. 1 pairs have no report"),
            std::string::npos);
  EXPECT_NE(index.find("<td>Not written</td>"), std::string::npos);
  const std::string csv = readAll(out + "/summary.csv");
  EXPECT_EQ(csv.find("0.5000"), std::string::npos);  // the summary lists reports written
  // The pages' minimum does not apply to the summary, so the pair at 0.0100 is listed though it
  // has no page.
  EXPECT_NE(csv.find("0.0100"), std::string::npos);
}

// Every file below folder, by its path below it, with its bytes.
std::map<std::string, std::string> filesBelow(const std::string& folder) {
  // The map sorts by path, so comparing two folders does not depend on the order in which the file
  // system lists them.
  std::map<std::string, std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Keys relative to folder let the contents of two differently named folders compare equal.
    if (entry.is_regular_file()) found[std::filesystem::relative(entry.path(), folder).string()] = readAll(entry.path().string());
  }
  return found;
}

// The class layout: readable names, each side's share, the groups on the index and in their
// own file, the passage minimum and the chunks left out.
TEST_F(ReadableResults, TheClassLayoutNamesStudentsAndShowsSharesAndGroups) {
  // A folder of its own keeps these pages apart from the plain layout's when TX_READABLE_OUT makes
  // the tests share one output folder.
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
  // Document 2 gets no student, so its row in the summary must fall back to its given name.
  files.document(0)->names().setStudent("Ann Lee");
  files.document(1)->names().setStudent("Bob <Stone>");
  const std::vector<TPairResult> pairs = {{0, 1, 40, 30, 12, 2105}, {0, 2, 40, 12, 0, 0}, {1, 2, 30, 12, 0, 0}};
  // A left-out chunk is given in normalised words: "water like ledger" is "water like a ledger" in
  // the texts, with the stop word removed.
  ASSERT_TRUE(writeResults(context.environment->config, files, preProc, pairs, {}, {"water like ledger"}));
  EXPECT_TRUE(context.entries().empty());

  const std::string csv = readAll(out + "/class-summary.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n') + 1),
            "document1,document2,chunks1,chunks2,common,similarity,name1,name2,containment1,containment2\r\n");
  // The last two columns are the common chunks over each side's own: 12 / 40 = 0.3000 and 12 / 30
  // = 0.4000. The name is written raw here, while the index has to escape its angle brackets.
  EXPECT_NE(csv.find(",40,30,12,0.2105,Ann Lee,Bob <Stone>,0.3000,0.4000\r\n"), std::string::npos);
  EXPECT_NE(csv.find(",40,12,0,0.0000,Ann Lee," + files.document(2)->names().given() + ",0.0000,0.0000\r\n"),
            std::string::npos);

  const std::string groups = readAll(out + "/groups.csv");
  EXPECT_NE(groups.find("Ann Lee"), std::string::npos);
  EXPECT_NE(groups.find("\r\n"), std::string::npos);
  EXPECT_EQ(groups.find("c.txt"), std::string::npos);  // below the group minimum

  const std::string index = readAll(html + "/index.html");
  EXPECT_NE(index.find("<h2 id=\"groups\">Groups</h2>"), std::string::npos);
  // Only the pair at 0.2105 reaches the minimum, so there is one group, of two students, and the
  // third document is in none.
  EXPECT_NE(index.find("1 group of students joined by pairs with a similarity of 0.0500 or more"), std::string::npos);
  EXPECT_NE(index.find("<svg"), std::string::npos);
  EXPECT_NE(index.find("<a href=\"pair.html#1-2\"><bdi>Ann Lee</bdi> and <bdi>Bob &lt;Stone&gt;</bdi> (0.2105)</a>"),
            std::string::npos);
  EXPECT_NE(index.find(">Share of first</button>"), std::string::npos);
  EXPECT_NE(index.find("<td>Ann Lee</td><td>Bob &lt;Stone&gt;</td>"), std::string::npos);
  EXPECT_NE(index.find("0.2105</td><td class=\"n\">0.3000</td><td class=\"n\">0.4000</td>"), std::string::npos);
  // A document with a student's name is shown by that name alone, so its file name must not appear
  // on the index.
  EXPECT_EQ(index.find(kOddNameInHtml), std::string::npos);

  // One page shows every pair, from the documents' text files and the first document's marks.
  const std::string viewer = readAll(html + "/pair.html");
  EXPECT_NE(viewer.find("@media print{"), std::string::npos);
  EXPECT_NE(viewer.find("(1 chunks in this study) is left out"), std::string::npos);
  EXPECT_NE(viewer.find("those shorter than 4 words are not marked"), std::string::npos);
  EXPECT_NE(viewer.find("var txRenamed={};"), std::string::npos);
  // The viewer page holds no document text; that lies in the text files, one per document.
  EXPECT_EQ(viewer.find("Along the Nile"), std::string::npos);
  EXPECT_EQ(readAll(html + "/text-2.js").rfind("txText(2,{name:\"Bob <Stone>\",notes:[],text:\"", 0), 0u);
  // The first two numbers of each four are a passage's begin and end in the text shown, where a
  // CRLF counts as one character. In the first document the title and blank line take 16 and the
  // sentence before the passage 44, so it begins at 60, and its 55 characters end it at 115.
  EXPECT_EQ(classPairEntry(html, 1, 2),
            "txPair(1,2,{s:\"0.2105\",c1:\"0.3000\",c2:\"0.4000\",k:12,n1:40,n2:30,back:\"index.html\","
            "m1:[60,115,0,0,148,188,1,1],m2:[29,84,0,0,132,172,1,1]});\r");
  EXPECT_FALSE(std::filesystem::exists(html + "/pair-1-2.html"));
  // Without the left-out chunk the second passage keeps four chunks, which cover six words. That
  // is still above the minimum of 4 words, so it is shortened but not dropped.
  const std::vector<std::string> marks = classMarksOf(html, 1, 2);
  // The left-out "water like ledger" ends the second passage early on both sides.
  EXPECT_EQ(marks, (std::vector<std::string>{
                       "d1 c0 Along the Nile, farmers moved grain to markets on boats",
                       "d1 c1 Merchants learned to read the water like",
                       "d2 c0 ALONG THE NILE FARMERS MOVED GRAIN TO MARKETS ON BOATS,",
                       "d2 c1 merchants learned to read the water like",
                   }));
}

// A configuration without the class keys keeps its summary's columns, even with readable names.
TEST_F(ReadableResults, WithoutTheClassKeysNamesAndGroupsStayOut) {
  RunContext context({{"summaryFile", (out + "/plain.csv").c_str()}, {"htmlReport", (out + "/html").c_str()},
                      {"file1", temp.file("b.txt").c_str()}, {"file2", temp.file("c.txt").c_str()}});
  ASSERT_FALSE(context.environment->config.classLayout);
  ASSERT_NO_FATAL_FAILURE(load(context, 2));
  // A student's name and a left-out chunk are supplied on purpose, to show that the plain layout
  // ignores the name.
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
    // The fixture's files would carry the documents of the first case into the second; a fresh
    // object starts each case with none.
    TFiles own;
    ASSERT_EQ(own.addFiles(context.store), 2);
    ASSERT_EQ(own.loadFiles(), 2);
    // A similarity of 0.9000 gives the file a group to hold. The result must follow the groups
    // file alone, as no other output is asked for.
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
    // Document k steps through 50 word numbers with stride k % 4 + 1 from offset k / 4: document 0
    // goes 0, 1, 2 and document 5 goes 1, 3, 5. Documents with the same stride thus share long
    // runs, which gives the pages passages to mark. Every ninth word ends a sentence.
    for (int w = 0; w < 60; ++w) text += numbered("w", (w * (k % 4 + 1) + k / 4) % 50) + (w % 9 == 8 ? ". " : " ");
    paths.push_back(temp.write("many/d" + std::to_string(k) + ".txt", text));
  }
  std::vector<TPairResult> pairs;
  // These are 12 * 11 / 2 = 66 pairs. Document 11 is never the first of a pair, which is why the
  // class layout has marks files for only 11 documents.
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
      // A value for groupMinSimilarity switches the class layout on and an empty one leaves it
      // off, which the assertion below confirms. The minimum of 0 gives a page to the pairs whose
      // computed similarity is 0 as well.
      RunContext context({{"threads", threadText.c_str()}, {"htmlMinSimilarity", "0"},
                          {"summaryFile", (folder + "/summary.csv").c_str()}, {"htmlReport", folder.c_str()},
                          {"groupMinSimilarity", classLayout ? "0.5" : ""}});
      ASSERT_EQ(context.environment->config.classLayout, classLayout);
      TFiles own;
      // The keys count from file1 and follow the order of paths, so that the document numbers used
      // in pairs mean the same texts in each run.
      for (size_t k = 0; k < paths.size(); ++k) context.store.setValue("file" + std::to_string(k + 1), paths[k]);
      ASSERT_EQ(own.addFiles(context.store), 12);
      ASSERT_EQ(own.loadFiles(), 12);
      ASSERT_TRUE(writeResults(context.environment->config, own, preProc, pairs));
      written[threads == 1 ? 0 : 1] = filesBelow(folder);
    }
    // The class layout writes one page, each document's text once and each first document's marks.
    EXPECT_EQ(written[0].size(), classLayout ? 2 + 1 + 12 + 11 : pairs.size() + 2);
    // Comparing inside EXPECT_TRUE keeps a failure from printing the full contents of both
    // folders. Equality covers the set of paths as well as the bytes.
    EXPECT_TRUE(written[0] == written[1]);
  }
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
  // The input texts go to a temporary folder and vanish with the test; only the results under root
  // are kept.
  TempDir temp;
  RunContext context({{"htmlReport", (root + "/html").c_str()}, {"htmlMinSimilarity", "0.5"},
                      {"groupMinSimilarity", "0.5"}, {"summaryFile", (root + "/summary.csv").c_str()}});
  for (int k = 0; k < 317; ++k) {
    std::string text = "Essay " + std::to_string(k) + ". ";
    // The first two documents differ only in their opening number and closing words, so nearly
    // their whole length is one shared passage. The rest are one-line texts, which keeps the class
    // quick to load.
    text += k < 2 ? shared + (k == 0 ? "first ending words here" : "second ending other words")
                  : "a short text with words " + std::to_string(k) + " and more words " + std::to_string(k * 7);
    context.store.setValue(numbered("file", k + 1), temp.write(numbered("s", k) + ".txt", text));
  }
  TFiles files;
  ASSERT_EQ(files.addFiles(context.store), 317);
  ASSERT_EQ(files.loadFiles(), 317);
  // Names count from 1 like the page names, so Student 1 is document 0.
  for (int k = 0; k < 317; ++k) files.document(k)->names().setStudent("Student " + std::to_string(k + 1));
  TPreProcDoc preProc;
  preProc.configure(context.environment->config);
  std::vector<TPairResult> pairs;
  for (int32_t i = 0; i < 317; ++i) {
    for (int32_t j = i + 1; j < 317; ++j) {
      // Pairs of the first two documents with those below 12 get 9000 - j, from 0.8999 down to
      // 0.8989; the others stay at 0.4899 or less. With both minimums at 0.5, that leaves 11 + 10
      // = 21 pairs above them, joining 12 students into one group.
      const int32_t similarity = i < 2 && j < 12 ? 9000 - j : static_cast<int32_t>((i * 31 + j * 17) % 4900);
      // Dividing by 40 keeps the common count, at most 8999 / 40 = 224, below the 300 chunks of
      // the smaller side.
      pairs.push_back({i, j, 400, 300, similarity / 40, similarity});
    }
  }
  // Only the writer's success is checked here; what the pages look like is left to the browser
  // checks.
  ASSERT_TRUE(writeResults(context.environment->config, files, preProc, pairs));
}

}  // namespace
