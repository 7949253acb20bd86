// Three-phase branch power against a hand computation, and the wall-clock
// throttle.
#include <gtest/gtest.h>

#include <cmath>

#include "component_net.hpp"
#include "components/branch_power.hpp"

using namespace korva;
namespace tn = korva::testnet;

namespace {
constexpr int kSS = 2;

// Branches 1..3 from nodes 1..3 to ground, 4..6 from ground to nodes 4..6.
void three_phase_net() {
  tn::setup();
  for (int b = 1; b <= 3; ++b) {
    g_branch.IEF(b, kSS) = b;
    g_branch.IET(b, kSS) = 0;
    g_branch.IEF(b + 3, kSS) = 0;
    g_branch.IET(b + 3, kSS) = b + 3;
  }
  const double v[] = {10.0, -4.0, -6.0, 3.0, 1.0, -2.0};
  const double i[] = {0.5, 0.2, -0.7, 1.0, -1.5, 0.25};
  for (int k = 0; k < 6; ++k) {
    g_nodes.NodeVoltage(k + 1, kSS) = v[k];
    g_branch.CBR(k + 1, kSS) = i[k];
  }
}
}  // namespace

TEST(Pq3phBr, FirstSetAloneAgainstHandComputation) {
  three_phase_net();
  tn::step(0);
  int32 done = 0;
  double P = 0, Q = 0;
  PQ3PH_BR(kSS, 1, 2, 3, 0, 0, 0, done, 0.0, P, Q);
  EXPECT_EQ(done, 1);
  // p = 10 x 0.5 + (-4) x 0.2 + (-6) x (-0.7) = 5 - 0.8 + 4.2
  EXPECT_NEAR(P, 8.4, 1e-12);
  // q = ((vb - vc) ia + (vc - va) ib + (va - vb) ic) / sqrt 3
  //   = (2 x 0.5 + (-16) x 0.2 + 14 x (-0.7)) / sqrt 3 = -12 / sqrt 3
  EXPECT_NEAR(Q, -12.0 / std::sqrt(3.0), 1e-12);
  EXPECT_EQ(g_ptrs.NEXC, 12);  // two blocks of three slots, and six in place of the second set
  EXPECT_EQ(g_ptrs.NSTORI, 2);
  EXPECT_EQ(g_stor.STORI(1), 0);
}

TEST(Pq3phBr, BranchesFromGroundMeasureAtTheLiveEnd) {
  three_phase_net();
  tn::step(0);
  int32 done = 0;
  double P = 0, Q = 0;
  PQ3PH_BR(kSS, 4, 5, 6, 1, 2, 3, done, 0.0, P, Q);
  EXPECT_EQ(g_stor.STORI(1), 1);
  // First set at the to-nodes 4..6: 3 x 1 + 1 x (-1.5) + (-2) x 0.25 = 1;
  // ((1 + 2) x 1 + (-2 - 3) x (-1.5) + (3 - 1) x 0.25) / sqrt 3 = 11 / sqrt 3.
  // The second set is measured with the first set's flag: at its to-nodes,
  // which are ground, so it adds nothing.
  EXPECT_NEAR(P, 1.0, 1e-12);
  EXPECT_NEAR(Q, 11.0 / std::sqrt(3.0), 1e-12);
  EXPECT_EQ(g_ptrs.NEXC, 12);

  // The flag is kept for the run, also when the branch data change.
  g_branch.IEF(4, kSS) = 1;
  tn::step(1);
  PQ3PH_BR(kSS, 4, 5, 6, 0, 0, 0, done, 0.0, P, Q);
  EXPECT_EQ(g_stor.STORI(1), 1);
  EXPECT_NEAR(P, 1.0, 1e-12);
}

TEST(Pq3phBr, SecondSetDoesNotShiftLaterBlocks) {
  // Whether the second set is present or not, a block called after the
  // meter finds its storage at the same slot.
  for (int second : {0, 1}) {
    three_phase_net();
    tn::step(0);
    int32 done = 0;
    double P, Q;
    PQ3PH_BR(kSS, 1, 2, 3, second ? 1 : 0, second ? 2 : 0, second ? 3 : 0, done, 0.0, P, Q);
    EXPECT_EQ(g_ptrs.NEXC, 12);
    if (second) {
      EXPECT_NEAR(P, 2 * 8.4, 1e-12);
    }
  }
}

TEST(ClockDue, StepsAndClock) {
  tn::setup();
  g_run.RunSteps = 1000;
  g_run.FirstStep = true;
  g_run.StepCount = 0;
  EXPECT_EQ(clock_due_at(1.0, 120000.0), kTrue);  // k = 0
  g_run.FirstStep = false;
  g_run.StepCount = 1;
  EXPECT_EQ(clock_due_at(1.0, 120000.5), kFalse);
  g_run.StepCount = 2;
  EXPECT_EQ(clock_due_at(1.0, 120001.25), kTrue);  // more than a second on the clock
  g_run.StepCount = 3;
  EXPECT_EQ(clock_due_at(1.0, 120002.0), kFalse);  // 0.75 since the last true answer
  g_run.StepCount = 200;
  EXPECT_EQ(clock_due_at(1.0, 120002.0), kTrue);  // a fifth of the run
  g_run.StepCount = 201;
  g_run.LastStep = true;
  EXPECT_EQ(clock_due_at(1.0, 120002.0), kTrue);
  g_run.LastStep = false;

  // Midnight: the reading goes back.
  g_run.StepCount = 202;
  EXPECT_EQ(clock_due_at(5.0, 235959.0), kTrue);
  g_run.StepCount = 203;
  EXPECT_EQ(clock_due_at(5.0, 1.0), kTrue);

  // A run of ten steps or fewer answers in every step.
  g_run.RunSteps = 10;
  for (int k = 1; k <= 10; ++k) {
    g_run.StepCount = k;
    EXPECT_EQ(clock_due_at(100.0, 1.0), kTrue);
  }
  // The wall-clock form answers true in the first step.
  g_run.RunSteps = 1000;
  g_run.FirstStep = true;
  g_run.StepCount = 0;
  EXPECT_EQ(CLOCK_DUE(1.0), kTrue);
}
