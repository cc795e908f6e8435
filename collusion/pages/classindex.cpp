// Index pages of the class layout: groups, a page of lean rows sorted in the browser, navigation.
#include "pages/classindex.h"

#include <algorithm>

#include "base/textwriter.h"
#include "pages/assets.h"
#include "pages/groupsvg.h"
#include "pages/html.h"
#include "results/figures.h"

namespace {

// A group's pages listed by name on the index: the strongest first, the rest left to the table.
constexpr size_t kGroupLinks = 50;
// Past this many joining pairs the picture is a tangle that costs the browser seconds to draw.
constexpr size_t kPicturePairs = 3000;

std::string number(size_t value) { return std::to_string(value); }

// Builds the row range and the links to other index pages. page is 0 based while the text counts
// from 1: page 1 of 1225 rows reads 1001 to 1225, the end being capped by rows. Without rows the
// range reads 0 to 0 instead of starting at 1.
std::string navigation(size_t page, const std::vector<std::string>& names, size_t rows) {
  const size_t pages = names.size();
  const size_t first = page * kIndexRowsPerPage + 1;
  const size_t last = std::min(rows, (page + 1) * kIndexRowsPerPage);
  std::string out = "<nav aria-label=\"Pages of pairs\"><span>Pairs " + number(rows == 0 ? 0 : first) + "&ndash;" +
                    number(last) + " of " + number(rows) + "</span>";
  if (pages > 1) {
    if (page > 0) out += " <a href=\"" + names[page - 1] + "\" rel=\"prev\">&larr; Previous</a>";
    // The first, the last and a few around this one.
    size_t previous = pages;
    // previous holds the last page listed, and starts as pages, which no k reaches, to mean none
    // yet.
    for (size_t k = 0; k < pages; ++k) {
      // Adding 3 to k avoids subtracting from an unsigned page, which would wrap on the first
      // three pages. With 20 pages and page 9, this keeps 0, 6 to 12 and 19, shown as 1, 7 to 13
      // and 20.
      if (k != 0 && k + 1 != pages && (k + 3 < page || k > page + 3)) continue;
      if (previous != pages && k > previous + 1) out += " &hellip;";
      previous = k;
      if (k == page) {
        out += " <strong aria-current=\"page\">" + number(k + 1) + "</strong>";
      } else {
        out += " <a href=\"" + names[k] + "\">" + number(k + 1) + "</a>";
      }
    }
    if (page + 1 < pages) out += " <a href=\"" + names[page + 1] + "\" rel=\"next\">Next &rarr;</a>";
  }
  return out + "</nav>\n";
}

// What a page of the index works from.
struct TClassIndex {
  // Both members are references, so an index must not outlive the results and addresses it was
  // made from.
  const TResults& results;
  const std::vector<std::string>& pageOf;  // per pair position, its page's file name; empty without one

