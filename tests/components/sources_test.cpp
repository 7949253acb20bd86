// Voltage sources against closed-form sinusoids, and the set-up conversions
// against complex arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "component_net.hpp"
#include "components/voltage_sources.hpp"
#include "run/run_abort.hpp"

using namespace korva;
namespace tn = korva::testnet;

namespace {
// Steps each voltage source through time on a small test network and compares the branch voltages
// and stored values it leaves in the global arrays with values computed independently. A
// time-stepped test calls tn::setup once, then tn::step(n) before the routine under test. That
// step sets the time to n x DELT and rewinds the running pointers, so the routine finds its own
// state slots again. Later groups check set-up conversions, which write constants once, and small
// helper blocks whose state also lives in those slots. Abort tests open a tn::Console first so
// that the printed message can be inspected after RunAbort.
constexpr double kPi = 3.141592653589793;
constexpr double k120 = 2.0 * kPi / 3.0;
constexpr double kTol = 1e-9;  // relative to the magnitude; the angles are accumulated over many steps
}  // namespace

TEST(Esys1, StarAndLineToLineFollowTheSinusoid) {
  const double E = 10.0, w = 2 * kPi * 50.0, ph = 0.3;
  // The sign of the first argument selects the form while its magnitude stays the subsystem
  // number. A negative sign gives line-to-line voltages: sin(a) - sin(a - 120 deg) = sqrt(3) sin(a
  // + 30 deg), hence the larger magnitude and the pi/6 lead expected below.
  for (int ss_sign : {1, -1}) {
    tn::setup();
    for (int n = 0; n <= 2000; ++n) {  // five periods: the angle wraps several times
      tn::step(n);
      // The minus on branch 2 is not part of the index: the value lands in EBR(2, 1) with its
      // polarity reversed.
      ESYS1(ss_sign * 1, 1, -2, 3, E, w, ph);
      ASSERT_EQ(g_ptrs.NEXC, 1);
      const double t = n * g_run.DELT;
      const double m = ss_sign > 0 ? E : E * std::sqrt(3.0);
      const double phi = w * t + ph + (ss_sign > 0 ? 0.0 : kPi / 6.0);
      ASSERT_NEAR(g_branch.EBR(1, 1), m * std::sin(phi), kTol * m) << n;
      ASSERT_NEAR(g_branch.EBR(2, 1), -m * std::sin(phi - k120), kTol * m) << n;  // inverted branch
      ASSERT_NEAR(g_branch.EBR(3, 1), m * std::sin(phi + k120), kTol * m) << n;
      // STOR(1) carries the running angle from step to step, so it must be wrapped to stay bounded
      // in a long run.
      ASSERT_LE(g_nodes.STOR(1), 2 * kPi);
    }
  }
}

TEST(Esys1, NegativeFrequencyRampsOverThreePeriods) {
  const double E = 2.0, w = 2 * kPi * 50.0;
  tn::setup();
  tn::step(0);
  // A negative frequency argument only selects the ramped start. The expected angles below use the
  // positive w.
  ESYS1(1, 1, 2, 3, E, -w, 0.0);
  EXPECT_NEAR(g_nodes.STOR(1), 2 * g_run.DELT * w, 1e-12);  // the first-step angle
  for (int n = 1; n <= 1300; ++n) {
    tn::step(n);
    ESYS1(1, 1, 2, 3, E, -w, 0.0);
    const double t = n * g_run.DELT;
    // The ramp factor 0.053051648 x t x w reaches 1 at t = 6 pi / w, which is 60 ms or step 1200
    // at 50 Hz. The 1e-12 margin keeps rounding of t from choosing the wrong side at that step.
    const double m = t >= 6 * kPi / w - 1e-12 ? E : 0.053051648 * t * E * w;
    // The angle runs two steps ahead of the time, matching the value 2 x DELT x w found at step 0.
    const double theta = w * (t + 2 * g_run.DELT);
    ASSERT_NEAR(g_branch.EBR(1, 1), m * std::sin(theta), 1e-8) << n;
  }
  EXPECT_NEAR(g_branch.EBR(1, 1), E * std::sin(w * 1302 * g_run.DELT), 1e-8);  // full magnitude from 60 ms
}

