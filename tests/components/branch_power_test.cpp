// Three-phase branch power against a hand computation, and the wall-clock
// throttle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "component_net.hpp"
#include "components/branch_power.hpp"
#include "../storage/move_elsewhere.hpp"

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

// The test voltage of node j and current of branch j in step k.
double volt_at(int k, int j) { return 10.0 * std::cos(0.1 * k + j); }
double cur_at(int k, int j) { return std::sin(0.07 * k - j); }

// Which of the meters' arrays move: every one, the measured voltages and
// currents, or the slots.
enum class Moving { All, Measured, Slots };

// Two meters over 40 steps of voltages and currents that change every step:
// each step's powers and the unsmoothed active powers of the step (the
// blocks' third slots), then the meters' slots. Before step move_at every
// array they read or write (or those of `moving`) moves to another block; before step rewire_at
// phase b of the first meter is connected to node 5, and before step
// flag_at the second meter's end flag turns to the other end.
std::vector<double> meter_run(int move_at, int rewire_at, int flag_at, Moving moving = Moving::All) {
  three_phase_net();
  std::vector<double> out;
  for (int k = 0; k < 40; ++k) {
    if (k == move_at) {
      if (moving != Moving::Slots) {
        move_elsewhere(g_nodes.NodeVoltage);
        move_elsewhere(g_branch.CBR);
      }
      if (moving == Moving::All) {
        move_elsewhere(g_branch.IEF);
        move_elsewhere(g_branch.IET);
        move_elsewhere(g_stor.STORI);
      }
      if (moving != Moving::Measured) move_elsewhere(g_nodes.STOR);
    }
    if (k == rewire_at) g_branch.IEF(2, kSS) = 5;
    if (k == flag_at) g_stor.STORI(2) = 0;
    for (int j = 1; j <= 6; ++j) {
      g_nodes.NodeVoltage(j, kSS) = volt_at(k, j);
      g_branch.CBR(j, kSS) = cur_at(k, j);
    }
    tn::step(k);
    int32 done = 0;
    double P = 0, Q = 0, P2 = 0, Q2 = 0;
    PQ3PH_BR(kSS, 1, 2, 3, 0, 0, 0, done, 0.01, P, Q);
    PQ3PH_BR(kSS, 4, 5, 6, 0, 0, 0, done, 0.0, P2, Q2);
    out.insert(out.end(), {P, Q, P2, Q2, g_nodes.STOR(3), g_nodes.STOR(15)});
  }
  out.insert(out.end(), g_nodes.STOR.data(), g_nodes.STOR.data() + 25);
  return out;
}

// The meters' arrays moving in the middle of a run change nothing: their
// powers and slots are those of a run where the arrays stay.
TEST(Pq3phBr, ArraysMovingInTheMiddleOfARunChangeNothing) {
  const std::vector<double> ref = meter_run(-1, -1, -1);
  for (Moving moving : {Moving::All, Moving::Measured, Moving::Slots})
    for (int at : {1, 2, 17, 39})
      EXPECT_EQ(meter_run(at, -1, -1, moving), ref) << "moved before step " << at << ", set " << static_cast<int>(moving);
}

// A meter follows its branches' ends and its end flag from the step they
// change: its unsmoothed power from then on is the products at the ends
// they give.
TEST(Pq3phBr, FollowsANewEndNodeAndEndFlagFromTheStepTheyChange) {
  for (int at : {1, 2, 25, 39}) {
    const std::vector<double> got = meter_run(-1, at, at);
    for (int k = at; k < 40; ++k) {
      const double p = volt_at(k, 1) * cur_at(k, 1) + volt_at(k, 5) * cur_at(k, 2) + volt_at(k, 3) * cur_at(k, 3);
      EXPECT_EQ(got[6 * k + 4], p) << "rewired before step " << at << ", step " << k;
      // The second meter's branches run from ground: flag 1 measured at
      // their to-nodes; turned to 0 it measures at ground.
      EXPECT_EQ(got[6 * k + 5], 0.0) << "flag turned before step " << at << ", step " << k;
    }
    const double before = volt_at(at - 1, 4) * cur_at(at - 1, 4) + volt_at(at - 1, 5) * cur_at(at - 1, 5) +
                          volt_at(at - 1, 6) * cur_at(at - 1, 6);
    EXPECT_EQ(got[6 * (at - 1) + 5], before);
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
