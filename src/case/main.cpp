// The case executable: the solver linked with this case's module code.
#include "run/start.hpp"

int main(int argc, char** argv) {
  // The case's module code is not built yet: the Station table is empty.
  return korva::korva_start(argc, argv, korva::StationEntries{});
}