  const std::string& name(int32_t document) const {
    return results.documents[static_cast<size_t>(document)].displayName;
  }
};

// Each name sits in its own bdi element, so that a right-to-left name does not reorder the words
// and figures around it.
std::string pairNames(const TClassIndex& index, const TPairResult& pair) {
  return "<bdi>" + htmlName(index.name(pair.first)) + "</bdi> and <bdi>" + htmlName(index.name(pair.second)) + "</bdi>";
}

// Returns the whole section as one string, closing it early when there are no groups. Group
// members are document numbers, while group pairs and the strongest are positions in
// results.pairs, the same positions that pageOf uses.
std::string groupsSection(const TClassIndex& index) {
  const std::vector<TGroup>& groups = index.results.groups;
  const std::span<const TPairResult> pairs = index.results.pairs;
  const int32_t groupMinimum = index.results.notes.groupMinimum;
  std::string out = "<section class=\"groups\" aria-labelledby=\"groups\">\n<h2 id=\"groups\">Groups</h2>\n<p>";
  if (groups.empty()) {
    return out + "No group: no pair reaches a similarity of " + fractionText(groupMinimum) +
           ".</p>\n</section>\n";
  }
  out += number(groups.size()) + (groups.size() == 1 ? " group" : " groups") +
         " of students joined by pairs with a similarity of " + fractionText(groupMinimum) +
         " or more, the most similar first.</p>\n";
  // Summed over all groups, because one picture draws them together and its cost depends on the
  // total.
  size_t joining = 0;
  for (const TGroup& group : groups) joining += group.pairs.size();
  if (joining <= kPicturePairs) {
    const std::string picture = groupsSvg(groups, pairs, [&](int32_t document) { return index.name(document); }, [&](size_t pair) {
      return pair < index.pageOf.size() ? index.pageOf[pair] : std::string();
    });
    // An empty picture leaves no empty frame behind.
    if (!picture.empty()) out += "<div class=\"graph\">" + picture + "</div>\n";
  } else {
    out += "<p>No picture: " + number(joining) + " pairs join these groups, too many to draw legibly.</p>\n";
  }
  out += "<ol>\n";
  for (size_t g = 0; g < groups.size(); ++g) {
    const TGroup& group = groups[g];
    out += "<li id=\"group-" + number(g + 1) + "\"><p><strong>Group " + number(g + 1) + "</strong>, " +
           number(group.members.size()) + " students: ";
    for (size_t m = 0; m < group.members.size(); ++m) {
      out += (m > 0 ? ", <bdi>" : "<bdi>") + htmlName(index.name(group.members[m])) + "</bdi>";
    }
    const TPairResult& strongest = pairs[group.strongest];
    out += ".</p>\n<p>Strongest pair: " + pairNames(index, strongest) + ", " + fractionText(strongest.similarity) +
           ".</p>\n<p>Pairs: ";
    // A copy, since the results are const and their order must stay. The stable sort leaves pairs
    // of equal similarity in the group's own order, so the page comes out the same on each run.
    std::vector<size_t> listed = group.pairs;
    std::stable_sort(listed.begin(), listed.end(),
                     [&](size_t a, size_t b) { return pairs[a].similarity > pairs[b].similarity; });
    // A group of 120 pairs lists 50 here and ends with "and 70 more in the table".
    const size_t shown = std::min(listed.size(), kGroupLinks);
    for (size_t k = 0; k < shown; ++k) {
      const TPairResult& pair = pairs[listed[k]];
      const std::string text = pairNames(index, pair) + " (" + fractionText(pair.similarity) + ")";
      out += k > 0 ? "; " : "";
      // pageOf needs an entry for each grouped pair, if only an empty one, which lists the pair
      // without a link.
      const std::string& page = index.pageOf[listed[k]];
      out += page.empty() ? text + ", no page" : "<a href=\"" + page + "\">" + text + "</a>";
    }
    if (listed.size() > shown) out += "; and " + number(listed.size() - shown) + " more in the table";
    out += ".</p></li>\n";
  }
  return out + "</ol>\n</section>\n";
}

}  // namespace

// Rounds up: 1000 rows fill one page and 1225 need (1225 + 999) / 1000 = 2. Zero rows would give
// 0, so that case is set apart to keep an index page to open.
size_t indexPageCount(size_t rows) { return rows == 0 ? 1 : (rows + kIndexRowsPerPage - 1) / kIndexRowsPerPage; }

// The usual name only: the file may be claimed under another, so links between pages use pageNames
// instead.
std::string indexPageName(size_t page) { return page == 0 ? "index.html" : "index-" + number(page + 1) + ".html"; }

