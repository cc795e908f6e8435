// The file system's floor for a study's save phase: creates one file per line "size relative-path"
// read from standard input below the given folder (whose subfolders must exist) and prints the
// seconds taken. The same names in the same folders as the study wrote, so that directory sizes
// match too.
//
//   floor_files [--writers 1|2] [--unnamed] FOLDER < sizes
//
// --writers 2: one writer thread per top folder (the study writes reports and vocabularies in
// folders of their own, one writer each). --unnamed: each file is written unnamed and linked
// under its name once complete, relative to its folder's descriptor, as the program does on
// Linux; otherwise plain open, write and close by path.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TFile {
  size_t size;
  std::string folder;  // relative to the top folder
  std::string name;
};

std::map<std::string, int> openFolders(const std::string& top, const std::vector<const TFile*>& files) {
  std::map<std::string, int> folders;
  for (const TFile* file : files) {
    if (folders.count(file->folder) != 0) continue;
    const std::string path = top + "/" + file->folder;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) std::perror(path.c_str());
    folders[file->folder] = descriptor;
  }
  return folders;
}

// Writes the files in order; false after the first failure, which it reports.
bool writeFiles(const std::string& top, const std::vector<const TFile*>& files, const std::vector<char>& bytes,
                bool unnamed) {
  const std::map<std::string, int> folders = unnamed ? openFolders(top, files) : std::map<std::string, int>();
  bool byDescriptor = true;
  for (const TFile* file : files) {
    const std::string path = top + "/" + file->folder + "/" + file->name;
    int descriptor = -1;
    int folder = -1;
    if (unnamed) {
      folder = folders.at(file->folder);
      descriptor = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } else {
      descriptor = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0666);
    }
    bool ok = descriptor >= 0 && (file->size == 0 || ::write(descriptor, bytes.data(), file->size) ==
                                                         static_cast<ssize_t>(file->size));
    if (ok && unnamed) {
      ok = byDescriptor && ::linkat(descriptor, "", folder, file->name.c_str(), AT_EMPTY_PATH) == 0;
      if (!ok && byDescriptor && errno != EEXIST) byDescriptor = false;
      if (!ok && !byDescriptor) {
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
        ok = ::linkat(AT_FDCWD, self.c_str(), folder, file->name.c_str(), AT_SYMLINK_FOLLOW) == 0;
      }
    }
    if (descriptor >= 0 && ::close(descriptor) != 0) ok = false;
    if (!ok) {
      std::perror(path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int writers = 1;
  bool unnamed = false;
  int arg = 1;
  for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
    if (std::strcmp(argv[arg], "--unnamed") == 0) {
      unnamed = true;
    } else if (std::strcmp(argv[arg], "--writers") == 0 && arg + 1 < argc) {
      writers = std::atoi(argv[++arg]);
    } else {
      break;
    }
  }
  if (arg + 1 != argc || (writers != 1 && writers != 2)) {
    std::fprintf(stderr, "usage: floor_files [--writers 1|2] [--unnamed] FOLDER < sizes\n");
    return 2;
  }
  const std::string top = argv[arg];
  std::vector<TFile> files;
  size_t largest = 0;
  char name[4096];
  for (unsigned long long size = 0; std::scanf("%llu %4095[^\n]", &size, name) == 2;) {
    const std::string path = name;
    const size_t slash = path.rfind('/');
    files.push_back(TFile{static_cast<size_t>(size), slash == std::string::npos ? "." : path.substr(0, slash),
                          path.substr(slash + 1)});
    if (size > largest) largest = static_cast<size_t>(size);
  }
  // Each writer takes the files of the top folders given to it, in the order listed.
  std::map<std::string, size_t> writerOf;
  std::vector<std::vector<const TFile*>> shares(static_cast<size_t>(writers));
  for (const TFile& file : files) {
    const std::string topFolder = file.folder.substr(0, file.folder.find('/'));
    const auto found = writerOf.emplace(topFolder, writerOf.size() % static_cast<size_t>(writers)).first;
    shares[found->second].push_back(&file);
  }
  const std::vector<char> bytes(largest, 'x');
  const auto start = std::chrono::steady_clock::now();
  std::vector<char> results(shares.size(), 0);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < shares.size(); ++i) {
    threads.emplace_back([&, i] { results[i] = writeFiles(top, shares[i], bytes, unnamed) ? 1 : 0; });
  }
  for (std::thread& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const char result : results) {
    if (result == 0) return 1;
  }
  std::printf("%.2f\n", seconds);
  return 0;
}
