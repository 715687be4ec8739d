#!/bin/sh
# What `cmake --install` puts in place: the program, its manual page and the sample files,
# and a manual page that man reads without a complaint.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "install: $*" >&2
  exit 1
}
[ -x "$prefix/bin/velinterp" ] || fail "no bin/velinterp"
cmp -s "$prefix/share/man/man1/velinterp.1" "$source/docs/velinterp.1" ||
  fail "no share/man/man1/velinterp.1"
for sample in velogrid.txt stations.txt; do
  cmp -s "$prefix/share/doc/velinterp/examples/$sample" "$source/examples/$sample" ||
    fail "no share/doc/velinterp/examples/$sample"
done

# The installed program on the installed samples.
run=$(mktemp -d)
trap 'rm -rf "$prefix" "$run"' EXIT
cp "$prefix/share/doc/velinterp/examples/"*.txt "$run/"
(cd "$run" && "$prefix/bin/velinterp" -q stations.txt report.txt) || fail "the installed run failed"
grep -q "^WTZR " "$run/report.txt" || fail "the installed run reported no WTZR"

if command -v groff >/dev/null 2>&1; then
  warnings=$(groff -man -Tutf8 -ww -z "$prefix/share/man/man1/velinterp.1" 2>&1)
  [ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
else
  echo "install: groff is not installed; the manual page was not checked for warnings"
fi
if command -v man >/dev/null 2>&1; then
  page=$(MANWIDTH=80 man -l "$prefix/share/man/man1/velinterp.1" 2>&1)
  for section in NAME SYNOPSIS OPTIONS FILES ENVIRONMENT "EXIT STATUS" DIAGNOSTICS EXAMPLES; do
    printf '%s\n' "$page" | grep -q "^$section" || fail "the manual page has no $section"
  done
else
  echo "install: man is not installed; the manual page was not rendered"
fi

# The manual page names every place of failure that the README names: the locations of the
# README's paragraph on failures, each range as "N to M".
readme_places=$(sed -n '/^The location is a fixed number/,/^The numbers:/p' "$source/README.md" |
  tr '\n' ' ' | grep -o '[0-9][0-9]* to [0-9][0-9]*')
[ -n "$readme_places" ] || fail "the README names no ranges of failure locations"
manual=$(tr '\n' ' ' <"$source/docs/velinterp.1" | tr -s ' ')
printf '%s\n' "$readme_places" | while read -r range; do
  case $manual in
  *"$range"*) ;;
  *) fail "the manual page does not name the failure locations $range" ;;
  esac
done
