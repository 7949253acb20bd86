// The measurement case: a 50 Hz three-phase source behind a resistance on
// a series R-L load per phase, measured every step by the meters the
// plant's modules use.
//
// Dynamics code: ESYS1 drives the source branches 1..3 (inverted, so that
// the EMF raises nodes 1..3), then ON_LINE_FFT (7 harmonics, input filter
// on, RMS amplitudes, radians) scans the current of the inductor branch 4
// of phase a, as the dynamics code sees it (the solution of the step
// before).
// Output code: PQ3PH_BR on the inductor branches 4..6 (from nodes 1..3),
// RMS3PH_VLL of nodes 1..3 (512 samples a period: one per step) and PLL3PH
// of the node voltages against a 50 Hz reference, in degrees.
// Channels: 1 P, 2 Q, 3 line-to-line RMS, 4 phase angle (degrees), 5 RMS
// amplitude and 6 phase of the scanned fundamental, 7 its DC term.
//
// The begin chain prints one line, so that a run continued from a snapshot
// shows that it did not run.
#include "components/branch_power.hpp"
#include "components/voltage_sources.hpp"
#include "controls/freq_scanner.hpp"
#include "controls/phase_meters.hpp"
#include "controls/rms_meters.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "run/station.hpp"
#include "storage/dimensions.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;

constexpr f64 kF = 50.0, kE = 100.0, kPhase = 0.3;

struct Scan {
  int32 slot;
  f64 amp[7], phase[7], dc;
};
Scan g_scan;

void advance_module_pointers() {
  g_ptrs.NNODE += g_dims.NDUSED[21];
  g_ptrs.NSUBS += g_dims.NDUSED[7];
  g_ptrs.NTXFR += g_dims.NDUSED[22];
}

void meas_begin() { textio::FreeLine().text("Measurement case: set-up chain").write(); }

void meas_dsdyn() {
  advance_module_pointers();
  ESYS1(1, -1, -2, -3, kE, 6.283185307179586 * kF, kPhase);
  Scan& s = g_scan;
  ON_LINE_FFT(0, 0, 7, 1, kF, kF, g_branch.CBR(4, 1), s.slot, s.amp, s.phase, s.dc);
}

void meas_dsout() {
  advance_module_pointers();
  int32 done = 0;
  f64 P = 0, Q = 0, vll = 0, angle = 0;
  PQ3PH_BR(1, 4, 5, 6, 0, 0, 0, done, 0.02, P, Q);
  RMS3PH_VLL(512, 1, 1, 2, 3, kF, 1.0, 0.0, vll);
  const RtArray<f64>& v = g_nodes.NodeVoltage;
  PLL3PH(1, 0, v(1, 1), v(2, 1), v(3, 1), 0.01, kF, angle);
  const f64 ch[7] = {P, Q, vll, angle, g_scan.amp[0], g_scan.phase[0], g_scan.dc};
  RtArray<f64>& pgb = g_nodes.PGB;
  const int32 room = static_cast<int32>(pgb.size());
  for (int32 k = 0; k < 7 && k < room; ++k) pgb(k + 1) = ch[k];
}

void meas_nothing() {}

}  // namespace

int main(int argc, char** argv) {
  return korva_start(argc, argv, StationEntries{meas_dsdyn, meas_dsout, meas_begin, meas_nothing});
}
