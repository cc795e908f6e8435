// Running another program as a separate process: with an argument vector (never a shell), its
// output and error output read together through pipes (so that it never waits on a full pipe we do
// not read), within a time and a size. Each platform has its file (process_posix.cpp,
// process_windows.cpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

using TProcessClock = std::chrono::steady_clock;

enum class TProgramResult { exited, signalled, notFound, notStarted, timedOut, tooLarge, readFailed, lost };

struct TProgramRun {
  TProgramResult result = TProgramResult::notStarted;
  // The exit status, the signal, or the system's error when it could not be started.
  unsigned long code = 0;
  std::string output;  // at most the output limit
  std::string errors;  // at most the errors kept
};

// Runs arguments[0] (a path) with the arguments after it, its input the null device, no handle or
// descriptor of ours but its pipes inherited. Its output is taken up to outputLimit bytes (one more
// is tooLarge), its error output's first errorsKept bytes kept. The program is killed when it runs
// past deadline or writes too much (on POSIX with every process of its group, the group being its
// own), and always waited for.
[[nodiscard]] TProgramRun runProgram(const std::vector<std::string>& arguments, TProcessClock::time_point deadline,
                                     size_t outputLimit, size_t errorsKept);

// True for a name that is a path (it holds a separator: "/", and on Windows "\" or a drive's ":"),
// false for a bare name that is looked for along PATH.
[[nodiscard]] bool isProgramPath(std::string_view name);
// The file name a bare name is looked for under: on Windows ".exe" added when it has no extension.
[[nodiscard]] std::string programFileName(std::string name);
// True when path is a file that can be run (a regular file, executable on POSIX).
[[nodiscard]] bool isProgramFile(const std::string& path);
// The folders of PATH, in order, in the name encoding, empty ones (the current folder) left out.
[[nodiscard]] std::vector<std::string> programFolders();

// One argument for a Windows command line, read back as it is by CommandLineToArgvW and the C
// runtime: as it is when it has no blank, tab, newline or quote and is not empty, else in quotes,
// each quote after a backslash escaped and the backslashes before a quote, or before the closing
// one, doubled.
[[nodiscard]] std::u16string windowsArgument(std::u16string_view argument);

// A Windows command line: the arguments, each as windowsArgument gives it, joined by a blank. The
// first, the program, is read by simpler rules: its quotes only group, which suits a path (it can
// hold no quote).
[[nodiscard]] std::u16string windowsCommandLine(const std::vector<std::u16string>& arguments);

// For the platform files: what is left until deadline in whole milliseconds, rounded up (0 once it
// has passed), and a piece of the program's streams taken into run (false when the output would
// pass its limit).
[[nodiscard]] int millisecondsLeft(TProcessClock::time_point deadline);
[[nodiscard]] bool takeOutput(TProgramRun& run, std::string_view piece, size_t limit);
void takeErrors(TProgramRun& run, std::string_view piece, size_t kept);
