// pdftotext runs with two pipes, its output and its error output, read together (poll on POSIX,
// overlapped reads of named pipes on Windows) so that it never waits on a full pipe we do not read.
#include "pdftext/pdftext.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/paths.h"
#include "base/text.h"

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;
#endif

namespace {

using TClock = std::chrono::steady_clock;

constexpr size_t kReadSize = 64 * 1024;

// --- Text ------------------------------------------------------------------------------------------

// Drops a UTF-8 character cut short at the end of bytes, where the kept error output ends.
void dropCutCharacter(std::string& bytes) {
  for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const unsigned char c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (length > back) bytes.erase(bytes.size() - back);
    return;
  }
}

// ": " and the first line of pdftotext's error output that says "Error" (its warnings, such as
// "May not be a PDF file", come first), else its first line, clean for a message; nothing when
// empty.
std::string reasonOf(std::string errors) {
  const size_t error = errors.find("Error");
  if (error != std::string::npos) {
    const size_t lineStart = errors.find_last_of("\r\n\f", error);
    errors.erase(0, lineStart == std::string::npos ? 0 : lineStart + 1);
  }
  errors.resize(std::min(errors.find_first_of("\r\n\f"), errors.size()));
  dropCutCharacter(errors);
  const std::string line = trim(pdfLines(errors), " \n");
  if (line.empty()) return line;
  std::string reason = ": ";
  reason += line;
  return reason;
}

// --- Running the program ---------------------------------------------------------------------------

enum class TRunResult { exited, signalled, notFound, notStarted, timedOut, tooLarge, readFailed, lost };

struct TRun {
  TRunResult result = TRunResult::notStarted;
  // The exit status, the signal, or the system's error when it could not be started.
  unsigned long code = 0;
  std::string output;  // at most the limit
  std::string errors;  // at most kPdfErrorKept bytes
};

// For a Windows exit code that is a system status, 0xC0000005 say.
std::string hexadecimal(unsigned long value) {
  char digits[2 * sizeof(value) + 1];
  std::snprintf(digits, sizeof(digits), "%lX", value);
  return digits;
}

// What is left until deadline in whole milliseconds, rounded up; 0 once it has passed.
int millisecondsLeft(TClock::time_point deadline) {
  const int64_t left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left, INT_MAX));
}

// Adds a piece of output to run, false when it takes the output past limit.
bool takeOutput(TRun& run, std::string_view piece, size_t limit) {
  if (piece.size() > limit - run.output.size()) return false;
  run.output.append(piece);
  return true;
}

void takeErrors(TRun& run, std::string_view piece) {
  run.errors.append(piece.substr(0, kPdfErrorKept - run.errors.size()));
}

#ifdef _WIN32

