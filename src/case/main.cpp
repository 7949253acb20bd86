// The case executable: the solver linked with this case's module code.
#include <cstdio>

#include "run/station.hpp"

int main(int argc, char** argv) {
  (void)argc;
  std::printf("%s: the case's module code is not built yet.\n", argv[0]);
  return 0;
}
