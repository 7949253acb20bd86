// The case executable: the solver linked with this case's module code,
// which it reaches through the four entries of the top module Station.
#include "case/modules.hpp"
#include "run/start.hpp"

int main(int argc, char** argv) {
  using namespace korva;
  return korva_start(argc, argv,
                     StationEntries{Station_DSDYN, Station_DSOUT, Station_DSDYN_BEGIN, Station_DSOUT_BEGIN});
}
