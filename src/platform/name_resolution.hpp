// How a typed file name finds its file on a file system whose names are case-sensitive.
//
// Users type names as for a file system that ignores case, in code page 437, with "/" or "\"
// between the components (a leading one starts at the root). Each component picks an existing
// entry of its directory in this order: the component exactly as typed, then with a to z in
// capitals, then the first entry, in byte order of the entry names, that equals it when a-z
// and A-Z are folded together. Names are compared in UTF-8, the form in which the file system
// holds them, so the code page's letters from 0x80 up match the files that carry them. "."
// and ".." and an empty component (as in "a//b") are taken as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velinterp {

// The entries of the directories, as the resolution asks about them. Paths are UTF-8; the
// empty path is the current directory.
class DirectoryLookup {
 public:
  virtual ~DirectoryLookup() = default;
  // Whether the path names an existing entry (a final symbolic link counts as an entry).
  virtual bool has_entry(const std::string& path) = 0;
  // The names in a directory without "." and ".."; none when it cannot be listed.
  virtual std::optional<std::vector<std::string>> entry_names(const std::string& directory) = 0;
};

// The directories of this machine (lstat, opendir and readdir).
class PosixDirectoryLookup final : public DirectoryLookup {
 public:
  bool has_entry(const std::string& path) override;
  std::optional<std::vector<std::string>> entry_names(const std::string& directory) override;
};

struct ResolvedName {
  // The path for the operating system: each component as found, and from the first
  // component without an entry on, the components as typed (in UTF-8).
  std::string path;
  // A directory on the way has no entry: a refusal for a missing file means "path not found".
  bool directory_missing = false;
  // The last component has no entry; a new file gets the name as typed.
  bool file_missing = false;
};

ResolvedName resolve_name(std::string_view typed_name, DirectoryLookup& lookup);

// a to z in capitals, every other byte unchanged.
std::string upper_case_letters(std::string_view name);

// The first name, in byte order, that equals wanted when a-z and A-Z are folded together.
std::optional<std::string> first_case_insensitive_match(std::string_view wanted,
                                                        const std::vector<std::string>& names);

}  // namespace velinterp
