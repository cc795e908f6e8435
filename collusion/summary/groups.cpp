// Groups of students: connected components of the similar pairs, written as CSV and drawn as SVG.
#include "summary/groups.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "summary/csv.h"
#include "summary/html.h"

namespace {

// Union-find over document indexes, by size with path halving: near-linear in the pairs.
class TUnionFind {
 public:
  explicit TUnionFind(size_t count) : parent_(count), size_(count, 1) {
    std::iota(parent_.begin(), parent_.end(), int32_t{0});
  }
  int32_t find(int32_t at) {
    while (parent_[at] != at) {
      parent_[at] = parent_[parent_[at]];
      at = parent_[at];
    }
    return at;
  }
  void join(int32_t a, int32_t b) {
    a = find(a);
    b = find(b);
    if (a == b) return;
    if (size_[a] < size_[b]) std::swap(a, b);
    parent_[b] = a;
    size_[a] += size_[b];
  }

 private:
  std::vector<int32_t> parent_;
  std::vector<int32_t> size_;
};

// A pair that shares nothing joins nobody, whatever the minimum.
bool joins(const TPairResult& pair, int32_t minimum) { return pair.similarity >= minimum && pair.common > 0; }

// Drawing sizes, in pixels.
constexpr int kMaxGroupsDrawn = 200;
constexpr size_t kMaxEdgesDrawn = 600;  // per group: a larger group shows its most similar pairs
constexpr size_t kLabelCharacters = 24;
constexpr double kCharWidth = 6.6;  // an average character at the labels' 11 px
constexpr int kNodeRadius = 5;
constexpr int kLabelGap = 9;
constexpr size_t kMaxLevelLabels = 12;
constexpr int kCaptionHeight = 22;
constexpr int kCellGap = 28;
constexpr int kRowWidth = 1400;
constexpr double kPi = 3.14159265358979323846;

// tenths as "12.3": the picture is the same whatever the C locale.
std::string tenthsText(long tenths) {
  std::string text = tenths < 0 ? "-" : "";
  const long magnitude = tenths < 0 ? -tenths : tenths;
  text += std::to_string(magnitude / 10);
  text += '.';
  text += std::to_string(magnitude % 10);
  return text;
}

std::string coordinate(double value) { return tenthsText(std::lround(value * 10)); }

// A label as SVG text, cut after kLabelCharacters characters (of UTF-8, or bytes of a one-byte
// encoding) so that names of any length keep the circle readable; its shown length in characters.
std::string shortLabel(const std::string& label, size_t* shown) {
  const bool utf8 = isValidUtf8(label);
  size_t end = 0;
  size_t characters = 0;
  while (end < label.size() && characters < kLabelCharacters) {
    ++end;
    if (utf8) {
      while (end < label.size() && (static_cast<unsigned char>(label[end]) & 0xC0) == 0x80) ++end;
    }
    ++characters;
  }
  std::string out;
  appendHtmlText(out, label, 0, end, utf8);
  if (end < label.size()) {
    out += "\xE2\x80\xA6";
    ++characters;
  }
  *shown = characters;
  return out;
}

struct TNode {
  double x = 0;
  double y = 0;
};

// One group drawn around its own origin, and the box its circle and labels take.
struct TCell {
  std::string body;
  double left = 0, top = 0, right = 0, bottom = 0;
};

TCell drawGroup(const TGroup& group, size_t number, const std::vector<TPairResult>& pairs,
                const std::function<std::string(int32_t)>& label, const std::function<std::string(size_t)>& pageOf) {
  const size_t count = group.members.size();
  // A small group reads best with level labels; a larger one turns them to point away from the
  // centre so that neighbours' labels do not overlap. Either way the circle leaves a label's height
  // between neighbours.
  const bool level = count <= kMaxLevelLabels;
  const double radius = level ? std::max(45.0, 8.5 * static_cast<double>(count))
                              : std::max(100.0, static_cast<double>(count) * 16.0 / (2 * kPi));
  std::vector<TNode> nodes(count);
  TCell cell;
  cell.left = cell.top = -radius - kNodeRadius;
  cell.right = cell.bottom = radius + kNodeRadius;
  std::string nodesText;
  for (size_t i = 0; i < count; ++i) {
    const double angle = 2 * kPi * static_cast<double>(i) / static_cast<double>(count);
    const double c = std::cos(angle), s = std::sin(angle);
    nodes[i] = {radius * c, radius * s};
    const std::string full = label(group.members[i]);
    size_t shown = 0;
    const std::string text = shortLabel(full, &shown);
    const double length = static_cast<double>(shown) * kCharWidth;
    const double lx = (radius + kLabelGap) * c, ly = (radius + kLabelGap) * s;
    std::string placement;
    if (level) {
      // Beside the node on the left and right, centred above or below it at the top and bottom.
      const char* anchor = c > 0.3 ? "start" : c < -0.3 ? "end" : "middle";
      const double from = c > 0.3 ? lx : c < -0.3 ? lx - length : lx - length / 2;
      const double y = c > 0.3 || c < -0.3 ? ly : ly + (s < 0 ? -4 : 4);
      cell.left = std::min(cell.left, from - 4);
      cell.right = std::max(cell.right, from + length + 4);
      cell.top = std::min(cell.top, y - 10);
      cell.bottom = std::max(cell.bottom, y + 10);
      placement = "x=\"" + coordinate(lx) + "\" y=\"" + coordinate(y) + "\" dy=\"0.35em\" text-anchor=\"" + anchor + "\"";
    } else {
      // Those on the left are turned over to read left to right.
      const double reach = radius + kLabelGap + length;
      cell.left = std::min(cell.left, reach * c - 6);
      cell.right = std::max(cell.right, reach * c + 6);
      cell.top = std::min(cell.top, reach * s - 6);
      cell.bottom = std::max(cell.bottom, reach * s + 6);
      const bool leftSide = c < -1e-9;
      const double degrees = angle * 180 / kPi + (leftSide ? 180 : 0);
      placement = "x=\"" + coordinate(lx) + "\" y=\"" + coordinate(ly) + "\" dy=\"0.35em\" text-anchor=\"" +
                  (leftSide ? "end" : "start") + "\" transform=\"rotate(" + coordinate(degrees) + " " +
                  coordinate(lx) + " " + coordinate(ly) + ")\"";
    }
    std::string title;
    appendHtmlText(title, full, 0, full.size(), isValidUtf8(full));
    nodesText += "<g class=\"node\"><title>" + title + "</title><circle cx=\"" + coordinate(nodes[i].x) + "\" cy=\"" +
                 coordinate(nodes[i].y) + "\" r=\"" + std::to_string(kNodeRadius) + "\"/><text " + placement + ">" +
                 text + "</text></g>\n";
  }
  // Most similar pairs drawn last, on top; a very large group keeps only its most similar ones.
  std::vector<size_t> edges = group.pairs;
  std::stable_sort(edges.begin(), edges.end(),
                   [&](size_t a, size_t b) { return pairs[a].similarity > pairs[b].similarity; });
  const size_t drawn = std::min(edges.size(), kMaxEdgesDrawn);
  edges.resize(drawn);
  std::reverse(edges.begin(), edges.end());
  std::string caption = "Group " + std::to_string(number) + ": " + std::to_string(count) + " members, " +
                        std::to_string(group.pairs.size()) + (group.pairs.size() == 1 ? " pair" : " pairs");
  if (drawn < group.pairs.size()) caption += " (the " + std::to_string(drawn) + " most similar drawn)";
  const auto place = [&](int32_t document) {
    return static_cast<size_t>(std::lower_bound(group.members.begin(), group.members.end(), document) -
                               group.members.begin());
  };
  std::string edgesText;
  for (size_t position : edges) {
    const TPairResult& pair = pairs[position];
    const TNode& a = nodes[place(pair.first)];
    const TNode& b = nodes[place(pair.second)];
    const long similarity = std::clamp<long>(pair.similarity, 0, 10000);
    const std::string ends = "x1=\"" + coordinate(a.x) + "\" y1=\"" + coordinate(a.y) + "\" x2=\"" + coordinate(b.x) +
                             "\" y2=\"" + coordinate(b.y) + "\"";
    const std::string first = label(pair.first), second = label(pair.second);
    std::string title = fractionText(pair.similarity) + ", ";
    appendHtmlText(title, first, 0, first.size(), isValidUtf8(first));
    title += " and ";
    appendHtmlText(title, second, 0, second.size(), isValidUtf8(second));
    // Width and darkness both grow with similarity; a wide clear line makes a thin one easy to point at.
    const std::string lines = "<title>" + title + "</title><line class=\"hit\" " + ends + "/><line " + ends +
                              " stroke-width=\"" + tenthsText(10 + similarity * 50 / 10000) +
                              "\" stroke-opacity=\"" + tenthsText(3 + similarity * 7 / 10000) + "\"/>";
    const std::string page = pageOf(position);
    if (page.empty()) {
      edgesText += "<g class=\"edge\">" + lines + "</g>\n";
    } else {
      edgesText += "<a class=\"edge\" href=\"" + htmlName(page) + "\">" + lines + "</a>\n";
    }
  }
  const double captionWidth = static_cast<double>(caption.size()) * 6.4;
  cell.right = std::max(cell.right, cell.left + captionWidth);
  cell.top -= kCaptionHeight;
  cell.body = "<text class=\"caption\" x=\"" + coordinate(cell.left) + "\" y=\"" + coordinate(cell.top + 14) + "\">" +
              caption + "</text>\n" + edgesText + nodesText;
  return cell;
}

}  // namespace