TEST(Ebr3p2, RampThenSinusoid) {
  const double E = 5.0, w = 2 * kPi * 60.0, ph = -0.7, Tr = 0.01;
  tn::setup();
  for (int n = 0; n <= 1000; ++n) {
    tn::step(n);
    // Starting at 4 instead of the rewound value shows that the source takes exactly one NEXC slot
    // relative to the pointer, not at a fixed place.
    g_ptrs.NEXC = 4;  // slots are taken at the running pointers
    EBR3P2(2, 4, 5, 6, E, w, ph, Tr);
    ASSERT_EQ(g_ptrs.NEXC, 5);
    ASSERT_EQ(g_ptrs.NSTORF, 3);
    const double t = n * g_run.DELT;
    // The ramp scales the magnitude only. The angle advances from time zero, so at 5 ms the
    // voltage is half of the full sinusoid at that same instant.
    const double m = t >= Tr ? E : E * t / Tr;
    ASSERT_NEAR(g_branch.EBR(4, 2), m * std::sin(ph + w * t), kTol * E) << n;
    ASSERT_NEAR(g_branch.EBR(5, 2), m * std::sin(ph + w * t - k120), kTol * E) << n;
    ASSERT_NEAR(g_branch.EBR(6, 2), m * std::sin(ph + w * t + k120), kTol * E) << n;
  }
}

TEST(Ebr3p2, ShortRampAndNegativeBranch) {
  tn::setup();
  tn::step(0);
  EBR3P2(1, 1, 2, 3, 5.0, 100.0, 1.0, g_run.DELT);
  EXPECT_EQ(g_branch.EBR(1, 1), 0.0);  // TIME 0 inside a ramp of one step
  tn::step(1);
  EBR3P2(1, 1, 2, 3, 5.0, 100.0, 1.0, g_run.DELT);
  // Time equal to the ramp length already counts as past the ramp, so step 1 has full magnitude.
  EXPECT_NEAR(g_branch.EBR(1, 1), 5.0 * std::sin(1.0 + 100.0 * g_run.DELT), 1e-12);

  tn::step(0);
  tn::Console con;
  // Unlike ESYS1, this source rejects a negative branch number and ends the run.
  EXPECT_THROW(EBR3P2(1, 1, -2, 3, 5.0, 100.0, 1.0, 0.0), RunAbort);
  EXPECT_TRUE(con.has(" EBR3P2: Negative branch number")) << con.text;
  EXPECT_TRUE(con.has("by EBR3P2")) << con.text;
}

TEST(Ebr1p2, DcKeepsItsAngleAndBadBranchEndsTheRun) {
  tn::setup();
  for (int n = 0; n <= 10; ++n) {
    tn::step(n);
    EBR1P2(1, 2, 3.0, 1000.0, 0.0, 4 * g_run.DELT, 1);
    const double t = n * g_run.DELT;
    // With the last argument 1 the output is the ramped DC level without a sine: step 2 of the
    // 4-step ramp gives 1.5.
    EXPECT_NEAR(g_branch.EBR(2, 1), t >= 4 * g_run.DELT ? 3.0 : 3.0 * t / (4 * g_run.DELT), 1e-12);
    // The angle is still accumulated in DC mode. It reaches just 0.5 rad at step 10, so no wrap
    // occurs here.
    EXPECT_NEAR(g_stor.STORF(2), std::fmod(1000.0 * t, 2 * kPi), 1e-12);
  }
  tn::step(0);
  tn::Console con;
  // Branch 13 lies one past the 12 branches of this network, so the index check must stop the run
  // before the voltage is written.
  EXPECT_THROW(EBR1P2(1, 13, 3.0, 1000.0, 0.0, 0.0, 0), RunAbort);
  EXPECT_TRUE(con.has("Current Branch# (   13 ) > max Br#   12 in SS  1")) << con.text;
}

