// Photovoltaic array on the solver: its operating point on a resistive load
// solves the array's diode equation; tracker steps and data checks.
#include <gtest/gtest.h>

#include <cmath>

#include "../network/net_fixture.hpp"
#include "components/branch_setup.hpp"
#include "components/pv_array.hpp"

namespace korva::test {
namespace {

// Array of 2 x 3 modules of 36 x 1 cells; currents in kA, voltages in kV.
struct PvCase {
  int32 Ns_mod = 2, Np_mod = 3, Ns_cell = 36, Np_cell = 1;
  f64 Rs = 0.005, Rsh = 20.0, nd = 1.3, Eg = 1.12, I0r = 1e-10, Iscr = 0.005, alpha = 0.0, Gref = 1000, Tref = 25;
  f64 k() const { return f64(Ns_mod) * Ns_cell / (f64(Np_mod) * Np_cell); }
  // Current delivered at terminal voltage V (kV), at the reference point:
  // I = Iph_a - Id_a(Vd) - Vd/Rsh_a with Vd = V + I Rs_a, solved by bisection.
  f64 current_at(f64 V) const {
    const f64 Vt = (Tref + 273.15) / 11594.202898550724;  // volts
    const f64 Rs_a = k() * Rs, Rsh_a = k() * Rsh;
    const f64 Iph_a = Iscr * Np_cell * Np_mod;
    auto f = [&](f64 I) {
      const f64 Vd = V + I * Rs_a;
      const f64 Id = I0r * (std::exp(Vd * 1000.0 / (Ns_mod * Ns_cell) / (Vt * nd)) - 1.0) * Np_cell * Np_mod;
      return Iph_a - Id - Vd / Rsh_a - I;
    };
    f64 lo = -1.0, hi = 1.0;
    for (int i = 0; i < 200; ++i) {
      const f64 mid = 0.5 * (lo + hi);
      (f(mid) > 0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  }
};

TEST(PvArray, OperatingPointSolvesTheDiodeEquation) {
  const PvCase pv;
  for (const f64 Rload : {2.0, 8.0, 20.0}) {
    net_allocate(4, 1, 4);
    g_nodes.STOR.allocate_cleared(20);
    const int32 bpv = add_branch(1, 1, 0, true);  // the array drives node 1
    const int32 bl = add_branch(1, 1, 0);
    BR_RLC_SET(bl, 1, true, false, false, Rload, 0, 0);
    f64 Iph = 0, Id = 0, Vm = 0, Ploss = 0;
    for (int32 k = 0; k < 3000; ++k) {
      g_run.StepCount = k;
      g_run.TIME = k * g_run.DELT;
      g_run.ReadDataPass = g_run.FirstStep = k == 0;
      g_ptrs = StoragePointers{};
      if (k == 0)
        Photovoltaic(pv.Ns_mod, pv.Np_mod, pv.Ns_cell, pv.Np_cell, pv.Rs, pv.Rsh, 0.0, pv.nd, pv.Eg, pv.I0r, pv.Iscr,
                     pv.alpha, pv.Gref, pv.Tref);
      g_ptrs = StoragePointers{};
      PV_ARRAY(1, bpv, 1000.0, 25.0, Iph, Id, Vm, Ploss);
      if (k == 0) start_solution(false);
      FINISHUP();
    }
    const f64 V = g_nodes.NodeVoltage(1, 1), I = -g_branch.CBR(bpv, 1);
    EXPECT_NEAR(I, V / Rload, 1e-12);
    EXPECT_NEAR(I, pv.current_at(V), 1e-7 * pv.Iscr) << "Rload " << Rload;
    EXPECT_NEAR(Iph, pv.Iscr * pv.Np_cell, 1e-15);
    EXPECT_EQ(g_ptrs.NSTORF, 3);
    EXPECT_EQ(g_ptrs.NEXC, 2);
    EXPECT_EQ(g_ptrs.NRTCF, 12);
  }
}

TEST(PvArray, BoundedExponential) {
  EXPECT_EQ(PV_EXP(50.0), 1e20);
  EXPECT_EQ(PV_EXP(-50.0), 1e-20);
  EXPECT_DOUBLE_EQ(PV_EXP(1.0), std::exp(1.0));
}

TEST(PvArray, DataChecksReportAllThenEndOnce) {
  net_allocate(4, 1, 4);
  ConsoleCapture cap;
  EXPECT_THROW(Photovoltaic(0, 1, 36, 1, 0.005, 20, 0, 1.3, 1.12, 1e-10, 0.005, 0, 0.0, 25), RunAbort);
  EXPECT_NE(cap.text.find("Number of series connected modules must be positive"), std::string::npos);
  EXPECT_NE(cap.text.find("Reference irradiance is too small or negative"), std::string::npos);
  EXPECT_EQ(cap.text.find("parallel"), std::string::npos);
}

TEST(PvArray, TrackerStepsAndLimits) {
  net_allocate(4, 1, 4);
  auto call = [](int32 k, f64 V, f64 I) {
    g_run.StepCount = k;
    g_run.TIME = k * g_run.DELT;
    g_run.ReadDataPass = g_run.FirstStep = k == 0;
    g_ptrs = StoragePointers{};
    if (k == 0) PV_MPPT_CFG(1.0, 0.0, 2 * g_run.DELT, 0.5);
    g_ptrs = StoragePointers{};
    f64 Vref = 0;
    PV_MPPT(V, I, Vref);
    return Vref;
  };
  EXPECT_DOUBLE_EQ(call(0, 0.5, 1.0), 0.5);
  EXPECT_DOUBLE_EQ(call(1, 0.6, 1.0), 0.5);  // before Tp: unchanged
  EXPECT_DOUBLE_EQ(call(2, 0.6, 1.0), 0.5005);  // more power at a higher voltage: up
  EXPECT_DOUBLE_EQ(call(4, 0.55, 1.0), 0.501);  // less power at a lower voltage: up again
  g_stor.STORF(4) = 0.9499;
  EXPECT_DOUBLE_EQ(call(6, 0.6, 2.0), 0.95);  // limited to 0.95 Vmax
}

}  // namespace
}  // namespace korva::test