std::vector<TGroup> findGroups(const std::vector<TPairResult>& pairs, int32_t minimum) {
  int32_t documents = 0;
  for (const TPairResult& pair : pairs) {
    if (joins(pair, minimum)) documents = std::max(documents, std::max(pair.first, pair.second) + 1);
  }
  if (documents == 0) return {};
  TUnionFind sets(static_cast<size_t>(documents));
  std::vector<char> joined(static_cast<size_t>(documents), 0);
  for (const TPairResult& pair : pairs) {
    if (!joins(pair, minimum)) continue;
    sets.join(pair.first, pair.second);
    joined[pair.first] = joined[pair.second] = 1;
  }
  std::vector<int32_t> groupOf(static_cast<size_t>(documents), -1);
  std::vector<TGroup> groups;
  // Ascending documents give ascending members.
  for (int32_t document = 0; document < documents; ++document) {
    if (!joined[document]) continue;
    int32_t& group = groupOf[sets.find(document)];
    if (group < 0) {
      group = static_cast<int32_t>(groups.size());
      groups.emplace_back();
    }
    groups[group].members.push_back(document);
  }
  for (size_t position = 0; position < pairs.size(); ++position) {
    if (!joins(pairs[position], minimum)) continue;
    TGroup& group = groups[groupOf[sets.find(pairs[position].first)]];
    if (group.pairs.empty() || pairs[position].similarity > pairs[group.strongest].similarity) {
      group.strongest = position;
    }
    group.pairs.push_back(position);
  }
  std::stable_sort(groups.begin(), groups.end(), [&](const TGroup& a, const TGroup& b) {
    if (pairs[a.strongest].similarity != pairs[b.strongest].similarity) {
      return pairs[a.strongest].similarity > pairs[b.strongest].similarity;
    }
    return a.members.front() < b.members.front();
  });
  return groups;
}