std::u16string utf16Of(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

// A kernel handle closed when it goes.
class THandle {
 public:
  THandle() = default;
  explicit THandle(HANDLE handle) : handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~THandle() { reset(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE get() const { return handle; }
  explicit operator bool() const { return handle != nullptr; }
  void reset(HANDLE other = nullptr) {
    if (handle) CloseHandle(handle);
    handle = other == INVALID_HANDLE_VALUE ? nullptr : other;
  }

 private:
  HANDLE handle = nullptr;
};

// A pipe the program writes and we read with overlapped reads, which anonymous pipes cannot do: a
// named pipe of one instance, its name ours alone. The write end is inheritable.
bool makePipe(THandle& readEnd, THandle& writeEnd) {
  static std::atomic<unsigned long> made{0};
  const std::wstring name = L"\\\\.\\pipe\\txcollusion-pdftext-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++made);
  const DWORD mode = PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE;
  readEnd.reset(CreateNamedPipeW(name.c_str(), mode,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                 kReadSize, kReadSize, 0, nullptr));
  if (!readEnd) return false;
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  writeEnd.reset(CreateFileW(name.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, &inherited, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(writeEnd);
}

// One pipe read a piece at a time, with an event that tells when a read is over.
class TPipeReader {
 public:
  enum class TState { pending, ready, closed, failed };

  explicit TPipeReader(HANDLE pipe) : pipe(pipe), event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    overlapped.hEvent = event.get();
    if (!event) state = TState::failed;
  }
  ~TPipeReader() {
    // The system writes into overlapped and buffer until the read is over, even a cancelled one.
    if (state == TState::pending) {
      DWORD bytes = 0;
      CancelIoEx(pipe, &overlapped);
      GetOverlappedResult(pipe, &overlapped, &bytes, TRUE);
    }
  }
  TPipeReader(const TPipeReader&) = delete;
  TPipeReader& operator=(const TPipeReader&) = delete;

  TState current() const { return state; }
  HANDLE signal() const { return event.get(); }
  std::string_view piece() const { return std::string_view(buffer.data(), got); }

  void start() {
    got = 0;
    if (ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, &overlapped)) {
      collect();  // over at once
      return;
    }
    const DWORD failure = GetLastError();
    state = failure == ERROR_IO_PENDING    ? TState::pending
            : failure == ERROR_BROKEN_PIPE ? TState::closed
                                           : TState::failed;
  }
  // Once the event is set.
  void collect() {
    DWORD bytes = 0;
    if (GetOverlappedResult(pipe, &overlapped, &bytes, FALSE)) {
      got = bytes;
      state = TState::ready;
    } else {
      state = GetLastError() == ERROR_BROKEN_PIPE ? TState::closed : TState::failed;
    }
  }

 private:
  HANDLE pipe;
  THandle event;
  OVERLAPPED overlapped{};
  std::string buffer = std::string(kReadSize, '\0');
  size_t got = 0;
  TState state = TState::ready;  // with nothing got, for the first read to start
};

// The started program, ended by force unless it ended of itself.
class TProcess {
 public:
  explicit TProcess(HANDLE process) : process(process) {}
  ~TProcess() {
    if (!ended) kill();
  }
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  void kill() {
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), 5000);
    ended = true;
  }
  // True, with its exit code, when it ends by deadline.
  bool waitUntil(TClock::time_point deadline, unsigned long& code) {
    const DWORD wait = static_cast<DWORD>(millisecondsLeft(deadline));
    if (WaitForSingleObject(process.get(), wait) != WAIT_OBJECT_0) return false;
    ended = true;
    DWORD exitCode = 0;
    GetExitCodeProcess(process.get(), &exitCode);
    code = exitCode;
    return true;
  }

 private:
  THandle process;
  bool ended = false;
};

// The list of handles a program inherits, none but those given.
class TInheritedHandles {
 public:
  TInheritedHandles(HANDLE* handles, size_t count) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    memory.resize(size);
    list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(memory.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
      list = nullptr;
      return;
    }
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, count * sizeof(HANDLE),
                                   nullptr, nullptr)) {
      DeleteProcThreadAttributeList(list);
      list = nullptr;
    }
  }
  ~TInheritedHandles() {
    if (list) DeleteProcThreadAttributeList(list);
  }
  TInheritedHandles(const TInheritedHandles&) = delete;
  TInheritedHandles& operator=(const TInheritedHandles&) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list; }

 private:
  std::string memory;
  LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
};

