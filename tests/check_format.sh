#!/usr/bin/env bash
# Fails when a C++ file of the tree is not laid out as the repo's .clang-format says, and
# names each such file. `make format` lays them all out.
#
# Usage: tests/check_format.sh
# Skipped with a note where clang-format is missing. Files under build folders are left out:
# the tracked files and the new ones not yet added are checked.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null 2>&1; then
    formatter=$candidate
    break
  fi
done
if [ -z "$formatter" ]; then
  echo "format check skipped: no clang-format here"
  exit 0
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.hpp' |
                         while read -r f; do [ -f "$f" ] && echo "$f"; done)
else
  mapfile -t files < <(find src tests bench -name '*.cpp' -o -name '*.hpp' | sort)
fi

# One call over every file; each finding starts with the file's name.
status=0
findings=$("$formatter" --dry-run -Werror "${files[@]}" 2>&1) || status=$?
mapfile -t unformatted < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$findings" |
                           sort -u)
if ((status != 0 && ${#unformatted[@]} == 0)); then
  echo "format check: $formatter failed:"
  echo "$findings" | head -20
  exit 1
fi

if ((${#unformatted[@]} > 0)); then
  echo "Not laid out as .clang-format says (run 'make format', or clang-format -i on each):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "format check: ${#files[@]} files laid out as .clang-format says"
