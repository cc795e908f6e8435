// Readable results: not written yet.
#include "summary/summary.h"

bool writeReadableResults(const TConfig&, const TFiles&, const TPreProcDoc&, const std::vector<TPairResult>&) {
  return true;
}