std::string groupsCsv(const std::vector<TGroup>& groups, const std::vector<TPairResult>& pairs,
                      const std::function<std::string(int32_t)>& givenPath,
                      const std::function<std::string(int32_t)>& displayName) {
  std::string out = "group,document,name,partner,similarity\n";
  for (size_t number = 0; number < groups.size(); ++number) {
    const TGroup& group = groups[number];
    // Each member's most similar pair in the group, the first in pair order among equals.
    std::vector<size_t> best(group.members.size(), pairs.size());
    const auto consider = [&](int32_t document, size_t position) {
      const size_t at = static_cast<size_t>(
          std::lower_bound(group.members.begin(), group.members.end(), document) - group.members.begin());
      if (best[at] == pairs.size() || pairs[position].similarity > pairs[best[at]].similarity) best[at] = position;
    };
    for (size_t position : group.pairs) {
      consider(pairs[position].first, position);
      consider(pairs[position].second, position);
    }
    for (size_t at = 0; at < group.members.size(); ++at) {
      const int32_t member = group.members[at];
      out += std::to_string(number + 1) + "," + csvField(givenPath(member)) + "," + csvField(displayName(member)) + ",";
      if (best[at] < pairs.size()) {
        const TPairResult& pair = pairs[best[at]];
        out += csvField(givenPath(pair.first == member ? pair.second : pair.first)) + "," +
               fractionText(pair.similarity);
      } else {
        out += ",";
      }
      out += "\n";
    }
  }
  return out;
}