// Builds the page as text and hands it to the writer in pieces. pageOf and results.reported are
// indexed by pair position, not by rank, and pageNames needs an entry for each index page.
bool writeClassIndexPage(const std::string& path, size_t page, const std::vector<std::string>& pageNames,
                         const TResults& results, const std::vector<std::string>& pageOf) {
  TTextWriter writer;
  if (!writer.open(path)) return false;
  const TClassIndex index{results, pageOf};
  const std::span<const TPairResult> pairs = results.pairs;
  const std::vector<size_t>& order = results.order;
  size_t withoutPage = 0;
  size_t lost = 0;
  // Counts over the whole ranking, not this page's rows, so the index pages agree on the figures.
  // An unreported pair counts only as lost, even though its page is empty too.
  for (const size_t pair : order) {
    lost += results.reported[pair] ? 0 : 1;
    withoutPage += pageOf[pair].empty() && results.reported[pair] ? 1 : 0;
  }
  std::string out = std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n") +
                    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Compared pairs" +
                    (page > 0 ? ", page " + number(page + 1) : "") + "</title>\n<style>" + kClassIndexStyle +
                    "</style>\n</head>\n<body>\n<main>\n<h1>Compared pairs</h1>\n<p>" + number(order.size()) +
                    " pairs, most similar first. " + number(withoutPage) + " pairs with a similarity below " +
                    fractionText(results.notes.pageMinimum) + " have no page.";
  if (lost > 0) out += " " + number(lost) + " pairs have no report: their files could not be written (see the run's log).";
  out += "</p>\n";
  if (page == 0) out += groupsSection(index);
  // Made once and used both above and below the table.
  const std::string nav = navigation(page, pageNames, order.size());
  out += "<h2>Pairs</h2>\n<p>Share of first: the part of the first document's wording that the second holds too; "
         "share of second, the other way round. Click a column heading to sort the pairs on this page by it; the " +
         std::string(pageNames.size() > 1 ? "pages keep the ranking by similarity" : "ranking comes back by Rank") +
         ".</p>\n" + nav +
         "<table>\n<thead><tr>"
         "<th data-num aria-sort=\"descending\"><button type=\"button\">Rank</button></th>"
         "<th><button type=\"button\">First document</button></th>"
         "<th><button type=\"button\">Second document</button></th>"
         "<th data-num><button type=\"button\">Similarity</button></th>"
         "<th data-num><button type=\"button\" title=\"The share of the first document's chunks that the second also "
         "holds\">Share of first</button></th>"
         "<th data-num><button type=\"button\" title=\"The share of the second document's chunks that the first also "
         "holds\">Share of second</button></th>"
         "<th data-num><button type=\"button\">Shared chunks</button></th>"
         "<th>Page</th></tr></thead>\n<tbody>\n";
  const size_t end = std::min(order.size(), (page + 1) * kIndexRowsPerPage);
  // Ranks run on across pages: the first row of page 1 has rank 1000 here and shows 1001. A page
  // past the end gets no rows, as its start is not below end.
  for (size_t rank = page * kIndexRowsPerPage; rank < end; ++rank) {
    // Turns the rank into the pair's position, which the lookups below need.
    const size_t at = order[rank];
    const TPairResult& pair = pairs[at];
    // Similarity is held in ten-thousandths, so dividing by 100 gives the bar's width in whole
    // percent: 9876 draws 98%. The two shares divide the same common count by each side's own
    // chunks, so they differ when the documents' chunk counts do.
    out += "<tr><td class=\"n\">" + number(rank + 1) + "</td><td>" + htmlName(index.name(pair.first)) + "</td><td>" +
           htmlName(index.name(pair.second)) + "</td><td class=\"n\"><span class=\"bar\"><i style=\"width:" +
           number(static_cast<size_t>(pair.similarity) / 100) + "%\"></i></span>" + fractionText(pair.similarity) +
           "</td><td class=\"n\">" + fractionText(containment(pair.common, pair.chunks1)) + "</td><td class=\"n\">" +
           fractionText(containment(pair.common, pair.chunks2)) + "</td><td class=\"n\">" +
           std::to_string(pair.common) + "</td><td>";
    if (!pageOf[at].empty()) out += "<a href=\"" + pageOf[at] + "\">Side by side</a>";
    // Tells a pair whose report failed from one that merely has no page, whose cell stays blank.
    if (!results.reported[at]) out += "Not written";
    out += "</td></tr>\n";
    // Hands over what has gathered once it reaches 64 KiB, so memory stays small however long the
    // names are. The check follows a finished row, and what remains after the last row goes out
    // with the page's end.
    if (out.size() >= 65536) {
      writer.write(out);
      out.clear();
    }
  }
  out += "</tbody>\n</table>\n" + nav + "</main>\n<script>" + kClassIndexScript + "</script>\n</body>\n</html>\n";
  writer.write(out);
  // Success is known only once the file is closed, so the result comes from here.
  return writer.close();
}
