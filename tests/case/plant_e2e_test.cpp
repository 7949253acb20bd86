// The bundled case (examples/plant) end to end on the case executable: the
// whole run with its console lines and channels, the map's dimensions, the
// tap holding its position, the continuation from a snapshot, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <tuple>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "modules_support.hpp"

namespace korva::casetest {
namespace {

constexpr int kFatalExit = 2000 % 256;
const std::string kAbort = "ERROR: Abnormal termination of KORVA by ";
const std::string kAnswers = "0\n0\nplant.map\n1\n1\nplant\n0\n0\n";
constexpr int kChannels = 403;
constexpr int kOutFiles = (kChannels + 9) / 10;

// Channels of the bundled case (1-based, in the order of its PGBList).
enum Channel {
  kTap = 1,          // Main: tap position t
  kPext = 17,        // Main: 90 SP11, the external active-power set point (MW)
  kQsp = 22,         // Main: 90 SP3, the reactive-power set point (Mvar)
  kPsp = 26,         // Main: 90 SP1, the active-power set point at the connection (MW)
  kCosPhi = 29,      // Main: SP2, the power-factor set point
  kVsp = 33,         // Main: SP4, the voltage set point (pu)
  kPspG2 = 45,       // Main: Mardo's active-power set point to unit group 2 (pu)
  kPspG1 = 53,       // Main: Mardo's active-power set point to unit group 1 (pu)
  kPpoi = 56,        // Main: P(M5), MW exported at the connection
  kQpoi = 52,        // Main: Q(M5), Mvar exported at the connection
  kPM1 = 57,         // Main: P(M1), MW at unit 1's LV terminals
  kQM1 = 54,         // Main: Q(M1), Mvar at unit 1's LV terminals
  kVM1 = 66,         // Main: unit 1's LV voltage (pu of 630 V)
  kPM6 = 55,         // Main: P(M6), MW at unit 2's LV terminals
  kQM6 = 51,         // Main: Q(M6), Mvar at unit 2's LV terminals
  kVM6 = 65,         // Main: unit 2's LV voltage (pu of 630 V)
  kVpll = 61,        // Main: the phase-locked loop's 132 kV voltage (pu)
  kTapVf = 101,      // TapCtrl_1: filtered voltage
  kTapDown = 104,    // TapCtrl_1: count-down pulse
  kTapUp = 106,      // TapCtrl_1: count-up pulse
  kTapRatio = 107,   // TapCtrl_1: tap ratio
  kQ2pu = 16,        // Main: unit group 2's reported reactive power, out8(6) / 2520
  kP2pu = 21,        // Main: unit group 2's reported active power, out8(5) / 4200
  kQ1pu = 25,        // Main: unit group 1's reported reactive power
  kP1pu = 28,        // Main: unit group 1's reported active power
  kMardoFirst = 110,  // Mardo: first channel
  kMonIdG2 = 325,    // QT_Scope of unit group 2: monitor 6, the grid current's d part (pu of the rated peak)
  kMonIqG2 = 327,    // QT_Scope of unit group 2: the grid current's q part in the controller's frame (pu of the rated peak)
  kMonVdG2 = 330,    // QT_Scope of unit group 2: monitor 11, the grid loop's d voltage (pu of the rated phase peak)
  kMonHzG2 = 335,    // QT_Scope of unit group 2: monitor 10, the grid loop's frequency (Hz)
  kG2P = 305,        // QT_Scope of unit group 2: active power through its main switch A (MW, into the unit)
  kG2Q = 306,        // QT_Scope of unit group 2: reactive power through it (Mvar, into the unit)
  kDcLink2 = 307,    // QT_Scope of unit group 2: DC-link voltage (kV)
  kState2 = 314,     // QT_Scope of unit group 2: operating status code
  kMonIdG1 = 381,    // QT_Scope of unit group 1: monitor 6
  kMonIqG1 = 383,    // QT_Scope of unit group 1: the grid current's q part
  kMonInvVdG2 = 339,  // QT_Scope of unit group 2: monitor 27, the inverter loop's d voltage (pu of the rated phase peak)
  kMonInvVqG2 = 340,  // QT_Scope of unit group 2: monitor 28, the inverter loop's q voltage
  kMonInvVdG1 = 395,  // QT_Scope of unit group 1: monitor 27
  kMonInvVqG1 = 396,  // QT_Scope of unit group 1: monitor 28
  kMonVdG1 = 386,    // QT_Scope of unit group 1: monitor 11
  kMonHzG1 = 391,    // QT_Scope of unit group 1: monitor 10
  kG1P = 361,        // QT_Scope of unit group 1: active power through its main switch A (MW, into the unit)
  kG1Q = 362,        // QT_Scope of unit group 1: reactive power through it (Mvar, into the unit)
  kDcLink1 = 363,    // QT_Scope of unit group 1: DC-link voltage (kV)
  kState1 = 370,     // QT_Scope of unit group 1: operating status code
  kPspUnit1 = 373,   // QT_Scope of unit group 1: the active-power set point to the model (kW)
  kPspUnit2 = 317,   // QT_Scope of unit group 2: the active-power set point to the model (kW)
};

// Status codes of the QTX operating chart on its way from Init to feed-in.
constexpr double kInit = 6, kGriWait = 83, kStkCharge = 85, kChaSwOff = 88, kConnect = 90, kCnctClose = 92,
                 kConnected = 93, kGriFeed = 97;

// The distinct values a channel takes from the start to time `until`, in
// the order they first follow each other.
std::vector<double> sequence(const CaseRun& r, int channel, double until) {
  std::vector<double> seq;
  for (const auto& row : r.rows) {
    if (row[0] > until) break;
    const double v = row[static_cast<std::size_t>(channel)];
    if (seq.empty() || seq.back() != v) seq.push_back(v);
  }
  return seq;
}

// True when `want` stands in `seq` in this order (other values between).
bool in_order(const std::vector<double>& seq, std::initializer_list<double> want) {
  auto it = seq.begin();
  for (const double w : want) {
    it = std::find(it, seq.end(), w);
    if (it == seq.end()) return false;
  }
  return true;
}

std::string show(const std::vector<double>& seq) {
  std::ostringstream o;
  for (const double v : seq) o << v << ' ';
  return o.str();
}

// The whole run's finish time: the case's 8.5 s, or in the sanitizer build,
// whose run is some twenty times slower, 2.6 s (past Mardo's start gate and
// the steady state at 2.5 s, before the programmed fault).
#ifdef KORVA_SANITIZED_RUN
constexpr double kFinish = 2.6;
#else
constexpr double kFinish = 8.5;
#endif

// What the set-point paths give from the case's controls (c1 = 1.0,
// c2 = -0.075, c4 = 0.4, c5 = 0.0, c6 = 0.08): the profiles pass the controls
// through, scaled by 90 MW where they are powers.
constexpr double kCasePsp = 90.0 * 0.4;     // channel 26 = 90 c4, MW at the connection
constexpr double kCaseQsp = 90.0 * -0.075;  // channel 22 = 90 c2, Mvar (absorbed)
constexpr double kCasePext = 90.0 * 0.08;  // channel 17 = 90 c6, MW
constexpr double kCaseVsp = 1.0;     // channel 33 = c1
constexpr double kCaseCosPhi = 0.0;  // channel 29 = c5
constexpr double kCaseMardo1 = 4.0;  // Mardo's first channel, the plant's operating mode
// The component id under which the first inverter's signal generator
// warns in the first step (the last one its module set before the call).
constexpr const char* kQtxGeneratorWarning = "42 :  1399995169 ]";

// Each text stands in the console the given number of times.
void expect_counts(const std::string& console, std::initializer_list<std::pair<const char*, int>> texts) {
  for (const auto& [text, n] : texts) EXPECT_EQ(count(console, text), n) << text;
}

// A scratch copy of the bundled case: the configuration files in the
// folder, the map, page files, tables and answers in its "run" folder.
struct PlantFolder : Scratch {
  explicit PlantFolder(const std::string& name) : Scratch(name), run(dir + "/run") {
    const std::string src = std::string(KORVA_PLANT_RUN_DIR);
    std::system(("mkdir -p '" + run + "' && cp " + src + "/*.dta " + src + "/*.txt " + src + "/*.map " + src +
                 "/*.ans '" + run + "/' && cp " + src + "/../*.txt '" + dir + "/'")
                    .c_str());
  }
  bool edit(const std::string& f, const std::string& from, const std::string& to) const {
    return replace_in(run + "/" + f, from, to);
  }
  void finish_at(const std::string& t) const { EXPECT_TRUE(edit("plant.map", " FINISH_TIME = 8.5", " FINISH_TIME = " + t)); }
  CaseRun go() const { return run_case(KORVA_EMTCASE, run, kAnswers, "", "plant", kOutFiles); }
  std::string run;
};

// The run ends normally at 6 s with every row of every channel, the
// controllers' set-up lines and the components' first-step warnings.
void expect_whole_run(const PlantFolder& f, const CaseRun& r) {
  ASSERT_EQ(r.status, 0) << r.console;
  expect_no_sanitizer_report(r.console);
  ASSERT_EQ(r.rows.size(), static_cast<std::size_t>(std::lround(kFinish * 1000.0)) + 1);
  EXPECT_NEAR(r.rows.back()[0], kFinish, 1e-9);
  for (const auto& row : r.rows) ASSERT_EQ(row.size(), std::size_t{kChannels} + 1) << row[0];
  // The ".inf" file names every channel.
  std::ifstream inf(f.run + "/plant.inf");
  int names = 0;
  for (std::string l; std::getline(inf, l);) names += l.empty() ? 0 : 1;
  EXPECT_EQ(names, kChannels);
  // The controllers' first-call reports once, each QTX instance's set-up
  // log with its configuration file one folder up.
  expect_counts(r.console, {{"At start of ZUR_QTX_CInterface...", 1},
                            {"At start of mrd_Mardo_CInterface...", 1},
                            {"Parameter set: 50Hz", 2},
                            {"Read Config done", 2},
                            {"/run/../CfgFile51.txt", 1},
                            {"/run/../CfgFile57.txt", 1}, {"config file not found", 0}, {"Config file not found", 0},
                            {"Zero Sequence Resistance is less than Positive Sequence Resistance", 1}});
  EXPECT_TRUE(has(r.console, "2 :    56359452 ]")) << r.console;
  EXPECT_EQ(count(r.console, "SIGNAL GENERATOR - Frequency is too small"), 2);
  EXPECT_TRUE(has(r.console, "17 :   935825497 ]")) << r.console;
  EXPECT_TRUE(has(r.console, kQtxGeneratorWarning)) << r.console;
}

// The set-point paths from the case's controls.
void expect_set_points(const CaseRun& r) {
  const std::pair<int, double> figures[] = {{kPsp, kCasePsp},   {kQsp, kCaseQsp},       {kPext, kCasePext},
                                            {kVsp, kCaseVsp},   {kCosPhi, kCaseCosPhi}, {kMardoFirst, kCaseMardo1}};
  for (const double t : {0.5, 2.5, kFinish - 0.1})
    for (const auto& [c, v] : figures) EXPECT_NEAR(r.value(t, c), v, 1e-12) << "channel " << c << " at " << t;
}

// The units' ratings that the configuration files set (kW, A).
struct Ratings {
  double w1, w2, amp1, amp2;
};
Ratings ratings(const PlantFolder& f) {
  return {config_value(f.dir + "/CfgFile51.txt", "WRtg"), config_value(f.dir + "/CfgFile57.txt", "WRtg"),
          config_value(f.dir + "/CfgFile51.txt", "AmpRtg"), config_value(f.dir + "/CfgFile57.txt", "AmpRtg")};
}

// Mardo's active-power set points to the groups once both units feed in
// and report their ratings: group 1 (24 units, the controller's PV input)
// runs at its active rating (1300 kW a unit), the group's nominal power,
// which bounds the PV loop's set point, the set point at the connection;
// group 2 (18 units, its battery input), whose loop closes on the power at
// the connection less group 1's, gives the rest with the plant's losses:
// together they give the 36 MW and a few per cent more, each group more
// than 0.1 of its rating. Each unit's transformer (1.4 MVA) then carries at
// most its rating: the apparent power at the unit's LV terminals (M1, M6),
// which the transformer carries less the auxiliary load.
void expect_group_set_points(const PlantFolder& f, const CaseRun& r) {
  if (kFinish < 5.0) return;
  const Ratings g = ratings(f);
  for (const double t : {4.5, 4.9, 4.99}) {
    EXPECT_NEAR(r.value(t, kPspG1), 1.0, 1e-4) << t;
    EXPECT_GT(r.value(t, kPspG2), 0.1) << t;
    const double groups = (24.0 * g.w1 * r.value(t, kPspG1) + 18.0 * g.w2 * r.value(t, kPspG2)) / 1000.0;  // MW
    EXPECT_GT(groups, kCasePsp) << t;
    EXPECT_LT(groups, 1.06 * kCasePsp) << t;
    for (const auto& [p, q] : {std::pair{kPM1, kQM1}, std::pair{kPM6, kQM6}})
      EXPECT_LE(std::hypot(r.value(t, p), r.value(t, q)), 1.4) << "channel " << p << " at " << t;
    // Each group reports its whole reactive rating as available (Mardo's
    // inputs 43 and 53 against 41 and 51): the units feed with reactive
    // headroom to spare.
    for (const int in : {41, 51}) {
      const double rating = r.value(t, kMardoFirst + in);
      EXPECT_GT(rating, 0.0) << "Mardo input " << in << " at " << t;
      EXPECT_NEAR(r.value(t, kMardoFirst + in + 2), rating, 1e-6 * rating) << "Mardo input " << in + 2 << " at " << t;
    }
  }
}

// What the units report (their model signals out8(5) and out8(6), the
// controller's measured active and reactive power in kW and kvar, per unit
// of 4200 kW and 2520 kvar in Main): in the steady states before and after
// the fault (4.5 to 5.0 s, from 6.4 s) each equals the power that leaves
// the unit through its main switch A, which its meter measures on the
// other side of the filter (0.2 % of the rating: the filter's damping
// loss and the measurements' smoothing); Mardo's inputs 54, 55 (group 1,
// 24 units) and 44, 45 (group 2, 18 units) carry them times the group's
// units; and the units of group 1 feed what Mardo asks of them (their
// whole 1300 kW at 4.99 s) within 1 %. The scope's monitor values of the same controller: the grid
// loop's frequency is the grid's 50 Hz, its positive-sequence d voltage the
// unit's LV voltage (per unit of 630 V, the meter's `VM1pu`, `VM6pu`), and
// the grid current's d part carries the active power: 1.5 vd id of the peak
// values, so that the product of the two monitors is the power per unit of
// sqrt(3) x 630 V x the unit's rated current (1 % of that: the monitors are
// unsmoothed, and the current lies on the other side of the filter).
void expect_reported_powers(const PlantFolder& f, const CaseRun& r) {
  if (kFinish < 5.0) return;
  constexpr double kW = 4200.0, kVAr = 2520.0;
  const Ratings rt = ratings(f);
  struct Group {
    int p, q, meter_p, meter_q, mardo, vm, mon_id, mon_vd, mon_hz;
    double units, kva;
  };
  const double kv = 1.7320508075688772 * 0.63;
  const Group groups[] = {{kP1pu, kQ1pu, kG1P, kG1Q, 54, kVM1, kMonIdG1, kMonVdG1, kMonHzG1, 24.0, kv * rt.amp1},
                          {kP2pu, kQ2pu, kG2P, kG2Q, 44, kVM6, kMonIdG2, kMonVdG2, kMonHzG2, 18.0, kv * rt.amp2}};
  // 6.4 s: after the fault, with Mardo's set points still held (its loops
  // take up at 6.44 s).
  for (const double t : {4.5, 4.99, 6.4, 7.5, kFinish - 0.1}) {
    if (t > kFinish) continue;
    for (const Group& g : groups) {
      const double p = r.value(t, g.p) * kW, q = r.value(t, g.q) * kVAr;
      EXPECT_NEAR(p, -1000.0 * r.value(t, g.meter_p), 0.002 * kW) << "channel " << g.p << " at " << t;
      EXPECT_NEAR(q, -1000.0 * r.value(t, g.meter_q), 0.002 * kVAr) << "channel " << g.q << " at " << t;
      EXPECT_NEAR(r.value(t, kMardoFirst + g.mardo), g.units * p, 0.001 * g.units * kW)
          << "Mardo input " << g.mardo << " at " << t;
      EXPECT_NEAR(r.value(t, kMardoFirst + g.mardo + 1), g.units * q, 0.001 * g.units * kVAr)
          << "Mardo input " << g.mardo + 1 << " at " << t;
      EXPECT_NEAR(r.value(t, g.mon_hz), 50.0, 0.05) << "channel " << g.mon_hz << " at " << t;
      EXPECT_NEAR(r.value(t, g.mon_vd), r.value(t, g.vm), 0.005) << "channel " << g.mon_vd << " at " << t;
      EXPECT_NEAR(r.value(t, g.mon_id) * r.value(t, g.mon_vd) * g.kva, p, 0.01 * g.kva)
          << "channel " << g.mon_id << " at " << t;
    }
    EXPECT_NEAR(r.value(t, kP1pu) * kW, r.value(t, kPspG1) * rt.w1, 0.01 * rt.w1) << t;
  }
  EXPECT_NEAR(r.value(4.99, kP1pu) * kW, rt.w1, 0.01 * rt.w1);
}

// The 33 kV bus settles inside the tap controller's dead band at the tap's
// middle position, so the tap never moves. Before the units start feeding
// (3.09 s) the units' filter capacitors (some 4.2 Mvar) hold the bus near
// 1.02, within 0.01 of its value at 2.5 s that the phasor check confirms;
// once the plant's export has settled (3.8 s to the programmed fault at
// 5.0 s) it stands within 1.0 +- 0.01: the plant absorbs the reactive power (6.75 Mvar) with which the 36 MW it
// exports leave the bus at the middle of the band on this grid. In
// between, while the loops at the connection settle, the bus dips to about
// 0.97 for less than the controller's delay; after the fault (5.0 to
// 5.43 s), while the units ramp back, it stands within 1.0 +- 0.03. The
// controller's count pulses stay at zero.
void expect_tap_held(const CaseRun& r) {
  const double idle = r.value(2.5, kTapVf);  // the phasor check's bus voltage
  EXPECT_GT(idle, 1.01);
  EXPECT_LT(idle, 1.03);
  for (const auto& row : r.rows) {
    const double t = row[0];
    ASSERT_EQ(row[kTap], 1.0) << t;
    ASSERT_EQ(row[kTapRatio], 1.0) << t;
    ASSERT_EQ(row[kTapDown], 0.0) << t;
    ASSERT_EQ(row[kTapUp], 0.0) << t;
    if (t > 0.5 && t < 3.09) {
      ASSERT_NEAR(row[kTapVf], idle, 0.01) << t;
    } else if (t > 3.8 && t < 5.0) {
      ASSERT_NEAR(row[kTapVf], 1.0, 0.01) << t;
    } else if (t > 3.09 && t < 3.8) {
      ASSERT_NEAR(row[kTapVf], 1.0, 0.04) << t;
    } else if (t > 5.8) {
      ASSERT_NEAR(row[kTapVf], 1.0, 0.03) << t;
    }
  }
  // The fault is seen: the filtered voltage leaves the band during it.
  if (kFinish > 5.2) {
    EXPECT_LT(r.value(5.2, kTapVf), 0.5);
  }
}

// A small complex nodal solution: admittances between numbered nodes (0 is
// ground) and nodes held at given voltages; the two-port of an interface
// element enters as four entries, its B row scaled.
struct Phasors {
  using C = std::complex<double>;
  explicit Phasors(int nodes) : n(nodes), Y(static_cast<std::size_t>(nodes * nodes)) {}
  C& y(int i, int j) { return Y[static_cast<std::size_t>((i - 1) * n + (j - 1))]; }
  void branch(int a, int b, C z) {
    const C g = 1.0 / z;
    if (a > 0) y(a, a) += g;
    if (b > 0) y(b, b) += g;
    if (a > 0 && b > 0) y(a, b) -= g, y(b, a) -= g;
  }
  void shunt(int a, C g) { y(a, a) += g; }
  // Lossless line of impedance z0 and travel time tau between a and b at
  // angular frequency w, whose b end carries k times its current.
  void line(int a, int b, double z0, double tau, double w, double k) {
    const double beta = w * tau;
    const C j(0.0, 1.0);
    const C self = std::cos(beta) / (j * z0 * std::sin(beta)), mutual = -1.0 / (j * z0 * std::sin(beta));
    y(a, a) += self, y(a, b) += mutual;
    y(b, a) += k * mutual, y(b, b) += k * self;
  }
  // The node voltages with the nodes `held` at their voltages (Gaussian
  // elimination).
  std::vector<C> solve(const std::vector<std::pair<int, C>>& held) const {
    std::vector<C> A = Y, rhs(static_cast<std::size_t>(n));
    auto a = [&](int i, int j) -> C& { return A[static_cast<std::size_t>(i * n + j)]; };
    for (const auto& [node, v] : held) {
      const int f = node - 1;
      for (int j = 0; j < n; ++j) a(f, j) = 0.0;
      a(f, f) = 1.0;
      rhs[static_cast<std::size_t>(f)] = v;
    }
    for (int c = 0; c < n; ++c) {
      int piv = c;
      for (int r = c + 1; r < n; ++r)
        if (std::abs(a(r, c)) > std::abs(a(piv, c))) piv = r;
      for (int j = 0; j < n; ++j) std::swap(a(c, j), a(piv, j));
      std::swap(rhs[static_cast<std::size_t>(c)], rhs[static_cast<std::size_t>(piv)]);
      for (int r = c + 1; r < n; ++r) {
        const C m = a(r, c) / a(c, c);
        for (int j = c; j < n; ++j) a(r, j) -= m * a(c, j);
        rhs[static_cast<std::size_t>(r)] -= m * rhs[static_cast<std::size_t>(c)];
      }
    }
    std::vector<C> x(static_cast<std::size_t>(n));
    for (int r = n - 1; r >= 0; --r) {
      C t = rhs[static_cast<std::size_t>(r)];
      for (int j = r + 1; j < n; ++j) t -= a(r, j) * x[static_cast<std::size_t>(j)];
      x[static_cast<std::size_t>(r)] = t / a(r, r);
    }
    x.insert(x.begin(), C(0.0));  // x[k] is node k
    return x;
  }
  int n;
  std::vector<C> Y;
};

// The mean of a channel over the rows of one 50 Hz period ending at time t
// (20 rows at the case's 1 ms print interval): it takes out the steady
// ripple at 50 Hz and its harmonics that a meter's smoothing only damps.
double period_mean(const CaseRun& r, double t, int channel) {
  double sum = 0.0;
  int rows = 0;
  for (const auto& row : r.rows)
    if (row[0] > t - 0.02 + 1e-9 && row[0] < t + 1e-9) sum += row[static_cast<std::size_t>(channel)], ++rows;
  EXPECT_EQ(rows, 20) << "rows of the period ending at " << t;
  return rows > 0 ? sum / rows : NAN;
}

// The steady state at 50 Hz with the inverters blocked, against the phasor
// solution of the whole case's network from the case files' values: the
// grid's source (132 kV times its voltage factor 0.999776463133, behind its
// own 1 mohm) behind its Thevenin impedance (short-circuit power 251.5 MVA,
// X/R 3), the source breaker and measuring branch; the fault block's open
// paths at the connection, each through an open breaker (1e6 ohm): to
// ground through the idle fault impedance (9999999 ohm at X/R 1) and
// through the capacitance it holds while no event runs (1 uF), to each
// other phase through the fault impedance; and the plant. Everything is
// referred to 132 kV (the bank's star equivalent ratio is 132:33, a unit
// transformer's 33:0.63): the measuring branches, line 2 and both cables as
// PI sections from their per-unit data, the bank's leakage, copper loss and
// magnetising branches (1e9 ohm), the 33 kV bus's reactor, station load and
// the capacitive loads of 5 MVAr, the closed breakers, each interface
// element as a lossless line of impedance 1/G and travel time DELT whose
// collector end carries 24 or 18 times its current, the unit transformers'
// leakage (their delta windings with the two measuring branches in series),
// the units' auxiliary loads and, behind each unit's closed main switch,
// its filter capacitors with their damping resistors. Every inductance and
// capacitance enters as the trapezoidal rule sees it at 50 Hz: its
// reactance or susceptance times tan(w DELT / 2) / (w DELT / 2). Both units
// stand in Connect then, their bridges blocked: behind each unit's closed
// main switch only its filter carries current.
// The filter capacitors' delta is unbalanced (two legs damped, one not), so
// the solution holds both sequences: the network's elements are balanced
// and enter each sequence alike (the grid's source only the positive one),
// and the deltas couple them. A delta of leg admittances Yab, Ybc, Yca
// takes in each sequence the current of a star of their sum; a
// positive-sequence phase voltage V drives the negative-sequence current
// -a^2 (Yab + a Ybc + a^2 Yca) V, a negative-sequence one the
// positive-sequence current -a (Yab + a^2 Ybc + a Yca) V (a = exp(j 120
// deg)). Both units stand behind alike transformer groups, whose opposite
// phase shifts in the two sequences cancel in every quantity checked here:
// the model leaves them out. The 42 units' negative-sequence current, 0.16 A
// at 132 kV, gives the instantaneous three-phase power at the connection a
// 100 Hz ripple of some 40 kVA, which the meter's smoothing (0.02 s) damps
// to about 3 kW: the checks take each meter's mean over one 50 Hz period.
// A power meter's mean active power is the sum of the sequences', its
// reactive power (from the line voltages turned by 90 degrees) the
// positive sequence's less the negative one's.
// Checked: the power the plant exports at the connection (meter M5, with
// its branch's plant-side voltages), to 1e-6 of its magnitude (5.3 MVA,
// most of it the units' filter capacitors' charging power, which the
// network carries to the grid); the power through each unit's main switch,
// to 1e-6 of its magnitude; the negative-sequence current at the
// connection, to 1e-6 of it; the 33 kV bus voltage (the tap controller's
// filtered input) and the 132 kV voltage of the phase-locked loop, to 2e-7.
void expect_phasor_steady_state(const CaseRun& r) {
  using C = std::complex<double>;
  const double pi = 3.141592653589793, w = 2.0 * pi * 50.0, delt = 50e-6;
  const double kw = std::tan(0.5 * w * delt) / (0.5 * w * delt);  // trapezoidal warping
  const C j(0.0, 1.0), a = std::polar(1.0, 2.0 * pi / 3.0);
  const double k33 = 16.0;  // impedance at 33 kV referred to 132 kV
  // The filter capacitors of the units' hardware group (models 04101 and
  // 14101: 266 uF), a delta on the filter bus, two of its legs (a-b, b-c)
  // through the bus's 0.3 ohm damping resistors, and its sequence
  // admittances: yfil in each sequence, y21 from the positive to the
  // negative one, y12 back.
  constexpr double kFilC = 266e-6, kDamp = 0.3;
  const C yc = j * kw * w * kFilC, yd = 1.0 / (kDamp + 1.0 / yc);
  const C yfil = yd + yd + yc, y21 = -a * a * (yd + a * yd + a * a * yc), y12 = -a * (yd + a * a * yd + a * yc);
  // Between the LV winding and the filter bus: the LV meter, the unit's
  // output meter (1 mohm each) and its main switch (0.1 mohm).
  constexpr double kMainSwitch = 0.0001, kPath = 0.001 + 0.001 + kMainSwitch;
  // Nodes of the positive sequence; node k + kNodes is k's in the negative
  // one.
  enum { NE = 1, N33, N43, N7, N4, N10, N56, N36, N28, N25, N22, N19, N49, N42, N39, N13, A1, U1, F1, A2, U2, F2,
         kNodes = F2 };
  auto neg = [](int k) { return k == 0 ? 0 : k + kNodes; };
  Phasors net(2 * kNodes);
  auto branch = [&](int p, int q, C z) { net.branch(p, q, z), net.branch(neg(p), neg(q), z); };
  auto shunt = [&](int p, C g) { net.shunt(p, g), net.shunt(neg(p), g); };
  auto section = [&](int p, int q, double vb, double R1, double X1, double B1, double k) {
    const double zb = vb * vb / 100.0;
    branch(p, q, k * C(R1, kw * X1) * zb);
    shunt(p, j * kw * B1 / zb / 2.0 / k);
    shunt(q, j * kw * B1 / zb / 2.0 / k);
  };
  // The grid: source (0.001 ohm), breaker (0.005 ohm), Thevenin impedance
  // and measuring branch (0.001 ohm); the fault block's open paths, those
  // between phases as their star equivalent.
  const double zth = 132.0 * 132.0 / 251.5, phi = std::atan(3.0);
  branch(NE, N33, C(zth * std::cos(phi) + 0.001 + 0.005 + 0.001, kw * zth * std::sin(phi)));
  const double rf = 9999999.0 / std::sqrt(2.0);
  const C yfault = 1.0 / (1e6 + C(rf, kw * rf)), yhold = 1.0 / (1e6 + 1.0 / (j * kw * w * 1e-6));
  shunt(N33, yhold + yfault + 3.0 * yfault);
  branch(N33, N43, 0.001);
  branch(N43, N7, 0.001);
  section(N7, N4, 132.0, 0.000156, 0.000524, 0.006823, 1.0);
  shunt(N4, 1.0 / 1e9);
  const double zbank = 76.21023553303063 * 76.21023553303063 / 36.66666666666663;
  branch(N4, N10, C(0.0028, kw * 0.13) * zbank);
  branch(N10, N56, k33 * 0.001);
  const C ycap = j * kw * 5.0 / (33.0 * 33.0);  // 5 MVAr at 33 kV, star
  branch(N56, 0, k33 * C(0.5, kw * w * 0.28));
  branch(N56, 0, k33 * C(2000.0, kw * w * 1.0));
  shunt(N56, ycap / k33);
  branch(N56, N36, k33 * 0.0001);
  shunt(N36, ycap / k33);
  branch(N36, N28, k33 * 0.0001);
  branch(N36, N49, k33 * 0.0001);
  section(N25, N28, 33.0, 0.004717, 0.005945, 0.011436, k33);
  branch(N25, N22, k33 * 0.0001);
  branch(N22, N19, k33 * 0.001);
  section(N42, N49, 33.0, 0.000176, 0.00012, 0.000127, k33);
  branch(N42, N39, k33 * 0.0001);
  branch(N39, N13, k33 * 0.001);
  const double z0 = 70.785 / (2638.9378290154264 * delt);
  const double xunit = 0.06 * 33.0 * 33.0 / (1.4 / 3.0);  // one delta winding
  const double ratio = 33.0 / 0.63, klv = k33 * ratio * ratio;  // impedance at 0.63 kV referred to 132 kV
  // Per unit: its collector node, 33 kV side, LV winding end, filter bus and
  // count.
  const std::tuple<int, int, int, int, double> units[2] = {{N19, A1, U1, F1, 24.0}, {N13, A2, U2, F2, 18.0}};
  for (const auto& [b, hv, u, f, n] : units) {
    net.line(hv, b, k33 * z0, delt, w, n);
    net.line(neg(hv), neg(b), k33 * z0, delt, w, n);
    branch(hv, u, k33 * C(0.002, kw * xunit) / 3.0);
    branch(u, 0, klv * 20.0);
    branch(u, f, klv * kPath);
    shunt(f, yfil / klv);
    net.y(f, neg(f)) += y12 / klv;
    net.y(neg(f), f) += y21 / klv;
  }
  // At 2.5 s the run has settled at 50 Hz; the grid's frequency moves a
  // little from about 3.1 s on.
  const double t = 2.5;
  for (const int state : {kState1, kState2}) ASSERT_EQ(r.value(t, state), kConnect) << "channel " << state;
  const double vbase = 132.0 / std::sqrt(3.0);
  const std::vector<C> v = net.solve({{NE, 0.999776463133 * vbase}, {neg(NE), 0.0}});
  // A power meter's mean reading from the voltages at the side it takes
  // and the current through it in both sequences.
  auto meter = [&](int p, C i1, C i2) {
    const C s1 = 3.0 * v[p] * std::conj(i1), s2 = 3.0 * v[neg(p)] * std::conj(i2);
    return C(s1.real() + s2.real(), s1.imag() - s2.imag());
  };
  // M5 counts the plant's export, the current from line 2 towards the grid,
  // with the voltages at its branch's plant side.
  auto current = [&](int p, int q, double z, int seq) { return (v[seq * kNodes + p] - v[seq * kNodes + q]) / z; };
  const C s = meter(N7, current(N7, N43, 0.001, 0), current(N7, N43, 0.001, 1));
  EXPECT_NEAR(period_mean(r, t, kPpoi), s.real(), 1e-6 * std::abs(s)) << "P at the connection";
  EXPECT_NEAR(period_mean(r, t, kQpoi), s.imag(), 1e-6 * std::abs(s)) << "Q at the connection";
  constexpr int kIseq2 = 6;  // the negative-sequence current at the connection (kA)
  const double iseq2 = std::abs(current(N33, N43, 0.001, 1));
  EXPECT_NEAR(period_mean(r, t, kIseq2), iseq2, 1e-6 * iseq2) << "negative-sequence current at the connection";
  EXPECT_NEAR(r.value(t, kTapVf), std::abs(v[N56]) / vbase, 2e-7) << "33 kV bus voltage";
  EXPECT_NEAR(r.value(t, kVpll), std::abs(v[N43]) / vbase, 2e-7) << "132 kV voltage";
  // Each unit's power through its main switch (G1P, G1Q; G2P, G2Q), counted
  // into the unit, with the switch's grid-side voltages: the nodes' here,
  // shifted by the switch's drop in each sequence.
  constexpr int kUnitPQ[2][2] = {{361, 362}, {305, 306}};
  for (int k = 0; k < 2; ++k) {
    const int f = std::get<3>(units[k]);
    const C i1 = (yfil * v[f] + y12 * v[neg(f)]) / klv, i2 = (y21 * v[f] + yfil * v[neg(f)]) / klv;
    const C sa = meter(f, i1, i2) + 3.0 * (std::norm(i1) + std::norm(i2)) * klv * kMainSwitch;
    EXPECT_NEAR(period_mean(r, t, kUnitPQ[k][0]), sa.real(), 1e-6 * std::abs(sa)) << "P of unit " << k + 1;
    EXPECT_NEAR(period_mean(r, t, kUnitPQ[k][1]), sa.imag(), 1e-6 * std::abs(sa)) << "Q of unit " << k + 1;
  }
}

// Start-up of both inverter units from the case's DC sources: until the
// modules' start-up times (1.7 s and 1.5 s) the pre-charge breakers P and S
// hold each DC link at its source, 1.3 kV with no load on it, so the start
// check finds the stacks charged and no unit needs its charge switch; both
// run from Init through the grid wait, the main switch, Connect and
// Connected into feed-in before the programmed fault at 5.0 s.
void expect_start_up(const CaseRun& r) {
  for (const int link : {kDcLink1, kDcLink2}) EXPECT_NEAR(r.value(1.0, link), 1.3, 1e-3) << "channel " << link;
  for (const int state : {kState1, kState2}) {
    const std::vector<double> seq = sequence(r, state, 4.99);
    // The sanitizer build's shorter run ends in Connect, before 2.78 s.
    const bool feeds = kFinish > 3.2;
    EXPECT_TRUE(feeds ? in_order(seq, {kInit, kGriWait, kChaSwOff, kConnect, kCnctClose, kConnected, kGriFeed})
                      : in_order(seq, {kInit, kGriWait, kChaSwOff, kConnect}))
        << "channel " << state << ": " << show(seq);
    EXPECT_EQ(std::count(seq.begin(), seq.end(), kStkCharge), 0) << "channel " << state << ": " << show(seq);
    if (kFinish > 5.0) {
      EXPECT_EQ(r.value(4.9, state), kGriFeed) << "channel " << state;
    }
  }
  // The programmed fault at 5.0 s: both units report the ride-through
  // within a few milliseconds of the voltage dip.
  if (kFinish > 5.1) {
    EXPECT_EQ(count(r.console, "!! Inverter FRT !!"), 2) << r.console;
    EXPECT_EQ(count(r.console, "Time: 5.00"), 2) << r.console;
  }
}

// The unit meters on the 33 kV side of each unit transformer (M3, M8)
// carry what the unit gives at its LV terminals (M1, M6) less its auxiliary
// load (20 ohm per phase to the LV star point) and the transformer's
// leakage: 6 % on 1.4 MVA, 0.017 ohm per phase seen from the 0.63 kV side;
// the transformers have no winding resistance; the LV meter's own 1 mohm
// branch takes its share of the current's loss. Before the start-up time
// the unit gives next to nothing but its filter capacitors' reactive
// power, so the meters read that and the auxiliary load.
void expect_unit_meters(const CaseRun& r) {
  constexpr int kPM3 = 34, kQM3 = 30, kPM8 = 32, kQM8 = 27;
  const double t = 1.0;
  const double x = 0.06 * 0.63 * 0.63 / 1.4;
  for (const auto& [pl, ql, vl, pm, qm] :
       {std::tuple{kPM1, kQM1, kVM1, kPM3, kQM3}, std::tuple{kPM6, kQM6, kVM6, kPM8, kQM8}}) {
    const double v = 0.63 * r.value(t, vl);
    const double aux = v * v / 20.0;
    const double i = std::hypot(r.value(t, pl), r.value(t, ql)) / (std::sqrt(3.0) * v);  // kA
    const double p = r.value(t, pl) - aux - 3.0 * i * i * 0.001;
    const double q = r.value(t, ql) - 3.0 * i * i * x;
    EXPECT_NEAR(r.value(t, pm), p, 1e-3 * aux) << "channel " << pm;
    EXPECT_NEAR(r.value(t, qm), q, 0.05 * 3.0 * i * i * x) << "channel " << qm;
  }
}

// Feed-in before the programmed fault: each unit gives what Mardo's
// per-unit set point asks of it (PspG1 x the group's active rating, 1300 kW
// for group 1, 1500 kW for group 2) at its LV terminals (meters M1, M6),
// within 2 %. The plant exports the case's 36 MW and absorbs its 6.75 Mvar
// at the connection (meter M5), each within 2 %, through Mardo's loops.
// Each DC link stands at its source's 1.3 kV less the drop of the DC
// current on the source's 0.025 ohm.
//
// From feed-in (97) the unit of group 1 raises its active power at the
// active-power ramp once Mardo's set point reaches it (G1Psp above 0, 0.1 s
// after feed-in; meanwhile the unit carries up to 40 kW, 2.4 % of its
// VARtg, on a set point of 0): the ramp's set point starts from the
// measured power and moves towards the set point to the model (G1Psp,
// which Mardo raises in steps ahead of it) by WGra x VARtg per second (WGra
// 1 per second from the model's finishing step, which the configuration
// files leave; VARtg of its configuration file, 1700 kVA: 1.7 MW/s). The
// ramp's set point is not among the case's channels: the test forms it
// from G1Psp by that rule (its own slope per period is checked on the
// controller alone, QtxOneCtl). The power at the unit's LV terminals
// follows it: never above it by more than 2 % of VARtg, never below it by
// more than 5 % of VARtg (it lags by up to 0.035 MW and catches up: the
// controller turns the ramped power into its d current on the voltage
// filtered over PwrCtl_VolDQFilTm, 0.04 s, while the unit's voltage sags
// from 1.02 to 0.97 pu during the ramp and recovers, and the current and
// the meter lag a little more), so over any 0.1 s it rises by no more than
// 1.08 times the ramp's rate and over the whole ramp by its rate within 5 %
// (1.61 MW/s), the rate less what the meter's 20 ms lag takes off a ramp's
// end (rate x 0.02 s over the ramp's 0.74 s: 1.65 MW/s); within 20 ms of the ramp's end it stands within 2 % of VARtg
// of the set point, and from 50 ms after the set point's release it never
// runs above its set point to the model by more than 1 % of VARtg.
void expect_feed_in(const PlantFolder& f, const CaseRun& r) {
  constexpr int kIdc1 = 365;
  if (kFinish < 5.0) return;
  const Ratings g = ratings(f);
  {
    const double va = config_value(f.dir + "/CfgFile51.txt", "VARtg") / 1000.0;  // MVA
    const double rate = 1.0 * va, window = 0.1;                                 // MW/s, s
    double feed = NAN, release = NAN;
    for (const auto& row : r.rows) {
      if (std::isnan(feed) && row[kState1] == kGriFeed) feed = row[0];
      if (!std::isnan(feed) && std::isnan(release) && row[kPspUnit1] > 0.0) release = row[0];
    }
    ASSERT_GT(feed, 3.0);
    ASSERT_LT(release, feed + 0.2);
    // The ramp's set point, row by row (the rows are 1 ms apart).
    double ramp = NAN, prev = NAN, start = NAN, end = NAN, lag = 0.0, lead = 0.0;
    for (const auto& row : r.rows) {
      if (row[0] < release - 1e-9 || row[0] > 4.99) continue;
      const double set = row[kPspUnit1] / 1000.0, p = row[kPM1];
      if (std::isnan(ramp)) {
        ramp = std::max(p, 0.0);
      } else {
        const double step = rate * (row[0] - prev);
        ramp = set > ramp ? std::min(set, ramp + step) : std::max(set, ramp - step);
      }
      prev = row[0];
      if (std::isnan(start) && ramp > 0.0) start = row[0];
      if (!std::isnan(start) && std::isnan(end) && ramp >= set && set > 0.5 * va) end = row[0];
      lag = std::min(lag, p - ramp);
      lead = std::max(lead, p - ramp);
    }
    ASSERT_FALSE(std::isnan(end)) << "the ramp does not reach the set point";
    EXPECT_GT(lag, -0.05 * va) << "the active power behind its ramp (MW)";
    EXPECT_LT(lead, 0.02 * va) << "the active power ahead of its ramp (MW)";
    const double whole = (r.value(end, kPM1) - r.value(start, kPM1)) / (end - start);
    constexpr double kMeterLag = 0.02;  // s: meter M1's smoothing
    EXPECT_NEAR(whole, rate * (1.0 - kMeterLag / (end - start)), 0.05 * rate) << "the active power's mean rise over the ramp (MW/s)";
    EXPECT_NEAR(r.value(end + 0.02, kPM1), r.value(end + 0.02, kPspUnit1) / 1000.0, 0.02 * va)
        << "the active power at the ramp's end";
    double steepest = -INFINITY, over = -INFINITY;
    for (double t = feed; t + window < 4.99; t += 0.005) {
      steepest = std::max(steepest, (r.value(t + window, kPM1) - r.value(t, kPM1)) / window);
      if (t > release + 0.05) over = std::max(over, r.value(t, kPM1) - r.value(t, kPspUnit1) / 1000.0);
    }
    EXPECT_LT(steepest, 1.08 * rate) << "the active power's rise after feed-in (MW/s)";
    EXPECT_LT(over, 0.01 * va) << "the active power above its set point (MW)";
  }
  const double t = 4.99;
  const double unit1 = r.value(t, kPspG1) * g.w1 / 1000.0;  // MW
  const double unit2 = r.value(t, kPspG2) * g.w2 / 1000.0;  // MW
  EXPECT_NEAR(r.value(t, kPM1), unit1, 0.02 * unit1) << "group 1 unit at its terminals";
  EXPECT_NEAR(r.value(t, kPM6), unit2, 0.02 * unit2) << "group 2 unit at its terminals";
  EXPECT_NEAR(r.value(t, kPpoi), kCasePsp, 0.02 * kCasePsp) << "P at the connection";
  EXPECT_NEAR(r.value(t, kQpoi), kCaseQsp, 0.02 * std::fabs(kCaseQsp)) << "Q at the connection";
  EXPECT_GT(r.value(t, kIdc1), 0.9) << "group 1 DC current (kA)";
  EXPECT_NEAR(r.value(t, kDcLink1), 1.3 - 0.025 * r.value(t, kIdc1), 2e-3) << "group 1 DC link";
}

// The programmed fault at 5.0 s holds the 132 kV voltage near 0.26 pu for
// 0.43 s: both units ride through it in status 99 from within a few
// milliseconds of the dip and return to feed-in (97) after the voltage has
// come back. They do not trip: the second under-voltage stage of their
// configuration files (VCtl_Lo2Lim 0.3 of the rated voltage for 800 ms)
// lies below their LV voltage in the dip (some 0.42).
//
// During the dip the reactive current that each unit's ride-through set
// asks for, Frt_LoGra1 (the k-factor) times the dip below the rated voltage
// (Frt_LoVolRef1 = 1) in per unit of the unit's rated current (AmpRtg of
// its configuration file), less its q current before the fault, exceeds
// the rated current. The controller forms these currents in its own dq
// frame (peak values on the rated current's amplitude, the scope's
// monitors of the grid current; the q current counts the other way round
// there: an export of reactive power is a negative q current), and its
// current limit, the rated current as a dq peak current (1 in the
// monitors' per unit; the limit on the apparent power over the voltage
// lies above it in the dip), takes the q set point to the limit and leaves
// the d current the limit's remainder beside it, sqrt(limit^2 - q^2),
// which is 0 here: the d limit's chart then holds the d set point at its
// floor, 0.1414 of the limit (so the set points ask for 1.01 times the
// limit). The configuration files switch the alpha-beta current control
// on for ride-throughs (AcCtl_AmpABCtlEna): it carries the current through
// the dip (proportional, 0.02 V/A), and the dq current controller's
// integral (kp 0.005 V/A, ki 0.06 V/A/s) is frozen from the switch-over
// until 2 s after the ride-through. (Without it that integral winds up by some
// 3 V in the dip's first 20 ms, where the current peaks at three times the
// limit, and unwinds at some 4 V/s, leaving the q current 3.5 to 4.6 %
// short of the limit for the whole dip.) So in the frame the unit's
// reactive current stands at the limit within 3 % (0.984 to 0.990 of it)
// and its active current at the floor within 2.5 % of the limit (0.12 to
// 0.13, closing on the floor from below; 0.76 before the fault for group 1,
// 0.24 for group 2), the frame's current within 1.03 times the limit (up to
// 1.028). The alpha-beta control holds the current on its own measurement,
// not on the frame's: the frame takes the bridge current less the filter
// capacitors' current (3 w C times the d voltage, 0.025 of the rated peak
// at 0.43 pu), the alpha-beta measurement adds half of it
// (AcCtl_AmpABAdjCCur -0.5 on the capacitor filter's voltage, which lags
// the voltage by 90 degrees) and its notch round 750 Hz turns it by 2.4
// degrees at 50 Hz; so it reads 3.8 % below the frame's (0.989 against
// 1.028 for group 1), and the proportional control leaves it 1.6 % short
// of its set point in q. The set points themselves ask for 1.009 times the
// limit (the d floor beside q at the limit). Means over
// a 50 Hz period (the monitors are unsmoothed). At the LV terminals (meter
// M1 or M6: the current from P and Q over sqrt(3) V, the filter
// capacitors' current compensated by the controller) the current's
// magnitude is the rated current within 6 %, at least 0.9 of it reactive
// and less than 0.35 active. At the main switch (G1P, G1Q; G2P, G2Q:
// counted into the unit) the powers are those of the frame's currents on
// the inverter loop's voltages in the same frame, 1.5 (vd id + vq iq) and
// 1.5 (vq id - vd iq), within 1 % of the unit's rating: the loop has
// frozen its frequency in the dip (its supervision chart freezes it when
// the voltage falls below 0.6 of the rated voltage and keeps it frozen
// below 0.75), so its frame keeps the angle of before the fault, and the
// terminal voltage turns against it by 5 to 12 degrees (the loop's q
// voltage against its d voltage; the voltage lags the frame).
//
// Once the voltage is back (the 132 kV voltage above 0.9 pu) the reactive
// current stands within 0.09 of the rated current of its level before the
// fault from 80 ms after the return up to 6.5 s (group 1 some 0.05 below
// it, 0.086 at most, until its ride-through's hold ends 0.5 s after the
// return, `Frt_WaitTmLo`; group 2 within 0.032). In the hold the q set
// point is the ride-through's: the pre-fault q current plus the k-factor
// times the voltage's deviation from its pre-fault reference. That
// pre-fault current is a 60 s mean from 0 at the grid loop's lock, so 1.9 s
// after feed-in it holds 0.002 of group 1's 0.076, and the LV voltage
// stands 1.9 % above its reference (adding 0.038): both groups are asked
// for some 0.04. The alpha-beta control, on until 60 steps after the hold,
// then leaves the frame's q 0.02 (group 1) and 0.034 (group 2) below that
// (its measurement, as in the dip, reads above the frame's q by 1.5 times
// the capacitors' current, 0.06 of group 1's rated peak at 1.02 pu). It is
// back at it within 0.03 within 80 ms of the hold's end or of the return,
// whichever is later
// (some 25 ms after the hold for group 1, 40 ms after the return for group
// 2), and swings about it by less than 0.15 from then on, and the active current
// comes back at the return ramp of Frt_AmpDGra without exceeding a group-1
// unit's set point by more than 10 %; from 7 s each unit of group 1 gives
// its set point within 2 %.
//
// The plant's export (meter M5) after the voltage's return (the 132 kV
// voltage back above 0.9 pu) stays within 1.10 times its set point and is
// within 2 % of it from 1 s after the return; by the end of the run the
// plant is back at both set-points at the connection, within 2 %.
void expect_ride_through(const PlantFolder& f, const CaseRun& r) {
  EXPECT_EQ(count(r.console, "!! Inverter fault !!"), 0) << r.console;
  for (const int state : {kState1, kState2}) {
    EXPECT_EQ(r.value(5.2, state), 99.0) << "channel " << state;
    const std::vector<double> seq = sequence(r, state, kFinish);
    EXPECT_TRUE(in_order(seq, {kGriFeed, 99.0, kGriFeed})) << "channel " << state << ": " << show(seq);
    EXPECT_EQ(r.value(kFinish, state), kGriFeed) << "channel " << state;
  }
  constexpr double kVolRtg = 630.0;
  struct Unit {
    const char* cfg;
    int p, q, v;        // meter M1 or M6: MW, Mvar, pu of 630 V
    int id, iq;         // the grid current in the controller's frame (pu of the rated peak)
    int vd, vq;         // the inverter loop's voltage in that frame (pu of the rated phase peak)
    int sw_p, sw_q;     // the powers through the main switch A (MW, Mvar, into the unit)
    std::size_t state;  // the operating status code
  };
  const Unit units[] = {
      {"CfgFile51.txt", kPM1, kQM1, kVM1, kMonIdG1, kMonIqG1, kMonInvVdG1, kMonInvVqG1, kG1P, kG1Q, kState1},
      {"CfgFile57.txt", kPM6, kQM6, kVM6, kMonIdG2, kMonIqG2, kMonInvVdG2, kMonInvVqG2, kG2P, kG2Q, kState2}};
  // The mean of f(row) over [t0, t1).
  auto mean = [&](double t0, double t1, auto of) {
    double sum = 0.0;
    int n = 0;
    for (const auto& row : r.rows)
      if (row[0] > t0 - 1e-9 && row[0] < t1 - 1e-9) sum += of(row), ++n;
    EXPECT_GT(n, 0) << t0;
    return n > 0 ? sum / n : NAN;
  };
  auto at = [](const std::vector<double>& row, int c) { return row[static_cast<std::size_t>(c)]; };
  auto chan = [&](int c) { return [c, &at](const std::vector<double>& row) { return at(row, c); }; };
  double back = NAN;
  for (const auto& row : r.rows)
    if (row[0] > 5.43 && row[kVpll] > 0.9) {
      back = row[0];
      break;
    }
  ASSERT_FALSE(std::isnan(back)) << "the voltage does not return";
  for (const Unit& u : units) {
    SCOPED_TRACE(u.cfg);
    const std::string cfg = f.dir + "/" + u.cfg;
    const double k = config_value(cfg, "Frt_LoGra1"), ref = config_value(cfg, "Frt_LoVolRef1");
    const double amp_rtg = config_value(cfg, "AmpRtg");
    EXPECT_LT(config_value(cfg, "VCtl_Lo2Lim"), r.value(5.3, u.v)) << "the second under-voltage stage";
    auto amps = [&](double t, int ch) {  // per unit of the rated current
      return r.value(t, ch) * 1e6 / (std::sqrt(3.0) * r.value(t, u.v) * kVolRtg) / amp_rtg;
    };
    // The current limit (the rated current as a dq peak current) and the
    // d limit chart's floor, both in the monitors' per unit.
    constexpr double kPeriod = 0.02, kLimit = 1.0, kDFloor = 0.1414;
    const double kva = std::sqrt(3.0) * kVolRtg * amp_rtg * 1e-6;  // MVA: 1.5 x the peak values' product
    const double d_pre = mean(4.99 - kPeriod, 4.99, chan(u.id));
    const double fq_pre = -mean(4.99 - kPeriod, 4.99, chan(u.iq));  // exported: positive
    const double q_pre = amps(4.99, u.q);
    EXPECT_GT(d_pre, 1.5 * kDFloor * kLimit) << "the active current before the fault";
    for (double t = 5.2; t < 5.42 - 1e-9; t += 0.01) {
      const double dip = ref - mean(t, t + kPeriod, chan(u.v));
      EXPECT_GT(std::min(k * dip + fq_pre, k * dip), kLimit) << "the set asks for more than the limit at " << t;
      EXPECT_GT(k * dip - q_pre, 1.0) << "the set asks for more than the rated current at " << t;
      const double iq = -mean(t, t + kPeriod, chan(u.iq)), id = mean(t, t + kPeriod, chan(u.id));
      EXPECT_NEAR(iq, kLimit, 0.03 * kLimit) << "the reactive current at the limit at " << t;
      EXPECT_NEAR(id, kDFloor * kLimit, 0.025 * kLimit) << "the active current at the d limit's floor at " << t;
      // The alpha-beta current control (0.02 V/A) holds the current on its
      // own measurement, which stands some 3.8 % below the frame's grid
      // current in the dip: the frame reads up to 1.028 times the limit.
      EXPECT_LE(std::hypot(id, iq), 1.03 * kLimit) << "the frame's current within the limit at " << t;
      EXPECT_NEAR(std::hypot(amps(t, u.p), amps(t, u.q)), 1.0, 0.06) << "the current at its limit at " << t;
      EXPECT_GT(amps(t, u.q), 0.9) << t;
      EXPECT_LT(amps(t, u.p), 0.35) << "the active current cut at " << t;
      // The frame's currents on the frame's voltages are the powers at the
      // main switch.
      const double p = mean(t, t + kPeriod, [&](const std::vector<double>& row) {
        return kva * (at(row, u.vd) * at(row, u.id) + at(row, u.vq) * at(row, u.iq));
      });
      const double q = mean(t, t + kPeriod, [&](const std::vector<double>& row) {
        return kva * (at(row, u.vq) * at(row, u.id) - at(row, u.vd) * at(row, u.iq));
      });
      EXPECT_NEAR(-mean(t, t + kPeriod, chan(u.sw_p)), p, 0.01 * kva) << "P through the main switch at " << t;
      EXPECT_NEAR(-mean(t, t + kPeriod, chan(u.sw_q)), q, 0.01 * kva) << "Q through the main switch at " << t;
      const double turn = std::atan2(mean(t, t + kPeriod, chan(u.vq)), mean(t, t + kPeriod, chan(u.vd)));
      EXPECT_LT(turn * 180.0 / 3.14159265358979, -5.0) << "the frame's angle against the voltage at " << t;
      EXPECT_GT(turn * 180.0 / 3.14159265358979, -12.0) << "the frame's angle against the voltage at " << t;
    }
    // The reactive current near its level before the fault from 80 ms
    // after the voltage's return, and back at it once the ride-through's
    // hold has ended (the unit in feed-in, 97, again).
    const double q_before = amps(4.99, u.q);
    double held_to = NAN;
    for (const auto& row : r.rows)
      if (row[0] > 5.1 && std::isnan(held_to) && row[u.state] == kGriFeed) held_to = row[0];
    ASSERT_FALSE(std::isnan(held_to)) << "the unit does not leave the ride-through";
    double q_back = NAN, swing = 0.0, near = 0.0;
    for (const auto& row : r.rows) {
      if (row[0] < back || row[0] > 6.5) continue;
      const double dq = amps(row[0], u.q) - q_before;
      if (row[0] >= back + 0.08) near = std::max(near, std::fabs(dq));
      if (std::isnan(q_back) && std::fabs(dq) < 0.03) q_back = row[0];
      if (!std::isnan(q_back)) swing = std::max(swing, std::fabs(dq));
    }
    EXPECT_LT(near, 0.09) << "the reactive current after the voltage's return at " << back;
    EXPECT_LT(q_back - std::max(back, held_to), 0.08) << "the reactive current back after the hold, to " << held_to;
    EXPECT_LT(swing, 0.15) << "the reactive current's swing about its level after the fault";
  }
  for (int ms = 5430; ms <= 6500; ++ms) {
    const double t = ms / 1000.0;
    const double set = r.value(t, kPspUnit1) / 1000.0;  // MW
    ASSERT_LT(r.value(t, kPM1), 1.10 * set) << "group 1 unit beyond its set point at " << t;
  }
  for (double t = 7.0; t < kFinish + 1e-9; t += 0.1) {
    const double unit1 = r.value(t, kPspUnit1) / 1000.0;  // MW
    EXPECT_NEAR(r.value(t, kPM1), unit1, 0.02 * unit1) << "group 1 unit at its set point at " << t;
  }
  for (const auto& row : r.rows) {
    if (row[0] < back) continue;
    ASSERT_LE(row[kPpoi], 1.10 * kCasePsp) << "the export's peak at " << row[0];
    if (row[0] > back + 1.0 - 1e-9) {
      ASSERT_NEAR(row[kPpoi], kCasePsp, 0.02 * kCasePsp) << "the export 1 s after the voltage's return at " << row[0];
    }
  }
  for (const double t : {kFinish - 0.05, kFinish}) {
    EXPECT_NEAR(r.value(t, kPpoi), kCasePsp, 0.02 * kCasePsp) << "P at the connection at " << t;
    EXPECT_NEAR(r.value(t, kQpoi), kCaseQsp, 0.02 * std::fabs(kCaseQsp)) << "Q at the connection at " << t;
  }
}

// Mardo's fault-ride-through detection (Mardo_Cfg1.txt) on the programmed
// fault: the flag (Mardo's output 37) rises at Mardo's first step (0.04 s)
// after one of the four voltages at the connection (its inputs 22 and 26
// to 28, in volts) leaves the band of the configuration file around
// Meas.VtgNom, and falls once all four have stayed inside it for the
// detection's stop delay (FrtDetection.StopDelay, 1 s), give or take a step. While
// it is up Mardo's set-points to both groups hold values they had before
// the fault: each stays inside the range it spanned over the 0.4 s before
// the dip (the holds take their values 7 steps, 0.28 s, before the flag
// rose), so the loops do not wind up on the power the units cannot give in
// the dip. With the held set-points the plant's export is back within 2 %
// of the case's 36 MW from 6.3 s and its reactive power within 2 % of the
// 6.75 Mvar absorbed from 8.2 s (its held set-points leave it off until
// the flag falls and the reactive loop resumes).
void expect_frt_holds(const PlantFolder& f, const CaseRun& r) {
  constexpr int kQspG1 = 50, kFrtFlag = kMardoFirst + 104 + 37;  // Mardo's outputs follow its 100 inputs and 4 set points
  constexpr double kMardoStep = 0.04;
  const std::string cfg = f.dir + "/Mardo_Cfg1.txt";
  const double kStopDelay = config_value(cfg, "FrtDetection.StopDelay");
  const double vnom = config_value(cfg, "Meas.VtgNom");
  const double lo = 0.01 * config_value(cfg, "FrtDetection.VtgLoLimPc") * vnom;
  const double hi = 0.01 * config_value(cfg, "FrtDetection.VtgUpLimPc") * vnom;
  double first_out = NAN, last_out = NAN, rise = NAN, fall = NAN;
  for (const auto& row : r.rows) {
    const double t = row[0];
    if (t < 4.0) continue;
    for (const int in : {22, 26, 27, 28}) {
      const double v = row[static_cast<std::size_t>(kMardoFirst + in)];
      if (v < lo || v > hi) {
        if (std::isnan(first_out)) first_out = t;
        last_out = t;
      }
    }
    const double flag = row[kFrtFlag];
    if (flag == 1.0 && std::isnan(rise)) rise = t;
    if (flag == 0.0 && !std::isnan(rise) && std::isnan(fall)) fall = t;
  }
  ASSERT_FALSE(std::isnan(first_out)) << "the voltage never leaves the band";
  EXPECT_GT(first_out, 5.0);
  EXPECT_LT(first_out, 5.01);
  EXPECT_GT(last_out, 5.43);
  EXPECT_LT(last_out, 5.5);
  EXPECT_GE(rise, first_out) << "the flag rises before the dip";
  EXPECT_LE(rise, first_out + kMardoStep + 1e-9) << "the flag rises late";
  EXPECT_NEAR(fall, last_out + kStopDelay, kMardoStep + 1e-9) << "the flag's fall";
  EXPECT_EQ(r.value(4.99, kFrtFlag), 0.0);
  EXPECT_EQ(r.value(kFinish, kFrtFlag), 0.0);
  for (const int ch : {int{kPspG1}, kQspG1, int{kPspG2}}) {
    const auto c = static_cast<std::size_t>(ch);
    double mn = INFINITY, mx = -INFINITY;
    for (const auto& row : r.rows)
      if (row[0] > first_out - 0.4 && row[0] < first_out) mn = std::min(mn, row[c]), mx = std::max(mx, row[c]);
    for (const auto& row : r.rows)
      if (row[0] >= rise && row[0] < fall) {
        ASSERT_GE(row[c], mn - 1e-4) << "channel " << ch << " at " << row[0];
        ASSERT_LE(row[c], mx + 1e-4) << "channel " << ch << " at " << row[0];
      }
  }
  for (const auto& row : r.rows) {
    if (row[0] > 6.3 - 1e-9) {
      ASSERT_NEAR(row[kPpoi], kCasePsp, 0.02 * kCasePsp) << "P at the connection at " << row[0];
    }
    if (row[0] > 8.2 - 1e-9) {
      ASSERT_NEAR(row[kQpoi], kCaseQsp, 0.02 * std::fabs(kCaseQsp)) << "Q at the connection at " << row[0];
    }
  }
}

// The whole run once, its checks in turn.
TEST(PlantCase, WholeRun) {
  const PlantFolder f("plant_full");
  if (kFinish < 8.0) f.finish_at(std::to_string(kFinish));
  const CaseRun r = f.go();
  {
    SCOPED_TRACE("whole run");
    expect_whole_run(f, r);
  }
  if (r.status != 0) return;
  {
    SCOPED_TRACE("set points");
    expect_set_points(r);
  }
  {
    SCOPED_TRACE("tap");
    expect_tap_held(r);
  }
  {
    SCOPED_TRACE("phasor solution");
    expect_phasor_steady_state(r);
  }
  {
    SCOPED_TRACE("start-up");
    expect_start_up(r);
  }
  {
    SCOPED_TRACE("unit meters");
    expect_unit_meters(r);
  }
  {
    SCOPED_TRACE("group set points");
    expect_group_set_points(f, r);
  }
  {
    SCOPED_TRACE("reported powers");
    expect_reported_powers(f, r);
  }
  {
    SCOPED_TRACE("feed-in");
    expect_feed_in(f, r);
  }
  if (kFinish > 7.9) {
    SCOPED_TRACE("ride-through");
    expect_ride_through(f, r);
  }
  if (kFinish > 7.9) {
    SCOPED_TRACE("plant controller through the fault");
    expect_frt_holds(f, r);
  }
}

// Mardo's reactive loop at the connection (Mardo_Cfg1.txt) brings the
// plant to a reactive set point c2 between -0.08 and 0 (90 Mvar x c2) by
// 4.99 s, before the programmed fault, within 2 % of it or 0.1 Mvar,
// whichever is larger, with the export at its 36 MW within 2 %. The less
// the plant absorbs, the higher the 33 kV bus stands (on this grid only
// some 6.75 Mvar absorbed hold it at the middle of the tap controller's
// band with 36 MW exported).
TEST(PlantCase, ReactiveSetPointsReachedBeforeTheFault) {
#ifdef KORVA_SANITIZED_RUN
  GTEST_SKIP() << "a run to 5 s takes minutes in the sanitizer build";
#endif
  double bus_before = 0.0;
  for (const double c2 : {-0.08, -0.03, 0.0}) {
    SCOPED_TRACE("c2 = " + std::to_string(c2));
    const PlantFolder f("plant_q");
    f.finish_at("5.0");
    std::ostringstream line;
    line << " 2 " << c2 << "\n";
    ASSERT_TRUE(f.edit("plant.map", " 2 -0.075\n", line.str()));
    const CaseRun r = f.go();
    ASSERT_EQ(r.status, 0) << r.console;
    const double q = 90.0 * c2;
    EXPECT_NEAR(r.value(4.99, kQsp), q, 1e-12);
    EXPECT_NEAR(r.value(4.99, kQpoi), q, std::max(0.02 * std::fabs(q), 0.1));
    EXPECT_NEAR(r.value(4.99, kPpoi), kCasePsp, 0.02 * kCasePsp);
    const double bus = r.value(4.99, kTapVf);
    EXPECT_GT(bus, bus_before);
    bus_before = bus;
  }
}

// Without a DC source (its branch an open circuit of 1 Mohm without a
// voltage) the units charge their DC links from the grid: the start check
// finds the stacks empty and closes the charge switch B, whose charging
// resistors feed the bridge's diodes past the open main switch A and
// breaker D; the link rises from nothing while B is closed, and once it
// lies above StkChaFac (0.7) of the grid's line-to-line peak (the least
// link on which the bridge forms the grid's voltage) the chart goes on to
// the main switch and opens B again. (A DC source of 0 V would hold the
// link near 0 through the pre-charge breakers P and S until the start-up
// time, and the chart would charge until then.)
TEST(PlantCase, ChargeSwitchChargesTheLinksFromTheGrid) {
  const PlantFolder f("plant_charge");
  ASSERT_TRUE(f.edit("QTxxxx.dta", " 5 15 RE 0.025 1.3", " 5 15 RE 1e6 0.0"));
  f.finish_at("1.0");
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  for (const auto& [state, link] : {std::pair{kState1, kDcLink1}, std::pair{kState2, kDcLink2}}) {
    const std::vector<double> seq = sequence(r, state, 1.0);
    EXPECT_TRUE(in_order(seq, {kInit, kGriWait, kStkCharge, kChaSwOff})) << "channel " << state << ": " << show(seq);
    double before = NAN, peak = 0.0;
    for (const auto& row : r.rows) {
      const double s = row[static_cast<std::size_t>(state)], v = row[static_cast<std::size_t>(link)];
      if (s == kGriWait) before = v;
      if (s > kGriWait && s <= kChaSwOff) peak = std::max(peak, v);
    }
    EXPECT_LT(std::fabs(before), 1e-6) << "channel " << link;
    // The diodes charge the link towards the peak line voltage of the
    // 0.63 kV winding, 0.891 kV, and the chart goes on above 0.7 of it,
    // 0.624 kV.
    EXPECT_GT(peak, 0.7 * 0.63 * std::sqrt(2.0)) << "channel " << link;
    EXPECT_LT(peak, 0.63 * std::sqrt(2.0)) << "channel " << link;
  }
}

// The snapshot keeps reals to 16 significant digits. The plant's currents
// are measured in branches of a milliohm between nodes at 33 and 132 kV, so
// the last digit of a node voltage is some 1e-11 kA of such a current, and
// the controllers carry it on: the continued run agrees with the
// uninterrupted one to this figure relative to each channel's largest
// magnitude over the continued part (Mardo's inputs swing through zero
// while its loops settle), not to the files' 14 digits.
constexpr double kSnapshotRel = 1e-7;

// The continuation's run: to 3.4 s with the snapshot at 3.2 s, when both
// units are in feed-in (status 97 from 3.093 s); in the sanitizer build,
// some twenty times slower, to 0.3 s with the snapshot at 0.15 s. Mardo's
// first call in the continued run is at its next call time.
#ifdef KORVA_SANITIZED_RUN
constexpr double kSnapFinish = 0.3, kSnapAt = 0.15;
constexpr const char* kMardoFirstCall = "t = 0.160: Reading initial config file";
#else
constexpr double kSnapFinish = 3.4, kSnapAt = 3.2;
constexpr const char* kMardoFirstCall = "t = 3.240: Reading initial config file";
#endif
constexpr int kG1State = 370, kG2State = 314;  // the units' operating status codes

// A run with the case's own parameters (interpolation and chatter removal
// on) with a snapshot, and the run from the snapshot for the rest: every
// row of the continued run equals the uninterrupted run's (to the figure
// above). The continued run reads no page file, the QTX instances read
// their configuration files again without a new initialisation, and Mardo
// first runs at its next call time.
TEST(PlantCase, SnapshotContinuation) {
  const PlantFolder f("plant_snap");
  f.finish_at(std::to_string(kSnapFinish));
  constexpr double kDelt = 50e-6;
  e2e::HalfTimeRuns r;
  std::ofstream(f.run + "/a_full") << e2e::data_answers("plant.map", kSnapAt, "snap", "full");
  std::ofstream(f.run + "/a_cont") << e2e::snap_answers("snap.snp", kSnapFinish - kSnapAt, "cont");
  r.full_status = e2e::run_alone(KORVA_EMTCASE, f.run, "a_full", r.full_console);
  r.cont_status = e2e::run_alone(KORVA_EMTCASE, f.run, "a_cont", r.cont_console);
  r.full = e2e::rows_by_step(f.run + "/full", kDelt, kOutFiles);
  r.cont = e2e::rows_by_step(f.run + "/cont", kDelt, kOutFiles);
  ASSERT_EQ(r.full_status, 0) << r.full_console;
  ASSERT_EQ(r.cont_status, 0) << r.cont_console;
  expect_no_sanitizer_report(r.cont_console);
  // Rows every 1 ms (20 steps): 0 to the finish, then from 1 ms after the
  // snapshot to the finish.
  const long last = std::lround(kSnapFinish / kDelt), snap = std::lround(kSnapAt / kDelt);
  ASSERT_EQ(r.full.size(), static_cast<std::size_t>(last / 20 + 1));
  ASSERT_EQ(r.cont.size(), static_cast<std::size_t>((last - snap) / 20));
  EXPECT_EQ(r.cont.begin()->first, snap + 20);
  EXPECT_EQ(r.cont.rbegin()->first, last);
#ifndef KORVA_SANITIZED_RUN
  for (const int ch : {kG1State, kG2State}) EXPECT_EQ(r.full.at(snap)[ch - 1], 97.0) << ch;
#endif
  e2e::expect_rows_of_full_run(r, kSnapshotRel, true);
  EXPECT_EQ(count(r.full_console, "Init done"), 3);
  expect_counts(r.cont_console, {{"Init done", 0},
                                 {"/run/../CfgFile51.txt", 1},
                                 {"/run/../CfgFile57.txt", 1},
                                 {"Read Config done", 2},
                                 {"At start of mrd_Mardo_CInterface...", 1}, {kMardoFirstCall, 1},
                                 {".dta", 0}, {"Zero Sequence Resistance", 0}});
  // The snapshot's own map holds no other network (no refusal, no warning).
  EXPECT_FALSE(has(r.cont_console, "is not that of its map file")) << r.cont_console;
  EXPECT_FALSE(has(r.cont_console, "Control values of the snapshot differ")) << r.cont_console;

  // The map changed after the snapshot: the active power set point c4 0.2
  // instead of 0.4. The warning names the control and both values and says
  // the run takes the snapshot's: the set point channel (90 x c4) stays at
  // 36 MW, not 18.
  constexpr int kPspMW = 26;
  ASSERT_TRUE(f.edit("plant.map", "CX:\n 1 1.0\n 2 -0.075\n 3 1.0\n 4 0.4\n", "CX:\n 1 1.0\n 2 -0.075\n 3 1.0\n 4 0.2\n"));
  std::ofstream(f.run + "/a_cont2") << e2e::snap_answers("snap.snp", 0.01, "cont2");
  std::string console;
  ASSERT_EQ(e2e::run_alone(KORVA_EMTCASE, f.run, "a_cont2", console), 0) << console;
  for (const char* line : {"Control values of the snapshot differ from its map file\n", " plant.map:\n",
                           " control 4: 0.2 in the map file, 0.4 in the snapshot;\n",
                           "The run goes on with the snapshot's values.\n"})
    EXPECT_TRUE(has(console, line)) << line << console;
  const auto cont2 = e2e::rows_by_step(f.run + "/cont2", kDelt, kOutFiles);
  ASSERT_FALSE(cont2.empty());
  for (const auto& [step, row] : cont2) ASSERT_EQ(row[kPspMW - 1], 36.0) << step;
}

// A snapshot whose first record and parameter block are those of an earlier
// snapshot of the same case, its body that of a later one: the header says
// 0.1 s, the controllers' states are of 0.15 s (QTX's last call, Mardo's
// call count). The run ends before its first row, naming the module; the
// later snapshot whole goes on.
TEST(PlantCase, SnapshotOfTwoTimesIsRefused) {
  const PlantFolder f("plant_snap_mixed");
  f.finish_at("0.16");
  std::ofstream(f.run + "/a_early") << e2e::data_answers("plant.map", 0.1, "early", "early");
  std::ofstream(f.run + "/a_late") << e2e::data_answers("plant.map", 0.15, "late", "late");
  std::string console;
  ASSERT_EQ(e2e::run_alone(KORVA_EMTCASE, f.run, "a_early", console), 0) << console;
  ASSERT_EQ(e2e::run_alone(KORVA_EMTCASE, f.run, "a_late", console), 0) << console;
  const std::string early = e2e::slurp(f.run + "/early.snp"), late = e2e::slurp(f.run + "/late.snp");
  const std::string end = "\n END:\n";
  const std::size_t e = early.find(end), l = late.find(end);
  ASSERT_NE(e, std::string::npos);
  ASSERT_NE(l, std::string::npos);
  std::ofstream(f.run + "/mixed.snp") << early.substr(0, e + end.size()) << late.substr(l + end.size());
  std::ofstream(f.run + "/a_mixed") << e2e::snap_answers("mixed.snp", 0.01, "mixed");
  EXPECT_EQ(e2e::run_alone(KORVA_EMTCASE, f.run, "a_mixed", console), kFatalExit) << console;
  for (const char* line : {" Module Mardo, page 39:\n", " its controller has made 4 calls; its schedule gives at most 3\n",
                           " by the snapshot's step 2000.\n", " The body of snapshot file mixed.snp is of a later time\n",
                           " than its first record and parameters (SNAP_IIISNP = 2000):\n",
                           " a snapshot must hold the records of one time.\n"})
    EXPECT_TRUE(has(console, line)) << line << console;
  EXPECT_TRUE(has(console, kAbort + "Mardo")) << console;
  EXPECT_TRUE(e2e::read_out_files(f.run + "/mixed", kOutFiles).empty());
  expect_no_sanitizer_report(console);
  std::ofstream(f.run + "/a_late2") << e2e::snap_answers("late.snp", 0.01, "late2");
  EXPECT_EQ(e2e::run_alone(KORVA_EMTCASE, f.run, "a_late2", console), 0) << console;
  EXPECT_FALSE(has(console, "is of a later time")) << console;
}

// A snapshot is outside input: the integers of its "!STORI:" section are
// the components' restored state, some of them counts and slots that index
// the storage and the network. Each edit below (one integer of the section
// set to 2000000000 or -1, one number added before a record's first, one
// blank turned into "0") is continued for 1 ms: the run either goes on
// (the value is one the case can hold) or ends with the fatal status and a
// message naming the snapshot file, never with a crash, a hang or a
// sanitizer report. Release scans every 20th integer of the section that
// is not 0 (some 280 of 5559); the sanitizer build, some twenty times
// slower, every 125th.
TEST(PlantCase, DamagedStorageOfASnapshotNeverCrashesTheRun) {
  const PlantFolder f("plant_snap_damaged");
  f.finish_at("0.06");
  std::ofstream(f.run + "/a_take") << "0\n1\n0.05\nsnap\nplant.map\n1\n0\n0\n0\n";
  std::string console;
  ASSERT_EQ(e2e::run_alone(KORVA_EMTCASE, f.run, "a_take", console), 0) << console;
  std::vector<std::string> lines;
  {
    std::istringstream in(e2e::slurp(f.run + "/snap.snp"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  std::size_t first = 0, last = 0;  // the section's value records
  for (std::size_t i = 0; i < lines.size() && last == 0; ++i) {
    std::istringstream w(lines[i]);
    std::string word;
    w >> word;
    if (first == 0 && word == "!STORI:") first = i + 1;
    else if (first != 0 && i >= first && (word.empty() || word[0] == '!')) last = i;
  }
  ASSERT_GT(first, 0u);
  ASSERT_GT(last, first);
#ifdef KORVA_SANITIZED_RUN
  constexpr std::size_t kStride = 125;
#else
  constexpr std::size_t kStride = 20;
#endif
  struct Edit {
    std::size_t record;
    std::string text;
    std::string what;
  };
  std::vector<Edit> edits;
  // The fields of a record: 15 integers of 11 characters and a blank each.
  auto with_field = [&](std::size_t i, std::size_t j, const std::string& v) {
    std::string t = lines[i];
    const std::string field = std::string(11 - std::min<std::size_t>(11, v.size()), ' ') + v;
    t.replace(12 * j, 11, field);
    return t;
  };
  std::size_t nonzero = 0;
  for (std::size_t i = first; i < last; ++i) {
    std::istringstream w(lines[i]);
    long long v = 0;
    for (std::size_t j = 0; w >> v; ++j) {
      if (v == 0 || nonzero++ % kStride != 0) continue;
      for (const char* to : {"2000000000", "-1"})
        edits.push_back({i, with_field(i, j, to), "value " + std::to_string(j + 1) + " of record " +
                                                       std::to_string(i + 1) + " set to " + to});
    }
  }
  // A number added, a blank turned into "0": on records spread over the
  // section.
  const std::size_t spread = std::max<std::size_t>(1, (last - first) / (40 / kStride + 1));
  for (std::size_t i = first; i < last; i += spread) {
    edits.push_back({i, "          7 " + lines[i], "a number added to record " + std::to_string(i + 1)});
    const std::size_t col = (i * 7) % 11;  // a blank of the record's first field
    if (lines[i][col] == ' ') {
      std::string t = lines[i];
      t[col] = '0';
      edits.push_back({i, t, "a blank of record " + std::to_string(i + 1) + " turned into 0"});
    }
  }
  ASSERT_GT(edits.size(), 20u);
  std::ofstream(f.run + "/a_edit") << "1\n0\n1\n1\n0\n0\nedit.snp\n0.001\n0\n";
  int refused = 0;
  for (const Edit& e : edits) {
    {
      std::ofstream o(f.run + "/edit.snp");
      for (std::size_t i = 0; i < lines.size(); ++i) o << (i == e.record ? e.text : lines[i]) << "\n";
    }
    const int status = e2e::run_alone(KORVA_EMTCASE, f.run, "a_edit", console);
    ASSERT_TRUE(status == 0 || status == kFatalExit) << e.what << ": status " << status << "\n" << console;
    expect_no_sanitizer_report(console);
    if (status == kFatalExit) {
      ++refused;
      EXPECT_TRUE(has(console, "napshot file edit.snp")) << e.what << "\n" << console;
      EXPECT_TRUE(has(console, kAbort)) << e.what << "\n" << console;
    }
  }
  // The added numbers are refused each (the section holds one value too
  // many), and some of the indexes.
  EXPECT_GT(refused, 0);
}

// The console answers that README.md gives for a run with a snapshot and
// the run from it: the lines of its indented blocks that pipe answers into
// the program and name plant.snp, their "\n" as line ends.
std::vector<std::string> readme_snapshot_answers() {
  std::istringstream in(e2e::slurp(std::string(KORVA_PLANT_RUN_DIR) + "/../../../README.md"));
  std::vector<std::string> answers;
  for (std::string l; std::getline(in, l);) {
    const std::size_t a = l.find("printf '"), b = l.find("' | ");
    if (l.rfind("    ", 0) != 0 || a == std::string::npos || b == std::string::npos || !has(l, "plant.snp")) continue;
    std::string text = l.substr(a + 8, b - a - 8);
    for (std::size_t k; (k = text.find("\\n")) != std::string::npos;) text.replace(k, 2, "\n");
    answers.push_back(text);
  }
  return answers;
}

// The README's answers as written: the first run writes its snapshot at
// 4.0 s (the map's finish time cut to 4.1 s to keep the test short), the
// second starts from it, asks no question twice and runs 1.0 s further,
// the finish time it is given being the length of the continued run.
TEST(PlantCase, SnapshotAnswersOfTheReadme) {
#ifdef KORVA_SANITIZED_RUN
  GTEST_SKIP() << "a run to 4 s takes minutes in the sanitizer build";
#endif
  const std::vector<std::string> answers = readme_snapshot_answers();
  ASSERT_EQ(answers.size(), 2u);
  const PlantFolder f("plant_readme_snap");
  f.finish_at("4.1");
  std::ofstream(f.run + "/a_snap") << answers[0];
  std::ofstream(f.run + "/a_cont") << answers[1];
  std::string first, second;
  ASSERT_EQ(e2e::run_alone(KORVA_EMTCASE, f.run, "a_snap", first), 0) << first;
  ASSERT_EQ(e2e::run_alone(KORVA_EMTCASE, f.run, "a_cont", second), 0) << second;
  for (const std::string* c : {&first, &second}) EXPECT_FALSE(has(*c, "NON-VALID RESPONSE")) << *c;
  EXPECT_TRUE(has(second, "THIS CASE WILL START AT T =   4.00000")) << second;
  const std::vector<std::vector<double>> rows = e2e::read_out_files(f.run + "/plant2", kOutFiles);
  ASSERT_EQ(rows.size(), 1000u);
  EXPECT_NEAR(rows.front()[0], 4.001, 1e-9);
  EXPECT_NEAR(rows.back()[0], 5.0, 1e-9);
  // Both units are feeding at the snapshot's time and go on feeding.
  for (const int state : {kState1, kState2}) EXPECT_EQ(rows.back()[static_cast<std::size_t>(state)], kGriFeed) << state;
}

// A linked run to 0.1 s under the fake design environment: the first step
// granted, then, while the run waits for more, c3's slider (control 3) set
// to 0, then the rest; stop and shutdown at the end. The peer's record.
// (With more steps granted before the slider, the run steps on while the
// slider is on its way, and a slow peer sees breakers change before it.)
std::string run_linked(const PlantFolder& f, bool displays_off) {
  f.finish_at("0.1");
  std::ostringstream scenario;
  scenario << "probe\n"
              "send 10 s:plant.map\n"
              "send 13 s:plant\n"
           << (displays_off ? "send 26 i:1 i:0 i:0\n" : "")
           << "send 19\n"
              "expect 2\n"
              "send 1 i:1\n"
              "expect 4\n"
              "send 4 i:3 r:0.0\n"
              "expect 9\n"
              "send 1 i:100000\n"
              "expect 0\n"
              "send 0\n"
              "expect -999\n"
              "send -999\n";
  return run_under_fake_peer(KORVA_FAKE_PEER, KORVA_EMTCASE, f.run, scenario.str(), 120, "", 0).console;
}

class PlantLinked : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not available";
  }
};

// In the first step: every breaker's state (Main's five groups, GridSource's
// five sources, FaultBlock's nine switches, each inverter's four groups,
// four DC breakers and its bridge's three breakers: 77), the eighteen
// display-group values, the meters' 31 real displays and the first step's
// three warnings, the inverters starting blocked. The slider change is
// acknowledged and opens breaker group E, whose three poles report open
// once each; each inverter's group D closes once its controller's chart
// leaves Init, each pole reported once. The run ends with its end of run, the stop and the shutdown.
TEST_F(PlantLinked, FirstStepDisplaysAndTheSliderOpeningGroupE) {
  const PlantFolder f("plant_linked");
  const std::string record = run_linked(f, false);
  ASSERT_TRUE(has(record, "exit 0")) << record;
  const std::vector<Frame> all = frames(record);
  std::size_t k = 0;
  int breakers = 0, hides = 0, reals = 0, warnings = 0;
  std::map<std::string, std::string> shown;  // "page id name" -> value
  for (; k < all.size() && all[k].code != 4; ++k) {
    const Frame& fr = all[k];
    if (fr.code == 12 && fr.words.size() == 4) {
      breakers += fr.words[3].rfind("BOpen", 0) == 0 ? 1 : 0;
      hides += fr.words[3].rfind("hide", 0) == 0 ? 1 : 0;
      shown[fr.words[0] + " " + fr.words[1] + " " + fr.words[3]] = fr.words[2];
    }
    reals += fr.code == 11 ? 1 : 0;
    warnings += fr.code == 14 ? 1 : 0;
  }
  EXPECT_EQ(breakers, 77);
  EXPECT_EQ(hides, 18);
  EXPECT_EQ(reals, 31);
  EXPECT_EQ(warnings, 3);
  // Each inverter (pages 42 and 45, their bridges 43 and 46) starts with
  // its breaker groups A to D, the DC breakers Q and R and the bridge's
  // breakers open and the DC breakers P and S closed.
  for (const int page : {42, 45}) {
    const std::string p = std::to_string(page) + " ", bridge = std::to_string(page + 1) + " 645087414 ";
    for (const char* group : {"945457058", "1421691469", "1356420007", "2045792080"})
      for (const char* pole : {"BOpen1", "BOpen2", "BOpen3"}) {
        EXPECT_EQ(shown[p + group + " " + pole], "2") << page << " " << group << " " << pole;
        EXPECT_EQ(shown[bridge + pole], "2") << page + 1 << " " << pole;
      }
    const std::pair<const char*, const char*> dc[] = {
        {"640815522", "0"}, {"812126962", "2"}, {"124265150", "2"}, {"1399995169", "0"}};
    for (const auto& [id, v] : dc) EXPECT_EQ(shown[p + id + " BOpen"], v) << page << " " << id;
  }
  EXPECT_TRUE(has(record, "recv 14 2 56359452 1 1 'Zero Sequence Resistance is less than Positive Sequence Resistance'"))
      << record;
  EXPECT_TRUE(has(record, "recv 14 17 935825497 1 1 'SIGNAL GENERATOR - Frequency is too small")) << record;
  // After the slider: its acknowledgement, then group E's three poles.
  std::size_t ack = k;
  while (ack < all.size() && all[ack].code != 9) ++ack;
  ASSERT_LT(ack, all.size()) << record;
  EXPECT_EQ(all[ack].words, std::vector<std::string>{"3"});
  std::map<std::string, int> opened, closed;
  for (std::size_t j = k; j < all.size(); ++j) {
    const Frame& fr = all[j];
    if (fr.code != 12) continue;
    ASSERT_GT(j, ack) << "a breaker changed before the slider";
    ASSERT_EQ(fr.words.size(), 4u);
    if (fr.words[1] == "2045792080") {
      // Each inverter's group D, closed by its controller's reset permit.
      EXPECT_EQ(fr.words[2], "0") << fr.words[0];
      ++closed[fr.words[0] + " " + fr.words[3]];
      continue;
    }
    EXPECT_EQ(fr.words[0] + " " + fr.words[1] + " " + fr.words[2], "2 2042303879 2");
    ++opened[fr.words[3]];
  }
  EXPECT_EQ(opened, (std::map<std::string, int>{{"BOpen1", 1}, {"BOpen2", 1}, {"BOpen3", 1}}));
  EXPECT_EQ(closed, (std::map<std::string, int>{{"42 BOpen1", 1}, {"42 BOpen2", 1}, {"42 BOpen3", 1},
                                                {"45 BOpen1", 1}, {"45 BOpen2", 1}, {"45 BOpen3", 1}}));
  // End of run, then only catalogue messages and the shutdown.
  std::size_t end = all.size();
  while (end > 0 && all[end - 1].code != 0) --end;
  ASSERT_GT(end, ack) << record;
  EXPECT_EQ(all[end - 1].words, (std::vector<std::string>{"0", "0"}));
  for (std::size_t j = end; j + 1 < all.size(); ++j) EXPECT_EQ(all[j].code, 5) << j;
  EXPECT_EQ(all.back().code, -999);
}

TEST_F(PlantLinked, NoDisplayValuesWithDisplaysOff) {
  const PlantFolder f("plant_linked_off");
  const std::string record = run_linked(f, true);
  ASSERT_TRUE(has(record, "exit 0")) << record;
  int displays = 0, acks = 0;
  for (const Frame& fr : frames(record)) {
    displays += fr.code == 11 || fr.code == 12 ? 1 : 0;
    acks += fr.code == 9 ? 1 : 0;
  }
  EXPECT_EQ(displays, 0);
  EXPECT_EQ(acks, 1);
}

// A control that a linked run's slider sets (message 4) once the run has
// ended the given step of 50 us.
struct SliderMove {
  long step;
  int control;
  double value;
};

// A linked run to `finish` under the fake design environment that grants
// the steps up to each slider move, waits until the run has ended that step
// and moves the slider (so the new value holds from the next step on), then
// grants the rest; its channels as the .out files hold them.
CaseRun run_with_sliders(const PlantFolder& f, const std::string& finish, std::initializer_list<SliderMove> moves) {
  f.finish_at(finish);
  std::ostringstream s;
  s << "probe\nsend 10 s:plant.map\nsend 13 s:plant\nsend 19\nexpect 2\n";
  long done = 0;
  for (const SliderMove& m : moves) {
    // The first grant also covers the run's first step.
    s << "send 1 i:" << m.step - done + (done == 0 ? 1 : 0) << "\nstep " << m.step << "\nsend 4 i:" << m.control
      << " r:" << m.value << "\nexpect 9\n";
    done = m.step;
  }
  const long last = std::lround(std::stod(finish) / 50e-6);
  s << "send 1 i:100000000\nstep " << last << "\nexpect 0\nsend 0\nexpect -999\nsend -999\n";
  return run_under_fake_peer(KORVA_FAKE_PEER, KORVA_EMTCASE, f.run, s.str(), 300, "plant", kOutFiles);
}

// Steps of the active-power set point at the connection down by up to 40 %
// at 8.0 s, once the loops are back from the programmed fault: from the
// case's 36 MW, where the PV loop's set point stands above group 1's
// 31.2 MW and its correction at the end of its band, and from 27 MW, below
// group 1's rating, where group 1 takes the whole set point and while it
// follows the step gives more than the new one (that excess is not taken
// off group 2's bounds, which would ask group 2 to charge). The export
// never falls more than 10 % below the new set point (90 MW x c4) and is
// within 2 % of it from 2 s after the step on; it never stands above the
// old one.
TEST_F(PlantLinked, ActiveSetPointStepsDownWithoutUndershoot) {
#ifdef KORVA_SANITIZED_RUN
  GTEST_SKIP() << "a run to 10 s takes minutes in the sanitizer build";
#endif
  constexpr double kStep = 8.0;
  const std::pair<double, double> steps[] = {{0.4, 0.3}, {0.4, 0.25}, {0.4, 0.24}, {0.3, 0.18}};
  for (const auto& [from, to] : steps) {
    SCOPED_TRACE("c4 " + std::to_string(from) + " -> " + std::to_string(to));
    const PlantFolder f("plant_p_step");
    std::ostringstream line;
    line << " 4 " << from << "\n";
    ASSERT_TRUE(f.edit("plant.map", " 4 0.4\n", line.str()));
    const CaseRun r = run_with_sliders(f, "10.05", {{std::lround(kStep / 50e-6), 4, to}});
    ASSERT_EQ(r.status, 0) << r.console.substr(0, 2000);
    ASSERT_EQ(r.rows.size(), 10051u);
    const double before = 90.0 * from, after = 90.0 * to;
    EXPECT_NEAR(r.value(kStep, kPsp), before, 1e-9);
    EXPECT_NEAR(r.value(kStep + 0.001, kPsp), after, 1e-9);
    EXPECT_NEAR(r.value(kStep, kPpoi), before, 0.02 * before);
    double low = INFINITY, high = -INFINITY, off = 0.0, off_at = NAN;
    for (const auto& row : r.rows) {
      if (row[0] <= kStep) continue;
      low = std::min(low, row[kPpoi]);
      high = std::max(high, row[kPpoi]);
      if (row[0] >= kStep + 2.0 - 1e-9 && std::fabs(row[kPpoi] - after) > off) {
        off = std::fabs(row[kPpoi] - after);
        off_at = row[0];
      }
    }
    EXPECT_LE(off, 0.02 * after) << "at " << off_at;
    EXPECT_GE(low, 0.9 * after);
    EXPECT_LE(high, 1.02 * before);
  }
}

// The reactive power after the programmed fault for reactive set points c2
// from -0.2 to +0.05 (90 Mvar x c2): within 2 % of it (or 0.1 Mvar, the
// larger) from 2 s after the voltage's return on (the 132 kV voltage back
// above 0.9 pu), to the run's end; the export back at its 36 MW.
TEST(PlantCase, ReactivePowerBackAfterTheRideThrough) {
#ifdef KORVA_SANITIZED_RUN
  GTEST_SKIP() << "a run to 8 s takes minutes in the sanitizer build";
#endif
  for (const double c2 : {-0.2, -0.1, 0.0, 0.05}) {
    SCOPED_TRACE("c2 = " + std::to_string(c2));
    const PlantFolder f("plant_q_frt");
    f.finish_at("8.0");
    std::ostringstream line;
    line << " 2 " << c2 << "\n";
    ASSERT_TRUE(f.edit("plant.map", " 2 -0.075\n", line.str()));
    const CaseRun r = f.go();
    ASSERT_EQ(r.status, 0) << r.console;
    ASSERT_LT(r.value(5.1, kVpll), 0.9);
    double back = NAN;
    for (const auto& row : r.rows)
      if (row[0] > 5.1 && std::isnan(back) && row[kVpll] > 0.9) back = row[0];
    ASSERT_FALSE(std::isnan(back));
    EXPECT_NEAR(back, 5.448, 0.005);
    const double q = 90.0 * c2;
    double off = 0.0, off_at = NAN;
    for (const auto& row : r.rows)
      if (row[0] >= back + 2.0 - 1e-9 && std::fabs(row[kQpoi] - q) > off) {
        off = std::fabs(row[kQpoi] - q);
        off_at = row[0];
      }
    EXPECT_LE(off, std::max(0.02 * std::fabs(q), 0.1)) << "at " << off_at;
    EXPECT_NEAR(r.rows.back()[kPpoi], kCasePsp, 0.02 * kCasePsp);
  }
}

// The values the set-ups leave in the network, read back from a snapshot
// of the first steps (its first "!BRANCH_C" block is subsystem 1's branch
// capacitances in farads): the capacitive loads of 5 MVAr at 33 kV, and the
// PI sections' shunt capacitors from their per-unit susceptances. Each
// section's zero-sequence susceptance equals its positive-sequence one, so
// half of C1 = B1 / (w Zbase) stands at each end to ground and nothing
// between the phases.
TEST(PlantCase, SetUpCapacitancesInTheNetwork) {
  const PlantFolder f("plant_setup");
  f.finish_at("0.002");
  std::ofstream(f.run + "/answers_snap") << e2e::data_answers("plant.map", 0.001, "setup", "plant");
  std::string console;
  ASSERT_EQ(e2e::run_alone(KORVA_EMTCASE, f.run, "answers_snap", console), 0) << console;
  std::istringstream in(e2e::slurp(f.run + "/setup.snp"));
  std::vector<double> c;
  bool inside = false;
  for (std::string l; std::getline(in, l);) {
    std::istringstream w(l);
    std::string first;
    if (!(w >> first)) continue;
    if (first == "!BRANCH_C") {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (first[0] == '!') break;
    c.push_back(std::stod(first));
    for (double x; w >> x;) c.push_back(x);
  }
  ASSERT_GE(c.size(), 113u);
  auto C = [&](int branch) { return c[static_cast<std::size_t>(branch - 1)]; };
  const double w = 2.0 * 3.141592653589793 * 50.0;
  const double load = 5.0 / (w * 33.0 * 33.0);
  for (int b = 87; b <= 92; ++b) EXPECT_NEAR(C(b), load, 1e-12 * load) << b;
  EXPECT_NEAR(load * 1e6, 14.6148, 1e-4);
  struct Section {
    double kv, b1;
    std::vector<int> to_ground, between;
  };
  const Section sections[] = {
      {33.0, 0.011436, {61, 62, 63, 64, 65, 66}, {67, 68, 69, 70, 71, 72}},
      {132.0, 0.006823, {99, 100, 101, 102, 103, 104}, {105, 86, 85, 33, 32, 31}},
      {33.0, 0.000127, {73, 74, 75, 76, 77, 78}, {79, 80, 81, 82, 83, 84}},
  };
  for (const Section& s : sections) {
    const double half = s.b1 / (w * s.kv * s.kv / 100.0) / 2.0;
    for (const int b : s.to_ground) EXPECT_NEAR(C(b), half, 1e-9 * half) << b;
    for (const int b : s.between) EXPECT_EQ(C(b), 0.0) << b;
  }
}

// The files the case reads but whose series its fixed choices do not take
// (GridSource's frequency, voltage and phase profiles; every set-point
// channel's external input): each says so in its first comment line, and
// steps in all of them (the grid to 0 V, 70 Hz and 90 degrees, every
// set-point table to 5.0 from 0.05 s) leave every channel of a 0.3 s run as
// it was.
TEST(PlantCase, FilesReadButNotUsedChangeNothing) {
  std::vector<std::pair<std::string, std::string>> steps = {
      {"GridSource_frequency.txt", " 0.0 50.0\n 0.05 50.0\n 0.0501 70.0\n 1000.0 70.0\n"},
      {"GridSource_voltage.txt", " 0.0 1.0\n 0.05 1.0\n 0.0501 0.0\n 1000.0 0.0\n"},
      {"GridSource_phase.txt", " 0.0 0.0\n 0.05 0.0\n 0.0501 90.0\n 1000.0 90.0\n"}};
  for (int k = 1; k <= 8; ++k)
    steps.emplace_back("setpointProfiles_" + std::to_string(k) + ".txt", " 0.0 1.0\n 0.05 1.0\n 0.0501 5.0\n 1000.0 5.0\n");
  const PlantFolder base("plant_unused_base"), stepped("plant_unused_steps");
  for (const auto& [file, points] : steps) {
    const std::string text = e2e::slurp(base.run + "/" + file);
    EXPECT_EQ(text.rfind("! Not used by the bundled case: ", 0), 0u) << file;
    std::ofstream(stepped.run + "/" + file) << "! " << file << " with a step\n" << points << "ENDFILE\n";
  }
  for (const PlantFolder* f : {&base, &stepped}) f->finish_at("0.3");
  const CaseRun a = base.go(), b = stepped.go();
  ASSERT_EQ(a.status, 0) << a.console;
  ASSERT_EQ(b.status, 0) << b.console;
  ASSERT_EQ(a.rows.size(), 301u);
  ASSERT_EQ(b.rows.size(), a.rows.size());
  for (std::size_t i = 0; i < a.rows.size(); ++i) ASSERT_EQ(b.rows[i], a.rows[i]) << "row at " << a.rows[i][0];
}

// One less than the case needs in each of these dimensions ends the run at
// the first module or reader that runs out of room.
TEST(PlantCase, DimensionsHoldTheCaseSumsExactly) {
  struct Case {
    const char* line;
    const char* less;
    std::string message;
  };
  const Case cases[] = {
      {" STOF = 6923", " STOF = 6922", "STOF holds 6922, the module's footprint needs 6923"},
      {" STOI = 757", " STOI = 756", "STOI holds 756"},
      {" STOL = 3", " STOL = 2", "STOL holds 2, the module's footprint needs 3"},
      {" NNODES = 333", " NNODES = 332", kAbort + "NODELKUP"},
      {" NPAGES = 49", " NPAGES = 48", "TXFRTable (NPAGES) holds 48, the module's footprint needs 49"},
  };
  for (const Case& c : cases) {
    PlantFolder f("plant_dims");
    f.finish_at("0.001");
    ASSERT_TRUE(f.edit("plant.map", c.line, c.less)) << c.line;
    const CaseRun r = f.go();
    EXPECT_EQ(r.status, kFatalExit) << c.less << "\n" << r.console;
    EXPECT_TRUE(has(r.console, c.message)) << c.less << "\n" << r.console;
    expect_no_sanitizer_report(r.console);
  }
}

// Bad input ends the run with status 2000 and the messages of the routine
// that finds it: a missing page file, a page file without its output
// section, and a time step of 2 ms, at which the frequency scanners sample
// too slowly (they stop the run in the second step).
TEST(PlantCase, BadInputEndsWithTheReadersMessages) {
  struct Case {
    const char* name;
    const char* file;
    const char* from;  // null: the file is removed
    const char* to;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"plant_nomain", "Main.dta", nullptr, nullptr, {"KORVA: Error while opening file for read: Main.dta"}},
      {"plant_nodso",
       "FaultBlock.dta",
       "DATADSO:",
       "! no output section",
       {"ERROR: Could not find section: \n DATADSO:", "Data file name: FaultBlock.dta", kAbort + "GOTOSECTION"}},
      {"plant_coarse",
       "plant.map",
       " TIME_STEP = 50e-6",
       " TIME_STEP = 2e-3",
       {"Sampling rate is too high for calculation time step.", " Reduce time step in Project Settings or Reduce ",
        "Number of Harmonics in On-Line Frequency Scanner.", kAbort + "ON_LINE_FFT"}},
  };
  for (const Case& c : cases) {
    PlantFolder f(c.name);
    if (c.from == nullptr) {
      std::remove((f.run + "/" + c.file).c_str());
    } else {
      ASSERT_TRUE(f.edit(c.file, c.from, c.to)) << c.name;
    }
    const CaseRun r = f.go();
    EXPECT_EQ(r.status, kFatalExit) << c.name << "\n" << r.console;
    for (const std::string& m : c.messages) EXPECT_TRUE(has(r.console, m)) << c.name << ": " << m << "\n" << r.console;
    expect_no_sanitizer_report(r.console);
  }
}

// Runs that leave the range of the physical quantities end at once with a
// message that names the place and the time, and the status of a fatal error:
// a station load of -2000 ohm makes the network diverge (the plant
// controller holds its measurements once they pass the range of a float, at
// 0.04 s, and says so) until the current at the connection is NaN at its
// print step at 0.094 s; a DC source of 1e300 kV gives node voltages beyond
// the output limit of 1e99 in the first step. The rows written before stay
// finite; the closing report is not written.
TEST(PlantCase, RunsBeyondThePhysicalRangeEndWithTheFatalStatus) {
  struct Case {
    const char* name;
    const char* file;
    std::vector<std::pair<std::string, std::string>> edits;
    std::vector<std::string> messages;
    double last_row;  // the time of the last row written, s (below 0: none)
  };
  const Case cases[] = {
      {"plant_negload",
       "Main.dta",
       {{" 56 0 RL 2000.0 1.0", " 56 0 RL -2000.0 1.0"},
        {" 57 0 RL 2000.0 1.0", " 57 0 RL -2000.0 1.0"},
        {" 58 0 RL 2000.0 1.0", " 58 0 RL -2000.0 1.0"}},
       {"t = 0.040: WARNING: input 20 value ", " is beyond the range of a float: held at its last usable value 0, ",
        " ***ERROR** Output channel 4 is not a finite number at time 0.94000000E-01 s:\n",
        " Ipoi      current magnitude at the connection (pu)\n", kAbort + "OUTPUTFILE"},
       0.093},
      {"plant_dc1e300",
       "QTxxxx.dta",
       {{" 5 15 RE 0.025 1.3", " 5 15 RE 0.025 1e300"}},
       {" ***ERROR** A node voltage of magnitude 1e99 or more was encountered\n",
        " ***ERROR**  in subsystem 1 at time 0.0000000 s,\n", kAbort + "FINISHUP"},
       -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantFolder f(c.name);
    for (const auto& [from, to] : c.edits) ASSERT_TRUE(f.edit(c.file, from, to)) << from;
    f.finish_at("0.3");
    const CaseRun r = f.go();
    EXPECT_EQ(r.status, kFatalExit) << r.console;
    for (const std::string& m : c.messages) EXPECT_TRUE(has(r.console, m)) << m << "\n" << r.console;
    EXPECT_FALSE(has(r.console, "Elapsed Time:"));
    expect_no_sanitizer_report(r.console);
    if (c.last_row < 0.0) {
      EXPECT_TRUE(r.rows.empty());
      continue;
    }
    ASSERT_FALSE(r.rows.empty());
    EXPECT_NEAR(r.rows.back()[0], c.last_row, 1e-9);
    for (const auto& row : r.rows)
      for (const double v : row) ASSERT_TRUE(std::isfinite(v)) << "row at " << row[0];
  }
}

}  // namespace
}  // namespace korva::casetest
