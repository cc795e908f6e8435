// The pages' style sheets and scripts: the files in pages/assets, embedded at build time by
// cmake/embed_assets.cmake, each its file's bytes without the file's last line end.
#pragma once

extern const char kPageStyle[];          // page.css: a pair side by side, in both layouts
extern const char kPrintStyle[];         // print.css: the class layout's pair on paper
extern const char kPageScript[];         // page.js: a passage clicked scrolls to its counterpart
extern const char kIndexStyle[];         // index.css: the index of the page-per-pair layout
extern const char kIndexScript[];        // index.js: its table sorted by a column
extern const char kClassIndexStyle[];    // class-index.css: the class layout's index pages
extern const char kClassIndexScript[];   // class-index.js: a page's rows sorted by a column
extern const char kClassViewerScript[];  // class-viewer.js: pair.html filled from text-N.js and marks-N.js
extern const char kGroupsStyle[];        // groups.css: the picture of the groups