TEST(Pvsrc, ThreePhaseRecordsAndSinusoids) {
  const double E = 8.0, w = 2 * kPi * 50.0, ph = 0.25;
  tn::setup();
  for (int n = 0; n <= 800; ++n) {
    tn::step(n);
    // Bases away from the start reveal any record written at an absolute position. Three phases
    // take 3 x 6 integers, 3 x 8 floats and 3 x 1 logicals.
    g_ptrs.NSTORI = 11;
    g_ptrs.NSTORF = 21;
    g_ptrs.NSTORL = 5;
    PVSRC_3P(1, 7, 8, 9, 0.0, true, E, w, ph);
    ASSERT_EQ(g_ptrs.NSTORI, 11 + 18);
    ASSERT_EQ(g_ptrs.NSTORF, 21 + 24);
    ASSERT_EQ(g_ptrs.NSTORL, 5 + 3);
    const double t = n * g_run.DELT;
    for (int k = 0; k < 3; ++k)
      ASSERT_NEAR(g_branch.EBR(7 + k, 1), E * std::sin(ph - k * k120 + w * t), kTol * E) << n << " phase " << k;
  }
  // The records: code, flag and block pointers, subsystem and branch.
  for (int k = 0; k < 3; ++k) {
    const int r = 11 + 6 * k;
    // THISBR leads from a branch to the start of its integer record, and that record in turn
    // points to the logical and float blocks.
    EXPECT_EQ(g_branch.THISBR(7 + k, 1), r);
    EXPECT_EQ(g_stor.STORI(r), 101);
    EXPECT_EQ(g_stor.STORI(r + 1), 5 + k);
    EXPECT_EQ(g_stor.STORI(r + 2), 21 + 8 * k);
    EXPECT_EQ(g_stor.STORI(r + 4), 1);
    EXPECT_EQ(g_stor.STORI(r + 5), 7 + k);
    EXPECT_EQ(g_stor.STORL(5 + k), kTrue);
    // The third phase is stored as +120 degrees, while the loop above expects -240 degrees. Both
    // give the same sine.
    EXPECT_NEAR(g_stor.STORF(21 + 8 * k + 5), ph + (k == 0 ? 0.0 : k == 1 ? -k120 : k120), 1e-15);
  }
  // The current record is left at the last phase: 11 + 2 x 6 = 23.
  EXPECT_EQ(g_netctl.CurCompRec, 11 + 12);
}

TEST(Pvsrc, DcSourceWithRamp) {
  tn::setup();
  const double Tr = 20 * 50e-6;
  for (int n = 0; n <= 30; ++n) {
    tn::step(n);
    PVSRC_1P_ENT(2, 1, Tr, false, 4.0, 0.0, 0.0);
    const double t = n * g_run.DELT;
    EXPECT_NEAR(g_branch.EBR(1, 2), t < Tr ? 4.0 * t / Tr : 4.0, 1e-12) << n;
  }
  // The DC record holds code 0 and a false flag, where the AC records hold 101 and true.
  EXPECT_EQ(g_stor.STORI(1), 0);
  EXPECT_EQ(g_stor.STORL(1), kFalse);
  // The reciprocal of the ramp time is stored, here 1 / 0.001 s = 1000.
  EXPECT_DOUBLE_EQ(g_stor.STORF(3), 1.0 / Tr);
}

namespace {
// Internal voltage (peak magnitude, angle in radians) of an AC source whose
// terminal RMS voltage V at phase degrees delivers P + jQ through Z.
std::complex<double> internal_voltage(double V, double phase_deg, std::complex<double> Z, double P, double Q) {
  const std::complex<double> Vt = std::polar(V, phase_deg * kPi / 180.0);
  // Complex power is V times the conjugate of I, so the current is the conjugate of S / V.
  const std::complex<double> I = std::conj(std::complex<double>(P, Q) / Vt);
  // The sum is an RMS phasor, and sqrt(2) turns it into the peak magnitude that the source stores.
  return (Vt + Z * I) * std::sqrt(2.0);
}
}  // namespace

