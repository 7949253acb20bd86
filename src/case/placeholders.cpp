// The placeholder modules InvFbDummy and DPS_Dummy: each gives a controller
// input that the case does not drive an array of ten reals held at zero.
// The two differ only in their name, and so in their data file.
//
// Storage of an instance (base b = NSTOF on entry of the dynamics entry):
// b+1 .. b+10 carry OUT from step to step, b+11 a further real that both
// entries set to 0.
#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/modules.hpp"

namespace korva {

namespace {

void placeholder_dsdyn(const ModuleFootprint& fp, f64* OUT) {
  const Instance& I = enter_dynamics(fp);
  for (int32 i = 1; i <= 10; ++i) OUT[i - 1] = I.stof(i);
  for (int32 i = 1; i <= 10; ++i) OUT[i - 1] = 0.0;
  I.stof(11) = 0.0;
  for (int32 i = 1; i <= 10; ++i) I.stof(i) = OUT[i - 1];
  finish_entry();
}

void placeholder_dsout(const ModuleFootprint& fp) {
  const Instance& I = enter_output(fp);
  I.stof(11) = 0.0;
  finish_entry();
}

}  // namespace

void InvFbDummy_DSDYN(f64* OUT) { placeholder_dsdyn(footprints::kInvFbDummy, OUT); }
void InvFbDummy_DSOUT() { placeholder_dsout(footprints::kInvFbDummy); }
void InvFbDummy_DSDYN_BEGIN() { enter_dynamics_begin(footprints::kInvFbDummy); }
void InvFbDummy_DSOUT_BEGIN() { enter_output_begin(footprints::kInvFbDummy); }

void DPS_Dummy_DSDYN(f64* OUT) { placeholder_dsdyn(footprints::kDPS_Dummy, OUT); }
void DPS_Dummy_DSOUT() { placeholder_dsout(footprints::kDPS_Dummy); }
void DPS_Dummy_DSDYN_BEGIN() { enter_dynamics_begin(footprints::kDPS_Dummy); }
void DPS_Dummy_DSOUT_BEGIN() { enter_output_begin(footprints::kDPS_Dummy); }

}  // namespace korva
