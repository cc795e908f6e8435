// The pages' style sheets and scripts, each without a last line end.
#pragma once

extern const char kPageStyle[];          // a pair side by side, in both layouts
extern const char kPrintStyle[];         // the class layout's pair on paper
extern const char kPageScript[];         // a passage clicked scrolls to its counterpart
extern const char kIndexStyle[];         // the index of the page-per-pair layout
extern const char kIndexScript[];        // its table sorted by a column
extern const char kClassIndexStyle[];    // the class layout's index pages
extern const char kClassIndexScript[];   // a page's rows sorted by a column
extern const char kClassViewerScript[];  // pair.html filled from text-N.js and marks-N.js
extern const char kGroupsStyle[];        // the picture of the groups
