// Test case of the grid-code parameter sets: one module that keeps a QTX
// controller instance in 20,000 slots of the integer storage STORI and
// calls ZUR_QTX_CInterface in every step, asking for the initialisation on
// the first step. The grid-code set number is QTX_PARSET_CASE_SET, fixed
// when the executable is built; the instance logs to the console, and no
// configuration file is found (number 4711).
//
// Output channel: 1 the block's step counter.
#include "controllers/qtx/qtx_frame.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "run/station.hpp"
#include "storage/case_arrays.hpp"
#include "storage/node_arrays.hpp"
#include "storage/pointers.hpp"

namespace {

using namespace korva;

constexpr int32 kQtxSlots = 20000;

struct ParSetCaseOutputs {
  double out[27] = {};
  double out8[8] = {};
  double out100[100] = {};
  uint32_t steps = 0;
};
ParSetCaseOutputs g_parsetcase;

void parset_dsdyn() {
  const int32 base = g_ptrs.NSTORI;
  g_ptrs.NSTORI += kQtxSlots;
  int32_t* state = &g_stor.STORI(base);
  double cfg[7] = {g_run.FirstStep ? 1.0 : 0.0, 0x102, 4711, 0, 1, QTX_PARSET_CASE_SET, 0};
  double in[40] = {};
  in[0] = g_run.TIME;
  int32_t carrier = 1;
  double command = 0.0;
  ZUR_QTX_CInterface(cfg, in, g_parsetcase.out, &carrier, &command, g_parsetcase.out8, g_parsetcase.out100,
                     state);
  g_parsetcase.steps = reinterpret_cast<const QtxInstanceBlock*>(state)->hdr.StepCount;
}

void parset_dsout() {
  RtArray<f64>& pgb = g_nodes.PGB;
  pgb(1) = g_parsetcase.steps;
}

void parset_nothing() {}

}  // namespace

int main(int argc, char** argv) {
  return korva_start(argc, argv, StationEntries{parset_dsdyn, parset_dsout, parset_nothing, parset_nothing});
}