TRun runProgram(const std::vector<std::string>& arguments, TClock::time_point deadline, size_t limit) {
  TRun run;
  THandle outRead, outWrite, errorRead, errorWrite;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  THandle nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                          nullptr));
  if (!nul || !makePipe(outRead, outWrite) || !makePipe(errorRead, errorWrite)) {
    run.code = GetLastError();
    return run;
  }
  // Another thread may start a program meanwhile: our child takes these three alone, and other
  // children of ours take none of them, since they too list theirs.
  HANDLE handles[3] = {nul.get(), outWrite.get(), errorWrite.get()};
  TInheritedHandles inherited(handles, 3);
  if (!inherited.get()) {
    run.code = GetLastError();
    return run;
  }
  std::vector<std::u16string> wideArguments;
  for (const std::string& argument : arguments) wideArguments.push_back(utf16Of(systemWideName(argument)));
  const std::u16string line = windowsCommandLine(wideArguments);
  std::wstring commandLine(line.begin(), line.end());  // CreateProcessW may write into it
  const std::wstring application = systemWideName(arguments[0]);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = nul.get();
  startup.StartupInfo.hStdOutput = outWrite.get();
  startup.StartupInfo.hStdError = errorWrite.get();
  startup.lpAttributeList = inherited.get();
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                      EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr, nullptr, &startup.StartupInfo,
                      &started)) {
    run.code = GetLastError();
    if (run.code == ERROR_FILE_NOT_FOUND || run.code == ERROR_PATH_NOT_FOUND) run.result = TRunResult::notFound;
    return run;
  }
  TProcess process(started.hProcess);
  CloseHandle(started.hThread);
  // Only the program holds the write ends now, so its end closes the pipes.
  nul.reset();
  outWrite.reset();
  errorWrite.reset();

  TPipeReader readers[2] = {TPipeReader(outRead.get()), TPipeReader(errorRead.get())};
  auto fail = [&](TRunResult result) {
    process.kill();
    run.result = result;
    return run;
  };
  while (true) {
    HANDLE waits[2];
    TPipeReader* waiting[2];
    DWORD count = 0;
    for (int k = 0; k < 2; ++k) {
      TPipeReader& reader = readers[k];
      while (reader.current() == TPipeReader::TState::ready) {
        if (k == 0 && !takeOutput(run, reader.piece(), limit)) return fail(TRunResult::tooLarge);
        if (k == 1) takeErrors(run, reader.piece());
        reader.start();
      }
      if (reader.current() == TPipeReader::TState::failed) return fail(TRunResult::readFailed);
      if (reader.current() == TPipeReader::TState::pending) {
        waits[count] = reader.signal();
        waiting[count++] = &reader;
      }
    }
    if (count == 0) break;
    const DWORD woken = WaitForMultipleObjects(count, waits, FALSE, static_cast<DWORD>(millisecondsLeft(deadline)));
    if (woken == WAIT_TIMEOUT) return fail(TRunResult::timedOut);
    if (woken >= WAIT_OBJECT_0 + count) return fail(TRunResult::readFailed);
    waiting[woken - WAIT_OBJECT_0]->collect();
  }
  if (!process.waitUntil(deadline, run.code)) return fail(TRunResult::timedOut);
  run.result = TRunResult::exited;
  return run;
}

#else

// A descriptor closed when it goes.
class TDescriptor {
 public:
  TDescriptor() = default;
  ~TDescriptor() { reset(); }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int get() const { return descriptor; }
  void reset(int other = -1) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = other;
  }

 private:
  int descriptor = -1;
};

// A pipe whose ends no program started meanwhile by another thread inherits.
bool makePipe(TDescriptor& readEnd, TDescriptor& writeEnd) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  readEnd.reset(ends[0]);
  writeEnd.reset(ends[1]);
  return true;
}

// How the program is started: its input /dev/null, its output and error output our pipes, no
// other descriptor of ours, its own process group (so that killing it kills what it started), no
// signal blocked and SIGPIPE as by default whatever ours are.
class TSpawnSettings {
 public:
  TSpawnSettings(int output, int errors) {
    if (posix_spawn_file_actions_init(&actions) != 0) return;
    if (posix_spawnattr_init(&attributes) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return;
    }
    made = true;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    ready = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, output, 1) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, errors, 2) == 0 &&
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
            // Our descriptors are opened close-on-exec, but a library's may not be.
            posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
