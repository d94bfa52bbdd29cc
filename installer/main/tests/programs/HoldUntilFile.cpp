// A program that a test's install script runs from its copy step, to hold the step at a known
// point: run with a host path P, it writes the file "P.started" and then waits until the file
// "P.go" exists (at most ten minutes), and exits 0.
#include <unistd.h>

#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string path = argv[1];
  std::ofstream(path + ".started") << "started\n";
  constexpr int kStepUs = 20 * 1000;
  constexpr int kSteps = 10 * 60 * 1000 * 1000 / kStepUs;
  for (int i = 0; i < kSteps; ++i) {
    if (::access((path + ".go").c_str(), F_OK) == 0) return 0;
    ::usleep(kStepUs);
  }
  return 1;
}
