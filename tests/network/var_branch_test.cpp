// Run-time branch changes and the interpolated exclusive-or.
#include <gtest/gtest.h>

#include "net_fixture.hpp"
#include "network/var_branch.hpp"

namespace korva::test {
namespace {

void begin_step(bool setup) {
  g_run.ReadDataPass = setup;
  g_ptrs = StoragePointers{};
  MXINV(1) = 3;
}

}  // namespace

TEST(VarBranch, ResistanceRecomputesOnlyAboveTheRelativeTolerance) {
  net_allocate(2, 1, 3);
  const int32 b = add_branch(1, 1, 2);
  begin_step(true);
  VAR_RLC_BR(0, 1, b, 0, 10.0, 0.0);
  EXPECT_DOUBLE_EQ(GEQ(b, 1), 0.1);
  EXPECT_EQ(g_ptrs.NSTORF, 3);
  begin_step(false);
  VAR_RLC_BR(0, 1, b, 0, 10.0005, 0.0);
  EXPECT_DOUBLE_EQ(GEQ(b, 1), 0.1);
  EXPECT_EQ(MXINV(1), 3);
  begin_step(false);
  VAR_RLC_BR(0, 1, b, 0, 10.002, 0.0);
  EXPECT_DOUBLE_EQ(GEQ(b, 1), 1.0 / 10.002);
  EXPECT_EQ(MXINV(1), 1);
}

TEST(VarBranch, ZeroCapacitanceWarnsAndBecomesSmallResistor) {
  net_allocate(2, 1, 3);
  const int32 b = add_branch(1, 1, 0);
  ConsoleCapture cap;
  begin_step(true);
  VAR_RLC_BR(2, 1, b, 0, 0.0, 0.0);
  EXPECT_NE(cap.text.find("Capacitance value is too small. "), std::string::npos);
  EXPECT_NE(cap.text.find("Considering the branch as a small resistive branch."), std::string::npos);
  EXPECT_DOUBLE_EQ(GEQ(b, 1), 1e20);
  EXPECT_TRUE(is_true(RESISTOR(b, 1)));
}

TEST(VarBranch, InductanceChangeKeepsTheFlux) {
  net_allocate(2, 1, 3);
  const int32 b = add_branch(1, 1, 0);
  const int32 b2 = add_branch(1, 1, 0);
  begin_step(true);
  VAR_RLC_BR(3, 1, b, b2, 2e-3, 0.0);
  CBR(b, 1) = 100.0;
  begin_step(false);
  VAR_RLC_BR(3, 1, b, b2, 1e-3, 0.0);
  EXPECT_DOUBLE_EQ(CCBR(b2, 1), 100.0);
  EXPECT_DOUBLE_EQ(GEQ(b, 1), g_run.DELT / 2.0 / 1e-3);
  CCBR(b2, 1) = 0.0;
  begin_step(false);
  VAR_RLC_BR(3, 1, b, b2, 1e-3, 0.0);
  EXPECT_DOUBLE_EQ(CCBR(b2, 1), 100.0) << "stays in force in later steps";
}

TEST(VarBranch, CapacitanceChangeInjectsOneStep) {
  net_allocate(2, 1, 3);
  g_run.DELT = 5e-5;
  const int32 b = add_branch(1, 1, 0);
  const int32 b2 = add_branch(1, 1, 0);
  begin_step(true);
  VAR_RLC_BR(4, 1, b, b2, 10.0, 0.0);
  NodeVoltage(1, 1) = 1000.0;
  begin_step(false);
  VAR_RLC_BR(4, 1, b, b2, 20.0, 0.0);
  EXPECT_NEAR(CCBR(b2, 1), 200.0, 1e-9);
  begin_step(false);
  VAR_RLC_BR(4, 1, b, b2, 20.0, 0.0);
  EXPECT_DOUBLE_EQ(CCBR(b2, 1), 0.0);
}

TEST(VarBranch, SeriesBranchBecomesIdealAndBack) {
  net_allocate(2, 1, 3);
  const int32 b = add_branch(1, 1, 2);
  begin_step(true);
  VAR_RLC_BR2(b, 1, 1, 0, 0, 1e-9, 0.0, 0.0);
  EXPECT_TRUE(is_true(IDEALBR(b, 1)));
  EXPECT_TRUE(is_true(IdealSubsystem(1)));
  EXPECT_DOUBLE_EQ(GEQ(b, 1), 0.0);
  EXPECT_EQ(g_ptrs.NSTORF, 7);
  begin_step(false);
  VAR_RLC_BR2(b, 1, 1, 0, 0, 5.0, 0.0, 0.0);
  EXPECT_FALSE(is_true(IDEALBR(b, 1)));
  EXPECT_DOUBLE_EQ(GEQ(b, 1), 0.2);
  begin_step(false);
  VAR_RLC_BR2(b, 1, 1, 0, 0, -5.0, 0.0, 0.0);
  EXPECT_FALSE(is_true(RESISTOR(b, 1))) << "a negative R is an absent part";
}

TEST(VarBranch, LatchHoldsTheFirstEnabledInput) {
  net_allocate(2, 1, 3);
  f64 out = 0;
  const f64 in[3] = {1.0, 2.0, 3.0};
  for (int32 k = 0; k < 3; ++k) {
    begin_step(k == 0);
    LATCH_VALUE(in[k], 1, 1, out);
    EXPECT_DOUBLE_EQ(out, 1.0);
  }
  begin_step(false);
  LATCH_VALUE(4.0, 1, 0, out);
  EXPECT_DOUBLE_EQ(out, 4.0);
  EXPECT_EQ(g_ptrs.NEXC, 2);
}

TEST(XorInterp, SignedByTheInputThatOpenedIt) {
  net_allocate(2, 1, 3);
  struct Row {
    f64 a, b, out;
  };
  // Fresh storage: sign 0 until the exclusive-or first rises.
  const Row rows[] = {{0, 0, 0}, {1, 1, 0}, {1, 0, -1}, {0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 1, 1}};  // a fell: a opened it
  for (int32 k = 0; k < 7; ++k) {
    begin_step(k == 0);
    f64 out = 9;
    XOR_INTERP(rows[k].a, rows[k].b, out);
    EXPECT_DOUBLE_EQ(out, rows[k].out) << "step " << k;
    EXPECT_EQ(g_ptrs.NEXC, 3);
  }
}

}  // namespace korva::test
