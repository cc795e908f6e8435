// The splash progress rules: a bar that creeps by random steps, slows after two thirds of its
// frame and stops ten pixels short of the end. Pure functions, apart from RandomBetween.
#pragma once

// A uniformly drawn integer from low to high, both included, from the C run time's generator
// (seeded once at program start). Returns low when high < low.
int RandomBetween(int low, int high);

// Largest step for a bar of barWidth in a frame of frameWidth: 6 below two thirds, else 3.
int LargestStep(int frameWidth, int barWidth);

// Width after a step of step pixels: never past frameWidth - 10.
int SteppedWidth(int frameWidth, int barWidth, int step);

// The bar as a whole percentage of the frame, truncated; 0 for a frame without width.
int ProgressPercent(int frameWidth, int barWidth);
