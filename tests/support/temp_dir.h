// A temporary folder for tests that write files, removed with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() / ("txtest-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder as a narrow path text, as the program takes paths: UTF-8, which is also what the
  // program's paths are on Windows unless a configuration came in the ANSI code page.
  std::string str() const { return narrow(path_); }
  std::string file(const std::string& name) const { return narrow(path_ / wide(name)); }

  // Writes bytes exactly as given.
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path target = path_ / wide(name);
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out << bytes;
    return narrow(target);
  }

  // A path of UTF-8 text, and back.
  static std::filesystem::path wide(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  }
  static std::string narrow(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
  }

 private:
  std::filesystem::path path_;
};

inline std::string readBytes(const std::string& path) {
  std::ifstream in(TempDir::wide(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
