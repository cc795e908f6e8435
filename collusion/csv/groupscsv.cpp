// Each member of each group with its most similar partner.
#include "csv/groupscsv.h"

#include <algorithm>

#include "csv/csv.h"
#include "results/figures.h"

// Builds one CSV text with a row per group member, in two passes per group: the first goes through
// the group's pairs and notes the best one for both documents, the second writes the rows in
// member order. Without groups the header alone is returned.
std::string groupsCsv(const TResults& results) {
  const std::span<const TPairResult> pairs = results.pairs;
  const auto givenPath = [&](int32_t document) -> const std::string& {
    return results.documents[static_cast<size_t>(document)].givenPath;
  };
  std::string out = "group,document,name,partner,similarity\n";
  for (size_t number = 0; number < results.groups.size(); ++number) {
    const TGroup& group = results.groups[number];
    // Each member's most similar pair in the group, the first in pair order among equals.
    std::vector<size_t> best(group.members.size(), pairs.size());
    const auto consider = [&](int32_t document, size_t position) {
      // The binary search needs group.members in ascending order and the document among them;
      // otherwise at would be wrong or past the end.
      const size_t at = static_cast<size_t>(
          std::lower_bound(group.members.begin(), group.members.end(), document) - group.members.begin());
      // pairs.size() means no pair yet. With 6000 and then 8000 the second replaces the first; a
      // second 6000 would not.
      if (best[at] == pairs.size() || pairs[position].similarity > pairs[best[at]].similarity) best[at] = position;
    };
    for (size_t position : group.pairs) {
      consider(pairs[position].first, position);
      consider(pairs[position].second, position);
    }
    for (size_t at = 0; at < group.members.size(); ++at) {
      const int32_t member = group.members[at];
      out += std::to_string(number + 1) + "," + csvField(givenPath(member)) + "," +
             csvField(results.documents[static_cast<size_t>(member)].displayName) + ",";
      if (best[at] < pairs.size()) {
        const TPairResult& pair = pairs[best[at]];
        out += csvField(givenPath(pair.first == member ? pair.second : pair.first)) + "," +
               fractionText(pair.similarity);
      } else {
        // A member without a pair gets both last columns empty, so the row still has five fields.
        out += ",";
      }
      out += "\n";
    }
  }
  return out;
}
