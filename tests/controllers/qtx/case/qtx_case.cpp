// Test case of the QTX controller frame: one module that keeps a QTX
// controller instance in 20,000 slots of the integer storage STORI and
// calls ZUR_QTX_CInterface in every step with made-up inputs (a 50 Hz
// three-phase voltage, a small current, fixed setpoints). The case asks for
// the initialisation on the first step of every run, reads CfgFile3.txt
// from the folder above its working folder, logs to the console, uses
// model code 0x102 and grid-code set 9.
//
// Output channels: 1 switching frequency, 2 modulation index of phase a,
// 3 the block's step counter, 4 the time step seen by the controller
// (monitor value 24).
#include <cmath>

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

struct QtxCaseOutputs {
  double out[27] = {};
  double out8[8] = {};
  double out100[100] = {};
  uint32_t steps = 0;
};
QtxCaseOutputs g_qtxcase;

void qtx_dsdyn() {
  const int32 base = g_ptrs.NSTORI;
  g_ptrs.NSTORI += kQtxSlots;
  int32_t* state = &g_stor.STORI(base);
  const double t = g_run.TIME;
  const double w = 2.0 * 3.14159265358979323846 * 50.0;
  double cfg[7] = {g_run.FirstStep ? 1.0 : 0.0, 0x102, 3, 0, 1, 9, 0};
  double in[40] = {};
  in[0] = t;
  for (int k = 0; k < 3; ++k) {
    const double ph = w * t - k * 2.0943951023931953;
    in[1 + k] = 320.0 * std::sin(ph);
    in[4 + k] = 318.0 * std::sin(ph);
    in[10 + k] = 100.0 * std::sin(ph - 0.1);
  }
  in[13] = 900.0;
  in[14] = 12.0;
  in[15] = 880.0;
  in[20] = 0.5;
  in[21] = 0.1;
  in[22] = 1.0;
  in[23] = 1.0;
  in[24] = 50.0;
  int32_t carrier = 1;
  double command = 850.0;
  ZUR_QTX_CInterface(cfg, in, g_qtxcase.out, &carrier, &command, g_qtxcase.out8, g_qtxcase.out100, state);
  g_qtxcase.steps = reinterpret_cast<const QtxInstanceBlock*>(state)->hdr.StepCount;
}

void qtx_dsout() {
  RtArray<f64>& pgb = g_nodes.PGB;
  pgb(1) = g_qtxcase.out[0];
  pgb(2) = g_qtxcase.out[2];
  pgb(3) = g_qtxcase.steps;
  pgb(4) = g_qtxcase.out100[24];
}

void qtx_nothing() {}

}  // namespace

int main(int argc, char** argv) {
  return korva_start(argc, argv, StationEntries{qtx_dsdyn, qtx_dsout, qtx_nothing, qtx_nothing});
}
