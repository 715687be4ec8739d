// A fresh temporary directory for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velinterp::test_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Path of a file inside the directory.
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Writes bytes to a file inside the directory (creating folders on the way).
  void write_file(std::string_view name, std::string_view bytes) const;
  // The whole content of a file inside the directory.
  std::string read_file(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace velinterp::test_support
