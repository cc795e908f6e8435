// Tests of the groups: components of the similar pairs, their CSV and their picture.
#include "summary/groups.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include "numbered.h"

namespace {

// A pair of a given similarity sharing something.
TPairResult pair(int32_t first, int32_t second, int32_t similarity) {
  // A similarity of 0 also sets the fifth field to 0 instead of 10, so such a pair shares nothing
  // at all; the case at minimum 0 depends on this.
  return {first, second, 100, 100, similarity > 0 ? 10 : 0, similarity};
}

// The expected content of one TGroup. members holds document indexes, while pairs and strongest
// are positions in the pairs of the same case.
struct TWantGroup {
  std::vector<int32_t> members;
  std::vector<size_t> pairs;
  size_t strongest;
};

TEST(Groups, AreTheComponentsOfThePairsAtOrAboveTheMinimum) {
  struct Case {
    const char* name;
    std::vector<TPairResult> pairs;
    int32_t minimum;
    std::vector<TWantGroup> want;
  };
  // In the first case positions 0, 2 and 3 reach 5000. Position 1 (0 and 2 at 100) is not listed
  // although both its documents are in the group, and position 2 with 7000 is the strongest. In
  // the fourth case the 9000 group leads, the three groups at 6000 follow by first member 0, 3, 5,
  // and the pair of 3 and 5 at 100 would merge the last two if weak pairs counted.
  const Case cases[] = {
      {"a chain joins its ends, and the weak pair between them stays out",
       {pair(0, 1, 6000), pair(0, 2, 100), pair(1, 2, 7000), pair(2, 3, 6000)},
       5000,
       {{{0, 1, 2, 3}, {0, 2, 3}, 2}}},
      {"a pair at the minimum joins, one just below does not",
       {pair(0, 1, 4999), pair(2, 3, 5000)},
       5000,
       {{{2, 3}, {1}, 1}}},
      {"identical documents are one group; equals keep the first as strongest",
       {pair(0, 1, 10000), pair(0, 2, 10000), pair(0, 3, 10000), pair(1, 2, 10000), pair(1, 3, 10000),
        pair(2, 3, 10000)},
       5000,
       {{{0, 1, 2, 3}, {0, 1, 2, 3, 4, 5}, 0}}},
      {"most similar strongest pair first, then by first member",
       {pair(0, 7, 6000), pair(1, 2, 9000), pair(3, 4, 6000), pair(5, 6, 6000), pair(3, 5, 100)},
       5000,
       {{{1, 2}, {1}, 1}, {{0, 7}, {0}, 0}, {{3, 4}, {2}, 2}, {{5, 6}, {3}, 3}}},
      {"at minimum 0 a pair that shares nothing joins nobody",
       {pair(0, 1, 0), pair(1, 2, 1)},
       0,
       {{{1, 2}, {1}, 1}}},
      {"no pair at the minimum: no group", {pair(0, 1, 100)}, 5000, {}},
      {"no pairs", {}, 5000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TGroup> groups = findGroups(c.pairs, c.minimum);
    // The loop below indexes want by the position in groups, so a differing size has to end the
    // test here.
    ASSERT_EQ(groups.size(), c.want.size());
    for (size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(groups[i].members, c.want[i].members) << "group " << i;
      EXPECT_EQ(groups[i].pairs, c.want[i].pairs) << "group " << i;
      EXPECT_EQ(groups[i].strongest, c.want[i].strongest) << "group " << i;
    }
  }
}

TEST(Groups, CsvListsEachMemberWithItsMostSimilarPartnerQuoted) {
  // The group of 3 and 4 has the strongest pair (9000), so it gets number 1 in the CSV, ahead of
  // the group that holds document 0.
  const std::vector<TPairResult> pairs = {pair(0, 1, 6000), pair(1, 2, 8000), pair(0, 2, 6000), pair(3, 4, 9000)};
  // Each awkward path takes a different way through the quoting: a comma puts the field in quotes,
  // inner quotes are doubled as well, and a leading = gets an apostrophe so that a spreadsheet
  // does not read a formula.
  const std::vector<std::string> paths = {"a,1.txt", "b.txt", "=c.txt", "d \"e\".txt", "f.txt"};
  const std::vector<std::string> names = {"Ann, A", "Bob", "Cy", "Di", "Ed"};
  const std::string csv = groupsCsv(
      findGroups(pairs, 5000), pairs, [&](int32_t d) { return paths[d]; }, [&](int32_t d) { return names[d]; });
  // Document 0's two partners are equally similar: the first pair in pair order names it.
  EXPECT_EQ(csv,
            "group,document,name,partner,similarity\n"
            "1,\"d \"\"e\"\".txt\",Di,f.txt,0.9000\n"
            "1,f.txt,Ed,\"d \"\"e\"\".txt\",0.9000\n"
            "2,\"a,1.txt\",\"Ann, A\",b.txt,0.6000\n"
            "2,b.txt,Bob,'=c.txt,0.8000\n"
            "2,'=c.txt,Cy,b.txt,0.8000\n");
  // Without groups the header line still comes out, so the result is never an empty text.
  EXPECT_EQ(groupsCsv({}, pairs, [&](int32_t d) { return paths[d]; }, [&](int32_t d) { return names[d]; }),
            "group,document,name,partner,similarity\n");
}

// The search resumes one character after each hit, so overlapping matches count too.
size_t occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(Groups, PictureEscapesLabelsAndLinksEdgesThatHaveAPage) {
  const std::vector<TPairResult> pairs = {pair(0, 1, 6000), pair(1, 2, 7500), pair(3, 4, 9000)};
  // Document 1 carries the characters that need escaping in text, and the page names below carry
  // an & that needs it inside href.
  const auto label = [](int32_t d) { return d == 1 ? std::string("Bo <&\"> b") : "Student " + std::to_string(d); };
  // The pair of 3 and 4 has no page: its edge is drawn but links nowhere.
  const auto pageOf = [](size_t p) { return p == 2 ? std::string() : "pair" + std::to_string(p) + ".html?a&b"; };
  const std::string svg = groupsSvg(findGroups(pairs, 5000), pairs, label, pageOf);
  // rfind with position 0 can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(svg.find("Bo <&"), std::string::npos);
  EXPECT_NE(svg.find(">Bo &lt;&amp;&quot;&gt; b</text>"), std::string::npos);
  // Two groups, 0-1-2 and 3-4, give five nodes.
  EXPECT_EQ(occurrences(svg, "<circle "), 5u);
  EXPECT_EQ(occurrences(svg, "<a class=\"edge\" href=\"pair"), 2u);
  EXPECT_NE(svg.find("<a class=\"edge\" href=\"pair1.html?a&amp;b\"><title>0.7500, Bo &lt;&amp;&quot;&gt; b and "
                     "Student 2</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("<g class=\"edge\"><title>0.9000, Student 3 and Student 4</title>"), std::string::npos);
  // The more similar edge is the wider one.
  const std::regex width("<title>0\\.(\\d+),[^\n]*stroke-width=\"([0-9.]+)\"");
  // Keyed by the four digits after the point, so 0.6000 is found under 6000. The pattern does not
  // cross a line end: an edge's title and its stroke-width must stay on one line of the SVG.
  std::map<int, double> widths;
  for (std::sregex_iterator it(svg.begin(), svg.end(), width), end; it != end; ++it) {
    widths[std::stoi((*it)[1])] = std::stod((*it)[2]);
  }
  // Operator [] below would insert a width of 0 for a missing edge, so all three must be present
  // first.
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_LT(widths[6000], widths[7500]);
  EXPECT_LT(widths[7500], widths[9000]);
  EXPECT_EQ(groupsSvg({}, pairs, label, pageOf), "");
}

TEST(Groups, PictureCutsLongLabelsAndLeavesOutGroupsPastItsLimit) {
  std::vector<TPairResult> pairs;
  // Each pair is a group of its own: 0 and 1, 2 and 3, and so on. All are equally similar, so the
  // order is by first member and document 0, with the long name, is among those drawn.
  for (int32_t i = 0; i < 250; ++i) pairs.push_back(pair(2 * i, 2 * i + 1, 6000));
  // A name of 40 two-byte characters is cut between characters, never inside one.
  std::string longName;
  for (int i = 0; i < 40; ++i) longName += "\xC3\xA9";
  const auto label = [&](int32_t d) { return d == 0 ? longName : numbered("S", d); };
  const std::string svg = groupsSvg(findGroups(pairs, 5000), pairs, label, [](size_t) { return std::string(); });
  // 200 groups of two members are drawn, which leaves 50 of the 250 for the note.
  EXPECT_EQ(occurrences(svg, "<circle "), 400u);
  EXPECT_NE(svg.find("50 more groups are not drawn."), std::string::npos);
  std::string shown;
  // The cut counts characters, not bytes: 24 of them take 48 bytes, and an ellipsis follows.
  for (int i = 0; i < 24; ++i) shown += "\xC3\xA9";
  EXPECT_NE(svg.find(">" + shown + "\xE2\x80\xA6</text>"), std::string::npos);
  // The whole name stays in the node's title.
  EXPECT_NE(svg.find("<title>" + longName + "</title>"), std::string::npos);
}

}  // namespace
