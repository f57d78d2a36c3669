// Scratch folders for tests, removed with everything in them afterwards, and a guard that makes a
// folder the current directory for a while (the program reads data.zip from there).
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test_support {

// The whole file as bytes in a string; empty when it cannot be read.
inline std::string ReadTextFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lcdtest-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes bytes to the relative path, creating the folders on the way; returns the full path.
  std::filesystem::path Write(const std::filesystem::path& relative, std::span<const uint8_t> bytes) const {
    const std::filesystem::path full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return full;
  }
  std::filesystem::path Write(const std::filesystem::path& relative, std::string_view text) const {
    return Write(relative, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }

 private:
  std::filesystem::path path_;
};

// Makes dir the current directory until the guard goes, even when a test step fails on the way.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CurrentDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// A scratch folder that is the current directory for the guard's lifetime.
class ScopedWorkDir {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }
  template <typename Content>
  std::filesystem::path Write(const std::filesystem::path& relative, const Content& content) const {
    return dir_.Write(relative, content);
  }

 private:
  TempDir dir_;  // declared first: removed after the old directory is current again
  CurrentDirectory current_{dir_.path()};
};

}  // namespace test_support
