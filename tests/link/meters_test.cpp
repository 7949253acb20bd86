// Run-time meters against closed forms: steady and sinusoidal voltages, a
// balanced three-phase set, and power through listed branches.
#include <gtest/gtest.h>

#include <cmath>

#include "controls/meters.hpp"
#include "input/setup_from_link.hpp"
#include "run/run_state.hpp"
#include "storage/gui_arrays.hpp"
#include "storage/node_arrays.hpp"
#include "storage/solve_arrays.hpp"
#include "storage/storage.hpp"

namespace korva::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class Meters : public ::testing::Test {
 protected:
  void SetUp() override {
    g_run = RunControl{};
    g_run.DELT = 50e-6;
    g_nodes.NodeVoltage.allocate(4, 1, 1, 1, true);
    g_branch.CBR.allocate(3, 1, 1, 1, true);
    g_branch.IEF.allocate(3, 1, 1, 1, true);
    g_branch.IET.allocate(3, 1, 1, 1, true);
  }
  void define_voltage(int m, int ss, int kind, int n1, int n2, int n3) {
    g_gui.MeterDef(m, 1) = ss;
    g_gui.MeterDef(m, 2) = kind;
    g_gui.MeterInputs(m, 1) = n1;
    g_gui.MeterInputs(m, 2) = n2;
    g_gui.MeterInputs(m, 3) = n3;
  }
  // Steps for `seconds` with node voltages v(node, t).
  template <typename F>
  void run(double seconds, F v) {
    const int steps = static_cast<int>(seconds / g_run.DELT);
    for (int s = 1; s <= steps; ++s) {
      const double t = s * g_run.DELT;
      for (int n = 1; n <= 4; ++n) g_nodes.NodeVoltage(n, 1) = v(n, t);
      METER_UPDATE();
    }
  }
};

TEST_F(Meters, VoltageMetersSettleAtTheirClosedForms) {
  FREE_GUIARR();
  ALLOC_GUIARR(3, 0, 0, 0, 0);
  clear_meter_tables();
  define_voltage(1, 1, 1, 1, 0, 0);  // steady 100 V
  define_voltage(2, 1, 1, 2, 0, 0);  // sinusoid of peak 100 V
  define_voltage(3, 1, 3, 2, 3, 4);  // balanced three-phase set
  const double U = 400.0;
  const double peak = U * std::sqrt(2.0 / 3.0);
  run(1.0, [&](int n, double t) {
    const double w = 2 * kPi * 50 * t;
    if (n == 1) return 100.0;
    if (n == 2) return peak * std::sin(w);
    return peak * std::sin(w - 2 * kPi / 3 * (n - 2));
  });
  EXPECT_NEAR(g_gui.MeterValues(1), 100.0, 1e-6);
  // Node 2 carries the sinusoid of the three-phase set (peak 326.6 V): its RMS.
  EXPECT_NEAR(g_gui.MeterValues(2), peak / std::sqrt(2.0), 0.02 * peak);
  EXPECT_NEAR(g_gui.MeterValues(3), U, 0.01 * U);
}

TEST_F(Meters, SinusoidOfPeak100SettlesNear707) {
  FREE_GUIARR();
  ALLOC_GUIARR(1, 0, 0, 0, 0);
  clear_meter_tables();
  define_voltage(1, 1, 1, 1, 0, 0);
  run(1.0, [](int, double t) { return 100.0 * std::sin(2 * kPi * 50 * t); });
  EXPECT_NEAR(g_gui.MeterValues(1), 70.71, 1.0);
}

