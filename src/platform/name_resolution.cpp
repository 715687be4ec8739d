/*
 * Walks a typed name from left to right and replaces each component by the directory entry it
 * stands for, extending the path as it goes. A component is tried as typed, then in capitals, and
 * only then against the directory's listing. From the first component without an entry onwards,
 * the typed text is appended as UTF-8 with no further lookups. The directory queries go through
 * DirectoryLookup, which PosixDirectoryLookup answers from the real file system.
 */
#include "platform/name_resolution.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/cp437.hpp"

namespace velinterp {

namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

// Folds only A to Z, independent of the locale; the bytes of a non-ASCII character must match
// exactly.
char folded(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_folded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return folded(x) == folded(y); });
}

// Skips empty pieces, so "\a//b" gives "a" and "b"; the views point into name and must not outlive
// it.
std::vector<std::string_view> components_of(std::string_view name) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !is_separator(name[end]))
      ++end;
    if (end > start)
      parts.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// An empty directory gets no slash, since one would turn a relative name into a path from the
// root.
std::string joined(const std::string& directory, std::string_view entry) {
  std::string path;
  path.reserve(directory.size() + 1 + entry.size());
  path.append(directory);
  if (!path.empty() && path.back() != '/')
    path.push_back('/');
  path.append(entry);
  return path;
}

// The entry of the directory that a typed component stands for; none when there is none.
std::optional<std::string> find_entry(const std::string& directory, std::string_view component,
                                      DirectoryLookup& lookup) {
  const std::string as_typed = cp437_name_to_utf8(component);
  if (as_typed == "." || as_typed == "..")
    return as_typed;
  // The exact spelling goes first, so that of two entries differing only in case the typed one is
  // found.
  if (lookup.has_entry(joined(directory, as_typed)))
    return as_typed;
  const std::string upper = cp437_name_to_utf8(upper_case_letters(component));
  if (upper != as_typed && lookup.has_entry(joined(directory, upper)))
    return upper;
  const auto names = lookup.entry_names(directory);
  if (!names)
    return std::nullopt;
  return first_case_insensitive_match(as_typed, *names);
}

}  // namespace

std::string upper_case_letters(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::optional<std::string> first_case_insensitive_match(std::string_view wanted,
                                                        const std::vector<std::string>& names) {
  const std::string* best = nullptr;
  // Taking the smallest name makes the choice independent of the listing's order: for "data.txt",
  // "DATA.TXT" wins over "Data.txt".
  for (const std::string& name : names) {
    // std::string compares as unsigned bytes, which is the byte order of the names.
    if (equal_folded(name, wanted) && (best == nullptr || name < *best))
      best = &name;
  }
  if (best == nullptr)
    return std::nullopt;
  return *best;
}

ResolvedName resolve_name(std::string_view typed_name, DirectoryLookup& lookup) {
  ResolvedName resolved;
  if (!typed_name.empty() && is_separator(typed_name.front()))
    resolved.path.push_back('/');
  const auto parts = components_of(typed_name);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    std::optional<std::string> entry;
    if (!resolved.file_missing)
      entry = find_entry(resolved.path, parts[i], lookup);
    if (!entry) {
      // In "a/b/c", a missing "b" sets both flags, while a missing "c" sets only file_missing.
      resolved.file_missing = true;
      if (!last)
        resolved.directory_missing = true;
      entry = cp437_name_to_utf8(parts[i]);
    }
    resolved.path = joined(resolved.path, *entry);
  }
  // A trailing separator keeps its meaning: the name must be a directory.
  if (!parts.empty() && is_separator(typed_name.back()))
    resolved.path += '/';
  return resolved;
}

bool PosixDirectoryLookup::has_entry(const std::string& path) {
  struct stat status {};
  // lstat does not follow a symbolic link, so a link whose target is gone still counts as an
  // entry.
  return ::lstat(path.empty() ? "." : path.c_str(), &status) == 0;
}

std::optional<std::vector<std::string>> PosixDirectoryLookup::entry_names(
    const std::string& directory) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.empty() ? "." : directory.c_str()),
                                          ::closedir);
  if (!dir)
    return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..")
      names.emplace_back(name);
  }
  return names;
}

}  // namespace velinterp
