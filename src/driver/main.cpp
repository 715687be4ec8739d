// The program's entry: command-line options, then the dialogue.
#include <cstdio>

int main() {
  std::puts("velinterp " VELINTERP_VERSION);
  return 0;
}