TEST(AcsrcEmf, AgainstComplexArithmetic) {
  const double V = 11.0, f = 50.0, ph = 20.0, R = 0.4, L = 0.02, X2 = 30.0, P = 3.0, Q = 1.2;
  const double w = 2 * kPi * f;
  const std::complex<double> j(0, 1);
  struct Case {
    int ztype;
    std::complex<double> Z;
  };
  // X2 changes meaning with the type: a resistance in parallel with L for type 2, and a
  // capacitance in microfarads for types 3 and 5, hence the 1e6. Type 9 must behave as zero
  // impedance.
  const Case cases[] = {
      {1, R},
      {2, R + 1.0 / (1.0 / X2 + 1.0 / (j * w * L))},
      {3, R + j * (w * L - 1e6 / (X2 * w))},
      {4, j * w * L},
      {5, -j * 1e6 / (w * X2)},
      {9, 0.0},
  };
  for (const Case& c : cases) {
    tn::setup();
    tn::step(0);
    // The four results go to RTCF(3) to RTCF(6): magnitude, angular frequency, angle, and the last
    // argument unchanged.
    g_ptrs.NRTCF = 3;
    ACSRC_EMF(1, 1, c.ztype, V, f, ph, R, L, X2, P, Q, 77.0);
    const std::complex<double> e = internal_voltage(V, ph, c.Z, P, Q);
    EXPECT_NEAR(g_stor.RTCF(3), std::abs(e), 1e-9 * std::abs(e)) << "ztype " << c.ztype;
    EXPECT_NEAR(g_stor.RTCF(4), w, 1e-12);
    EXPECT_NEAR(g_stor.RTCF(5), std::arg(e), 1e-9) << "ztype " << c.ztype;
    EXPECT_EQ(g_stor.RTCF(6), 77.0);
    EXPECT_EQ(g_ptrs.NRTCF, 7);
  }
}