#endif
            posix_spawnattr_setpgroup(&attributes, 0) == 0 && posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
            posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                      POSIX_SPAWN_SETSIGDEF) == 0;
  }
  ~TSpawnSettings() {
    if (!made) return;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  TSpawnSettings(const TSpawnSettings&) = delete;
  TSpawnSettings& operator=(const TSpawnSettings&) = delete;

  bool made = false;
  bool ready = false;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

// The started program, killed with its group unless it ended of itself, and always waited for.
class TChild {
 public:
  explicit TChild(pid_t pid) : pid(pid) {}
  ~TChild() {
    if (pid > 0) kill();
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  void kill() {
    if (pid <= 0) return;
    // The group is the program's own, and its number no other's while the program is not waited for.
    if (::kill(-pid, SIGKILL) != 0) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
  }
  enum class TEnd { ended, running, lost };
  // Whether it ends by deadline, with its status when it does. Its pipes are closed by then, so it
  // is about to end: a short sleep between looks costs little. Lost when the system no longer
  // keeps its status for us (SIGCHLD ignored).
  TEnd waitUntil(TClock::time_point deadline, int& status) {
    auto pause = std::chrono::milliseconds(1);
    while (true) {
      const pid_t ended = ::waitpid(pid, &status, WNOHANG);
      if (ended == pid) {
        pid = -1;
        return TEnd::ended;
      }
      if (ended < 0 && errno != EINTR) {
        pid = -1;
        return TEnd::lost;
      }
      const int left = millisecondsLeft(deadline);
      if (left == 0) return TEnd::running;
      std::this_thread::sleep_for(std::min(pause, std::chrono::milliseconds(left)));
      pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
  }

 private:
  pid_t pid;
};

TRun runProgram(const std::vector<std::string>& arguments, TClock::time_point deadline, size_t limit) {
  TRun run;
  TDescriptor outRead, outWrite, errorRead, errorWrite;
  if (!makePipe(outRead, outWrite) || !makePipe(errorRead, errorWrite)) {
    run.code = static_cast<unsigned long>(errno);
    return run;
  }
  TSpawnSettings settings(outWrite.get(), errorWrite.get());
  if (!settings.ready) return run;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failure = posix_spawn(&pid, argv[0], &settings.actions, &settings.attributes, argv.data(), environ);
  if (failure != 0) {
    run.code = static_cast<unsigned long>(failure);
    if (failure == ENOENT) run.result = TRunResult::notFound;
    return run;
  }
  TChild child(pid);
  // Only the program holds the write ends now, so its end closes the pipes.
  outWrite.reset();
  errorWrite.reset();

  auto fail = [&](TRunResult result) {
    child.kill();
    run.result = result;
    return run;
  };
  pollfd ends[2] = {{outRead.get(), POLLIN, 0}, {errorRead.get(), POLLIN, 0}};
  std::string buffer(kReadSize, '\0');
  while (ends[0].fd >= 0 || ends[1].fd >= 0) {
    const int left = millisecondsLeft(deadline);
    if (left == 0) return fail(TRunResult::timedOut);
    if (::poll(ends, 2, left) < 0) {
      if (errno == EINTR) continue;
      return fail(TRunResult::readFailed);
    }
    for (int k = 0; k < 2; ++k) {
      if (ends[k].fd < 0 || ends[k].revents == 0) continue;
      const ssize_t got = ::read(ends[k].fd, buffer.data(), buffer.size());
      if (got < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return fail(TRunResult::readFailed);
      }
      const std::string_view piece(buffer.data(), static_cast<size_t>(got));
      if (got == 0) {
        ends[k].fd = -1;  // poll passes over it; the descriptor closes when we are done
      } else if (k == 0) {
        if (!takeOutput(run, piece, limit)) return fail(TRunResult::tooLarge);
      } else {
        takeErrors(run, piece);
      }
    }
  }
  int status = 0;
  const TChild::TEnd end = child.waitUntil(deadline, status);
  if (end != TChild::TEnd::ended) return fail(end == TChild::TEnd::lost ? TRunResult::lost : TRunResult::timedOut);
  if (WIFSIGNALED(status)) {
    run.result = TRunResult::signalled;
    run.code = static_cast<unsigned long>(WTERMSIG(status));
  } else {
    run.result = TRunResult::exited;
    run.code = static_cast<unsigned long>(WEXITSTATUS(status));
  }
  return run;
}

#endif

// --- Finding the program ---------------------------------------------------------------------------

bool isProgramFile(const std::string& path) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(systemWideName(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
#else
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
#endif
}

#ifdef _WIN32
constexpr std::string_view kSeparators = "/\\:";
constexpr char kListSeparator = ';';
#else
constexpr std::string_view kSeparators = "/";
constexpr char kListSeparator = ':';
#endif

bool isPathOfFile(const std::string& name) { return name.find_first_of(kSeparators) != std::string::npos; }

// The name looked for in the folders of PATH.
std::string nameOnPath(std::string name) {
#ifdef _WIN32
  if (name.find('.') == std::string::npos) name += ".exe";
#endif
  return name;
}

}  // namespace

std::string pdfToTextNotFound(const std::string& configured) {
  if (isPathOfFile(configured)) {
    return "the PDF-to-text program " + configured + " that pdfToText names does not exist or is not a program";
  }
  return "the PDF-to-text program " + nameOnPath(configured) +
         " that pdfToText names was not found in the folders of PATH";
}

std::string findPdfToText(const std::string& configured) {
  std::string name = configured.empty() ? "pdftotext" : configured;
  if (isPathOfFile(name)) return isProgramFile(name) ? name : std::string();
  name = nameOnPath(name);
#ifdef _WIN32
  // In the name encoding, as every other path is: the narrow environment is the ANSI code page's.
  const wchar_t* wideFolders = _wgetenv(L"PATH");
  const std::string folders = wideFolders ? nameFromSystem(wideFolders, false) : std::string();
#else
  const char* given = std::getenv("PATH");
  const std::string folders = given ? given : "";
#endif
  std::string_view rest = folders;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find(kListSeparator), rest.size());
    std::string folder(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
#ifdef _WIN32
    folder = trim(folder, "\"");  // PATH may quote a folder that holds ';'
#endif
    if (folder.empty()) continue;
    const bool separated = kSeparators.find(folder.back()) != std::string_view::npos;
    const std::string candidate = separated ? folder + name : joinPath(folder, name);
    if (isProgramFile(candidate)) return candidate;
  }
  return std::string();
}

bool pdfText(const std::string& program, const std::string& path, int timeoutSeconds, size_t limit,
             std::string& text, std::string& error) {
  text.clear();
  error.clear();
  // Asked first, as where posix_spawn runs as fork (under qemu) a program that cannot run would
  // show as exit status 127.
  if (program.empty() || !isProgramFile(program)) {
    error = "pdftotext not found";
    return false;
  }
  const int seconds = std::max(timeoutSeconds, 1);
  const TClock::time_point deadline = TClock::now() + std::chrono::seconds(seconds);
  const std::string file = !path.empty() && path[0] == '-' ? std::string(".") + kPathSeparator + path : path;
  TRun run = runProgram({program, "-enc", "UTF-8", file, "-"}, deadline, limit);
  switch (run.result) {
    case TRunResult::exited:
      if (run.code == 0) break;
      error = "pdftotext failed (exit status " +
              (run.code >= 0xC0000000ul ? "0x" + hexadecimal(run.code) : std::to_string(run.code)) + ")" +
              reasonOf(run.errors);
      return false;
    case TRunResult::signalled:
      error = "pdftotext failed (signal " + std::to_string(run.code) + ")" + reasonOf(run.errors);
      return false;
    case TRunResult::notFound:
      error = "pdftotext not found";
      return false;
    case TRunResult::notStarted:
      error = "pdftotext could not be started (error " + std::to_string(run.code) + ")";
      return false;
    case TRunResult::timedOut:
      error = "pdftotext ran over " + std::to_string(seconds) + " s";
      return false;
    case TRunResult::tooLarge:
      error = "the text is larger than " + std::to_string(limit) + " bytes";
      return false;
    case TRunResult::readFailed:
      error = "pdftotext's output could not be read";
      return false;
    case TRunResult::lost:
      error = "pdftotext's end could not be seen";
      return false;
  }
  text = pdfLines(run.output);
  if (text.size() > limit) {
    text.clear();
    error = "the text is larger than " + std::to_string(limit) + " bytes";
    return false;
  }
  return true;
}

std::string pdfLines(std::string_view output) {
  std::string text;
  std::string line;
  bool inParagraph = false;  // a line of it written, its "\n" not yet
  auto endLine = [&](bool endsParagraph) {
    if (line.find_first_not_of(' ') == std::string::npos) {
      endsParagraph = true;
    } else {
      if (inParagraph) text.push_back(' ');
      text += line;
      inParagraph = true;
    }
    line.clear();
    if (endsParagraph && inParagraph) {
      text.push_back('\n');
      inParagraph = false;
    }
  };
  for (size_t at = 0; at < output.size();) {
    char32_t c = 0;
    at += utf8CharAt(output, at, c);
    if (c == '\n' || c == '\r') {
      if (c == '\r' && at < output.size() && output[at] == '\n') ++at;
      endLine(false);
    } else if (c == '\f') {
      endLine(true);
    } else if (c == '\t') {
      line.push_back(' ');
    } else if (c >= 0x20 && (c < 0x7F || c >= 0xA0)) {
      appendUtf8(line, c);
    }
  }
  endLine(true);
  return text;
}

std::u16string windowsArgument(std::u16string_view argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string_view::npos) {
    return std::u16string(argument);
  }
  std::u16string quoted = u"\"";
  size_t backslashes = 0;  // those just before c, which mean themselves unless a quote follows
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
    quoted.push_back(c);
    backslashes = 0;
  }
  quoted.append(2 * backslashes, u'\\');
  quoted.push_back(u'"');
  return quoted;
}

std::u16string windowsCommandLine(const std::vector<std::u16string>& arguments) {
  std::u16string line;
  for (const std::u16string& argument : arguments) {
    if (!line.empty()) line.push_back(u' ');
    line += windowsArgument(argument);
  }
  return line;
}
