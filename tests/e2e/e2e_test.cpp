// Runs the real program on each study folder and compares every file it leaves with the expected
// bytes. TX_PROGRAM (a command prefix) selects another build, e.g. the Windows one under Wine or
// the 32-bit Linux one; TX_E2E_UPDATE=1 writes the actual outputs as expected files, to be checked
// by hand.
//
// A study folder holds:
//   input/     copied into a fresh working folder, where the program runs
//   args       optional; one argument per line (absent: "study.cfg"; empty: no argument)
//   fixtures   optional; lines "SOURCE TARGET": SOURCE below tests/ (the word processors' documents
//              of tests/formats, kept once) copied to TARGET in the working folder
//   needs      optional; programs the study runs beside txcollusion, one per line: the study is
//              skipped where TX_E2E_WITHOUT names one (Debian has no Windows pdftotext)
//   runs       optional; several runs in order, one per line, its arguments separated by blanks;
//              .status then holds a line per run, .stdout and .stderr the runs' in order
//   unchecked  optional; outputs that must be there but whose bytes are not compared (a database)
//   same       optional; lines "A B": every file below A but log.log has the bytes of the file of
//              that name below B (a study against an archive gives what the whole study gives)
//   expected/  every file the working folder must hold afterwards besides the inputs, plus
//              .status (exit status), .stdout and, when anything is expected there, .stderr
// The run log's time stamps and elapsed marks are masked, and "\" reads as "/" in the log and on the
// error stream (where lost outputs are named), so that the same expectations hold for the Linux and
// the Windows build.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "masked_log.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) { return readBytes(path.string()); }

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Relative paths of the regular files below root.
std::set<std::string> filesBelow(const fs::path& root) {
  std::set<std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).generic_string());
  }
  return files;
}

std::string withoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::vector<std::string> linesOf(const fs::path& file) {
  std::vector<std::string> arguments;
  std::string text = readFile(file);
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    arguments.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return arguments;
}

std::vector<std::string> studyArguments(const fs::path& study) {
  if (!fs::exists(study / "args")) return {"study.cfg"};
  return linesOf(study / "args");
}

std::vector<std::string> studyNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(TX_STUDIES_DIR)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Study : public testing::TestWithParam<std::string> {};

TEST_P(Study, LeavesExactlyTheExpectedFiles) {
  const fs::path study = fs::path(TX_STUDIES_DIR) / GetParam();
  TempDir tempDir;
  const fs::path temp = tempDir.str();
  const fs::path work = temp / "work";
  fs::create_directories(work);
  if (fs::exists(study / "needs")) {
    const char* without = std::getenv("TX_E2E_WITHOUT");
    const std::string lacking = " " + std::string(without != nullptr ? without : "") + " ";
    for (const std::string& program : linesOf(study / "needs")) {
      if (!program.empty() && lacking.find(" " + program + " ") != std::string::npos) {
        GTEST_SKIP() << GetParam() << " runs " << program << ", which this platform lacks";
      }
    }
  }
  if (fs::exists(study / "input")) fs::copy(study / "input", work, fs::copy_options::recursive);
  std::map<std::string, fs::path> fixtures;  // working folder file, its source
  if (fs::exists(study / "fixtures")) {
    for (const std::string& line : linesOf(study / "fixtures")) {
      const size_t blank = line.find(' ');
      if (line.empty() || blank == std::string::npos) continue;
      const fs::path source = fs::path(TX_TESTS_DIR) / line.substr(0, blank);
      const fs::path target = work / line.substr(blank + 1);
      fs::create_directories(target.parent_path());
      fs::copy_file(source, target, fs::copy_options::overwrite_existing);
      fixtures[line.substr(blank + 1)] = source;
    }
  }
  const std::set<std::string> inputs = filesBelow(work);

  std::vector<std::vector<std::string>> runs;
  if (fs::exists(study / "runs")) {
    for (const std::string& line : linesOf(study / "runs")) {
      std::vector<std::string> arguments;
      for (size_t start = 0; start < line.size();) {
        const size_t blank = std::min(line.find(' ', start), line.size());
        if (blank > start) arguments.push_back(line.substr(start, blank - start));
        start = blank + 1;
      }
      if (!arguments.empty()) runs.push_back(arguments);
    }
  } else {
    runs.push_back(studyArguments(study));
  }
  const char* program = std::getenv("TX_PROGRAM");
  std::map<std::string, std::string> actual;
  std::string errors;
  for (const std::vector<std::string>& arguments : runs) {
    std::string command = "cd " + shellQuote(work.string()) + " && " +
                          (program != nullptr && *program != '\0' ? std::string(program) : shellQuote(TX_DEFAULT_PROGRAM));
    for (const std::string& argument : arguments) command += " " + shellQuote(argument);
    command += " > " + shellQuote((temp / "stdout").string()) + " 2> " + shellQuote((temp / "stderr").string());
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << command;
    actual[".status"] += std::to_string(WEXITSTATUS(raw)) + "\n";
    actual[".stdout"] += withoutCarriageReturns(readFile(temp / "stdout"));
    errors += withoutCarriageReturns(readFile(temp / "stderr"));
  }
  if (!errors.empty()) actual[".stderr"] = withSlashes(errors);
  for (const std::string& file : filesBelow(work)) {
    if (inputs.count(file) == 0) actual[file] = readFile(work / file);
  }
  if (fs::exists(study / "same")) {
    for (const std::string& line : linesOf(study / "same")) {
      const size_t blank = line.find(' ');
      if (line.empty() || blank == std::string::npos) continue;
      const fs::path from = work / line.substr(0, blank);
      const fs::path to = work / line.substr(blank + 1);
      const std::set<std::string> files = filesBelow(from);
      EXPECT_FALSE(files.empty()) << line;
      for (const std::string& file : files) {
        if (fs::path(file).filename() == "log.log") continue;
        EXPECT_TRUE(fs::exists(to / file)) << line << ": " << file;
        EXPECT_EQ(readFile(from / file), readFile(to / file)) << line << ": " << file;
      }
    }
  }
  if (fs::exists(study / "unchecked")) {
    for (const std::string& file : linesOf(study / "unchecked")) {
      if (file.empty()) continue;
      EXPECT_TRUE(actual.count(file) == 1) << "missing output " << file;
      actual[file] = "(unchecked)\n";
    }
  }
  for (auto& [file, bytes] : actual) {
    if (fs::path(file).filename() == "log.log") bytes = maskedLog(bytes);
  }

  const fs::path expectedDir = study / "expected";
  if (const char* update = std::getenv("TX_E2E_UPDATE"); update != nullptr && std::string(update) == "1") {
    fs::remove_all(expectedDir);
    for (const auto& [file, bytes] : actual) writeFile(expectedDir / file, bytes);
    GTEST_SKIP() << "expected files written for " << GetParam();
  }

  std::set<std::string> expectedFiles = filesBelow(expectedDir);
  for (const auto& [file, bytes] : actual) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(expectedFiles.count(file) == 1) << "unexpected output " << file << ":\n" << bytes;
    EXPECT_EQ(bytes, readFile(expectedDir / file));
    expectedFiles.erase(file);
  }
  for (const std::string& missing : expectedFiles) ADD_FAILURE() << "missing output " << missing;
  // Inputs are never changed by a run.
  for (const std::string& file : inputs) {
    const auto fixture = fixtures.find(file);
    const fs::path source = fixture != fixtures.end() ? fixture->second : study / "input" / file;
    EXPECT_EQ(readFile(work / file), readFile(source)) << "input changed: " << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Studies, Study, testing::ValuesIn(studyNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