TEST_F(Meters, SinglePhasePowerThroughBranches) {
  // Branch 1 from node 1 to ground carries 2 A; branch 2 from node 1 to node 1
  // counts once with a plus sign; branch 3 into node 1 counts negative.
  FREE_GUIARR();
  ALLOC_GUIARR(1, 2, 3, 1, 1);
  clear_meter_tables();
  define_voltage(1, 1, 1, 1, 0, 0);
  g_gui.Meter3Source(1) = 1;
  g_gui.Meter3Inputs(1, 1, 1) = 1;
  g_gui.Meter3Inputs(1, 1, 2) = 2;
  g_gui.Meter3Inputs(1, 1, 3) = 3;
  g_gui.Meter3Source(2) = 5;  // no such voltage meter: left unchanged
  g_gui.Meter3Values(2, 1) = 7.0;
  g_branch.IEF(1, 1) = 1;
  g_branch.IEF(2, 1) = 1;
  g_branch.IET(2, 1) = 1;
  g_branch.IEF(3, 1) = 2;
  g_branch.IET(3, 1) = 1;
  g_branch.CBR(1, 1) = 2.0;
  g_branch.CBR(2, 1) = 0.5;
  g_branch.CBR(3, 1) = 1.0;
  run(1.0, [](int n, double) { return n == 1 ? 100.0 : 0.0; });
  // I = 2 + 0.5 - 1 = 1.5 A at 100 V.
  EXPECT_NEAR(g_gui.Meter3Values(1, 1), 1.5, 1e-6);
  EXPECT_NEAR(g_gui.Meter3Values(1, 2), 150.0, 1e-6);
  EXPECT_NEAR(g_gui.Meter3Values(1, 3), 0.0, 1e-3);  // S = P: no reactive power
  EXPECT_EQ(g_gui.Meter3Values(2, 1), 7.0);
}

TEST_F(Meters, SinglePhasePowerThroughTransformerWindings) {
  // Transformer 1: winding 2 from node 1 to node 3 carries 0.8 A out of
  // node 1; winding 1 from node 2 to node 1 carries 0.3 A into it.
  FREE_GUIARR();
  ALLOC_GUIARR(1, 1, 1, 2, 1);
  clear_meter_tables();
  define_voltage(1, 1, 1, 1, 0, 0);
  g_gui.Meter3Source(1) = 1;
  g_gui.Meter3PairsA(1, 1, 1, 1) = 1;
  g_gui.Meter3PairsA(1, 1, 1, 2) = 2;
  g_gui.Meter3PairsA(1, 1, 2, 1) = 1;
  g_gui.Meter3PairsA(1, 1, 2, 2) = 1;
  g_nodes.TrfNodeFrom.allocate(2, 1, 1, 1, true);
  g_nodes.TrfNodeTo.allocate(2, 1, 1, 1, true);
  g_nodes.TrfWindingCurOut.allocate(2, 1, 1, 1, true);
  g_nodes.TrfNodeFrom(2, 1) = 1;
  g_nodes.TrfNodeTo(2, 1) = 3;
  g_nodes.TrfWindingCurOut(2, 1) = 0.8;
  g_nodes.TrfNodeFrom(1, 1) = 2;
  g_nodes.TrfNodeTo(1, 1) = 1;
  g_nodes.TrfWindingCurOut(1, 1) = 0.3;
  run(1.0, [](int n, double) { return n == 1 ? 100.0 : 0.0; });
  EXPECT_NEAR(g_gui.Meter3Values(1, 1), 0.5, 1e-6);
  EXPECT_NEAR(g_gui.Meter3Values(1, 2), 50.0, 1e-6);
  g_nodes.TrfNodeFrom.release();
  g_nodes.TrfNodeTo.release();
  g_nodes.TrfWindingCurOut.release();
}

TEST_F(Meters, SmoothingConstants) {
  FREE_GUIARR();
  ALLOC_GUIARR(1, 0, 0, 0, 0);
  clear_meter_tables();
  define_voltage(1, 1, 3, 1, 2, 3);
  g_nodes.NodeVoltage(1, 1) = 10.0;
  METER_UPDATE();
  EXPECT_DOUBLE_EQ(g_gui.MeterValues(1), (1 - std::exp(-0.0025)) * 0.7404804896930618 * 10.0);
  define_voltage(1, 1, 7, 1, 0, 0);  // another kind gives 0
  METER_UPDATE();
  EXPECT_EQ(g_gui.MeterValues(1), 0.0);
}

}  // namespace
}  // namespace korva::test
