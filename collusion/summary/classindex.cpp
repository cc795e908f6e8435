// Index pages of the class layout: groups, a page of lean rows sorted in the browser, navigation.
#include "summary/classindex.h"

#include <algorithm>

#include "base/textwriter.h"
#include "summary/csv.h"
#include "summary/html.h"

namespace {

// A group's pages listed by name on the index: the strongest first, the rest left to the table.
constexpr size_t kGroupLinks = 50;
// Past this many joining pairs the picture is a tangle that costs the browser seconds to draw.
constexpr size_t kPicturePairs = 3000;

// Goes into the head of each index page, so a page needs no stylesheet beside it. The nth-child(2)
// and nth-child(3) rule lets long document names break at any character; it counts on the column
// order of the table in writeClassIndexPage. The .bar box clips its inner i element, whose width
// each row sets in percent.
const char* const kStyle =
    ":root{color-scheme:light}"
    "body{margin:0;padding:20px 28px;font:15px/1.45 system-ui,-apple-system,'Segoe UI',Roboto,sans-serif;"
    "color:#1d2330;background:#eef0f4}"
    "h1{font-size:22px;margin:0 0 4px}h2{font-size:18px;margin:18px 0 6px}p{margin:4px 0 10px;color:#5b6475}"
    "table{border-collapse:collapse;background:#fff;border:1px solid #d5d9e1;width:100%}"
    "th,td{padding:5px 10px;border-bottom:1px solid #e6e8ee;text-align:left;vertical-align:middle}"
    "th{background:#f7f8fa;font-size:13px}"
    "th button{font:inherit;font-weight:650;border:0;background:none;padding:2px 0;cursor:pointer;color:inherit}"
    "th button:focus{outline:2px solid #1a56db}"
    ".n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}"
    "td:nth-child(2),td:nth-child(3){overflow-wrap:anywhere}"
    ".bar{display:inline-block;vertical-align:middle;width:90px;height:10px;background:#e6e8ee;border-radius:5px;"
    "margin-right:8px;overflow:hidden}"
    ".bar i{display:block;height:100%;background:#d9480f}"
    "tr:hover td{background:#fafbfc}"
    "a{color:#1a56db}"
    "nav{margin:10px 0;display:flex;flex-wrap:wrap;gap:6px 10px;align-items:baseline}"
    "nav strong{padding:0 4px;border-bottom:2px solid #1a56db}"
    ".groups{background:#fff;border:1px solid #d5d9e1;border-radius:8px;padding:4px 18px 10px;margin:14px 0}"
    ".groups ol{padding-left:22px}.groups li{margin:0 0 10px}.groups li p{margin:2px 0;color:inherit}"
    ".graph{overflow:auto;max-height:70vh;margin:8px 0}";

// Sorts the rows of this page by a column; equal values keep the ranking (the first column).
const char* const kScript =
    "(function(){var body=document.querySelector('tbody');if(!body)return;"
    "document.querySelectorAll('th button').forEach(function(b,col){b.addEventListener('click',function(){"
    "var th=b.parentNode,down=th.getAttribute('aria-sort')!=='descending',num=th.hasAttribute('data-num');"
    "document.querySelectorAll('th').forEach(function(h){h.removeAttribute('aria-sort')});"
    "th.setAttribute('aria-sort',down?'descending':'ascending');"
    "var keyed=Array.prototype.map.call(body.rows,function(r){var t=r.cells[col].textContent;"
    "return[num?parseFloat(t):t.toLowerCase(),parseInt(r.cells[0].textContent,10),r];});"
    "keyed.sort(function(x,y){var r=num?x[0]-y[0]:(x[0]<y[0]?-1:x[0]>y[0]?1:0);"
    "if(r===0)return x[1]-y[1];return down?-r:r;});"
    "var rows=document.createDocumentFragment();keyed.forEach(function(k){rows.appendChild(k[2])});"
    "body.appendChild(rows);});});})();";

std::string number(size_t value) { return std::to_string(value); }

// The links above and below the table. page is 0 based and must be below names.size(), while the
// text counts from 1: page 1 of 1500 rows reads "Pairs 1001-1500 of 1500". With no rows, both ends
// read 0.
std::string navigation(size_t page, const std::vector<std::string>& names, size_t rows) {
  const size_t pages = names.size();
  const size_t first = page * kIndexRowsPerPage + 1;
  const size_t last = std::min(rows, (page + 1) * kIndexRowsPerPage);
  std::string out = "<nav aria-label=\"Pages of pairs\"><span>Pairs " + number(rows == 0 ? 0 : first) + "&ndash;" +
                    number(last) + " of " + number(rows) + "</span>";
  if (pages > 1) {
    // The size check around this block leaves out all links when there is one page; this test
    // keeps page - 1 from wrapping below zero.
    if (page > 0) out += " <a href=\"" + names[page - 1] + "\" rel=\"prev\">&larr; Previous</a>";
    // The first, the last and a few around this one.
    size_t previous = pages;
    for (size_t k = 0; k < pages; ++k) {
      // Keeps the first page, the last page and three on each side of the current one. With 20
      // pages and page = 10, the numbers shown are 1, 8 to 14 and 20. Writing k + 3 < page rather
      // than k < page - 3 avoids unsigned wrap-around on the first pages.
      if (k != 0 && k + 1 != pages && (k + 3 < page || k > page + 3)) continue;
      // previous is the last number written, or pages before the first one. A jump of more than
      // one since then gets an ellipsis: from k = 0 to k = 7 in the example above.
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

// Each name sits in its own bdi element, so a right-to-left name cannot reorder the words and
// numbers around it. htmlName makes the plain text from index.name fit for HTML.
std::string pairNames(const TClassIndex& index, const TPairResult& pair) {
  return "<bdi>" + htmlName(index.name(pair.first)) + "</bdi> and <bdi>" + htmlName(index.name(pair.second)) + "</bdi>";
}

// The groups part of the first page: a count, the picture when it is small enough, then one list
// entry per group. index.groups and index.pairs must both be set, and the pair positions stored in
// the groups must refer to that same pairs vector.
std::string groupsSection(const TClassIndex& index) {
  const std::vector<TGroup>& groups = *index.groups;
  const std::vector<TPairResult>& pairs = *index.pairs;
  std::string out = "<section class=\"groups\" aria-labelledby=\"groups\">\n<h2 id=\"groups\">Groups</h2>\n<p>";
  // With no group the section is closed here, so the page has neither a picture nor an empty list.
  if (groups.empty()) {
    return out + "No group: no pair reaches a similarity of " + fractionText(index.groupMinimum) +
           ".</p>\n</section>\n";
  }
  out += number(groups.size()) + (groups.size() == 1 ? " group" : " groups") +
         " of students joined by pairs with a similarity of " + fractionText(index.groupMinimum) +
         " or more, the most similar first.</p>\n";
  size_t joining = 0;
  // Counts pairs over all groups, since they share one picture: two groups of 1600 pairs each make
  // 3200 and go past the limit of 3000.
  for (const TGroup& group : groups) joining += group.pairs.size();
  if (joining <= kPicturePairs) {
    // groupsSvg asks for a page by pair position. An empty answer makes it draw the line without a
    // link.
    const std::string picture = groupsSvg(groups, pairs, index.name, [&](size_t pair) {
      return pair < index.pageOf.size() ? index.pageOf[pair] : std::string();
    });
    if (!picture.empty()) out += "<div class=\"graph\">" + picture + "</div>\n";
  } else {
    out += "<p>No picture: " + number(joining) + " pairs join these groups, too many to draw legibly.</p>\n";
  }
  out += "<ol>\n";
  for (size_t g = 0; g < groups.size(); ++g) {
    const TGroup& group = groups[g];
    // The number is the group's place in groups plus one, as in the picture's captions and in
    // groupsCsv, so the three agree as long as they get the same vector in the same order.
    out += "<li id=\"group-" + number(g + 1) + "\"><p><strong>Group " + number(g + 1) + "</strong>, " +
           number(group.members.size()) + " students: ";
    for (size_t m = 0; m < group.members.size(); ++m) {
      out += (m > 0 ? ", <bdi>" : "<bdi>") + htmlName(index.name(group.members[m])) + "</bdi>";
    }
    // strongest is a position in pairs, not in group.pairs. findGroups keeps the first position
    // among equal similarities, so this is also the first pair of the sorted list below.
    const TPairResult& strongest = pairs[group.strongest];
    out += ".</p>\n<p>Strongest pair: " + pairNames(index, strongest) + ", " + fractionText(strongest.similarity) +
           ".</p>\n<p>Pairs: ";
    // Sorts a copy, as the groups are only read here and their own lists stay in pair order. The
    // stable sort keeps that order among equal similarities.
    std::vector<size_t> listed = group.pairs;
    std::stable_sort(listed.begin(), listed.end(),
                     [&](size_t a, size_t b) { return pairs[a].similarity > pairs[b].similarity; });
    const size_t shown = std::min(listed.size(), kGroupLinks);
    for (size_t k = 0; k < shown; ++k) {
      const TPairResult& pair = pairs[listed[k]];
      const std::string text = pairNames(index, pair) + " (" + fractionText(pair.similarity) + ")";
      out += k > 0 ? "; " : "";
      const std::string& page = index.pageOf[listed[k]];
      // A pair without a page is still named, so the list shows why the group holds together.
      out += page.empty() ? text + ", no page" : "<a href=\"" + page + "\">" + text + "</a>";
    }
    // A group of 53 pairs lists 50 and ends with "and 3 more in the table".
    if (listed.size() > shown) out += "; and " + number(listed.size() - shown) + " more in the table";
    out += ".</p></li>\n";
  }
  return out + "</ol>\n</section>\n";
}

}  // namespace

// Rounds up: 1000 rows give 1 page and 1001 give 2. No rows still give one page, so index.html has
// something to show.
size_t indexPageCount(size_t rows) { return rows == 0 ? 1 : (rows + kIndexRowsPerPage - 1) / kIndexRowsPerPage; }

// The first page has no number in its name; after it, the name carries the number readers see, so
// page 1 is index-2.html.
std::string indexPageName(size_t page) { return page == 0 ? "index.html" : "index-" + number(page + 1) + ".html"; }

// Builds the page in one string from the head, the groups, the navigation and this page's slice of
// the ranking. Each position in index.order must be valid in pairs, pageOf and lost, which are
// indexed without a check. pageNames needs an entry for each index page, as navigation links by
// position in it.
bool writeClassIndexPage(const std::string& path, size_t page, const std::vector<std::string>& pageNames,
                         const TClassIndex& index) {
  TTextWriter writer;
  if (!writer.open(path)) return false;
  const std::vector<TPairResult>& pairs = *index.pairs;
  size_t withoutPage = 0;
  size_t lost = 0;
  // Goes through the whole ranking, not just this page, so every index page states the same
  // totals. A lost pair counts only as lost, which keeps it out of the number explained by a low
  // similarity.
  for (const size_t pair : index.order) {
    lost += index.lost[pair] ? 1 : 0;
    withoutPage += index.pageOf[pair].empty() && !index.lost[pair] ? 1 : 0;
  }
  std::string out = std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n") +
                    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Compared pairs" +
                    (page > 0 ? ", page " + number(page + 1) : "") + "</title>\n<style>" + kStyle +
                    "</style>\n</head>\n<body>\n<main>\n<h1>Compared pairs</h1>\n<p>" + number(index.order.size()) +
                    " pairs, most similar first. " + number(withoutPage) + " pairs with a similarity below " +
                    fractionText(index.pageMinimum) + " have no page.";
  if (lost > 0) out += " " + number(lost) + " pairs have no report: their files could not be written (see the run's log).";
  out += "</p>\n";
  // index.groups may be null, and then the section is left out; an empty vector gives the "No
  // group" sentence instead.
  if (page == 0 && index.groups != nullptr) out += groupsSection(index);
  // Built once and used both above and below the table.
  const std::string nav = navigation(page, pageNames, index.order.size());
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
  // The last page may be short: with 2500 rows, page 2 covers ranks 2000 to 2499, shown as 2001 to
  // 2500. A page past the end gets an empty table.
  const size_t end = std::min(index.order.size(), (page + 1) * kIndexRowsPerPage);
  for (size_t rank = page * kIndexRowsPerPage; rank < end; ++rank) {
    // rank is the place in the ranking and at the pair's position; pageOf and lost go by position,
    // so they take at.
    const size_t at = index.order[rank];
    const TPairResult& pair = pairs[at];
    out += "<tr><td class=\"n\">" + number(rank + 1) + "</td><td>" + htmlName(index.name(pair.first)) + "</td><td>" +
           htmlName(index.name(pair.second)) + "</td><td class=\"n\"><span class=\"bar\"><i style=\"width:" +
           number(static_cast<size_t>(pair.similarity) / 100) + "%\"></i></span>" + fractionText(pair.similarity) +
           "</td><td class=\"n\">" + fractionText(containment(pair.common, pair.chunks1)) + "</td><td class=\"n\">" +
           fractionText(containment(pair.common, pair.chunks2)) + "</td><td class=\"n\">" +
           std::to_string(pair.common) + "</td><td>";
    if (!index.pageOf[at].empty()) out += "<a href=\"" + index.pageOf[at] + "\">Side by side</a>";
    if (index.lost[at]) out += "Not written";
    out += "</td></tr>\n";
    // Passes the text on in pieces of about 64 KB, so that the string does not grow with all the
    // rows of the page. What is left goes out with the footer.
    if (out.size() >= 65536) {
      writer.write(out);
      out.clear();
    }
  }
  out += "</tbody>\n</table>\n" + nav + "</main>\n<script>" + kScript + "</script>\n</body>\n</html>\n";
  writer.write(out);
  return writer.close();
}
