// Timed breaker and fault logic, sequencers and the statistical breaker.
#include <gtest/gtest.h>

#include "../network/net_fixture.hpp"
#include "components/timed_breakers.hpp"

namespace korva::test {
namespace {

// Drives timed switching logic through chosen instants and checks the 0/1 outputs, the abort
// messages and the repeatability of random delays. The helper here sets the clock and both
// first-pass flags, and resets the storage pointers so that successive calls reach the same state
// slots. It must therefore precede each new time step, while net_allocate gives a test fresh
// state. Outputs start at -1 where an unwritten result should show up as a failure.
void at(f64 t, bool first = false) {
  g_run.TIME = t;
  g_run.ReadDataPass = g_run.FirstStep = first;
  g_ptrs = StoragePointers{};
}

TEST(TimedBreakers, OnceAndPeriodic) {
  net_allocate(4, 1, 4);
  g_nodes.STOR.allocate_cleared(10);
  // Mode 0 switches to 1 at T1 and to 0 at T2, whichever comes first, and each instant belongs to
  // the new state. With T1 = 0.2 and T2 = 0.1 the output is 1, then 0 from 0.1, then 1 again from
  // 0.2.
  struct Case {
    f64 T1, T2;
    int32 mode;
    f64 t;
    int32 want;
  } cases[] = {{0.1, 0.2, 0, 0.05, 0}, {0.1, 0.2, 0, 0.1, 1}, {0.1, 0.2, 0, 0.2, 0},
               {0.2, 0.1, 0, 0.05, 1}, {0.2, 0.1, 0, 0.1, 0}, {0.2, 0.1, 0, 0.2, 1}};
  for (const Case& c : cases) {
    at(c.t);
    int32 out = -1;
    TBREAK(c.T1, c.T2, c.mode, out);
    EXPECT_EQ(out, c.want) << c.T1 << " " << c.t;
    TFAULT(c.T1, c.T2, c.mode, out);
    // The fault logic is the exact complement of the breaker logic for the same times.
    EXPECT_EQ(out, 1 - c.want);
  }
  // Periodic: 0 on [0, 0.01), 1 on [0.01, 0.05), period 0.05.
  const f64 ts[] = {0.0, 0.009, 0.01, 0.049, 0.05, 0.059, 0.061, 0.1};
  const int32 want[] = {0, 0, 1, 1, 0, 0, 1, 0};
  // The periodic mode keeps state in STOR(1), so it starts from zero and the times below must
  // rise. At 0.061 the position within the period is 0.011, past T1, hence 1.
  g_nodes.STOR(1) = 0.0;
  for (int k = 0; k < 8; ++k) {
    at(ts[k]);
    int32 out = -1;
    TBREAK(0.01, 0.05, 1, out);
    EXPECT_EQ(out, want[k]) << ts[k];
  }
}

TEST(TimedBreakers, EqualTimes) {
  net_allocate(4, 1, 4);
  g_nodes.STOR.allocate_cleared(10);
  ConsoleCapture cap;
  int32 out = -1;
  at(0.0, true);
  // Equal times are tolerated on the first step, with output 0 and no slot taken. The next
  // ordinary step ends the run.
  TFAULT(0.1, 0.1, 0, out);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(g_ptrs.NEXC, 0);
  at(0.001);
  EXPECT_THROW(TFAULT(0.1, 0.1, 0, out), RunAbort);
  EXPECT_NE(cap.text.find("ERROR: Fault duration is zero"), std::string::npos);
  net_allocate(4, 1, 4);
  g_nodes.STOR.allocate_cleared(10);
  EXPECT_THROW(TBREAK(0.1, 0.1, 0, out), RunAbort);
  EXPECT_NE(cap.text.find("ERROR: Breaker on/off times are the same"), std::string::npos);
}

TEST(TimedBreakers, SequencerDelaysAndCrossings) {
  net_allocate(4, 1, 4);
  int32 o1 = -1, o2 = -1;
  const f64 h = 0.001;
  // Command on from time zero with x > 0; falls from 1 to 0 at 0.3 s.
  for (int k = 0; k <= 400; ++k) {
    // Time is k x h, which can round to either side of a switching instant. The 1e-9 margins below
    // leave such instants unchecked.
    const f64 t = k * h;
    at(t, k == 0);
    const int32 cmd = t < 0.3 - 1e-9 ? 1 : 0;
    SEQUENCER_1(cmd, 0.02, 0.05, 1.0, o1, o2);
    if (t > 0.3 && t < 0.32 - 1e-9) {
      EXPECT_EQ(o1, 0) << t;
    }
    if (t >= 0.32 + 1e-9) {
      // The first output returns 0.02 s after the command falls at 0.3 s. The second has its own
      // 0.05 s delay and must still be 0 until 0.35 s.
      EXPECT_EQ(o1, 1) << t;
    }
    if (t > 0.3 && t < 0.35 - 1e-9) {
      EXPECT_EQ(o2, 0) << t;
    }
  }
  // A rise with x > 0 keeps the crossing output at 1 until x turns negative.
  at(0.5);
  SEQUENCER_1(1, 0.02, 0.05, 1.0, o1, o2);
  EXPECT_EQ(o1, 0);
  EXPECT_EQ(o2, 1);
  at(0.501);
  SEQUENCER_1(1, 0.02, 0.05, 2.0, o1, o2);
  EXPECT_EQ(o2, 1);
  at(0.502);
  SEQUENCER_1(1, 0.02, 0.05, -1.0, o1, o2);
  EXPECT_EQ(o2, 0);
  // Timed mode: drops out2 at the first call at or after Tc past the rise.
  net_allocate(4, 1, 4);
  at(0.0, true);
  // Here x stays positive throughout, so only the timer can drop the second output: 0.01 + 0.005 =
  // 0.015 lies between the two last calls.
  SEQUENCER_1M(0, 1, 0.0, 0.0, 0.005, 1.0, o1, o2);
  at(0.01);
  SEQUENCER_1M(1, 1, 0.0, 0.0, 0.005, 1.0, o1, o2);
  EXPECT_EQ(o2, 1);
  at(0.0149);
  SEQUENCER_1M(1, 1, 0.0, 0.0, 0.005, 1.0, o1, o2);
  EXPECT_EQ(o2, 1);
  at(0.0151);
  SEQUENCER_1M(1, 1, 0.0, 0.0, 0.005, 1.0, o1, o2);
  EXPECT_EQ(o2, 0);
}

TEST(TimedBreakers, StatisticalBreaker) {
  net_allocate(4, 1, 4);
  ConsoleCapture cap;
  // One call must report both bad arguments before it aborts, so the checks cannot stop at the
  // first error.
  EXPECT_THROW(STATBRK(0.01, 0.005, 0), RunAbort);
  EXPECT_NE(cap.text.find("Maximum delay should be more than the minimum delay"), std::string::npos);
  EXPECT_NE(cap.text.find("Unrealistic number of standard deviations"), std::string::npos);
  EXPECT_EQ(cap.text.find("Unrealistic delay times"), std::string::npos);
  // The same non-zero seed draws the same delays; every phase opens within
  // Tmin..Tmax after the command falls.
  auto run = [] {
    net_allocate(4, 1, 4);
    at(0.0, true);
    STATBRK(0.01, 0.02, 3);
    // The -1 marks a phase that has not opened. If it never opens, the lower bound below fails.
    std::vector<f64> opened(3, -1);
    for (int k = 0; k <= 400; ++k) {
      at(k * 1e-4, k == 0);
      int32 a, b, c;
      // The command falls at step 10, which is 1 ms.
      STATBRK_STEP(12345, k < 10 ? 1 : 0, a, b, c);
      const int32 s[3] = {a, b, c};
      for (int p = 0; p < 3; ++p)
        if (s[p] == 0 && opened[p] < 0) opened[p] = k * 1e-4;
    }
    return opened;
  };
  const auto a = run(), b = run();
  EXPECT_EQ(a, b);
  for (f64 t : a) {
    EXPECT_GE(t, 1e-3 + 0.01 - 1e-9);
    // The bounds are 11 ms and 21.1 ms. The extra 0.1 ms is one step, because an opening is seen
    // only at the next sampled time.
    EXPECT_LE(t, 1e-3 + 0.02 + 1e-4 + 1e-9);
  }
}

}  // namespace
}  // namespace korva::test
