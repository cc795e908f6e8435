// The writer that never leaves a half-written file under a name.
#include "base/textwriter.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#endif

#include <algorithm>
#include <filesystem>
#include <new>
#include <utility>
#include <vector>

#include "base/fileio.h"
#include "base/filestatus.h"
#include "base/paths.h"
#include "base/reading.h"
#include "temp_dir.h"

TEST(TextWriter, WritesCrLfForEveryLineFeed) {
  TempDir dir;
  TTextWriter writer;
  ASSERT_TRUE(writer.open(dir.file("out.txt")));
  writer.write("a\nb");
  writer.write("\n\nc\r\n");
  ASSERT_TRUE(writer.close());
  EXPECT_EQ(readBytes(dir.file("out.txt")), "a\r\nb\r\n\r\nc\r\r\n");
}

TEST(TextWriter, MissingDirectoryOrAFolderOfThatNameFailsAndIsRecordedOnce) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("taken.voc"));
  TOutputFailures failures;
  TScopedOutputFailures recording(failures);
  TTextWriter writer;
  EXPECT_FALSE(writer.open(dir.file("no/such/dir/out.txt")));
  // A folder under the name is found when the name is given, at the latest.
  if (writer.open(dir.file("taken.voc"))) {
    writer.write("x\n");
    EXPECT_FALSE(writer.close());
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken.voc")));
  EXPECT_FALSE(writer.open(""));
  const std::vector<std::string> want = {dir.file("no/such/dir/out.txt"), dir.file("taken.voc")};
  EXPECT_EQ(failures.paths(), want);
}

namespace {
// Every entry of the folder, as names.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

TEST(TextWriter, TheFinalNameHoldsTheEarlierFileOrTheWholeNewOneNeverAPart) {
  // Failing each call of the writer in turn, over an earlier file and under a new name, with and
  // without unnamed files: the final name holds the earlier file (or nothing) or the whole new
  // one, and no temporary file stays.
  for (const auto& [earlierFile, unnamedFiles] : {std::pair{true, true}, {false, true}, {true, false}, {false, false}}) {
    const bool earlier = earlierFile;  // a lambda captures a variable, not a binding
    SCOPED_TRACE(earlier ? "over an earlier file" : "a new name");
    SCOPED_TRACE(unnamedFiles ? "unnamed files" : "named temporaries");
    TempDir dir;
    const std::string path = dir.file("out.voc");
    const std::string big(300000, 'y');
    const auto prepare = [&] {
      std::filesystem::remove(path);
      if (earlier) dir.write("out.voc", "earlier");
    };
    long calls = 0;
    {
      prepare();
      TFailingFileSystem counting(0, unnamedFiles);
      TScopedOutputFileSystem installed(counting);
      TTextWriter writer;
      ASSERT_TRUE(writer.open(path));
      writer.write(big + "\nz\n");
      ASSERT_TRUE(writer.close());
      calls = counting.calls();
    }
    EXPECT_GE(calls, 5);  // open, writes, flush, close, and a rename or a link
    const std::string whole = big + "\r\nz\r\n";
    for (long n = 1; n <= calls + 1; ++n) {
      SCOPED_TRACE(n);
      prepare();
      TFailingFileSystem failing(n, unnamedFiles);
      TScopedOutputFileSystem installed(failing);
      TOutputFailures failures;
      TScopedOutputFailures recording(failures);
      TTextWriter writer;
      if (writer.open(path)) writer.write(big + "\nz\n");
      const bool ok = writer.close();
      EXPECT_EQ(ok, !failing.failed());
      EXPECT_EQ(failures.empty(), ok);
      if (ok || earlier) {
        EXPECT_EQ(readBytes(path), ok ? whole : "earlier");
        EXPECT_EQ(namesIn(dir.str()), std::vector<std::string>{"out.voc"});
      } else {
        EXPECT_TRUE(namesIn(dir.str()).empty());
      }
    }
  }
}

namespace {

// The system's calls with the names given to new and linked files kept, renames and removals made
// to fail when asked; without unnamedFiles it has none, as Windows.
class TWatchedFileSystem : public TOutputFileSystem {
 public:
  explicit TWatchedFileSystem(bool unnamedFiles) : unnamedFiles(unnamedFiles) {}

