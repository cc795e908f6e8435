// The file system's floor for a study's save phase: creates one file per line "size relative-path"
// read from standard input below the given folder (whose subfolders must exist), with plain open,
// write and close, and prints the seconds taken. The same names in the same folders as the study
// wrote, so that directory sizes match too.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor_files FOLDER < sizes\n");
    return 2;
  }
  std::vector<size_t> sizes;
  std::vector<std::string> names;
  size_t largest = 0;
  char name[4096];
  for (unsigned long long size = 0; std::scanf("%llu %4095[^\n]", &size, name) == 2;) {
    sizes.push_back(static_cast<size_t>(size));
    names.emplace_back(name);
    if (size > largest) largest = static_cast<size_t>(size);
  }
  const std::vector<char> bytes(largest, 'x');
  const std::string folder = argv[1];
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < sizes.size(); ++i) {
    const std::string path = folder + "/" + names[i];
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0 || (sizes[i] > 0 && ::write(fd, bytes.data(), sizes[i]) != static_cast<ssize_t>(sizes[i])) ||
        ::close(fd) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.2f\n", seconds);
  return 0;
}
