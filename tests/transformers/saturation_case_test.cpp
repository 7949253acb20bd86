// End-to-end runs of the saturation scenarios of the transformer test case
// (case/transformer_case.cpp) through the real run loop: the saturable
// model TSAT21 on one winding, its two-call form on three deferred branches
// with a step of the voltage factor, and a UMEC core ramped into saturation
// with its branch fluxes copied out. Each run prints every step, so the
// tests rebuild the flux linkage from the node voltages of the output.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../e2e_probe/probe_support.hpp"

namespace {

using namespace korva::e2e;

constexpr double kPi = 3.141592653589793;
constexpr double kW = 2 * kPi * 50.0;
constexpr double kDelt = 20e-6;

// Channels (after the time in column 0): node voltages at 1-7, the
// saturation block STOR(base + k) at 19 + k, UmecCompCur(1, 1) at 44, the
// ramp factor at 45, branch currents at 45 + b.
int stor(int k) { return 19 + k; }
constexpr int kComp = 44, kRamp = 45;
int branch(int b) { return 45 + b; }

std::vector<std::vector<double>> run_map(const std::string& map, const std::string& page, std::string& console,
                                         const std::string& from = "", const std::string& to = "") {
  Scratch s("xfmr_sat_" + map);
  const std::string dir = std::string(KORVA_TEST_CASES_DIR) + "/transformers/";
  s.copy_in(dir + page);
  std::string text = slurp(dir + map);
  if (!from.empty()) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  std::ofstream(s.dir + "/" + map) << text;
  std::ofstream(s.dir + "/answers") << "0\n0\n" << map << "\n1\n1\nrun\n0\n0\n";
  const int status = run_alone(KORVA_TRANSFORMER_CASE, s.dir, "answers", console);
  EXPECT_EQ(status, 0) << console;
  return read_out_files(s.dir + "/run", 6);
}

// The curve of the case's rating (1.4 MVA, 33 kV, XAIR 0.2, knee factor
// kf, 50 Hz, 0.4 %), scaled for the voltage factor s, computed here from
// its closed form.
struct Curve {
  double K, c2, c3, c4, Ipk, lr, Ih;
  Curve(double kf, double s = 1.0) {
    const double S = 1.4, V = 33.0, L = 0.2 * V * V / (S * kW);
    Ipk = std::sqrt(2.0) * S * 0.004 / V;
    lr = std::sqrt(2.0) * V / kW;
    const double k = kf * lr, a = L / (k * k), b = (L * Ipk - lr) / k;
    const double rho = -0.5 * (b + std::sqrt(b * b - 4 * Ipk * (L * Ipk - lr + k) * a)) / a;
    K = k * s;
    c2 = 4 * L * rho * s * s;
    c3 = 0.5 / L / (s * s);
    c4 = (std::sqrt(K * K + c2) - K) * c3;
    Ih = 1.2 * Ipk / s;
  }
  double operator()(double lam) const {
    const double u = std::fabs(lam) - K, i = c3 * (std::sqrt(u * u + c2) + u) - c4;
    return lam < 0 ? -i : i;
  }
};

// Single-phase TSAT21 on a stiff source at rated voltage from voltage zero:
// in step n the model integrates the voltages of the solutions n - 1 and
// n - 2 and the source delivers curve(flux linkage); the first peak is the
// inrush at twice the rated peak flux linkage (938 times Ipk).
TEST(SaturationCase, Tsat21DrawsTheCurveOfTheIntegratedVoltage) {
  std::string console;
  const auto rows = run_map("tsat21.map", "sat_bank.dta", console);
  ASSERT_EQ(rows.size(), 2001u) << console;
  const Curve c(1.25);
  double lam = 0.0, first_peak = 0.0;
  for (std::size_t n = 1; n < rows.size(); ++n) {
    lam += (rows[n - 1][1] + (n >= 2 ? rows[n - 2][1] : 0.0)) * 0.5 * kDelt;
    const double i = c(lam);
    ASSERT_NEAR(rows[n][stor(11)], lam, 1e-9 * c.lr) << n;
    ASSERT_NEAR(rows[n][stor(17)], i, 1e-4 * 938 * c.Ipk) << n;
    // The source branch (node 1 to ground) carries it: the winding draws
    // the current out of node 1.
    ASSERT_NEAR(rows[n][branch(1)], -i, 1e-4 * 938 * c.Ipk) << n;
    if (rows[n][0] <= 0.02) first_peak = std::max(first_peak, i);
  }
  EXPECT_NEAR(first_peak, c(2 * c.lr), 2e-3 * c(2 * c.lr));
  EXPECT_NEAR(first_peak / c.Ipk, 938, 2.0);
}

// A negative knee: the flux linkage stops while the current is at or above
// Ih (the current of the flux linkage it would reach is still drawn).
TEST(SaturationCase, NegativeKneeHoldsTheFluxLinkage) {
  std::string console;
  const auto rows = run_map("tsat21.map", "sat_bank.dta", console, " 6 1.25\n", " 6 -1.25\n");
  ASSERT_EQ(rows.size(), 2001u) << console;
  const Curve c(1.25);
  int held = 0;
  double flux = 0.0;
  for (std::size_t n = 1; n < rows.size(); ++n) {
    const double lam = flux + (rows[n - 1][1] + (n >= 2 ? rows[n - 2][1] : 0.0)) * 0.5 * kDelt;
    const double i = c(lam);
    ASSERT_NEAR(rows[n][stor(17)], i, 1e-4 * c.Ih) << n;
    if (i < c.Ih) {
      flux = lam;
    } else {
      ++held;
    }
    ASSERT_NEAR(rows[n][stor(11)], flux, 1e-9 * c.lr) << n;
  }
  EXPECT_GT(held, 100);
  // Held near the threshold: the current never runs far beyond it.
  for (const auto& r : rows) EXPECT_LT(r[stor(17)], 2 * c.Ih);
}

// The two-call form on the deferred branches 4-6 (rated voltage, all three
// phases, so the phase rotation applies): the branch currents follow the
// curve rescaled for the voltage factor from the step of 0.9 at 10 ms on.
TEST(SaturationCase, TwoCallFormFollowsTheRescaledCurve) {
  std::string console;
  const auto rows = run_map("tsat21_flux.map", "sat_bank.dta", console);
  ASSERT_EQ(rows.size(), 2001u) << console;
  const double x = kW * kDelt, C1 = 1 - x * x, C2 = 0.577350269189626 * x;
  double lam[3] = {0, 0, 0}, prev[3] = {0, 0, 0}, peak_before = 0, peak_after = 0;
  for (std::size_t n = 1; n < rows.size(); ++n) {
    const auto& o = rows[n - 1];
    const double v[3] = {o[1], o[2], o[3]};
    const double e[3] = {v[0] * C1 + (v[2] - v[1]) * C2, v[1] * C1 + (v[0] - v[2]) * C2,
                         v[2] * C1 + (v[1] - v[0]) * C2};
    const double t = rows[n][0];
    const Curve c(1.25, t >= 0.01 - 1e-9 ? 0.9 : 1.0);
    for (int p = 0; p < 3; ++p) {
      lam[p] += (e[p] + prev[p]) * 0.5 * kDelt;
      prev[p] = e[p];
      const double i = c(lam[p]);
      ASSERT_NEAR(rows[n][stor(17 + p)], i, 1e-4 * c.Ipk) << n << " " << p;
      ASSERT_NEAR(rows[n][branch(4 + p)], i, 1e-4 * c.Ipk) << n << " " << p;
      // Phase a starts at its voltage peak, without flux offset.
      if (p == 0) (t < 0.01 ? peak_before : peak_after) = std::max(t < 0.01 ? peak_before : peak_after, std::fabs(i));
    }
  }
  // The lower knee of 0.9 V draws visibly more at the same voltage.
  EXPECT_GT(peak_after, 1.5 * peak_before);
}

// The raw B-H curve of the case: percent magnetising current against
// per-unit flux, linear up to its first point.
double raw_h(double b) {
  const double H[7] = {1, 2, 5, 20, 100, 400, 1000}, B[7] = {1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.55};
  b = std::fabs(b);
  if (b <= B[0]) return b / B[0] * H[0];
  int k = 1;
  while (k < 6 && b > B[k]) ++k;
  return H[k - 1] + (b - B[k - 1]) / (B[k] - B[k - 1]) * (H[k] - H[k - 1]);
}

// A UMEC core of type 3 (UMEC_TF_2WDG, 10 kV / 1 kV, 1 MVA, 1 %) at 1.3
// times rated voltage, ramped into saturation by TRF_RAMP_STOR at 10 ms,
// its branch fluxes in STOR(base + 6..) by TRF_FLUX_OUT (after the ramp's
// five slots).
TEST(SaturationCase, UmecCoreRampedIntoSaturation) {
  std::string console;
  const auto rows = run_map("umec_ramp.map", "umec_ramp.dta", console);
  ASSERT_EQ(rows.size(), 3001u) << console;
  const double N1 = 10.0, I1 = 0.1, cB = 1000 * std::sqrt(2.0) / kW;
  const double t0 = 0.01;
  // The limb flux of winding 1 is 1000 / N1 times the trapezoidal integral
  // of its voltage: the transformer step of solution n - 1 integrates the
  // voltages of solutions n - 2 and n - 3, and step n copies its flux.
  std::vector<double> phi(rows.size(), 0.0);
  double peak_phi = 0.0;
  for (std::size_t n = 2; n < rows.size(); ++n) {
    phi[n] = phi[n - 1] + 1000.0 / N1 * (rows[n - 2][1] + (n >= 3 ? rows[n - 3][1] : 0.0)) * 0.5 * kDelt;
    peak_phi = std::max(peak_phi, std::fabs(phi[n]));
  }
  for (std::size_t n = 1; n < rows.size(); ++n) ASSERT_NEAR(rows[n][stor(6)], phi[n], 1e-4 * peak_phi) << n;
  EXPECT_NEAR(peak_phi, 1.3 * cB, 0.01 * cB);
  // No compensation before t0, the ramp from t0 over half a cycle; the
  // linear core draws its 1 % there: peak 1.3 sqrt(2) Im' I1.
  double lin_peak = 0.0;
  for (const auto& r : rows) {
    const double t = r[0];
    if (t < t0 - 1e-9) {
      ASSERT_EQ(r[kComp], 0.0) << t;
      ASSERT_EQ(r[kRamp], 0.0) << t;
      lin_peak = std::max(lin_peak, std::fabs(r[branch(1)]));
    } else if (t < t0 + 0.01 - 1e-9) {
      ASSERT_NEAR(r[kRamp], (t - t0) * 100.0, 1e-9) << t;
    } else {
      ASSERT_EQ(r[kRamp], 1.0) << t;
    }
  }
  EXPECT_NEAR(lin_peak, 1.3 * std::sqrt(2.0) * 0.01 * I1, 5e-3 * lin_peak);
  // In saturation the peaks of the no-load current follow the raw curve at
  // the peak fluxes: the MMFs of the two limb sections (length 1 each) and
  // of the yoke (branch 5, length 2) over the 4 of the whole path, a
  // percent of sqrt(2) I1. The current of solution n carries the
  // compensation formed at the fluxes of its transformer step, which the
  // next step copies out (row n + 1); those fluxes are integrated to the
  // voltage of the solution before, a step behind. At a current peak the
  // flux is at its peak and moves by a relative (w DELT)^2 / 2 = 2e-5 per
  // step, 2.6e-5 per unit at 1.3: on the segment's 800 % per unit that is
  // 0.02 % of current against the 23 % drawn, below 1e-3 of it; the
  // secondary's 1e4 ohm adds 2e-4. Hence 2e-3.
  int peaks = 0;
  for (std::size_t n = 1000; n + 1 < rows.size(); ++n) {
    const double a = std::fabs(rows[n][branch(1)]);
    if (a < std::fabs(rows[n - 1][branch(1)]) || a < std::fabs(rows[n + 1][branch(1)]) || a < 0.01) continue;
    const auto& r = rows[n + 1];
    const double expect = std::sqrt(2.0) * I1 / 100.0 *
                          (0.25 * raw_h(r[stor(6)] / cB) + 0.25 * raw_h(r[stor(7)] / cB) +
                           0.5 * raw_h(r[stor(10)] / cB));
    EXPECT_NEAR(a, expect, 2e-3 * expect) << r[0];
    ++peaks;
  }
  EXPECT_GE(peaks, 4);
  // Saturation multiplies the magnetising current: far beyond the linear 1 %.
  for (std::size_t n = 1000; n < rows.size(); ++n) lin_peak = std::max(lin_peak, std::fabs(rows[n][branch(1)]));
  EXPECT_GT(lin_peak, 10 * 1.3 * std::sqrt(2.0) * 0.01 * I1);
}

}  // namespace
