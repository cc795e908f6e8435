// The phases of a study in one process.
#include "run/phases.h"

std::vector<const TDocument*> documentsOf(const TFiles& files) {
  std::vector<const TDocument*> documents;
  for (int i = 0; i < files.size(); ++i) {
    if (!files.document(i)->isTemplate()) documents.push_back(files.document(i));
  }
  return documents;
}

// One process has logged and dropped documents in files itself, so before and opening go unused
// and only what files still holds is counted: two documents and one template give {2, 1}.
TLeft TLocalPhases::gathered(TFiles& files, const std::vector<const TDocument*>&, const std::string&) {
  TLeft left;
  for (int i = 0; i < files.size(); ++i) ++(files.document(i)->isTemplate() ? left.templates : left.documents);
  return left;
}

TNumbered TLocalPhases::number(TChunkSets sets, std::vector<TChunkSet> templates) {
  TNumbered numbered;
  numbered.sets = std::move(sets);
  numbered.templatesRead = !templates.empty();
  if (!config.archive.empty()) {
    // The lists are joined as they come, so a chunk found in two templates is in templateIds
    // twice.
    for (const TChunkSet& set : templates) numbered.templateIds.insert(numbered.templateIds.end(), set.ids.begin(), set.ids.end());
  }
  // Without templates or a share nothing is left out, and a large study pays nothing for it.
  if (templates.empty() && config.maxDocumentShare <= 0) return numbered;
  // Reads numbered.sets, since sets was moved from above, and runs before leaveOut so that the
  // choice rests on the sets still whole.
  numbered.leftOut = findLeftOut(numbered.sets, templates, config.maxDocumentShare);
  leaveOut(numbered.sets, numbered.leftOut, config.threads);
  return numbered;
}

TFoundPairs TLocalPhases::compare(const TFiles& files, const TChunkSets& sets) {
  TCompareGrams comparing;
  comparing.configure(config);
  TFoundPairs found;
  found.comparison = comparing.compareAll(files, sets);
  return found;
}
