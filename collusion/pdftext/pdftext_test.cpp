// pdftotext's output made into lines, and programs run: pdftotext itself on
// a PDF written here by hand, and on POSIX fake programs (shell scripts) that hang, flood, fail or
// write untidy text.
#include "pdftext/pdftext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "temp_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#endif

namespace {

using TClock = std::chrono::steady_clock;

// The UTF-8 form of U+FFFD, which pdfLines writes once for each byte it cannot read as part of a
// character, so a cut character of two bytes gives two of them.
const std::string kReplacement = "\xEF\xBF\xBD";

// The output is a std::string and not a char pointer, so that a row can hold a zero byte.
struct TLinesCase {
  const char* name;
  std::string output;
  std::string text;
};

TEST(PdfLines, MakesALinePerParagraph) {
  // The row with control characters gives its length, 12, as a zero byte inside the literal would
  // otherwise end the string. Literals are split after some \x escapes because a following "b" or
  // "d" would be read as another hex digit. In "one\rtwo\r\rthree" the first "\r" ends a line and
  // joins it to "two" with a blank; the third ends an empty line, which closes the paragraph.
  const std::vector<TLinesCase> cases = {
      {"empty", "", ""},
      {"as pdftotext writes it", "Students write\nessays.\n\nSecond one\n\n\fPage two\n\n\f",
       "Students write essays.\nSecond one\nPage two\n"},
      {"no line end at the end", "last words", "last words\n"},
      {"empty lines make no lines", "\n\n\f\f\n", ""},
      {"a line of blanks is empty", "one\n \t \ntwo\n", "one\ntwo\n"},
      {"a form feed ends a paragraph inside a line", "page one\fpage two", "page one\npage two\n"},
      {"CR LF", "one\r\ntwo\r\n\r\nthree\r\n", "one two\nthree\n"},
      {"CR alone, twice an empty line", "one\rtwo\r\rthree", "one two\nthree\n"},
      {"tabs are blanks, blanks stay", "a\tb  c \nd", "a b  c  d\n"},
      {"a hyphen at a line's end stays", "exam-\nple", "exam- ple\n"},
      {"control characters dropped", std::string("a\x01\x1B\x7F" "b\0c\xC2\x85" "d\xC2\x9F", 12), "abcd\n"},
      {"a line of control characters is empty", "one\n\x01\x02\ntwo", "one\ntwo\n"},
      {"UTF-8 kept", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n"},
      {"a stray byte", "a\xFF" "b", "a" + kReplacement + "b\n"},
      {"a cut character, then a line end", "a\xE2\x82\nb", "a" + kReplacement + kReplacement + " b\n"},
      {"overlong", "\xC0\xAF", kReplacement + kReplacement + "\n"},
      {"a surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement + "\n"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement + "\n"},
  };
  for (const TLinesCase& c : cases) {
    EXPECT_EQ(pdfLines(c.output), c.text) << c.name;
  }
}

// A PDF of the given pages, each a content stream drawing with Helvetica in WinAnsiEncoding as
// /F1, the offsets of its cross-reference table counted as it is written.
std::string handMadePdf(const std::vector<std::string>& pages) {
  // The object at index k has the number k + 1: 1 is the catalog, 2 the page tree, 3 the font. The
  // page tree stays empty until the numbers of the pages are known.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  std::string kids;
  for (const std::string& content : pages) {
    // Each page takes two objects, itself and then its content stream, so the first page is 4 with
    // its content in 5, the second 6 with 7.
    const size_t page = objects.size() + 1;
    kids += std::to_string(page) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(page + 1) +
                      " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    // The length counts the content alone, not the line break before "endstream".
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t k = 0; k < objects.size(); ++k) {
    // Taken before the object is written, so that it points at the object's "N 0 obj" line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
  }
  const size_t table = pdf.size();
  // The count takes in entry 0, the head of the list of free objects, which is written here: with
  // two pages there are 7 objects and the line says "0 8".
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const size_t offset : offsets) {
    // A cross-reference entry must be exactly 20 bytes: 10 digits, a blank, 5 digits, a blank,
    // "n", a blank and the line end. The array has one more for the closing zero.
    char entry[21];
    std::snprintf(entry, sizeof(entry), "%010lu 00000 n \n", static_cast<unsigned long>(offset));
    pdf += entry;
  }
  // The number after "startxref" is the offset of the "xref" line, from which a reader finds every
  // object.
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(table) + "\n%%EOF\n";
  return pdf;
}

// For tests that need the real pdftotext. Skipping in SetUp keeps the test body from running, so a
// machine without the program reports them as skipped, not failed.
class PdfToText : public testing::Test {
 protected:
  void SetUp() override {
    program = findPdfToText("");
    if (program.empty()) GTEST_SKIP() << "pdftotext is not installed";
  }

  TempDir dir;
  std::string program;
  std::string text;
  std::string error;
};

TEST_F(PdfToText, GivesTheWordsOfAHandMadeDocument) {
  // Moving 14 units down gives the next line of the same paragraph, while the jump from 700 to 500
  // leaves a gap that pdftotext shows as an empty line. \351 is the single byte for "é" in
  // WinAnsiEncoding; it comes back as two bytes because pdfText asks for UTF-8.
  const std::string pdf = handMadePdf({
      "BT /F1 12 Tf 72 700 Td (Students write essays) Tj 0 -14 Td (about their own caf\351.) Tj ET "
      "BT /F1 12 Tf 72 500 Td (A second paragraph) Tj ET",
      "BT /F1 12 Tf 72 700 Td (Page two words) Tj ET",
  });
  // The second name has blanks, parentheses and a character outside ASCII, and must still reach
  // the program as one argument.
  for (const std::string name : {"essay.pdf", "an essay \xC3\xA9 (1).pdf"}) {
    ASSERT_TRUE(pdfText(program, dir.write(name, pdf), 60, 1 << 20, text, error)) << error;
    EXPECT_EQ(text, "Students write essays about their own caf\xC3\xA9.\nA second paragraph\nPage two words\n") << name;
  }
}

TEST_F(PdfToText, FailsWithItsReasonOnWhatIsNoPdf) {
  // The last file is never written, so pdftotext itself has to report that it cannot open it.
  const std::vector<std::string> files = {dir.write("notes.pdf", "just some notes\n"), dir.write("empty.pdf", ""),
                                          dir.file("missing.pdf")};
  for (const std::string& file : files) {
    EXPECT_FALSE(pdfText(program, file, 60, 1 << 20, text, error));
    EXPECT_EQ(text, "");
    // Only the start is compared, as the words after it are pdftotext's own; the size check below
    // makes sure that some reason follows.
    const std::string status = "pdftotext failed (exit status 1): ";
    EXPECT_EQ(error.substr(0, status.size()), status) << file;
    EXPECT_GT(error.size(), status.size()) << file;
  }
}

TEST(PdfText, FailsWithoutAProgram) {
  TempDir dir;
  const std::string document = dir.write("a.pdf", "%PDF-1.4\n");
  // No program at all, a path where nothing is, and a folder: each is refused by the check that
  // pdfText makes before it starts anything.
  std::vector<std::string> programs = {std::string(), dir.file("missing"), dir.str()};
#ifndef _WIN32
  programs.push_back(document);  // not executable
#endif
  for (const std::string& program : programs) {
    // The old text has to go even when pdfText gives up before running a program.
    std::string text = "left over", error;
    EXPECT_FALSE(pdfText(program, document, 5, 1000, text, error)) << program;
    EXPECT_EQ(text, "");
    EXPECT_EQ(error, "pdftotext not found") << program;
  }
  // Both names contain a separator, so they are tested as they stand and PATH is not searched.
  EXPECT_EQ(findPdfToText(dir.file("missing")), "");
  EXPECT_EQ(findPdfToText(dir.str()), "");
}

#ifdef _WIN32

// Fake programs on Windows: batch files, which CreateProcessW runs with cmd.exe.
class PdfFakeBatch : public testing::Test {
 protected:
  // "@echo off" keeps cmd.exe from writing the commands themselves into the output that is
  // compared.
  std::string batch(const std::string& body) { return dir.write("fake.bat", "@echo off\r\n" + body + "\r\n"); }

  TempDir dir;
  std::string text;
  std::string error;
};

TEST_F(PdfFakeBatch, RunsWithPipesAndALimitInTime) {
  struct TCase {
    std::string body;
    int timeoutSeconds;
    size_t limit;
    std::string text;  // when read
    std::string error;
  };
  // "echo." writes an empty line, which ends the paragraph "one two". In the last row a line is 40
  // digits and CR LF, 42 bytes, so the 120th line brings the output to 5040 bytes, over the limit
  // of 5000, long before the 60 s are up.
  const std::vector<TCase> cases = {
      {"echo one\r\necho two\r\necho.\r\necho three", 60, 1000, "one two\nthree\n", ""},
      {"echo some text\r\necho bad thing 1>&2\r\nexit /b 3", 60, 1000, "",
       "pdftotext failed (exit status 3): bad thing"},
      {":again\r\ngoto again", 1, 1000, "", "pdftotext ran over 1 s"},
      {":again\r\necho 0123456789012345678901234567890123456789\r\ngoto again", 60, 5000, "",
       "the text is larger than 5000 bytes"},
  };
  for (const TCase& c : cases) {
    const TClock::time_point start = TClock::now();
    EXPECT_EQ(pdfText(batch(c.body), "essay.pdf", c.timeoutSeconds, c.limit, text, error), c.error.empty()) << c.body;
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(error, c.error);
    // A wide bound for slow machines; it only has to show that the endless programs were stopped.
    EXPECT_LT(TClock::now() - start, std::chrono::seconds(30)) << c.body;
  }
}

#else

// Fake programs: shell scripts in a folder of their own.
class PdfFakeProgram : public testing::Test {
 protected:
  // The mode is set by chmod, which the umask does not reduce. Passing 0644 gives a script that
  // exists but does not count as a program.
  std::string script(const std::string& name, const std::string& body, mode_t mode = 0755) {
    const std::string path = dir.write(name, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), mode);
    return path;
  }
  // The document need not exist, as it is only handed to the script as an argument. Text and error
  // stay in the fixture for the test to look at.
  bool run(const std::string& body, int timeoutSeconds = 30, size_t limit = 1 << 20,
           const std::string& document = "essay.pdf") {
    return pdfText(script("fake", body), document, timeoutSeconds, limit, text, error);
  }

  TempDir dir;
  std::string text;
  std::string error;
};

// True once process is gone or a zombie, for up to 10 s.
bool ends(pid_t process) {
  for (int look = 0; look < 1000; ++look) {
    // Signal 0 sends nothing and only asks whether the process can be signalled. A zombie still
    // answers, hence the look at its state below.
    if (kill(process, 0) != 0) return true;
    const std::string status = readBytes("/proc/" + std::to_string(process) + "/stat");
    // The command name stands in parentheses and may itself contain ")", so the last one is
    // searched for. In "123 (sleep) Z 1" the text from there starts with ") Z".
    const size_t after = status.rfind(')');
    if (after != std::string::npos && status.compare(after, 3, ") Z") == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(PdfFakeProgram, IsKilledWhenItRunsOver) {
  // In the second case the output ends at once but the program runs on, so the end of the output
  // must not be taken for its end. In the third the script exits with 0 while its child keeps the
  // pipe open. What it wrote, "started", is not returned.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"sleeps", "sleep 1000"},
      {"closes its output and sleeps", "exec >&- 2>&-\nsleep 1000"},
      {"exits, leaving a process that holds its output",
       "sleep 1000 &\necho $! > '" + dir.file("left.pid") + "'\necho started\nexit 0"},
  };
  for (const auto& [name, body] : cases) {
    const TClock::time_point start = TClock::now();
    EXPECT_FALSE(run(body, 1)) << name;
    EXPECT_EQ(error, "pdftotext ran over 1 s") << name;
    EXPECT_EQ(text, "");
    EXPECT_LT(TClock::now() - start, std::chrono::seconds(30)) << name;
  }
  // Killing the program's group kills what it left behind.
  const std::string left = readBytes(dir.file("left.pid"));
  // Checked first, as std::stoi throws on an empty string.
  ASSERT_FALSE(left.empty());
  EXPECT_TRUE(ends(static_cast<pid_t>(std::stoi(left))));
}

TEST_F(PdfFakeProgram, KeepsToTheLimit) {
  struct TCase {
    const char* body;
    size_t limit;
    bool read;
  };
  // The limit itself is allowed: "abcde\n" is 6 bytes and passes at 6. "abcde" without a line end
  // is 5 bytes of output and passes the limit on reading, but pdfLines ends the paragraph with
  // "\n", and the 6 bytes fail the second check in pdfText.
  const std::vector<TCase> cases = {
      {"printf 'abcde\\n'", 6, true},
      {"printf 'abcde\\n'", 5, false},
      {"printf 'abcde'", 5, false},  // its text takes a "\n" more
      {"yes", 1000, false},  // never ends of itself
      {"head -c 300000 /dev/zero | tr '\\0' a", 299999, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(run(c.body, 60, c.limit), c.read) << c.body << " " << error;
    if (!c.read) {
      EXPECT_EQ(error, "the text is larger than " + std::to_string(c.limit) + " bytes") << c.body;
    }
  }
}

TEST_F(PdfFakeProgram, FailsWithItsStatusAndTheLineOfItsErrorsThatSaysWhy) {
  // A reason that is empty after cleaning adds no ": ". In the row with 999 times "x" the first
  // byte of "é" is the 1000th and last one kept; dropCutCharacter removes it, so no U+FFFD follows
  // the "x"s.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"exit 3", "pdftotext failed (exit status 3)"},
      {"echo 'Command Line Error: Incorrect password' >&2\necho second >&2\nexit 1",
       "pdftotext failed (exit status 1): Command Line Error: Incorrect password"},
      {"echo some text\nprintf '\\r\\n  \\tbad\\001 \\377 thing\\r\\nnext' >&2\nexit 99",
       "pdftotext failed (exit status 99)"},  // its first line is empty
      {"printf '  bad\\001\\t\\377 thing \\r\\nnext' >&2\nexit 99",
       "pdftotext failed (exit status 99): bad " + kReplacement + " thing"},
      {"head -c 100000 /dev/zero | tr '\\0' x >&2\nexit 2",
       "pdftotext failed (exit status 2): " + std::string(kPdfErrorKept, 'x')},
      {"head -c " + std::to_string(kPdfErrorKept - 1) + " /dev/zero | tr '\\0' x >&2\nprintf '\\303\\251' >&2\nexit 2",
       "pdftotext failed (exit status 2): " + std::string(kPdfErrorKept - 1, 'x')},  // "é" cut at the end
      {"echo 'Syntax Warning: May not be a PDF file' >&2\necho 'Syntax Error: no trailer' >&2\nexit 1",
       "pdftotext failed (exit status 1): Syntax Error: no trailer"},  // the error, not the warning before it
      {"echo words\nkill -9 $$", "pdftotext failed (signal 9)"},
  };
  for (const auto& [body, reason] : cases) {
    EXPECT_FALSE(run(body)) << body;
    EXPECT_EQ(error, reason);
    EXPECT_EQ(text, "");
  }
}

TEST_F(PdfFakeProgram, ReadsBothOutputsTogether) {
  // More than a pipe holds of each, the error output first: neither side may wait on the other.
  ASSERT_TRUE(run("head -c 1000000 /dev/zero | tr '\\0' e >&2\nhead -c 300000 /dev/zero | tr '\\0' o\n"
                  "head -c 1000000 /dev/zero | tr '\\0' e >&2"))
      << error;
  // The script writes no line end, so the "\n" is the one pdfLines puts after the last paragraph.
  // The error output does not matter at exit status 0.
  EXPECT_EQ(text, std::string(300000, 'o') + "\n");
}

TEST_F(PdfFakeProgram, NormalisesItsText) {
  // The backslashes are doubled so that the shell's printf, not the C++ compiler, turns them into
  // bytes.
  ASSERT_TRUE(run("printf 'one\\r\\ntwo\\r\\n\\r\\nthree\\tfour\\001\\033\\377\\fpage\\r\\ntwo\\n\\n\\f'")) << error;
  EXPECT_EQ(text, "one two\nthree four" + kReplacement + "\npage two\n");
}

TEST_F(PdfFakeProgram, TakesTheDocumentAsAFileName) {
  // Writes each argument followed by an empty line, so that pdfLines makes each one a paragraph
  // and none are joined.
  const std::string echo = "for a in \"$@\"; do printf '%s\\n\\n' \"$a\"; done";
  // Only a "-" at the very start gets "./" before it, so "/abs/-x.pdf" stays as it is. A shell
  // would expand $HOME, split at the blanks and stop at ";" in the third name, so its coming back
  // unchanged shows that none was used.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"-essay.pdf", "./-essay.pdf"},
      {"--help", "./--help"},
      {"my essay \"1\" $HOME;*.pdf", "my essay \"1\" $HOME;*.pdf"},
      {"/abs/-x.pdf", "/abs/-x.pdf"},
  };
  for (const auto& [document, given] : cases) {
    ASSERT_TRUE(run(echo, 30, 1000, document)) << error;
    EXPECT_EQ(text, "-enc\nUTF-8\n" + given + "\n-\n");
  }
}

TEST_F(PdfFakeProgram, InheritsNoDescriptorOfOurs) {
  const std::string marker = dir.write("marker", "");
  // Opened without O_CLOEXEC, so a plain fork and exec would pass it on to the script.
  const int open = ::open(marker.c_str(), O_RDONLY);  // as a library might, inheritable
  ASSERT_GE(open, 0);
  // The result is kept instead of asserted here, so that the descriptor is closed before a failure
  // can leave the test. "read" gives 1 at the end of its input, and the loop then names what each
  // descriptor of the script points to.
  const bool ran = run("read line\necho \"read $?\"\necho\nfor f in /proc/$$/fd/*; do readlink \"$f\"; echo; done");
  ::close(open);
  ASSERT_TRUE(ran) << error;
  // 17 is the length of the two lines: 7 bytes for "read 1\n" and 10 for "/dev/null\n", descriptor
  // 0 being listed first.
  EXPECT_EQ(text.substr(0, 17), "read 1\n/dev/null\n");  // its input is empty
  EXPECT_EQ(text.find("marker"), std::string::npos) << text;
}

TEST_F(PdfFakeProgram, IsFoundWhereConfiguredOrOnThePath) {
  const std::string fake = script("mytotext", "exit 0");
  const std::string plain = script("plain", "exit 0", 0644);
  EXPECT_EQ(findPdfToText(fake), fake);
  EXPECT_EQ(findPdfToText(plain), "");

  // On PATH: a folder, a file that cannot run and the current folder ("") do not count.
  dir.write("a/pdftotext/file", "");
  // Stands before the right one on PATH, so the search has to pass over it and go on.
  script("b/pdftotext", "exit 0", 0644);
  const std::string found = script("c/pdftotext", "exit 0");
  script("c/mytotext", "exit 0");
  const char* saved = std::getenv("PATH");
  // Copied, because the pointer from getenv may no longer hold the old value after setenv.
  const std::string before = saved ? saved : "";
  // The leading ":" and the "::" make empty folders. The "/" after the last folder must not be
  // doubled, or the path found would differ from the one script returned.
  setenv("PATH", (":" + dir.file("a") + "::" + dir.file("b") + ":" + dir.file("c") + "/").c_str(), 1);
  const std::string fromPath = findPdfToText("");
  const std::string named = findPdfToText("mytotext");
  const std::string missing = findPdfToText("nototext");
  // Restored before the checks. A PATH that was not set is removed again, as an empty one is not
  // the same.
  if (saved) {
    setenv("PATH", before.c_str(), 1);
  } else {
    unsetenv("PATH");
  }
  EXPECT_EQ(fromPath, found);
  EXPECT_EQ(named, dir.file("c/mytotext"));
  EXPECT_EQ(missing, "");
}

#endif

}  // namespace
