// The run log's mask, in C++ (masked_log.h) and in the shell (scripts/test_lib.sh): both give the
// same text for every case, so that a log compared by a C++ test and by a script agree.
#include "masked_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "temp_dir.h"

namespace {

// One row drives both tests: log goes through maskedLog in one and through shellMasked in the
// other, and both results must equal want byte for byte, "\r\n" included. A new row therefore
// binds both maskers at once.
struct Case {
  const char* name;
  const char* log;
  const char* want;
};

// The near misses pin the patterns' limits: "[0:00:01.25]" has one hour digit where two or more
// are needed, "y[00:00:01.25]" lacks the blank before the bracket, and "(12)" has two digits where
// the stamp takes one.
const Case kCases[] = {
    {"an entry's time stamp", "(1) 2024-05-01 09:30:00: log_start_collusion \r\n",
     "(1) <stamp>: log_start_collusion \r\n"},
    {"every entry's, at any level", "(1) 2024-05-01 09:30:00: a\r\n(3) 1999-12-31 23:59:59: b\r\n",
     "(1) <stamp>: a\r\n(3) <stamp>: b\r\n"},
    {"an elapsed mark", "(1) 2024-05-01 09:30:01: log_files_loaded  [00:00:01.25]\r\n",
     "(1) <stamp>: log_files_loaded  [<elapsed>]\r\n"},
    {"a mark of more than 99 hours, and two on a line", "x [123:04:05.06] [00:00:00.00]\n",
     "x [<elapsed>] [<elapsed>]\n"},
    {"what only looks like a mark", "x [0:00:01.25] y[00:00:01.25] [00:00:01.2]\n",
     "x [0:00:01.25] y[00:00:01.25] [00:00:01.2]\n"},
    {"a stamp that is not at the start of a line", "text (2) 2024-05-01 09:30:00: more\r\n",
     "text (2) 2024-05-01 09:30:00: more\r\n"},
    {"a level of two digits is not an entry", "(12) 2024-05-01 09:30:00: a\n",
     "(12) 2024-05-01 09:30:00: a\n"},
    {"backslashes read as slashes", "(3) 2024-05-01 09:30:00: warning docs\\a.txt C:\\out\\\r\n",
     "(3) <stamp>: warning docs/a.txt C:/out/\r\n"},
    {"no line end at the end", "(1) 2024-05-01 09:30:00: end", "(1) <stamp>: end"},
};

// The shell helper's output for the log's bytes.
std::string shellMasked(const std::string& log) {
  TempDir dir;
  const std::string file = dir.write("log.log", log);
  // bash -c hands the first word after its script to $0 and the second to $1, so the library is
  // sourced first and masked_log then gets the log's path.
  const std::string command = "bash -c 'source \"$0\" && masked_log \"$1\"' '" TX_TEST_LIB "' '" + file + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "(bash did not start)";
  std::string output;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  // A failure is added to the output so that the comparison with want fails and shows it. The
  // number is the raw wait status: on Linux, exit status 1 reads "(status 256)".
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) output += "(status " + std::to_string(status) + ")";
  return output;
}

TEST(MaskedLog, MasksTimesAndSeparatorsOnly) {
  for (const Case& c : kCases) {
    // Names the row in a failure message, since EXPECT_EQ lets the loop go on to the later rows.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(maskedLog(c.log), c.want);
  }
}

TEST(MaskedLog, TheShellHelperMasksAlike) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shellMasked(c.log), c.want);
  }
}

}  // namespace
