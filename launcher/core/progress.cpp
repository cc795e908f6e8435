// The splash progress rules.
#include "progress.h"

#include <algorithm>
#include <cstdlib>

int RandomBetween(int low, int high) {
  if (high <= low) return low;
  // Both ends can be drawn: for 1 to 6 the remainder runs from 0 to 5.
  return low + std::rand() % (high - low + 1);
}

int LargestStep(int frameWidth, int barWidth) {
  const int twoThirds = frameWidth * 2 / 3;
  return barWidth < twoThirds ? 6 : 3;
}

int SteppedWidth(int frameWidth, int barWidth, int step) {
  // A bar already past the limit is pulled back: 200 in a frame of 200 becomes 190.
  return std::min(barWidth + step, frameWidth - 10);
}

int ProgressPercent(int frameWidth, int barWidth) {
  if (frameWidth <= 0) return 0;
  return barWidth * 100 / frameWidth;
}
