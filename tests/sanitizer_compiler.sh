# Sourced by the sanitized test runs. sanitizer_compiler FLAG prints the path of the first C++
# compiler here that links a program built with FLAG (${CXX:-g++}, g++, clang++, clang++-14),
# or nothing when none does.
sanitizer_compiler() {
  local candidate
  for candidate in "${CXX:-g++}" g++ clang++ clang++-14; do
    if command -v "$candidate" >/dev/null 2>&1 &&
      echo 'int main() { return 0; }' |
      "$candidate" -x c++ "$1" - -o /dev/null >/dev/null 2>&1; then
      command -v "$candidate"
      return 0
    fi
  done
}
