// Tests of the groups' picture.
#include "pages/groupsvg.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "numbered.h"

namespace {

// A pair of a given similarity sharing something.
TPairResult joiningPair(int32_t first, int32_t second, int32_t similarity) {
  return {first, second, 100, 100, similarity > 0 ? 10 : 0, similarity};
}

size_t occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  // Each search restarts one character past the last hit, so overlapping occurrences count too.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(Groups, PictureEscapesLabelsAndLinksEdgesThatHaveAPage) {
  // The first two pairs share document 1, so they make one group of three and the last pair a
  // group of two: five circles in all. Similarities are in ten-thousandths, so 7500 shows as
  // 0.7500.
  const std::vector<TPairResult> pairs = {joiningPair(0, 1, 6000), joiningPair(1, 2, 7500), joiningPair(3, 4, 9000)};
  const auto label = [](int32_t d) { return d == 1 ? std::string("Bo <&\"> b") : "Student " + std::to_string(d); };
  // The pair of 3 and 4 has no page: its edge is drawn but links nowhere.
  const auto pageOf = [](size_t p) { return p == 2 ? std::string() : "pair" + std::to_string(p) + ".html?a&b"; };
  const std::string svg = groupsSvg(findGroups(pairs, 5000), pairs, label, pageOf);
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(svg.find("Bo <&"), std::string::npos);
  EXPECT_NE(svg.find(">Bo &lt;&amp;&quot;&gt; b</text>"), std::string::npos);
  EXPECT_EQ(occurrences(svg, "<circle "), 5u);
  EXPECT_EQ(occurrences(svg, "<a class=\"edge\" href=\"pair"), 2u);
  // The page name goes through htmlName, so its & must come out as &amp; inside the attribute.
  EXPECT_NE(svg.find("<a class=\"edge\" href=\"pair1.html?a&amp;b\"><title>0.7500, Bo &lt;&amp;&quot;&gt; b and "
                     "Student 2</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("<g class=\"edge\"><title>0.9000, Student 3 and Student 4</title>"), std::string::npos);
  // The more similar edge is the wider one.
  const std::regex width("<title>0\\.(\\d+),[^\n]*stroke-width=\"([0-9.]+)\"");
  std::map<int, double> widths;
  // Each edge is written on a line of its own, so a match that cannot cross a newline pairs a
  // title with its own edge's width. The widths to expect are 4.0, 4.7 and 5.5.
  for (std::sregex_iterator it(svg.begin(), svg.end(), width), end; it != end; ++it) {
    widths[std::stoi((*it)[1])] = std::stod((*it)[2]);
  }
  // This stops the test early: operator[] below would insert a missing width as 0 and compare
  // that.
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_LT(widths[6000], widths[7500]);
  EXPECT_LT(widths[7500], widths[9000]);
  EXPECT_EQ(groupsSvg({}, pairs, label, pageOf), "");
}

TEST(Groups, PictureCutsLongLabelsAndLeavesOutGroupsPastItsLimit) {
  std::vector<TPairResult> pairs;
  // No two pairs share a document, so there are 250 groups of two; with 200 drawn, that gives 400
  // circles and 50 groups in the note.
  for (int32_t i = 0; i < 250; ++i) pairs.push_back(joiningPair(2 * i, 2 * i + 1, 6000));
  // A name of 40 two-byte characters is cut between characters, never inside one.
  std::string longName;
  for (int i = 0; i < 40; ++i) longName += "\xC3\xA9";
  const auto label = [&](int32_t d) { return d == 0 ? longName : numbered("S", d); };
  const std::string svg = groupsSvg(findGroups(pairs, 5000), pairs, label, [](size_t) { return std::string(); });
  EXPECT_EQ(occurrences(svg, "<circle "), 400u);
  EXPECT_NE(svg.find("50 more groups are not drawn."), std::string::npos);
  std::string shown;
  for (int i = 0; i < 24; ++i) shown += "\xC3\xA9";
  // The ellipsis comes on top of the 24 characters kept, which are 48 of the name's 80 bytes.
  EXPECT_NE(svg.find(">" + shown + "\xE2\x80\xA6</text>"), std::string::npos);
  // The whole name stays in the node's title.
  EXPECT_NE(svg.find("<title>" + longName + "</title>"), std::string::npos);
}

}  // namespace
