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
