// The multi-winding saturation variants: the set-ups' configuration blocks
// and deferred branches, the sharing of the magnetising current among the
// windings, the tap rules, the hysteresis loop and the magnetisation law.
#include <cmath>
#include <string>

#include "network/net_state.hpp"
#include "transformers/saturable.hpp"
#include "transformers/saturable_detail.hpp"
#include "xfmr_fixture.hpp"

namespace korva::xfmrtest {
namespace {

constexpr f64 kW = 2 * 3.141592653589793 * 50.0;

// Three two-winding units (phase a: nodes 1, 2; b: 3, 4; c: 5, 6, all to
// ground) and a deferred branch across every winding: branch 2 ph + k.
std::string bank_map(int windings = 3) {
  std::string m = map_text(6, windings, 4);
  m.replace(m.find("STOR = 100"), 10, "STOR = 400");
  m.replace(m.find("RTCF = 40"), 9, "RTCF = 200");
  m.replace(m.find("BRANCHES = 4"), 12, "BRANCHES = 8");
  return m;
}
const char* kBank =
    "BRANCHES:\n 1 0 R 1e9\n 2 0 R 1e9\n 3 0 R 1e9\n 4 0 R 1e9\n 5 0 R 1e9\n 6 0 R 1e9\n"
    "TRANSFORMERS:\n 2 0 0\n 1 0 0.5 0.1\n 2 0 0.0 0.04 0.2 0.05\n"
    " 2 0 0\n 3 0 0.5 0.1\n 4 0 0.0 0.04 0.2 0.05\n"
    " 2 0 0\n 5 0 0.5 0.1\n 6 0 0.0 0.04 0.2 0.05\n";

const SatBranches kBr2 = {{1, 3, 5}, {2, 4, 6}, {0, 0, 0}, {0, 0, 0}};

class MultiWinding : public XfmrCase {
 protected:
  void SetUp() override {
    XfmrCase::SetUp();
    load(kBank, bank_map());
    g_netctl.HarmCount = 0;
  }
  void reload(const char* page, const std::string& map) {
    TearDown();
    XfmrCase::SetUp();
    load(page, map);
    g_netctl.HarmCount = 0;
  }
  static void begin(bool first) {
    g_run.ReadDataPass = first;
    g_ptrs.NEXC = 0;
    g_ptrs.NRTCF = 1;
    g_ptrs.NRTCI = 1;
  }
  static f64 slot(int32 k) { return g_nodes.STOR(k); }
  static f64 cfg(int32 j) { return g_stor.RTCF(1 + j); }
  static void volts(f64 va, f64 vb, f64 vc) {
    g_nodes.NodeVoltage(1, 1) = va;
    g_nodes.NodeVoltage(3, 1) = vb;
    g_nodes.NodeVoltage(5, 1) = vc;
  }
  // No resistance in the units: the resistive terms vanish.
  static void no_resistance() {
    for (int32 t = 1; t <= 3; ++t)
      for (int32 k = 1; k <= 2; ++k) g_nodes.TrfRMat(k, k, t) = 0.0;
  }
  static void mw_init(f64 X12 = 0.1, f64 TSAT = 0.0) {
    TSAT_MW_INIT(2, kBr2, 1, 1.4, 0.2, 1.25, 50.0, 0.0, 0.4, TSAT, X12, 0, 0, 0, 0, 0, 33.0, 11.0, 0, 0);
  }
  static void mw_step(int32 WTAP = 1, f64 TAP = 1.0, int32 EN = 1) {
    g_ptrs.NEXC = 0;
    g_ptrs.NRTCF = 1;
    TSAT_MW_FLUX(1, 2, 3, kBr2, 1, WTAP, TAP, EN);
  }
};

TEST_F(MultiWinding, MwConfigurationAndDeferredBranches) {
  begin(true);
  mw_init();
  EXPECT_EQ(g_ptrs.NRTCF, 25);
  const satcurve::Curve c = satcurve::form("T", 1.4, 33.0, 0.2, 1.25, 50.0, 0.004);
  const f64 x = kW * g_run.DELT;
  EXPECT_EQ(cfg(0), 0.0);
  EXPECT_EQ(cfg(1), 1 - x * x);
  EXPECT_EQ(cfg(2), 0.577350269189626 * x);
  EXPECT_EQ(cfg(4), 0.004);
  EXPECT_EQ(cfg(7), kW);
  EXPECT_EQ(cfg(9), c.c2);
  EXPECT_EQ(cfg(11), c.K);
  EXPECT_EQ(cfg(13), c.c4);
  EXPECT_EQ(cfg(14), c.Ih);
  EXPECT_EQ(cfg(15), 3.0);
  EXPECT_DOUBLE_EQ(cfg(18), 0.1 * 33.0 * 33.0 / 1.4 / kW);
  for (int32 b = 1; b <= 6; ++b) {
    EXPECT_TRUE(is_true(g_branch.DEFRDBR(b, 1))) << b;
    EXPECT_EQ(g_branch.GEQ(b, 1), 0.0);
  }
  EXPECT_EQ(g_netctl.HarmCount, 6);
  EXPECT_EQ(HarmonicTables[5].HarmIndex[0], 6);
  begin(true);
  mw_step();
  EXPECT_EQ(g_ptrs.NEXC, 28);
  EXPECT_EQ(g_ptrs.NRTCF, 25);
  EXPECT_EQ(slot(5), c.K);
  EXPECT_EQ(slot(10), 1.0);
}

// NW = 2, equal leakages, no resistance: a step change of the magnetising
// current splits half and half, winding 2's share scaled by its ratio.
TEST_F(MultiWinding, StarPointSplitsTheCurrent) {
  no_resistance();
  begin(true);
  mw_init();
  mw_step();
  volts(400.0, 0, 0);
  for (int s = 0; s < 200; ++s) {
    const f64 i_old = slot(17), y1 = slot(20), y2 = slot(21);
    begin(false);
    mw_step();
    const f64 di = slot(17) - i_old;
    EXPECT_NEAR(slot(20) - y1, 0.5 * di, 1e-12 * (1 + std::fabs(di))) << s;
    EXPECT_NEAR(slot(21) - y2, 0.5 * di, 1e-12 * (1 + std::fabs(di))) << s;
    EXPECT_EQ(g_branch.CCBR(1, 1), slot(20));
    EXPECT_EQ(g_branch.CCBR(2, 1), 3.0 * slot(21));
  }
  EXPECT_GT(slot(17), 0.0);
  // EN = 0: the magnetising currents are 0, no branch is written.
  g_branch.CCBR(1, 1) = 7.0;
  begin(false);
  mw_step(1, 1.0, 0);
  EXPECT_EQ(slot(17), 0.0);
  EXPECT_EQ(g_branch.CCBR(1, 1), 7.0);
}

// WTAP = 2, TAP = 1.1: r2 / 1.1, the leakages and the curve stay (f = 1);
// WTAP = 1 scales the ratios and the curve.
TEST_F(MultiWinding, TapRules) {
  no_resistance();
  begin(true);
  mw_init();
  mw_step(2, 1.1);
  const f64 K = slot(5);
  volts(400.0, 0, 0);
  for (int s = 0; s < 50; ++s) {
    begin(false);
    mw_step(2, 1.1);
  }
  EXPECT_EQ(slot(5), K);
  EXPECT_NEAR(g_branch.CCBR(2, 1), 3.0 / 1.1 * slot(21), 1e-15);
  begin(false);
  mw_step(1, 1.1);
  EXPECT_NEAR(slot(5), 1.1 * K, 1e-15);
  EXPECT_NEAR(g_branch.CCBR(2, 1), 3.0 * 1.1 * slot(21), 1e-15);
}

// Before TSAT the flux linkage is held once the current reaches Ih.
TEST_F(MultiWinding, MwFluxHoldBeforeTsat) {
  no_resistance();
  begin(true);
  mw_init(0.1, 1.0);
  mw_step();
  volts(400.0, 400.0, 400.0);
  bool held = false;
  for (int s = 0; s < 2000; ++s) {
    const f64 before = slot(11);
    begin(false);
    mw_step();
    if (slot(17) >= slot(9)) {
      ASSERT_EQ(slot(11), before);
      held = true;
    }
  }
  EXPECT_TRUE(held);
}

// Four windings per unit: each winding branch gets a quarter of the
// magnetising current, times its ratio.
TEST_F(MultiWinding, FourWindingsShareQuarters) {
  const char* page =
      "BRANCHES:\n 1 0 R 1e9\n 2 0 R 1e9\n 3 0 R 1e9\n 4 0 R 1e9\n"
      "TRANSFORMERS:\n 4 0 0\n 1 0 0.0 0.1\n 2 0 0.0 0.01 0.0 0.1\n 3 0 0.0 0.01 0.0 0.01 0.0 0.1\n"
      " 4 0 0.0 0.01 0.0 0.01 0.0 0.01 0.0 0.1\n";
  std::string m = bank_map(4);
  reload(page, m);
  const SatBranches br = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  begin(true);
  TSAT_MW_INIT(4, br, 1, 1.4, 0.2, 1.25, 50.0, 0.0, 0.4, 0.0, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 33.0, 11.0, 3.3, 1.1);
  EXPECT_EQ(g_netctl.HarmCount, 4);
  g_ptrs.NRTCF = 1;
  TSAT_MW_FLUX(1, 1, 1, br, 1, 1, 1.0, 1);
  g_nodes.NodeVoltage(1, 1) = 400.0;
  for (int s = 0; s < 100; ++s) {
    begin(false);
    TSAT_MW_FLUX(1, 1, 1, br, 1, 1, 1.0, 1);
  }
  const f64 i = slot(17);
  ASSERT_GT(i, 0.0);
  EXPECT_EQ(g_branch.CCBR(1, 1), 0.25 * i);
  EXPECT_DOUBLE_EQ(g_branch.CCBR(2, 1), 3.0 * 0.25 * i);
  EXPECT_DOUBLE_EQ(g_branch.CCBR(3, 1), 10.0 * 0.25 * i);
  EXPECT_DOUBLE_EQ(g_branch.CCBR(4, 1), 30.0 * 0.25 * i);
}

// Ratings, winding counts and vanishing star sums are refused.
TEST_F(MultiWinding, SetupsRefuseBadData) {
  const struct {
    int32 NW;
    f64 S, F, V2, X12;
    std::string line;
  } rows[] = {
      {2, 0.0, 50.0, 11.0, 0.1, "Unrealistic Transformer MVA Rating."},
      {2, 1.4, 0.0, 11.0, 0.1, "Unrealistic Transformer Frequency."},
      {2, 1.4, 50.0, 0.0, 0.1, "Unrealistic Transformer Voltage Rating."},
      {2, 1.4, 50.0, 11.0, 0.0, "Unrealistic Transformer Leakage Value: the star sums vanish."},
      {5, 1.4, 50.0, 11.0, 0.1, "Number of windings should be 2, 3 or 4"},
  };
  for (const auto& r : rows) {
    reload(kBank, bank_map());
    ConsoleCapture cap;
    begin(true);
    EXPECT_TRUE(aborts([&] {
      TSAT_MW_INIT(r.NW, kBr2, 1, r.S, 0.2, 1.25, r.F, 0.0, 0.4, 0.0, r.X12, 0, 0, 0, 0, 0, 33.0, r.V2, 1, 1);
    }));
    EXPECT_TRUE(cap.has("***ERROR** " + r.line)) << cap.text();
    EXPECT_TRUE(cap.has("termination of KORVA by TSAT_MW_INIT")) << cap.text();
  }
  // Three windings whose star sum l1 l2 + l1 l3 + l2 l3 is 0.
  reload(kBank, bank_map());
  ConsoleCapture cap;
  begin(true);
  EXPECT_TRUE(aborts([] {
    TSAT_HY_INIT(3, 0, kBr2, 1, 1.4, 0.2, 1.25, 50.0, 0.4, 0.1, 0.1, 0.0, 0, 0, 0, 33, 11, 11, 0, 1, 0, 0, 0);
  }));
  EXPECT_TRUE(cap.has("star sums vanish")) << cap.text();
  // A loop too wide for the curve has no descending root (here with the
  // smallest air-core reactance and the largest magnetising current).
  reload(kBank, bank_map());
  ConsoleCapture cap2;
  EXPECT_TRUE(aborts([] {
    TSAT_HY_INIT(2, 0, kBr2, 1, 1.4, 0.002, 1.25, 50.0, 99.0, 0.1, 0, 0, 0, 0, 0, 33, 11, 0, 0, 3e4, 0, 0, 0);
  }));
  EXPECT_TRUE(cap2.has("Hysteresis loop too wide for the saturation curve: reduce HYST.")) << cap2.text();
}

// TSAT_HY: the configuration block (the slots it leaves alone untouched),
// the residual flux at the start, no current in the first step.
TEST_F(MultiWinding, HyConfigurationAndStart) {
  for (int32 j = 0; j < 40; ++j) g_stor.RTCF(1 + j) = -7.0;
  begin(true);
  TSAT_HY_INIT(2, 0, kBr2, 1, 1.4, 0.2, 1.25, 50.0, 0.4, 0.1, 0, 0, 0, 0, 0, 33.0, 11.0, 0, 0, 2.0, 0.5, -0.3, 0.0);
  EXPECT_EQ(g_ptrs.NRTCF, 41);
  EXPECT_EQ(g_ptrs.NRTCI, 2);
  EXPECT_EQ(g_stor.RTCI(1), 0);
  for (int32 j : {0, 6, 13, 14, 24, 34, 35, 36, 37, 38, 39}) EXPECT_EQ(cfg(j), -7.0) << j;
  const satcurve::Curve c = satcurve::form("T", 1.4, 33.0, 0.2, 1.25, 50.0, 0.004);
  const f64 h = 2.0 * 0.005 * c.Ipk;
  EXPECT_EQ(cfg(9), 4 * c.L * c.rho);
  EXPECT_EQ(cfg(26), c.K - 2 * h * c.L);
  EXPECT_EQ(cfg(27), c.L);
  EXPECT_EQ(cfg(30), h);
  EXPECT_EQ(cfg(31), 0.5 * c.lr);
  EXPECT_EQ(cfg(32), -0.3 * c.lr);
  EXPECT_LT(cfg(29), cfg(28) * 1.5);
  g_ptrs.NRTCF = 1;
  g_ptrs.NRTCI = 1;
  TSAT_HY_FLUX(1, 2, 3, kBr2, 1, 1, 1.0, 1);
  EXPECT_EQ(g_ptrs.NEXC, 60);
  EXPECT_EQ(g_ptrs.NRTCF, 41);
  EXPECT_EQ(g_ptrs.NRTCI, 2);
  EXPECT_EQ(slot(11), 0.5 * c.lr);
  EXPECT_EQ(slot(13), -0.3 * c.lr);
  EXPECT_EQ(slot(17), 0.0);
  EXPECT_EQ(slot(41), 0.0);
}

// HYST = 0: both branches of the loop are the curve of the one-call forms.
// At a saturated winding (WSAT = 2) the voltage is that winding's, there is
// no leakage correction, and only its branch carries the current.
TEST_F(MultiWinding, HyWithoutLoopIsTheCurve) {
  begin(true);
  TSAT_HY_INIT(2, 2, kBr2, 1, 1.4, 0.2, 1.25, 50.0, 0.4, 0.1, 0, 0, 0, 0, 0, 33.0, 11.0, 0, 0, 0.0, 0, 0, 0);
  g_ptrs.NRTCF = 1;
  g_ptrs.NRTCI = 1;
  TSAT_HY_FLUX(1, 2, 3, kBr2, 1, 1, 1.0, 1);
  const satcurve::Curve c = satcurve::form("T", 1.4, 11.0, 0.2, 1.25, 50.0, 0.004);
  const f64 x = kW * g_run.DELT, C1 = 1 - x * x, C2 = 0.577350269189626 * x;
  f64 lam = 0.0, prev = 0.0, peak = 0.0;
  g_branch.CCBR(1, 1) = 9.0;
  for (int s = 1; s < 1200; ++s) {
    const f64 t = s * g_run.DELT;
    // Winding 2 of each phase (nodes 2, 4, 6), a sine of 1.5 times rated.
    for (int32 ph = 0; ph < 3; ++ph)
      g_nodes.NodeVoltage(2 + 2 * ph, 1) = 1.5 * std::sqrt(2.0) * 11.0 * std::cos(kW * t - ph * 2.0943951023931953);
    const f64 va = g_nodes.NodeVoltage(2, 1), vb = g_nodes.NodeVoltage(4, 1), vc = g_nodes.NodeVoltage(6, 1);
    const f64 e = va * C1 + (vc - vb) * C2;
    lam += 0.5 * g_run.DELT * (e + prev);
    prev = e;
    begin(false);
    TSAT_HY_FLUX(1, 2, 3, kBr2, 1, 1, 1.0, 1);
    const f64 i = satcurve::current(lam, c.c2, c.c3, c.c4, c.K);
    // Until the current first passes 0 the rising branch is the falling
    // one mirrored, which differs from the curve in the second order near
    // zero flux linkage.
    ASSERT_NEAR(slot(17), i, 1e-4 * c.Ipk + 1e-9 * std::fabs(i)) << s;
    ASSERT_EQ(g_branch.CCBR(2, 1), slot(17));
    peak = std::max(peak, std::fabs(i));
  }
  EXPECT_GT(peak, 10 * c.Ipk);
  EXPECT_EQ(g_branch.CCBR(1, 1), 9.0);
  EXPECT_EQ(slot(20), 0.0);
}

// With a loop the current at a flux linkage depends on the direction: the
// falling branch carries more current than the rising one at the same
// flux linkage, and the loop encloses energy.
TEST_F(MultiWinding, HyLoopHasWidth) {
  no_resistance();
  begin(true);
  TSAT_HY_INIT(2, 1, kBr2, 1, 1.4, 0.2, 1.25, 50.0, 0.4, 0.1, 0, 0, 0, 0, 0, 33.0, 11.0, 0, 0, 20.0, 0, 0, 0);
  g_ptrs.NRTCF = 1;
  g_ptrs.NRTCI = 1;
  TSAT_HY_FLUX(1, 2, 3, kBr2, 1, 1, 1.0, 1);
  f64 area = 0.0, lam_prev = 0.0, i_prev = 0.0;
  const f64 h = 20.0 * 0.005 * satcurve::form("T", 1.4, 33.0, 0.2, 1.25, 50.0, 0.004).Ipk;
  for (int s = 1; s <= 2400; ++s) {
    const f64 t = s * g_run.DELT;
    volts(1.2 * std::sqrt(2.0) * 33.0 * std::cos(kW * t), 0, 0);
    begin(false);
    TSAT_HY_FLUX(1, 2, 3, kBr2, 1, 1, 1.0, 1);
    ASSERT_TRUE(std::isfinite(slot(17))) << s;
    if (s > 400) area += 0.5 * (slot(17) + i_prev) * (slot(11) - lam_prev);
    lam_prev = slot(11);
    i_prev = slot(17);
  }
  // Two cycles of 1/50 s: the area of the loop, current times flux
  // linkage, is the energy lost per cycle; each cycle is at least the
  // loop's width (2 h) times the swing of the unsaturated part.
  EXPECT_GT(area, 0.0);
  EXPECT_GT(area, 2 * 2 * h * 0.5 * satcurve::form("T", 1.4, 33.0, 0.2, 1.25, 50.0, 0.004).K);
}

// TSAT_MG_INIT places the roles where the step reads them: the initial
// flux linkage (RA times the rated peak), the flux density at the rated
// peak (Bs), and the field-to-current scale.
TEST_F(MultiWinding, MgSetupAndStep) {
  for (int32 j = 0; j < 30; ++j) g_stor.RTCF(1 + j) = -7.0;
  begin(true);
  const f64 Bs = 1.6, L0 = 0.02, Ms = 1.6e6;
  // At winding 1: its voltage, no leakage correction (the star point feeds
  // the winding-branch currents back through the unit's winding current,
  // which only a network solution closes).
  TSAT_MG_INIT(2, 1, kBr2, 1, 1.4, 50.0, 0.1, 0, 0, 0, 0, 0, 33.0, 11.0, 0, 0, 1.0, 0.0, -0.5, 0.1, 50.0, 1.0,
               0.0, 4000.0, 2.0, 1e-4, 0.0, Ms, Bs, L0);
  EXPECT_EQ(g_ptrs.NRTCF, 31);
  EXPECT_EQ(g_ptrs.NRTCI, 2);
  EXPECT_EQ(g_stor.RTCI(1), 1);
  for (int32 j : {0, 28, 29}) EXPECT_EQ(cfg(j), -7.0) << j;
  const f64 lr = std::sqrt(2.0) * 33.0 / kW;
  EXPECT_DOUBLE_EQ(cfg(3), lr);
  EXPECT_DOUBLE_EQ(cfg(5), -0.5 * lr);
  EXPECT_EQ(cfg(24), Bs);
  EXPECT_EQ(cfg(27), L0);
  EXPECT_EQ(g_netctl.HarmCount, 6);
  // First step with no voltage: the flux linkage is the initial one, its
  // flux density Bs at the rated peak, and the current maps the field by
  // mu0 / (L0 kappa) 0.001.
  no_resistance();
  g_ptrs.NRTCF = 1;
  g_ptrs.NRTCI = 1;
  TSAT_MG_FLUX(1, 2, 3, kBr2, 1, 1, 1.0, 1);
  EXPECT_EQ(g_ptrs.NEXC, 40);
  EXPECT_EQ(g_ptrs.NRTCF, 31);
  EXPECT_EQ(g_ptrs.NRTCI, 2);
  EXPECT_NEAR(slot(1), lr, 1e-15);
  EXPECT_NEAR(slot(3), Bs, 1e-12);
  EXPECT_NEAR(slot(15), -0.5 * Bs, 1e-12);
  EXPECT_EQ(slot(31), 1.0);
  const f64 kappa = Bs * 0.001 * kW / (33.0 * std::sqrt(2.0));
  EXPECT_NEAR(slot(19), 1.2566370614359173e-06 / (L0 * kappa) * 0.001 * slot(4), 1e-15);
  // Driven by a sine, the law stays finite within its 25 passes, draws an
  // odd-symmetric, saturating current and loses energy over a cycle.
  f64 area = 0.0, lam_prev = slot(1), i_prev = slot(19), ipk = 0.0;
  for (int s = 1; s <= 2400; ++s) {
    const f64 t = s * g_run.DELT;
    volts(1.3 * std::sqrt(2.0) * 33.0 * std::cos(kW * t), 0, 0);
    begin(false);
    TSAT_MG_FLUX(1, 2, 3, kBr2, 1, 1, 1.0, 1);
    ASSERT_TRUE(std::isfinite(slot(19))) << s;
    if (s > 1200) {
      area += 0.5 * (slot(19) + i_prev) * (slot(1) - lam_prev);
      ipk = std::max(ipk, std::fabs(slot(19)));
    }
    lam_prev = slot(1);
    i_prev = slot(19);
  }
  EXPECT_GT(ipk, 0.0);
  EXPECT_GT(area, 0.0);
  // The saturated winding's branch carries it.
  EXPECT_EQ(g_branch.CCBR(1, 1), slot(19));
  EXPECT_EQ(g_branch.CCBR(2, 1), 0.0);
}

TEST_F(MultiWinding, MgRefusesConstantsThatDivideByZero) {
  const struct {
    f64 cr, k, C, alpha, Ms;
    std::string line;
  } rows[] = {
      {1.0, 50, 4000, 1e-4, 1.6e6, "Reversible magnetisation part should be at least 0 and below 1"},
      {0.1, 0, 4000, 1e-4, 1.6e6, "Pinning coefficient should be above 0"},
      {0.1, 50, 0, 1e-4, 1.6e6, "Anhysteretic constant C should be above 0"},
      {0.1, 50, 4000, 0, 1.6e6, "Coupling coefficient alpha should be above 0"},
      {0.1, 50, 4000, 1e-4, 0, "Saturation magnetisation should be above 0"},
  };
  for (const auto& r : rows) {
    reload(kBank, bank_map());
    ConsoleCapture cap;
    begin(true);
    EXPECT_TRUE(aborts([&] {
      TSAT_MG_INIT(2, 0, kBr2, 1, 1.4, 50.0, 0.1, 0, 0, 0, 0, 0, 33.0, 11.0, 0, 0, 0, 0, 0, r.cr, r.k, 1.0, 0.0, r.C,
                   2.0, r.alpha, 0.0, r.Ms, 1.6, 0.02);
    }));
    EXPECT_TRUE(cap.has("***ERROR** " + r.line)) << cap.text();
  }
}

}  // namespace
}  // namespace korva::xfmrtest
