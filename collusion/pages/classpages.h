// The class layout's pages. A class has many pairs to a document, so no text is written twice:
// one page, "pair.html", shows any pair its address names ("pair.html#3-17"), from the two
// documents' text files ("text-3.js": name, notes, text) and the file of the marks of every pair
// of the first ("marks-3.js"); the index comes in pages of rows, the groups first.
#pragma once

#include "pages/pagework.h"
#include "results/results.h"

// Writes the class layout of results into settings.folder: names are claimed as the index pages,
// the page, then each text and marks file as a pair first needs it. Documents are named by
// displayName; passages shorter than results.notes.minPassageWords words and the chunks left out
// are not marked, and neighbouring passages differ in colour. The index's pairs link to the page
// once their marks are written; pairsShown counts those. Written on settings.threads threads with
// the same bytes, warnings and lost outputs as on one.
TPagesWritten writeClassPages(const TResults& results, const TPageSettings& settings);
