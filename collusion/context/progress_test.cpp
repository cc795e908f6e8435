// Tests of the progress line's text and of when anything is drawn.
#include "context/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Checks the progress line's text from a table of counts and times, then runs whole phases to see
// what is drawn. The drawing tests swap in a sink that appends to a vector, start a phase, advance
// and end it, and restore the default. Sink and phase are process-wide, so a test that sets a sink
// must undo it.
TEST(ProgressLine, ShowsCountsRateAndTimeLeftOnceTheyMeanSomething) {
  struct Case {
    const char* label;
    int64_t done;
    int64_t total;
    double elapsed;
    const char* want;
  };
  // In the third row, 1000 pairs in 2 s give 500/s; the 43850 left take 87.7 s, rounded to 1:28.
  const Case cases[] = {
      {"documents loaded", 0, 300, 0.0, "documents loaded: 0 of 300 (0%)"},
      {"documents loaded", 30, 300, 0.05, "documents loaded: 30 of 300 (10%)"},
      {"pairs compared", 1000, 44850, 2.0, "pairs compared: 1000 of 44850 (2%), 500/s, 1:28 left"},
      {"files written", 3, 10, 2.0, "files written: 3 of 10 (30%), 1.5/s, 0:05 left"},
      {"pairs compared", 1, 100000, 1.0, "pairs compared: 1 of 100000 (0%), 1.0/s, 27:46:39 left"},
      {"done", 10, 10, 4.0, "done: 10 of 10 (100%), 2.5/s"},
      {"unknown total", 7, 0, 1.0, "unknown total: 7, 7.0/s"},
      {"overshoot", 12, 10, 1.0, "overshoot: 12 of 10 (100%), 12.0/s"},
      {"fast", 5000, 10000, 2.0, "fast: 5000 of 10000 (50%), 2500/s, 0:02 left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(progressLine(c.label, c.done, c.total, c.elapsed), c.want);
  }
}

TEST(Progress, NotATerminalPrintsNothing) {
  resetProgressSink();
  // The capture must start before progressStart, which picks the default sink: the captured stream
  // is no terminal, so none is chosen.
  testing::internal::CaptureStderr();
  progressStart("pairs compared", 5);
  for (int i = 0; i < 5; ++i) progressAdvance();
  progressEnd();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A sink is a plain function pointer and cannot capture, so record reaches the test's vector
// through this global.
std::vector<std::string>* drawn = nullptr;
void record(const std::string& bytes) { drawn->push_back(bytes); }

TEST(Progress, DrawsRarelyFromManyThreadsAndClearsItsLine) {
  std::vector<std::string> calls;
  drawn = &calls;
  setProgressSink(&record);
  progressStart("chunks", 40000);
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([] {
      for (int i = 0; i < 10000; ++i) progressAdvance();
    });
  }
  for (std::thread& worker : workers) worker.join();
  progressEnd();
  progressEnd();  // a second end has no phase to clear
  resetProgressSink();
  drawn = nullptr;

  // The first step draws at once; 40000 steps in well under a second draw a few times at most.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_LE(calls.size(), 10u);
  EXPECT_EQ(calls.front().rfind("\rchunks: ", 0), 0u);
  const std::string& clear = calls.back();
  EXPECT_EQ(clear.front(), '\r');
  EXPECT_EQ(clear.back(), '\r');
  // From the second byte on, the first non-blank must be the last byte, the closing CR.
  EXPECT_EQ(clear.find_first_not_of(' ', 1), clear.size() - 1);
}

TEST(Progress, ControlCharactersOfALabelAreDrawnEscaped) {
  std::vector<std::string> calls;
  drawn = &calls;
  setProgressSink(&record);
  progressStart("essay\x1b]0;owned\x07.txt", 2);
  progressAdvance();
  progressEnd();
  resetProgressSink();
  drawn = nullptr;

  ASSERT_GE(calls.size(), 1u);
  // Only the prefix is compared: a rate follows if the step comes 0.1 s or more after the start.
  EXPECT_EQ(calls.front().rfind("\ressay\\x1b]0;owned\\x07.txt: 1 of 2", 0), 0u);
  for (const std::string& bytes : calls) EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
}

}  // namespace
