// A one-line progress display per phase on the standard error stream, shown only when that stream
// is a terminal, so that callers and logs stay clean. Safe to advance from several threads.
#pragma once

#include <cstdint>
#include <string>

// Starts a phase of total steps under label ("documents loaded", "pairs compared", ...); a phase
// still running is ended first.
void progressStart(const std::string& label, int64_t total);
// steps more of the current phase are done.
void progressAdvance(int64_t steps = 1);
// Clears the line; nothing happens without a phase.
void progressEnd();

// The line shown: "label: done of total (percent), rate/s, time left" without a line end, for
// elapsedSeconds since the phase started; the rate and time left are left out until they mean
// something (no step done yet, or under a tenth of a second). Drawn with its control characters
// escaped (escapeControls), so that a label cannot drive the terminal.
[[nodiscard]] std::string progressLine(const std::string& label, int64_t done, int64_t total, double elapsedSeconds);

// Where the display goes; the default is the standard error stream when it is a terminal, none
// otherwise. Tests give their own sink (or none) to see what would be drawn.
using TProgressSink = void (*)(const std::string& bytes);
void setProgressSink(TProgressSink sink);
// Restores the default sink.
void resetProgressSink();
