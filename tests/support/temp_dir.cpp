/*
 * Makes a uniquely named directory under the system's temporary path and deletes the whole tree on
 * destruction; files are named relative to it, and a failed creation, write or read throws.
 */
#include "support/temp_dir.hpp"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace velinterp::test_support {

TempDir::TempDir() {
  // mkdtemp replaces the six X's in place, so it needs a writable string, which afterwards holds
  // the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / "velinterp-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Without the owner's write and search rights the directory's entries could not be removed.
  // Errors are swallowed because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write_file(std::string_view name, std::string_view bytes) const {
  const auto file = path_ / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + file.string());
}

std::string TempDir::read_file(std::string_view name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + (path_ / name).string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace velinterp::test_support
