// Running a program on POSIX: posix_spawn into a process group of its own, two pipes read with poll.
#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "base/process.h"

extern char** environ;

namespace {

constexpr size_t kReadSize = 64 * 1024;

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
  TEnd waitUntil(TProcessClock::time_point deadline, int& status) {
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

}  // namespace

TProgramRun runProgram(const std::vector<std::string>& arguments, TProcessClock::time_point deadline,
                       size_t outputLimit, size_t errorsKept) {
  TProgramRun run;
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
    if (failure == ENOENT) run.result = TProgramResult::notFound;
    return run;
  }
  TChild child(pid);
  // Only the program holds the write ends now, so its end closes the pipes.
  outWrite.reset();
  errorWrite.reset();

  auto fail = [&](TProgramResult result) {
    child.kill();
    run.result = result;
    return run;
  };
  pollfd ends[2] = {{outRead.get(), POLLIN, 0}, {errorRead.get(), POLLIN, 0}};
  std::string buffer(kReadSize, '\0');
  while (ends[0].fd >= 0 || ends[1].fd >= 0) {
    const int left = millisecondsLeft(deadline);
    if (left == 0) return fail(TProgramResult::timedOut);
    if (::poll(ends, 2, left) < 0) {
      if (errno == EINTR) continue;
      return fail(TProgramResult::readFailed);
    }
    for (int k = 0; k < 2; ++k) {
      if (ends[k].fd < 0 || ends[k].revents == 0) continue;
      const ssize_t got = ::read(ends[k].fd, buffer.data(), buffer.size());
      if (got < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return fail(TProgramResult::readFailed);
      }
      const std::string_view piece(buffer.data(), static_cast<size_t>(got));
      if (got == 0) {
        ends[k].fd = -1;  // poll passes over it; the descriptor closes when we are done
      } else if (k == 0) {
        if (!takeOutput(run, piece, outputLimit)) return fail(TProgramResult::tooLarge);
      } else {
        takeErrors(run, piece, errorsKept);
      }
    }
  }
  int status = 0;
  const TChild::TEnd end = child.waitUntil(deadline, status);
  if (end != TChild::TEnd::ended) return fail(end == TChild::TEnd::lost ? TProgramResult::lost : TProgramResult::timedOut);
  if (WIFSIGNALED(status)) {
    run.result = TProgramResult::signalled;
    run.code = static_cast<unsigned long>(WTERMSIG(status));
  } else {
    run.result = TProgramResult::exited;
    run.code = static_cast<unsigned long>(WEXITSTATUS(status));
  }
  return run;
}


bool isProgramPath(std::string_view name) { return name.find('/') != std::string_view::npos; }

std::string programFileName(std::string name) { return name; }

bool isProgramFile(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> programFolders() {
  const char* given = std::getenv("PATH");
  std::vector<std::string> folders;
  std::string_view rest = given != nullptr ? given : "";
  while (!rest.empty()) {
    const size_t end = std::min(rest.find(':'), rest.size());
    if (end > 0) folders.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return folders;
}

#endif
