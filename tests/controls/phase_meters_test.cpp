// Phase meters and phase-locked loops against phases computed in the test;
// the sampler, the table lookup and the angle helpers against hand values.
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "block_fixture.hpp"
#include "controls/phase_meters.hpp"
#include "controls/sampler_blocks.hpp"
#include "run/run_abort.hpp"

namespace korva::test {
namespace {

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kThird = 2.0943951023931953;

// The angle folded into (-pi, pi].
f64 fold(f64 a) {
  a = std::fmod(a, 2 * kPi);
  if (a > kPi) a -= 2 * kPi;
  if (a <= -kPi) a += 2 * kPi;
  return a;
}

class PhaseMeters : public BlockTest {
 protected:
  void SetUp() override {
    BlockTest::SetUp();
    g_run.DELT = 50e-6;
  }
};

// Reference at the signal's frequency: the projections are 3 V sin(a -
// theta) and 3 V cos(a - theta), constant, so the output is a - theta at
// every step, the reference starting at 0 or (start mode 1) at -pi/2.
TEST_F(PhaseMeters, Pll3phAtTheSignalFrequencyGivesThePhaseAtEveryStep) {
  const f64 f = 50.0, V = 2.0, a0 = 0.7;
  for (int32 start : {0, 1}) {
    for (int32 deg : {0, 1}) {
      allocate_pools();
      f64 theta = 0.0;
      for (int32 k = 0; k < 3000; ++k) {
        at_step(k);
        if (k == 0) {
          theta = start == 1 ? -kPi / 2 : 0.0;
        } else {
          theta += 2 * kPi * f * g_run.DELT;
          if (theta > 2 * kPi) theta -= 2 * kPi;
        }
        const f64 a = a0 + 2 * kPi * f * g_run.TIME;
        f64 out = 0;
        PLL3PH(deg, start, V * std::cos(a), V * std::cos(a - kThird), V * std::cos(a + kThird), 0.01, f, out);
        const f64 want = fold(a - theta) * (deg == 1 ? 57.29577951308232 : 1.0);
        ASSERT_NEAR(out, want, 1e-9) << start << " " << deg << " " << k;
        EXPECT_NEAR(g_stor.STORF(1), theta, 1e-12);
      }
    }
  }
}

// Three meters in one step, in turn: the first and the third at 50 Hz from
// a quarter turn (the same reference angle in every step), the second at
// 60 Hz from 0 between them. Each gives its own signal's phase against its
// own reference, so a meter that took another one's reference frame would
// be off by their angle.
TEST_F(PhaseMeters, Pll3phMetersOfOtherAnglesBetweenMetersOfOneAngle) {
  struct Meter {
    int32 start;
    f64 f, V, a0;
    f64 theta = 0.0;
  };
  Meter m[3] = {{1, 50.0, 2.0, 0.7}, {0, 60.0, 1.5, -0.4}, {1, 50.0, 3.0, 2.1}};
  allocate_pools();
  for (int32 k = 0; k < 2000; ++k) {
    at_step(k);
    for (int32 j = 0; j < 3; ++j) {
      Meter& M = m[j];
      if (k == 0) {
        M.theta = M.start == 1 ? -kPi / 2 : 0.0;
      } else {
        M.theta += 2 * kPi * M.f * g_run.DELT;
        if (M.theta > 2 * kPi) M.theta -= 2 * kPi;
      }
      const f64 a = M.a0 + 2 * kPi * M.f * g_run.TIME;
      f64 out = 0;
      PLL3PH(0, M.start, M.V * std::cos(a), M.V * std::cos(a - kThird), M.V * std::cos(a + kThird), 0.01, M.f, out);
      ASSERT_NEAR(fold(out - (a - M.theta)), 0.0, 1e-9) << j << " " << k;
    }
  }
}

TEST_F(PhaseMeters, Pll3phStartModeOneGivesAQuarterTurnFirst) {
  for (int32 deg : {0, 1}) {
    allocate_pools();
    at_step(0);
    f64 out = 0;
    PLL3PH(deg, 1, 1.0, std::cos(-kThird), std::cos(kThird), 0.01, 50.0, out);
    EXPECT_NEAR(out, deg == 1 ? 90.0 : kPi / 2, 1e-12);
  }
  allocate_pools();
  at_step(0);
  f64 out = 1;
  PLL3PH(0, 0, 0.0, 0.0, 0.0, 0.01, 50.0, out);
  EXPECT_EQ(out, 0.0);  // no signal: exactly 0
}

// 1 Hz below: a - theta turns at 2 pi rad/s, and once the lags have
// settled the output trails it by the phase of the lag's response
// (1 - e) / (1 - e z^-1), e = exp(-DELT / T), at 1 Hz.
TEST_F(PhaseMeters, Pll3phOneHertzBelowTurnsBehindByTheLagsPhase) {
  const f64 fs = 50.0, fr = 49.0, T = 0.005, DELT = g_run.DELT;
  const f64 e = std::exp(-DELT / T);
  const std::complex<f64> z = std::polar(1.0, 2 * kPi * (fs - fr) * DELT);
  const f64 lag = std::arg((1.0 - e) / (1.0 - e / z));
  f64 theta = 0.0, prev_out = 0.0;
  int32 jumps = 0;
  for (int32 k = 0; k < 30000; ++k) {  // 1.5 s
    at_step(k);
    if (k > 0) {
      theta += 2 * kPi * fr * DELT;
      if (theta > 2 * kPi) theta -= 2 * kPi;
    }
    const f64 a = 0.3 + 2 * kPi * fs * g_run.TIME;
    f64 out = 0;
    PLL3PH(0, 0, std::cos(a), std::cos(a - kThird), std::cos(a + kThird), T, fr, out);
    if (g_run.TIME > 40 * T) {
      ASSERT_NEAR(fold(out - (a - theta) - lag), 0.0, 1e-9) << k;
      if (out < prev_out - kPi) ++jumps;  // from +pi to -pi
    }
    prev_out = out;
  }
  EXPECT_EQ(jumps, 2);  // one turn per second: past pi at 0.45 s and 1.45 s
}

// va = V sin(2 pi f t + phi), f = 1.1 F0; gains KP = 100, KI = 2500 with V
// = VB put the loop's poles near -30 and -92 per second, so that both loops
// have locked to 1e-6 by 1 s: the frequency is f and the angle is the
// signal's phase plus one step's w DELT.
TEST_F(PhaseMeters, PllsLockOnASignalTenPercentAboveNominal) {
  const f64 F0 = 50.0, f = 1.1 * F0, V = 10.0, phi = 0.4, offset = 0.25, DELT = g_run.DELT;
  for (int which = 0; which < 2; ++which) {
    allocate_pools();
    for (int32 k = 0; k <= 30000; ++k) {
      at_step(k);
      const f64 x = 2 * kPi * f * g_run.TIME + phi;
      const f64 va = V * std::sin(x), vb = V * std::sin(x - kThird), vc = V * std::sin(x + kThird);
      f64 freq = 0, angle = 0, err = 0;
      if (which == 0)
        PLL_ASIN(va, vb, vc, 100.0, 2500.0, V, F0, freq, angle, err);
      else
        PLL_ATAN2(va, vb, vc, 100.0, 2500.0, V, F0, offset, 0.002, angle, err, freq);
      if (g_run.TIME >= 1.0) {
        ASSERT_NEAR(freq, f, 1e-6 * f) << which << " " << k;
        const f64 want = x - (which == 1 ? offset : 0.0) + 2 * kPi * freq * DELT;
        ASSERT_NEAR(fold(angle - want), 0.0, 1e-6) << which << " " << k;
        ASSERT_GE(angle, 0.0);
        ASSERT_LT(angle, 2 * kPi);
      }
      ASSERT_EQ(g_ptrs.NEXC, 3);
    }
  }
}

TEST_F(PhaseMeters, PllFrequencyStaysWithinTwentyPercent) {
  for (int32 k = 0; k < 2000; ++k) {
    at_step(k);
    const f64 x = 2 * kPi * 90.0 * g_run.TIME;
    f64 freq, angle, err;
    PLL_ASIN(std::sin(x), std::sin(x - kThird), std::sin(x + kThird), 500.0, 1e5, 1.0, 50.0, freq, angle, err);
    ASSERT_LE(freq, 60.0 + 1e-9);
    ASSERT_GE(freq, 40.0 - 1e-9);
  }
}

// 10 Hz with DELT = 30 us: the instants 0.1, 0.2, ... fall inside steps;
// the sample of a ramp is the ramp interpolated back to the instant.
TEST_F(PhaseMeters, SamplerHoldsTheInputAtItsInstants) {
  g_run.DELT = 30e-6;
  for (int32 k = 0; k <= 10000; ++k) {
    at_step(k);
    const f64 t = g_run.TIME;
    const f64 held = SAMPLER(7.0 * t + 1.0, 10.0, 0, 0.0, 0);
    const f64 last = std::floor(t / 0.1 + 1e-9) * 0.1;
    ASSERT_NEAR(held, 7.0 * last + 1.0, 1e-9) << k;
  }
  // Above 1 / DELT every step is sampled; with F = 0 only the first.
  allocate_pools();
  for (int32 k = 0; k < 10; ++k) {
    at_step(k);
    EXPECT_EQ(SAMPLER(1.0 * k, 1e6, 0, 0.0, 0), 1.0 * k);
    EXPECT_EQ(SAMPLER(1.0 * k + 5, 0.0, 0, 0.0, 0), 5.0) << k;
  }
  // External trigger: interpolated back by the time since the trigger.
  allocate_pools();
  at_step(0);
  EXPECT_EQ(SAMPLER(2.0, 0.0, 0, 0.0, 1), 2.0);
  at_step(1);
  EXPECT_NEAR(SAMPLER(4.0, 0.0, 1, 0.25 * g_run.DELT, 1), 3.5, 1e-12);
  at_step(2);
  EXPECT_NEAR(SAMPLER(8.0, 0.0, 0, 0.0, 1), 3.5, 1e-12);
}

// The bits of every STOR slot, of the running pointer and of the outputs.
std::vector<std::uint64_t> stor_bits() {
  std::vector<std::uint64_t> b;
  for (std::size_t i = 0; i < g_nodes.STOR.size(); ++i) b.push_back(std::bit_cast<std::uint64_t>(g_nodes.STOR.data()[i]));
  b.push_back(static_cast<std::uint64_t>(g_ptrs.NEXC));
  return b;
}

// A case's settings at a step: the frequency f_before up to step f_step and
// f_after from it; with trigger_every > 0 a trigger at every step s with
// s % trigger_every == 1 and trigger times (s % 4) * 0.4 DELT - 10 us.
struct SamplersCase {
  const char* name;
  int32 mode;
  f64 f_before, f_after;
  int32 f_step;
  int32 trigger_every;
  // The values' last sampling instants before the run: all 0, or apart by
  // 0.7 of a step each, so that the values sample at different steps.
  bool staggered = false;
  f64 F(int32 s) const { return s < f_step ? f_before : f_after; }
  int32 trigger(int32 s) const { return trigger_every > 0 && s % trigger_every == 1 ? 1 : 0; }
  f64 TT(int32 s) const { return trigger_every > 0 ? (s % 4) * 0.4 * 50e-6 - 10e-6 : 0.0; }
};

// n values through SAMPLERS against n single SAMPLER calls, behind another
// block's slots and before another's: every output and every slot the same
// to the bit at every step, on the clock (the callers' 10 Hz, a frequency
// changed in the run, above 1 / DELT, 0, with the values sampling at one
// step or at steps of their own) and on triggers with trigger times inside,
// at and beyond the step; for groups of four values and for the values past
// the last whole group.
TEST_F(PhaseMeters, SamplersGiveTheSlotsAndOutputsOfSingleCalls) {
  const SamplersCase cases[] = {
      {"clock 10 Hz", 0, 10.0, 10.0, 0, 0},       {"clock 10 then 33 Hz", 0, 10.0, 33.0, 2500, 0},
      {"clock above 1/DELT", 0, 1e6, 1e6, 0, 0}, {"clock 0 Hz", 0, 0.0, 0.0, 0, 0},
      {"trigger", 1, 0.0, 0.0, 0, 3},
      {"clock 10 Hz, staggered", 0, 10.0, 10.0, 0, 0, true},
      {"clock 10 then 33 Hz, staggered", 0, 10.0, 33.0, 2500, 0, true},
  };
  constexpr int32 kMax = 10, kSteps = 6000;
  auto x = [](int32 step, int32 k) { return std::sin(0.013 * step + 0.7 * k) * (k + 1.5); };
  for (const SamplersCase& c : cases) {
    for (const int32 kN : {3, 4, 7, 10}) {
      std::vector<f64> out[2];
      std::vector<std::uint64_t> slots[2];
      for (int32 form = 0; form < 2; ++form) {
        allocate_pools();
        // The values' slots follow the first single sampler's five.
        if (c.staggered)
          for (int32 k = 0; k < kN; ++k) g_nodes.STOR(5 + 5 * k + 1) = -0.7 * 50e-6 * k;
        for (int32 step = 0; step < kSteps; ++step) {
          at_step(step);
          f64 in[kMax], y[kMax];
          for (int32 k = 0; k < kN; ++k) in[k] = x(step, k);
          out[form].push_back(SAMPLER(-in[0], 10.0, 0, 0.0, 0));
          if (form == 0) {
            for (int32 k = 0; k < kN; ++k) y[k] = SAMPLER(in[k], c.F(step), c.trigger(step), c.TT(step), c.mode);
          } else {
            SAMPLERS(kN, in, y, c.F(step), c.trigger(step), c.TT(step), c.mode);
          }
          out[form].insert(out[form].end(), y, y + kN);
          out[form].push_back(SAMPLER(2.0 * in[1], 10.0, 1, 0.0, 1));
        }
        slots[form] = stor_bits();
      }
      ASSERT_EQ(out[0].size(), out[1].size());
      for (std::size_t i = 0; i < out[0].size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(out[0][i]), std::bit_cast<std::uint64_t>(out[1][i]))
            << c.name << " n " << kN << " " << i;
      EXPECT_EQ(slots[0], slots[1]) << c.name << " n " << kN;
      EXPECT_EQ(slots[1].back(), 5u * (kN + 2)) << c.name << " n " << kN;
    }
  }
}

// A STOR pool that ends inside the n values: the run ends at the same value
// with the same message, the slots before it written as by single calls.
TEST_F(PhaseMeters, SamplersBeyondThePoolEndLikeSingleCalls) {
  const f64 in[4] = {1.0, 2.0, 3.0, 4.0};
  std::string text[2];
  std::vector<std::uint64_t> slots[2];
  for (int32 form = 0; form < 2; ++form) {
    allocate_pools(2 * 5 + 3);  // the third value does not fit
    at_step(0);
    ConsoleCapture cap;
    bool aborted = false;
    try {
      f64 y[4];
      if (form == 0) {
        for (int32 k = 0; k < 4; ++k) y[k] = SAMPLER(in[k], 10.0, 0, 0.0, 0);
      } else {
        SAMPLERS(4, in, y, 10.0, 0, 0.0, 0);
      }
    } catch (const RunAbort&) {
      aborted = true;
    }
    EXPECT_TRUE(aborted) << form;
    text[form] = cap.text;
    slots[form] = stor_bits();
  }
  EXPECT_NE(text[1].find("SAMPLER needs slots 11 to 15"), std::string::npos) << text[1];
  EXPECT_EQ(text[0], text[1]);
  EXPECT_EQ(slots[0], slots[1]);
}

TEST_F(PhaseMeters, TableLookup) {
  const f64 X[3] = {0, 1, 2}, Y[3] = {0, 10, 40};
  struct Case {
    int32 n;
    f64 xq, want;
  };
  const Case cases[] = {{3, 1.5, 25.0}, {3, 3.0, 70.0}, {3, -0.5, -5.0}, {3, 1.0, 10.0}, {2, 5.0, 50.0},
                        {1, 7.0, 0.0}};
  for (const Case& c : cases) EXPECT_NEAR(TABLE_LOOKUP(c.n, X, Y, c.xq), c.want, 1e-12) << c.n << " " << c.xq;
  const f64 Xd[3] = {0, 1, 1}, Yd[3] = {0, 10, 30};
  EXPECT_EQ(TABLE_LOOKUP(3, Xd, Yd, 4.0), 30.0);  // a vertical last segment gives Y(n)
  ConsoleCapture cap;
  bool aborted = false;
  try {
    (void)TABLE_LOOKUP(0, X, Y, 1.0);
  } catch (const RunAbort&) {
    aborted = true;
  }
  EXPECT_TRUE(aborted);
  EXPECT_NE(cap.text.find("at least one point (n = 0)"), std::string::npos) << cap.text;
}

// x1 falls through zero half a step before step 200 and x2 rises half a
// step before step 300: a quarter period at 50 Hz, 90 degrees.
TEST_F(PhaseMeters, PhaseMeasReportsAQuarterPeriod) {
  const f64 w = 2 * kPi * 50.0, h = 0.5 * g_run.DELT;
  f64 angle = 0;
  int32 done = 0, done_steps = 0;
  for (int32 k = 0; k <= 320; ++k) {
    at_step(k);
    const f64 t = g_run.TIME;
    PHASE_MEAS(std::sin(w * (t + h)), std::sin(w * (t + h) - 1.5 * kPi), angle, 1, 50.0, done);
    if (done == 1) {
      ++done_steps;
      EXPECT_EQ(k, 300);
      EXPECT_NEAR(angle, 90.0, 1e-9);
    }
  }
  EXPECT_EQ(done_steps, 1);
  EXPECT_NEAR(angle, 90.0, 1e-9);  // held
}

TEST_F(PhaseMeters, SixAnglesAndOmegaSetUp) {
  f64 a[6] = {kPi / 2, 0, 0, 0, 0, 0};
  SIX_ANGLES(1, a);
  const f64 want[6] = {90, 30, 330, 270, 210, 150};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(a[k], want[k], 1e-12) << k;
  f64 r[6] = {0.5, 0, 0, 0, 0, 0};
  SIX_ANGLES(0, r);
  EXPECT_NEAR(r[1], 0.5 - 1.047197551196598 + 2 * kPi, 1e-12);
  OMEGA_SETUP(0.0, 50.0);
  EXPECT_EQ(g_stor.RTCF(1), 1.0);
  EXPECT_EQ(g_stor.RTCF(2), 6.283185307179586 * 50.0);
}

TEST_F(PhaseMeters, ZeroCrossingPhaseAndPeakDetector) {
  // x equal to the reference: 0; x a quarter period behind: -pi/2 within w
  // DELT (the reference's first zero comes first, at 0.14 / w, so that each
  // crossing of x is paired with the reference's before it).
  const f64 w = 2 * kPi * 50.0, A = 10.0;
  for (f64 shift : {0.0, -kPi / 2}) {
    allocate_pools();
    f64 r = 1;
    for (int32 k = 0; k < 2000; ++k) {
      at_step(k);
      r = ZC_PHASE(A * std::sin(w * g_run.TIME + 3.0 + shift), 3.0 * 57.29577951308232, w, A);
    }
    EXPECT_NEAR(r, shift, w * g_run.DELT + 1e-9) << shift;
  }
  // Started above 0.9 P0: P0 is held until 0.005 s.
  allocate_pools();
  for (int32 k = 0; k < 200; ++k) {
    at_step(k);
    const f64 p = PEAK_DETECT(5.0 * std::cos(w * g_run.TIME), 4.8);
    if (g_run.TIME < 0.005 - 1e-9) {
      ASSERT_EQ(p, 4.8) << k;
    }
  }
}

}  // namespace
}  // namespace korva::test
