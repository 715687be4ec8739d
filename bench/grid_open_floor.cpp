// The floor under a file-mode run of velinterp: for every station, the grid file opened,
// stamped and closed, and one report line written, in a bare loop with nothing else.
//
//   grid_open_floor GRID REPORT STATIONS
//
// Prints the wall time in seconds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: grid_open_floor GRID REPORT STATIONS\n");
    return 2;
  }
  const long stations = std::atol(argv[3]);
  static const char LINE[] =
      "R000001    12.345    -123.456    0.0123   0.0234  -0.0123   0.0034   0.0123  4\r\n";
  const auto start = std::chrono::steady_clock::now();
  const int report = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (report < 0)
    return 1;
  for (long i = 0; i < stations; ++i) {
    const int grid = open(argv[1], O_RDONLY);
    struct stat status;
    if (grid < 0 || fstat(grid, &status) != 0 || close(grid) != 0)
      return 1;
    if (write(report, LINE, sizeof LINE - 1) != static_cast<ssize_t>(sizeof LINE - 1))
      return 1;
  }
  close(report);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  std::printf("%.6f\n", wall.count());
  return 0;
}