std::string groupsSvg(const std::vector<TGroup>& groups, const std::vector<TPairResult>& pairs,
                      const std::function<std::string(int32_t)>& label,
                      const std::function<std::string(size_t)>& pageOf) {
  if (groups.empty()) return {};
  const size_t drawn = std::min(groups.size(), static_cast<size_t>(kMaxGroupsDrawn));
  // Cells flow left to right in rows no wider than kRowWidth (a wider cell gets a row of its own).
  std::string cells;
  double x = 0, y = 0, rowHeight = 0, width = 0;
  for (size_t i = 0; i < drawn; ++i) {
    const TCell cell = drawGroup(groups[i], i + 1, pairs, label, pageOf);
    const double cellWidth = cell.right - cell.left, cellHeight = cell.bottom - cell.top;
    if (x > 0 && x + cellWidth > kRowWidth) {
      x = 0;
      y += rowHeight + kCellGap;
      rowHeight = 0;
    }
    cells += "<g transform=\"translate(" + coordinate(x - cell.left) + " " + coordinate(y - cell.top) + ")\">\n" +
             cell.body + "</g>\n";
    x += cellWidth + kCellGap;
    width = std::max(width, x - kCellGap);
    rowHeight = std::max(rowHeight, cellHeight);
  }
  double height = y + rowHeight;
  if (drawn < groups.size()) {
    height += 28;
    const size_t left = groups.size() - drawn;
    cells += "<text class=\"caption\" x=\"0\" y=\"" + coordinate(height - 6) + "\">" + std::to_string(left) +
             (left == 1 ? " more group is" : " more groups are") + " not drawn.</text>\n";
    width = std::max(width, 260.0);
  }
  const std::string w = std::to_string(static_cast<long>(std::ceil(width)) + 2);
  const std::string h = std::to_string(static_cast<long>(std::ceil(height)) + 2);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"groups\" role=\"img\" aria-label=\"Groups of similar "
         "documents\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"-1 -1 " + w + " " + h +
         "\" style=\"max-width:100%;height:auto\" font-family=\"sans-serif\" font-size=\"11\">\n"
         // Inline in a page, the rules apply to the whole page: each is kept to this picture.
         "<style>svg.groups .edge line{stroke:#8b1a1a;stroke-linecap:round}"
         "svg.groups .edge line.hit{stroke:transparent;stroke-width:9}"
         "svg.groups a.edge:hover line:not(.hit),svg.groups a.edge:focus line:not(.hit){stroke:#d4380d}"
         "svg.groups .node circle{fill:#1f4e79;stroke:#fff;stroke-width:1.5}svg.groups .node text{fill:#222}"
         "svg.groups .caption{font-weight:bold;fill:#222}</style>\n" +
         cells + "</svg>\n";
}
