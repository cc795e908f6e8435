// The groups' picture: each group's members on a circle, its pairs as edges linking to their pages.
#include "pages/groupsvg.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "pages/assets.h"
#include "pages/html.h"
#include "results/figures.h"

namespace {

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

// Member i of count on the circle of radius as a node with its label, the cell grown to hold
// the label; level labels stay horizontal.
std::string drawNode(size_t i, size_t count, double radius, bool level, const std::string& full, TNode& node,
                     TCell& cell) {
  const double angle = 2 * kPi * static_cast<double>(i) / static_cast<double>(count);
  const double c = std::cos(angle), s = std::sin(angle);
  node = {radius * c, radius * s};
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
  return "<g class=\"node\"><title>" + title + "</title><circle cx=\"" + coordinate(node.x) + "\" cy=\"" +
         coordinate(node.y) + "\" r=\"" + std::to_string(kNodeRadius) + "\"/><text " + placement + ">" + text +
         "</text></g>\n";
}

// A pair as an edge between its nodes a and b, a link to page when there is one.
std::string drawEdge(const TPairResult& pair, const TNode& a, const TNode& b, const std::string& first,
                     const std::string& second, const std::string& page) {
  const long similarity = std::clamp<long>(pair.similarity, 0, 10000);
  const std::string ends = "x1=\"" + coordinate(a.x) + "\" y1=\"" + coordinate(a.y) + "\" x2=\"" + coordinate(b.x) +
                           "\" y2=\"" + coordinate(b.y) + "\"";
  std::string title = fractionText(pair.similarity) + ", ";
  appendHtmlText(title, first, 0, first.size(), isValidUtf8(first));
  title += " and ";
  appendHtmlText(title, second, 0, second.size(), isValidUtf8(second));
  // Width and darkness both grow with similarity; a wide clear line makes a thin one easy to point at.
  const std::string lines = "<title>" + title + "</title><line class=\"hit\" " + ends + "/><line " + ends +
                            " stroke-width=\"" + tenthsText(10 + similarity * 50 / 10000) +
                            "\" stroke-opacity=\"" + tenthsText(3 + similarity * 7 / 10000) + "\"/>";
  if (page.empty()) return "<g class=\"edge\">" + lines + "</g>\n";
  return "<a class=\"edge\" href=\"" + htmlName(page) + "\">" + lines + "</a>\n";
}

TCell drawGroup(const TGroup& group, size_t number, std::span<const TPairResult> pairs,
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
    nodesText += drawNode(i, count, radius, level, label(group.members[i]), nodes[i], cell);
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
    edgesText += drawEdge(pair, nodes[place(pair.first)], nodes[place(pair.second)], label(pair.first),
                          label(pair.second), pageOf(position));
  }
  const double captionWidth = static_cast<double>(caption.size()) * 6.4;
  cell.right = std::max(cell.right, cell.left + captionWidth);
  cell.top -= kCaptionHeight;
  cell.body = "<text class=\"caption\" x=\"" + coordinate(cell.left) + "\" y=\"" + coordinate(cell.top + 14) + "\">" +
              caption + "</text>\n" + edgesText + nodesText;
  return cell;
}

}  // namespace

std::string groupsSvg(const std::vector<TGroup>& groups, std::span<const TPairResult> pairs,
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
         "<style>" + kGroupsStyle + "</style>\n" + cells + "</svg>\n";
}