TEST(AcsrcEmf, IdealAndDcForms) {
  tn::setup();
  tn::step(0);
  // With the second argument 0 the given voltage is already the internal one, so the nonzero P and
  // R must have no effect.
  ACSRC_EMF(1, 0, 1, 10.0, 60.0, 30.0, 1.0, 0.0, 0.0, 5.0, 0.0, 0.0);
  EXPECT_NEAR(g_stor.RTCF(1), 10.0 * std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(g_stor.RTCF(2), 2 * kPi * 60.0, 1e-12);
  EXPECT_NEAR(g_stor.RTCF(3), kPi / 6.0, 1e-12);
  ACSRC_EMF(0, 0, 1, 10.0, 60.0, 30.0, 1.0, 0.0, 0.0, 5.0, 0.0, 0.0);
  EXPECT_EQ(g_stor.RTCF(5), 10.0);
  EXPECT_EQ(g_stor.RTCF(6), 0.0);
  EXPECT_EQ(g_stor.RTCF(7), 0.0);
  ACSRC_EMF(0, 1, 1, 10.0, 60.0, 30.0, 2.0, 0.0, 0.0, 5.0, 0.0, 0.0);
  // The DC drop is R x P / V: 10 + 2 x 5 / 10 = 11.
  EXPECT_DOUBLE_EQ(g_stor.RTCF(9), 10.0 + 2.0 * 5.0 / 10.0);
  ACSRC_EMF(0, 1, 4, 10.0, 60.0, 30.0, 2.0, 0.1, 0.0, 5.0, 0.0, 0.0);  // DC through an inductance: no drop
  EXPECT_DOUBLE_EQ(g_stor.RTCF(13), 10.0);
  // Four calls took four slots each, so the next free one is 17.
  EXPECT_EQ(g_ptrs.NRTCF, 17);

  tn::Console con;
  // A negative magnitude only warns, and its sign is kept in the stored peak. Zero terminal
  // voltage in the internal form, below, aborts.
  ACSRC_EMF(1, 0, 1, -10.0, 60.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0);
  EXPECT_TRUE(con.has("***WARN*** Negative manitude specified for an AC source")) << con.text;
  EXPECT_NEAR(g_stor.RTCF(17), -10.0 * std::sqrt(2.0), 1e-12);
  EXPECT_THROW(ACSRC_EMF(1, 1, 1, 0.0, 60.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0), RunAbort);
}

TEST(AcsrcEmf, ThreePhaseFormPerPhase) {
  tn::setup();
  tn::step(0);
  const double V = 33.0, vscale = 1.05, sscale = 2.0, P = 12.0, Q = -3.0, R = 0.5, L = 0.01;
  ACSRC3_EMF(1, V, 50.0, -15.0, R, L, 0.0, P, Q, vscale, sscale, 3.0);
  // The line-to-line voltage and total power are scaled and reduced to one phase: 33 x 1.05 /
  // sqrt(3) is about 20.005, P is 8 and Q is -2. Type 1 uses R alone, so L plays no part.
  const std::complex<double> e = internal_voltage(V * vscale / std::sqrt(3.0), -15.0, R, P * sscale / 3, Q * sscale / 3);
  EXPECT_NEAR(g_stor.RTCF(1), std::abs(e), 1e-9 * std::abs(e));
  EXPECT_NEAR(g_stor.RTCF(3), std::arg(e), 1e-9);
  EXPECT_EQ(g_stor.RTCF(4), 3.0);
}

TEST(Source3r, ImpedanceForms) {
  const double f = 50.0, w = 2 * kPi * f;
  double R, L, Rp, Lp;
  // Form 1 takes magnitude and degrees, form 2 takes R and X. The second argument 0 leaves the
  // parallel pair at zero. At 90 degrees R must be exactly 0, without a cosine rounding residue.
  SOURCE3R(1, 0, 10.0, 90.0, 0.0, 0.0, f, R, L, Rp, Lp);
  EXPECT_EQ(R, 0.0);
  EXPECT_DOUBLE_EQ(L, 10.0 / w);
  EXPECT_EQ(Rp, 0.0);
  EXPECT_EQ(Lp, 0.0);
  SOURCE3R(1, 1, 10.0, 60.0, 200.0, 45.0, f, R, L, Rp, Lp);
  EXPECT_NEAR(R, 5.0, 1e-9);
  EXPECT_NEAR(L, 10.0 * std::sin(kPi / 3) / w, 1e-12);
  // The second impedance is returned as a parallel pair, so the magnitude is divided by the cosine
  // and sine instead of multiplied.
  EXPECT_NEAR(Rp, 200.0 / std::cos(kPi / 4), 1e-9);
  EXPECT_NEAR(Lp, 200.0 / (w * std::sin(kPi / 4)), 1e-9);
  // Angles at or below zero are treated as purely resistive: the whole magnitude becomes R or Rp.
  SOURCE3R(1, 1, 10.0, -5.0, 200.0, 0.0, f, R, L, Rp, Lp);
  EXPECT_EQ(R, 10.0);
  EXPECT_EQ(Rp, 200.0);
  EXPECT_EQ(Lp, 0.0);
  SOURCE3R(2, 1, 1.0, 3.0, 2.0, 4.0, f, R, L, Rp, Lp);
  EXPECT_EQ(R, 1.0);
  EXPECT_DOUBLE_EQ(L, 3.0 / w);
  // The parallel equivalent of 2 + j4: 1/(1/Rp + 1/(jX)) has Rp = 10 and X = 5.
  EXPECT_DOUBLE_EQ(Rp, 10.0);
  EXPECT_DOUBLE_EQ(Lp, 5.0 / w);
  SOURCE3R(2, 1, 1.0, 3.0, 0.0, 0.0, f, R, L, Rp, Lp);
  // A zero second impedance in form 2 yields the large value 1e10 for both elements instead of a
  // division by zero.
  EXPECT_EQ(Rp, 1e10);
  EXPECT_EQ(Lp, 1e10);

  tn::setup();
  {
    tn::Console con;
    EXPECT_THROW(SOURCE3R(1, 0, 0.0, 80.0, 0.0, 0.0, f, R, L, Rp, Lp), RunAbort);
    EXPECT_TRUE(con.has("Positive sequence impedance too small") && con.has("by SOURCE3R")) << con.text;
  }
  EXPECT_NO_THROW(SOURCE3R(2, 0, 0.0, 1.0, 0.0, 0.0, f, R, L, Rp, Lp));
  {
    tn::Console con;
    EXPECT_THROW(SOURCE3R(2, 0, 1.0, 1.0, 0.0, 0.0, 0.0, R, L, Rp, Lp), RunAbort);
    EXPECT_TRUE(con.has("Frequency too small")) << con.text;
  }
}

TEST(SourceHelpers, Ramp2ptTable) {
  // Outside the two points the result is held at the nearer end value. With x1 equal to x2, an x
  // beyond them gives y2, so the slope is never needed.
  const double cases[][6] = {
      // x, x1, y1, x2, y2, expected
      {0.0, 1.0, 10.0, 3.0, 20.0, 10.0}, {1.0, 1.0, 10.0, 3.0, 20.0, 10.0}, {2.0, 1.0, 10.0, 3.0, 20.0, 15.0},
      {3.0, 1.0, 10.0, 3.0, 20.0, 20.0}, {9.0, 1.0, 10.0, 3.0, 20.0, 20.0}, {2.0, 1.0, 10.0, 1.0, 20.0, 20.0},
  };
  for (auto& c : cases) EXPECT_DOUBLE_EQ(RAMP_2PT(c[0], c[1], c[2], c[3], c[4]), c[5]) << c[0];
}

TEST(SourceHelpers, AngleStepRotationSampleHoldPi) {
  tn::setup();
  const double dt = 50e-6;
  for (int n = 0; n <= 5; ++n) {
    tn::step(n);
    EXPECT_NEAR(ANGLE_STEP(-100.0), n == 0 ? 0.0 : 2 * kPi - 100.0 * n * dt, 1e-12);  // wraps below zero
  }
  // Rotation: a balanced set advances by about x = 2 pi f DELT.
  tn::step(0);
  const double f = 50.0, x = 2 * kPi * f * dt, th = 0.4;
  double an, bn, cn;
  const double a = std::cos(th), b = std::cos(th - k120), c = std::cos(th + k120);
  ROT3PH_STEP(a, b, c, an, bn, cn, f);
  EXPECT_DOUBLE_EQ(g_nodes.STOR(1), 1 - x * x);
  EXPECT_DOUBLE_EQ(an, (1 - x * x) * a + x / std::sqrt(3.0) * (c - b));
  // Since c - b = -sqrt(3) sin(th), the step is a first-order rotation. Its error is of order x
  // squared, about 2.5e-4 here, which sets the tolerance.
  EXPECT_NEAR(an, std::cos(th + x), 2 * x * x);
  EXPECT_EQ(g_ptrs.NEXC, 2);

  // Sample and hold with a period shorter than a step samples every step.
  for (int n = 0; n <= 3; ++n) {
    tn::step(n);
    EXPECT_EQ(SAMPLE_HOLD(0.5 * dt, n * 1.0), n * 1.0);
  }
  // A period of 3.2 steps: new samples at steps 3 and 6 (the timer starts at
  // half a step).
  const double held[] = {0, 0, 0, 3, 3, 3, 6};
  // Half a step plus three steps is 3.5, the first total past 3.2, so step 3 takes the first new
  // sample.
  for (int n = 0; n <= 6; ++n) {
    tn::step(n);
    EXPECT_EQ(SAMPLE_HOLD(3.2 * dt, n * 1.0), held[n]) << n;
  }

  // PI block with T = 0: the integral of e x DELT/2 per half step, limited.
  double y = 0;
  for (int n = 0; n <= 4; ++n) {
    tn::step(n);
    y = PI_LIMITED(0.0, 0.0, -1.0, 1.0, 0.25, 1000.0);
  }
  // Each step adds 1000 x 50e-6 = 0.05 to the initial 0.25, giving 0.45 after four steps.
  EXPECT_NEAR(y, 0.25 + 4 * 1000.0 * dt, 1e-12);
  for (int n = 5; n <= 40; ++n) {
    tn::step(n);
    y = PI_LIMITED(0.0, 0.0, -1.0, 1.0, 0.25, 1000.0);
  }
  EXPECT_EQ(y, 1.0);
  // The stored integral is limited too. Unlimited, it would have reached 2.25 by step 40.
  EXPECT_EQ(g_nodes.STOR(2), 1.0);
  tn::step(41);
  // Because the integral did not wind up past 1, the proportional part of -2 brings the output to
  // the lower limit at once.
  EXPECT_EQ(PI_LIMITED(2.0, 0.0, -1.0, 1.0, 0.25, -1.0), -1.0);
}
