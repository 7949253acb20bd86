// The top module Station, which holds nothing but Main.
//
// Station owns no storage, channels, controls, nodes, subsystems, branches
// or transformers: each entry only keeps the contract (its TXFRTable row,
// its call number and the two header slots of its node map, and on the
// read-data pass "Station.dta") around the call of Main's entry.
#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/modules.hpp"

namespace korva {

void Station_DSDYN() {
  pass_dynamics(footprints::kStation);
  Main_DSDYN();
  finish_entry();
}

void Station_DSOUT() {
  pass_output(footprints::kStation);
  Main_DSOUT();
  finish_entry();
}

void Station_DSDYN_BEGIN() {
  enter_dynamics_begin(footprints::kStation);
  Main_DSDYN_BEGIN();
}

void Station_DSOUT_BEGIN() {
  enter_output_begin(footprints::kStation);
  Main_DSOUT_BEGIN();
}

}  // namespace korva
