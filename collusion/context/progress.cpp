// Progress display: not drawn yet.
#include "context/progress.h"

void progressStart(const std::string&, int64_t) {}
void progressAdvance(int64_t) {}
void progressEnd() {}
