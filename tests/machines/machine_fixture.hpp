// Fixture of the machine tests: one subsystem with a stiff three-phase
// source (ESYS1 behind a small resistance on branches 1-3 from ground to
// nodes 1-3), data files in a scratch directory, and a step loop that runs
// the dynamics code and the real network solution as the run loop does.
#pragma once

#include <complex>
#include <functional>
#include <memory>
#include <string>

#include "../input/input_test_util.hpp"
#include "../network/net_fixture.hpp"
#include "components/branch_setup.hpp"
#include "components/voltage_sources.hpp"
#include "input/data_files.hpp"
#include "run/run_loop.hpp"

namespace korva::test {

using cplx = std::complex<f64>;

struct MachineNet {
  std::unique_ptr<korva::testing::ScratchDir> dir;
  f64 Rsrc = 1e-4;  // ohm
  std::function<void()> dynamics = [] {};
  // Source: peak phase voltage (kV) and angular frequency of ESYS1.
  f64 Epk = 0.0, wsrc = 0.0;

  // nodes, branches of subsystem 1; source on branches 1..3 when Epk > 0.
  void build(int32 nodes, int32 branches, f64 Epeak, f64 w, const char* name = "machine") {
    net_allocate(nodes, 1, branches);
    g_nodes.STOR.allocate_cleared(2000);
    g_stor.STORF.allocate_cleared(400);
    g_stor.RTCF.allocate_cleared(400);
    g_stor.RTCI.allocate_cleared(20);
    g_stor.RTCL.allocate_cleared(20);
    g_netctl.HarmCount = 0;
    close_data();
    dir.reset();
    dir = std::make_unique<korva::testing::ScratchDir>(name);
    Epk = Epeak;
    wsrc = w;
    g_nodes.BusCount(1) = nodes;
    if (Epeak > 0.0) {
      for (int32 k = 1; k <= 3; ++k) {
        const int32 br = add_branch(1, 0, k);
        BR_RLC_SET(br, 1, true, false, false, Rsrc, 0, 0);
        g_branch.SOURCE(br, 1) = kTrue;
      }
    }
  }
  // Opens a module data file holding `text` as the run loop's wrapper does.
  void open_data(const std::string& text) {
    dir->write("m.dta", text);
    set_key(g_datafile.DataFileName, "m.dta");
    OPENFILE();
  }
  static void close_data() {
    while (g_datafile.DataUnit > kNoDataUnit) CLOSEFILE();
  }
  // Step k: pointers reset, Norton values cleared, dynamics (the source
  // first), the GM diagonal and solution start after time zero, FINISHUP.
  void step(int32 k) {
    g_run.StepCount = k;
    g_run.TIME = k * g_run.DELT;
    g_run.ReadDataPass = k == 0;
    g_run.FirstStep = k == 0;
    g_ptrs.NEXC = 0;
    g_ptrs.NSTORF = g_ptrs.NSTORI = g_ptrs.NSTORL = g_ptrs.NRTCF = g_ptrs.NRTCI = g_ptrs.NRTCL = 1;
    clear_norton_rows();
    if (Epk > 0.0) ESYS1(1, 1, 2, 3, Epk, wsrc, 0.0);
    dynamics();
    if (k == 0) start_solution(false);
    FINISHUP();
  }
};

// Per-unit equivalent circuit of an induction machine at slip s, RMS values
// at 1 pu stator voltage: stator R1 + jX1, magnetising jXm, and a rotor
// ladder of one (n = 2) or two (n = 3, X23 the common branch) circuits.
struct EquivalentCircuit {
  f64 R1, X1, Xm, R2, X2, R3 = 0, X3 = 0, X23 = 0;
  int32 n = 2;
  f64 torque(f64 s, f64* I1rms = nullptr) const {
    const cplx j(0, 1);
    const cplx Z2 = R2 / s + j * X2;
    cplx Zrot = Z2;
    cplx Z3 = 0;
    if (n == 3) {
      Z3 = R3 / s + j * X3;
      Zrot = j * X23 + Z2 * Z3 / (Z2 + Z3);
    }
    const cplx Zp = (j * Xm) * Zrot / (j * Xm + Zrot);
    const cplx I1 = 1.0 / (R1 + j * X1 + Zp);
    const cplx E = I1 * Zp;
    const cplx Ir = E / Zrot;
    f64 Te;
    if (n == 3) {
      const cplx E2 = E - Ir * j * X23;
      const cplx I2 = E2 / Z2, I3 = E2 / Z3;
      Te = (std::norm(I2) * R2 + std::norm(I3) * R3) / s;
    } else {
      Te = std::norm(Ir) * R2 / s;
    }
    if (I1rms) *I1rms = std::abs(I1);
    return Te;
  }
  // Slip at which the torque equals T, on the rising part (0, smax).
  f64 slip_for(f64 T, f64 smax) const {
    f64 lo = 1e-9, hi = smax;
    for (int32 k = 0; k < 200; ++k) {
      const f64 m = 0.5 * (lo + hi);
      (torque(m) < T ? lo : hi) = m;
    }
    return 0.5 * (lo + hi);
  }
};

}  // namespace korva::test