  TOutputFile createNew(const std::string& path, bool& exists) override {
    named.push_back(path);
    return TOutputFileSystem::createNew(path, exists);
  }
  TOutputFile openUnnamed(const TOutputFolder& folder, bool& unsupported) override {
    unsupported = !unnamedFiles;
    return unsupported ? kNoOutputFile : TOutputFileSystem::openUnnamed(folder, unsupported);
  }
  TLinkResult link(TOutputFile file, const TOutputFolder& folder, const std::string& name) override {
    named.push_back(folder.path(name));
    return TOutputFileSystem::link(file, folder, name);
  }
  bool rename(const std::string& from, const std::string& to) override {
    return !failRename && TOutputFileSystem::rename(from, to);
  }
  bool remove(const std::string& path) override { return !failRemove && TOutputFileSystem::remove(path); }

  // The temporary names tried, in order.
  std::vector<std::string> temporaries() const {
    std::vector<std::string> found;
    for (const std::string& path : named) {
      if (std::filesystem::path(path).filename().string().rfind("~tx", 0) == 0) found.push_back(path);
    }
    return found;
  }

  bool failRename = false;
  bool failRemove = false;

 private:
  const bool unnamedFiles;
  std::vector<std::string> named;
};

// What building a page does when memory runs out.
void runOutOfMemory() { throw std::bad_alloc(); }

}  // namespace

TEST(TextWriter, AWriterLeftByAnExceptionLeavesTheNameAsItWas) {
  for (const auto& [earlierFile, unnamedFiles] : {std::pair{true, true}, {false, true}, {true, false}, {false, false}}) {
    const bool earlier = earlierFile;  // a lambda captures a variable, not a binding
    SCOPED_TRACE(earlier ? "over an earlier file" : "a new name");
    SCOPED_TRACE(unnamedFiles ? "unnamed files" : "named temporaries");
    TempDir dir;
    const std::string path = dir.file("page.html");
    if (earlier) dir.write("page.html", "earlier");
    TWatchedFileSystem system(unnamedFiles);
    TScopedOutputFileSystem installed(system);
    TOutputFailures failures;
    TScopedOutputFailures recording(failures);
    try {
      TTextWriter writer;
      ASSERT_TRUE(writer.open(path));
      writer.write(std::string(300000, 'x') + "\n");  // more than the writer keeps: bytes reach the file
      runOutOfMemory();
      writer.write("end\n");
      EXPECT_TRUE(writer.close()) << "not reached";
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(namesIn(dir.str()), earlier ? std::vector<std::string>{"page.html"} : std::vector<std::string>{});
    if (earlier) {
      EXPECT_EQ(readBytes(path), "earlier");
    }
    EXPECT_TRUE(failures.empty());  // the exception is what the run reports
  }
}

TEST(TextWriter, AWriterDroppedWithoutCloseIsALostOutputUnlessDiscarded) {
  TempDir dir;
  const std::string path = dir.write("out.voc", "earlier");
  TOutputFailures failures;
  TScopedOutputFailures recording(failures);
  {
    TTextWriter writer;
    ASSERT_TRUE(writer.open(path));
    writer.write("dropped\n");
  }
  EXPECT_EQ(failures.paths(), std::vector<std::string>{path});
  {
    TTextWriter writer;
    ASSERT_TRUE(writer.open(path));
    writer.write("discarded\n");
    writer.discard();
    EXPECT_FALSE(writer.close());  // nothing left to close
  }
  EXPECT_EQ(failures.paths(), std::vector<std::string>{path});
  EXPECT_EQ(readBytes(path), "earlier");
  EXPECT_EQ(namesIn(dir.str()), std::vector<std::string>{"out.voc"});
}

TEST(TextWriter, ATemporaryNameLeftByAKilledRunIsPassedOver) {
  // A run killed while renaming leaves ~tx<pid>-<n>.tmp; a later run with the same process id
  // (containers, CI) counts through the same names.
  for (const bool unnamedFiles : {true, false}) {
    SCOPED_TRACE(unnamedFiles ? "unnamed files" : "named temporaries");
    TempDir dir;
    const std::string path = dir.write("out.voc", "earlier");
    TWatchedFileSystem system(unnamedFiles);
    TScopedOutputFileSystem installed(system);
    {
      TTextWriter writer;
      ASSERT_TRUE(writer.open(path));
      writer.write("first\n");
      ASSERT_TRUE(writer.close());
    }
    ASSERT_EQ(system.temporaries().size(), 1u);
    // This process's next writer would try the next numbers: take them as a killed run would.
    const std::string used = std::filesystem::path(system.temporaries()[0]).filename().string();
    const size_t dash = used.rfind('-');
    const long number = std::stol(used.substr(dash + 1));
    std::vector<std::string> want = {"out.voc"};
    for (long stale = number + 1; stale <= number + 2; ++stale) {
      want.push_back(used.substr(0, dash + 1) + std::to_string(stale) + ".tmp");
      dir.write(want.back(), "stale");
    }
    std::sort(want.begin(), want.end());
    TOutputFailures failures;
    TScopedOutputFailures recording(failures);
    {
      TTextWriter writer;
      ASSERT_TRUE(writer.open(path));
      writer.write("second\n");
      EXPECT_TRUE(writer.close());
    }
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(system.temporaries().size(), 4u);
    EXPECT_EQ(readBytes(path), "second\r\n");
    EXPECT_EQ(namesIn(dir.str()), want);
    for (const std::string& name : want) {
      if (name != "out.voc") {
        EXPECT_EQ(readBytes(dir.file(name)), "stale");
      }
    }
  }
}

TEST(TextWriter, AFailedRenameRemovesTheTemporaryOrNamesIt) {
  for (const auto& [unnamedFiles, removable] : {std::pair{true, true}, {true, false}, {false, true}, {false, false}}) {
    SCOPED_TRACE(unnamedFiles ? "unnamed files" : "named temporaries");
    SCOPED_TRACE(removable ? "removable" : "not removable");
    TempDir dir;
    const std::string path = dir.write("out.voc", "earlier");
    TWatchedFileSystem system(unnamedFiles);
    system.failRename = true;
    system.failRemove = !removable;
    TScopedOutputFileSystem installed(system);
    TOutputFailures failures;
    TScopedOutputFailures recording(failures);
    {
      TTextWriter writer;
      ASSERT_TRUE(writer.open(path));
      writer.write("new\n");
      EXPECT_FALSE(writer.close());
    }
    ASSERT_EQ(system.temporaries().size(), 1u);
    const std::string temporary = system.temporaries()[0];
    EXPECT_EQ(readBytes(path), "earlier");
    if (removable) {
      EXPECT_EQ(failures.paths(), std::vector<std::string>{path});
      EXPECT_EQ(namesIn(dir.str()), std::vector<std::string>{"out.voc"});
    } else {
      // Left behind, but named by the run rather than passed over in silence.
      EXPECT_EQ(failures.paths(), (std::vector<std::string>{path, temporary}));
      EXPECT_TRUE(pathExists(temporary));
    }
  }
}

#ifdef _WIN32
TEST(TextWriter, WindowsDeviceNamesAreWrittenInPlace) {
  TempDir dir;
  for (const std::string& path : {std::string("NUL"), std::string("nul.txt"), dir.file("Nul.csv"), dir.file("NUL")}) {
    SCOPED_TRACE(path);
    TTextWriter writer;
    ASSERT_TRUE(writer.open(path));
    std::string line(100000, 'x');
    line += '\n';
    writer.write(line);
    EXPECT_TRUE(writer.close());
  }
  EXPECT_TRUE(namesIn(dir.str()).empty());
}
#endif

#ifndef _WIN32
TEST(TextWriter, AFifoOrSocketUnderTheNameIsRefusedNeverOpened) {
  for (const bool unnamedFiles : {true, false}) {
    SCOPED_TRACE(unnamedFiles ? "unnamed files" : "named temporaries");
    TempDir dir;
    const std::string fifo = dir.file("fifo.voc");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // With a reader, a writer that opened the FIFO would not wait but leave its bytes there.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string link = dir.file("link.voc");
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    const std::string socketPath = dir.file("socket.voc");
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    TWatchedFileSystem system(unnamedFiles);
    TScopedOutputFileSystem installed(system);
    TOutputFailures failures;
    TScopedOutputFailures recording(failures);
    for (const std::string& path : {fifo, link, socketPath}) {
      SCOPED_TRACE(path);
      TTextWriter writer;
      if (writer.open(path)) {
        writer.write("x\n");
        EXPECT_FALSE(writer.close());
      }
    }
    EXPECT_EQ(failures.paths(), (std::vector<std::string>{fifo, link, socketPath}));
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0);  // no writer ever had it open
    ::close(reader);
    ::close(socket);
    struct stat status {};
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(namesIn(dir.str()), (std::vector<std::string>{"fifo.voc", "link.voc", "socket.voc"}));
  }
}

TEST(TextWriter, ADeviceUnderTheNameIsWrittenToNeverReplaced) {
  // A node of our own like /dev/null, so that a writer that renamed onto it would harm nothing.
  TempDir dir;
  const std::string device = dir.file("null");
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device node here";
  TTextWriter writer;
  ASSERT_TRUE(writer.open(device));
  writer.write(std::string(200000, 'x') + "\n");
  EXPECT_TRUE(writer.close());
  struct stat status {};
  ASSERT_EQ(::stat(device.c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  EXPECT_EQ(namesIn(dir.str()), std::vector<std::string>{"null"});
}

#ifdef __linux__
// A phase's files go to the folder its path named when the folder was opened, not to whatever the
// path is made to name meanwhile (another folder, or a link to one elsewhere).
TEST(TextWriter, AHeldFolderKeepsItsFilesWhenThePathIsRedirected) {
  TempDir dir;
  dir.write("out/.keep", "");
  dir.write("elsewhere/.keep", "");
  const TOutputFolder folder(dir.file("out") + "/", true);
  ASSERT_GE(folder.descriptor(), 0);
  ASSERT_EQ(::rename(dir.file("out").c_str(), dir.file("moved").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), dir.file("out").c_str()), 0);
  TTextWriter writer;
  ASSERT_TRUE(writer.open(folder, "report.txt"));
  writer.write("kept\n");
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(readBytes(dir.file("moved/report.txt")), "kept\r\n");
  EXPECT_EQ(namesIn(dir.file("elsewhere")), std::vector<std::string>{".keep"});
  // By path, as every other writer names its file, the path is followed as it stands.
  TTextWriter byPath;
  ASSERT_TRUE(byPath.open(dir.file("out/page.txt")));
  EXPECT_TRUE(byPath.close());
  EXPECT_TRUE(pathExists(dir.file("elsewhere/page.txt")));
}
#endif
#endif

TEST(TextWriter, TwoWritersOfTheSameNameLeaveOneWholeFile) {
  TempDir dir;
  const std::string path = dir.file("same.voc");
  TTextWriter first;
  TTextWriter second;
  ASSERT_TRUE(first.open(path));
  ASSERT_TRUE(second.open(path));
  first.write(std::string(5000, 'a'));
  second.write(std::string(3000, 'b'));
  ASSERT_TRUE(second.close());
  ASSERT_TRUE(first.close());
  EXPECT_EQ(readBytes(path), std::string(5000, 'a'));
  EXPECT_EQ(namesIn(dir.str()), std::vector<std::string>{"same.voc"});
}

#ifndef _WIN32
TEST(TextWriter, AFileThatCannotBeWrittenCompletelyIsRemoved) {
  // A file size limit makes writes fail part way, as a full disk would.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  TempDir dir;
  TTextWriter writer;
  const bool opened = writer.open(dir.file("big.txt"));
  writer.write(std::string(100000, 'x'));
  const bool closed = writer.close();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(pathExists(dir.file("big.txt")));
}

TEST(TextWriter, ReportsAFullDiskAtClose) {
  if (!pathExists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TTextWriter writer;
  ASSERT_TRUE(writer.open("/dev/full"));
  writer.write(std::string(1 << 16, 'x'));
  EXPECT_FALSE(writer.close());
  EXPECT_TRUE(pathExists("/dev/full"));  // a device is written in place, never replaced
}
#endif
