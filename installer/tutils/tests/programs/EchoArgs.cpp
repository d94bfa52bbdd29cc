// Test program: prints each argument on a line of its own. "--exit=N" (first) sets the exit code,
// "--lines=N" prints N numbered lines instead of the arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  int code = 0;
  int first = 1;
  if (argc > 1 && std::strncmp(argv[1], "--exit=", 7) == 0) {
    code = std::atoi(argv[1] + 7);
    first = 2;
  }
  if (argc > first && std::strncmp(argv[first], "--lines=", 8) == 0) {
    int n = std::atoi(argv[first] + 8);
    for (int i = 0; i < n; ++i) std::printf("line %d\n", i);
    return code;
  }
  for (int i = first; i < argc; ++i) std::printf("%s\n", argv[i]);
  return code;
}
