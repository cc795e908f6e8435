// Running a program on Windows: CreateProcessW with a handle list, two named pipes read with
// overlapped reads.
#ifdef _WIN32

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <optional>

#include "base/process.h"
#include "base/text.h"
#include "base/widenames.h"

namespace {

constexpr size_t kReadSize = 64 * 1024;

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
  bool waitUntil(TProcessClock::time_point deadline, unsigned long& code) {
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

// Takes the program's output and errors from readers (in that order) into run until both pipes
// are closed; what stopped the reading before that, if anything. The readers stay the caller's, so
// that the program is ended before a pending read is cancelled.
std::optional<TProgramResult> readPipes(TPipeReader (&readers)[2], TProgramRun& run,
                                        TProcessClock::time_point deadline, size_t outputLimit, size_t errorsKept) {
  while (true) {
    HANDLE waits[2];
    TPipeReader* waiting[2];
    DWORD count = 0;
    for (int k = 0; k < 2; ++k) {
      TPipeReader& reader = readers[k];
      while (reader.current() == TPipeReader::TState::ready) {
        if (k == 0 && !takeOutput(run, reader.piece(), outputLimit)) return TProgramResult::tooLarge;
        if (k == 1) takeErrors(run, reader.piece(), errorsKept);
        reader.start();
      }
      if (reader.current() == TPipeReader::TState::failed) return TProgramResult::readFailed;
      if (reader.current() == TPipeReader::TState::pending) {
        waits[count] = reader.signal();
        waiting[count++] = &reader;
      }
    }
    if (count == 0) return std::nullopt;
    const DWORD woken = WaitForMultipleObjects(count, waits, FALSE, static_cast<DWORD>(millisecondsLeft(deadline)));
    if (woken == WAIT_TIMEOUT) return TProgramResult::timedOut;
    if (woken >= WAIT_OBJECT_0 + count) return TProgramResult::readFailed;
    waiting[woken - WAIT_OBJECT_0]->collect();
  }
}

}  // namespace

TProgramRun runProgram(const std::vector<std::string>& arguments, TProcessClock::time_point deadline,
                       size_t outputLimit, size_t errorsKept) {
  TProgramRun run;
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
  for (const std::string& argument : arguments) {
    const std::wstring wide = systemWideName(argument);
    wideArguments.emplace_back(wide.begin(), wide.end());
  }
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
    if (run.code == ERROR_FILE_NOT_FOUND || run.code == ERROR_PATH_NOT_FOUND) run.result = TProgramResult::notFound;
    return run;
  }
  TProcess process(started.hProcess);
  CloseHandle(started.hThread);
  // Only the program holds the write ends now, so its end closes the pipes.
  nul.reset();
  outWrite.reset();
  errorWrite.reset();

  TPipeReader readers[2] = {TPipeReader(outRead.get()), TPipeReader(errorRead.get())};
  auto fail = [&](TProgramResult result) {
    process.kill();
    run.result = result;
    return run;
  };
  if (const std::optional<TProgramResult> stopped = readPipes(readers, run, deadline, outputLimit, errorsKept)) {
    return fail(*stopped);
  }
  if (!process.waitUntil(deadline, run.code)) return fail(TProgramResult::timedOut);
  run.result = TProgramResult::exited;
  return run;
}


bool isProgramPath(std::string_view name) { return name.find_first_of("/\\:") != std::string_view::npos; }

std::string programFileName(std::string name) {
  if (name.find('.') == std::string::npos) name += ".exe";
  return name;
}

bool isProgramFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(systemWideName(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> programFolders() {
  // In the name encoding, as every other path is: the narrow environment is the ANSI code page's.
  const wchar_t* wide = _wgetenv(L"PATH");
  const std::string path = wide != nullptr ? nameFromSystem(wide, false) : std::string();
  std::vector<std::string> folders;
  std::string_view rest = path;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find(';'), rest.size());
    // PATH may quote a folder that holds ';'.
    std::string folder = trim(std::string(rest.substr(0, end)), "\"");
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (!folder.empty()) folders.push_back(std::move(folder));
  }
  return folders;
}

#endif
