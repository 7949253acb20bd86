// End to end: the test case executable runs the Mardo controller from its
// dynamics code, its state in STORI, with configuration files in the parent
// of its working folder; a run from a snapshot goes on as the uninterrupted
// run does.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs the case stand-alone in dir with the answers on standard input.
int run_case(const fs::path& dir, const std::string& answers, std::string& console,
             const std::string& exe = KORVA_MARDO_CASE) {
  std::ofstream(dir / "answers") << answers;
  const std::string cmd = "cd '" + dir.string() + "' && timeout -k 5 120 '" + exe +
                          "' -startup:alone < answers > console.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  console = slurp(dir / "console.txt");
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Rows of base_01.out .. base_05.out joined, keyed by the step of dt (1 ms).
std::map<long, std::vector<double>> rows(const fs::path& dir, const std::string& base, double dt = 0.001) {
  std::map<long, std::vector<double>> out;
  for (int k = 1; k <= 5; ++k) {
    std::ifstream f(dir / (base + "_0" + std::to_string(k) + ".out"));
    std::string line;
    std::getline(f, line);
    while (std::getline(f, line)) {
      std::istringstream in(line);
      std::vector<double> v;
      for (double x; in >> x;) v.push_back(x);
      if (v.empty()) continue;
      auto& r = out[std::lround(v[0] / dt)];
      r.insert(r.end(), v.begin() + 1, v.end());
    }
  }
  return out;
}

struct Folder {
  fs::path root, work;
  explicit Folder(const std::string& name = "mardo_case_") {
    root = fs::path(KORVA_TEST_BINARY_DIR) / (name + std::to_string(::getpid()));
    fs::remove_all(root);
    work = root / "work";
    fs::create_directories(work);
    const fs::path cases = KORVA_TEST_CASES_DIR;
    fs::copy_file(cases / "mardo" / "mardo.map", work / "mardo.map");
    fs::copy_file(cases / "mardo" / "scenario.map", work / "scenario.map");
    fs::copy_file(cases / "mardo" / "services.map", work / "services.map");
    fs::copy_file(cases / "mardo" / "reactive.map", work / "reactive.map");
    for (const char* c : {"Mardo_Cfg1.txt", "Mardo_Cfg2.txt", "Mardo_Cfg3.txt", "Mardo_Cfg4.txt", "Mardo_Cfg5.txt",
                          "Mardo_Cfg6.txt"})
      fs::copy_file(cases / "mardo" / c, root / c);
  }
  ~Folder() { fs::remove_all(root); }
};

std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

TEST(MardoCase, RunsFromDataAndGoesOnFromASnapshot) {
  Folder d;
  std::string console;
  ASSERT_EQ(run_case(d.work, "0\n1\n1.0\nsnap\nmardo.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  const std::string cfg1 = "Opening " + d.work.string() + "/..//Mardo_Cfg1.txt\n";
  const std::string expected =
      "At start of mrd_Mardo_CInterface...\n"
      "Number of bytes used for storing internal state data: 257656\n"
      "This is : 64414 Integer state variables...\n"
      "******************************\n";
  EXPECT_NE(console.find(expected), std::string::npos) << console;
  EXPECT_NE(console.find("*   External state buffer    *\n"), std::string::npos);
  EXPECT_NE(console.find("t = 0.000: Reading initial config file\n" + cfg1 +
                         "Configuration File: 1.0-test \n"
                         "GridService.PwrAtNomPoi: 1000.000\n"
                         "GridService.PwrRtNomPoi: 500.000\n"
                         "GridService.PwrApNomPoi: 2000.000\n"
                         "Meas.VtgNom: 400.000\n"
                         "FrqDroop.FrqOffsets[3]: 0.050\n"
                         "!!!!\n! UNRECOGNIZED PARAMETER: 'Grid.Unknown' Please check spelling!!\n!!!!\n"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("Syntax error, line 10\n"), std::string::npos);
  EXPECT_NE(console.find("ReloadTime[0]: 1.500\nReloadFile[0]: 2\n"), std::string::npos);
  EXPECT_NE(console.find("t = 1.520: Reading additional config file\nOpening " + d.work.string() +
                         "/..//Mardo_Cfg2.txt\nGridService.PwrAtNomPoi: 2000.000\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(count(console, "At start of mrd_Mardo_CInterface"), 1u);
  ASSERT_TRUE(fs::exists(d.work / "snap.snp"));

  // Channels as predicted: the per-unit values of the inputs, held between
  // the controller's calls every 40 steps; the rating of the reload halves
  // the active-power ones from the call at 1.52 s on. Off the grid with
  // grid-forming inverters available, the island manager starts in plant
  // state 0 with code 8, enters plant state 2 at the second call (the code
  // kept) and gives code 0 from the third; operating mode 3 sends the stop
  // ramps' external values, which no input writes (0).
  const auto full = rows(d.work, "full");
  ASSERT_EQ(full.size(), 101u);
  for (const auto& [step, r] : full) {
    ASSERT_EQ(r.size(), 48u) << step;
    const long call = step / 40 * 40;
    const double t = call * 0.001;
    const float pn = call >= 1520 ? 2000.0f : 1000.0f;
    const float poi = static_cast<float>(500.0 + 100.0 * std::sin(2.0 * 3.14159265358979323846 * t));
    EXPECT_NEAR(r[20], static_cast<double>(900.0f / pn), 1e-13) << step;
    EXPECT_NEAR(r[21], static_cast<double>(-700.0f / pn), 1e-13) << step;
    EXPECT_NEAR(r[22], static_cast<double>(1800.0f / 2000.0f), 1e-13) << step;
    EXPECT_NEAR(r[32], static_cast<double>(120.0f / 500.0f), 1e-13) << step;
    EXPECT_NEAR(r[38], 0.5, 1e-13);
    EXPECT_NEAR(r[39], 1.5, 1e-13);
    EXPECT_NEAR(r[46], static_cast<double>(poi / pn), 1e-12) << step;
    EXPECT_NEAR(r[47], static_cast<double>(-130.0f / 500.0f), 1e-13) << step;
    EXPECT_EQ(r[7], call == 0 ? 0.0 : 2.0) << step;
    EXPECT_EQ(r[8], call <= 40 ? 8.0 : 0.0) << step;
    // The black-start voltage percentage: frozen at its start value 0 while
    // the code is 8, then the full 100.
    EXPECT_EQ(r[6], call <= 40 ? 0.0 : 100.0) << step;
    for (int k : {0, 1, 2, 3, 4, 5, 10, 12, 13, 14, 15, 16, 17, 18, 19, 23, 24, 25, 26, 27, 28})
      EXPECT_EQ(r[k], 0.0) << step << " channel " << k;
  }

  // From the snapshot: the initial file is read again (the case passes the
  // open-log flag), the block goes on from the STORI words, and every row
  // after the snapshot equals the uninterrupted run's.
  ASSERT_EQ(run_case(d.work, "1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n1.0\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("P e l r a"), std::string::npos) << console;
  EXPECT_NE(console.find("Reading initial config file\n" + cfg1), std::string::npos) << console;
  EXPECT_NE(console.find("t = 1.520: Reading additional config file\n"), std::string::npos);
  const auto cont = rows(d.work, "cont");
  ASSERT_GE(cont.size(), 50u);
  for (const auto& [step, r] : cont) {
    if (step <= 1000) continue;
    ASSERT_TRUE(full.count(step)) << step;
    EXPECT_EQ(r, full.at(step)) << "step " << step;
  }
}

// The active-power road end to end: one row per controller call (40 ms).
// Output 7 is the plant state, 23 the upper POI setpoint per unit of
// GridService.PwrAtNomPoi (1000), 2 the PV and 0 the battery active-power
// setpoint, 29 the frequency droop's active flag.
TEST(MardoCase, ActivePowerRoadFromThePoiSetpointToThePvAndBattery) {
  Folder d("mardo_scenario_");
  std::string console;
  ASSERT_EQ(run_case(d.work, "0\n1\n21.0\nsnap\nscenario.map\n1\n1\nfull\n0\n0\n", console, KORVA_MARDO_SCENARIO), 0)
      << console;
  EXPECT_NE(console.find("SpntRamp.PwrAtMode: 3\nSpntRamp.PwrAtRateMax: 6.000\nFrqDroop.Ena: 1\n"), std::string::npos)
      << console;
  const auto full = rows(d.work, "full", 0.04);
  ASSERT_EQ(full.size(), 1251u);
  const auto at = [&](long call, int k) { return full.at(call)[static_cast<std::size_t>(k)]; };
  // The output files carry 14 significant digits: a float's value as a
  // double is told from its neighbours (about 6e-8 apart) well within this.
  constexpr double kOut = 1e-13;
  // The island manager starts in plant state 0 and enters grid connection at
  // the second call.
  EXPECT_EQ(at(0, 7), 0.0);
  for (long c = 1; c <= 1250; ++c) ASSERT_EQ(at(c, 7), 3.0) << c;
  // After the start phase (start time 0.1 s, the entry's hold to 3 samples
  // after it): the POI setpoint 800; PV at its rating of 600; the battery
  // takes the external setpoint of 100, within the 800 - 600 the POI leaves.
  for (long c = 10; c < 500; ++c) {
    ASSERT_NEAR(at(c, 23), static_cast<double>(800.0f / 1000.0f), kOut) << c;
    ASSERT_EQ(at(c, 2), 600.0) << c;
    ASSERT_EQ(at(c, 0), 100.0) << c;
  }
  // At 20 s the external POI setpoint falls to 400, below the actual power
  // of 700: the upper path restarts at the actual power and ramps down at
  // 6 x 16.666666 per second, in float, to exactly 0.4.
  EXPECT_NEAR(at(500, 23), static_cast<double>(700.0f / 1000.0f), kOut);
  {
    float ramp = 700.0f;
    const float step = 6.0f * 16.666666f * 0.04f;
    long c = 501;
    for (; ramp - step > 400.0f; ++c) {
      ramp -= step;
      ASSERT_NEAR(at(c, 23), static_cast<double>(ramp / 1000.0f), kOut) << c;
    }
    for (; c < 750; ++c) ASSERT_NEAR(at(c, 23), static_cast<double>(400.0f / 1000.0f), kOut) << c;
  }
  // The frequency dip to 49.4 Hz (offset -0.6 Hz) from the call at 30 s: the
  // droop acts from the fourth call (the action delay of 0.1 s counted as
  // 2.5 steps); in droop mode 3 the POI setpoint becomes the frozen base
  // power 400 plus the curve's delta, the curve (-0.8 Hz, 200 %),
  // (-0.5 Hz, 100 %) interpolated in double.
  for (long c = 750; c <= 752; ++c) EXPECT_EQ(at(c, 29), 0.0) << c;
  const double v = 2.0 + (1.0 - 2.0) * (-0.6 - -0.8) / (-0.5 - -0.8);
  for (long c = 753; c < 800; ++c) {
    ASSERT_EQ(at(c, 29), 1.0) << c;
    ASSERT_NEAR(at(c, 23), 0.4 + (v - 1.0), 1e-5) << c;
  }
  EXPECT_EQ(at(800, 29), 0.0);
  // Operating mode 1 from 40 s: the PV setpoint ramps from the actual PV
  // power to 0 at GridService.PwrAtNomPoi / SpntRamp.PwrAtSlowStopRampTm
  // = 1000 / 20 per second, one step after the change.
  EXPECT_EQ(at(1000, 2), 400.0);
  for (long c = 1001; c <= 1200; ++c) ASSERT_NEAR(at(c - 1, 2) - at(c, 2), 1000.0 / 20.0 * 0.04, 1e-4) << c;
  for (long c = 1200; c <= 1250; ++c) ASSERT_EQ(at(c, 2), 0.0) << c;

  // From the snapshot at 21 s, in the middle of the POI ramp: every later row
  // equals the uninterrupted run's.
  ASSERT_TRUE(fs::exists(d.work / "snap.snp"));
  ASSERT_EQ(run_case(d.work, "1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n29.0\n0\n", console, KORVA_MARDO_SCENARIO), 0)
      << console;
  const auto cont = rows(d.work, "cont", 0.04);
  ASSERT_GE(cont.size(), 700u);
  for (const auto& [call, r] : cont) {
    if (call <= 525) continue;
    ASSERT_TRUE(full.count(call)) << call;
    EXPECT_EQ(r, full.at(call)) << "call " << call;
  }
}

// The frequency reserve and the FRT detection end to end: one row per
// controller call (40 ms). Output 0 is the battery active-power setpoint, 26
// the battery setpoint per unit of GridService.PwrAtNomPoi (1000), 37 the
// FRT flag, 7 the plant state.
TEST(MardoCase, FrequencyReserveAndFaultRideThroughEndToEnd) {
  Folder d("mardo_services_");
  std::string console;
  ASSERT_EQ(run_case(d.work, "0\n1\n20.1\nsnap\nservices.map\n1\n1\nfull\n0\n0\n", console, KORVA_MARDO_SERVICES), 0)
      << console;
  EXPECT_NE(console.find("Prl.Ena: 1\nFrtDetection.Ena: 1\n"), std::string::npos) << console;
  const auto full = rows(d.work, "full", 0.04);
  ASSERT_EQ(full.size(), 1001u);
  const auto at = [&](long call, int k) { return full.at(call)[static_cast<std::size_t>(k)]; };
  // The reserve's characteristic at -0.1 Hz from the default keys, in
  // double: between (-0.2 Hz, 1) and (-0.01 Hz, -0.01 / -0.2).
  const double y0 = -0.01 / -0.2;
  const double y = y0 + (1.0 - y0) * (-0.1 - -0.01) / (-0.2 - -0.01);
  const double target = y * 400.0;
  for (long c = 10; c < 250; ++c) {
    ASSERT_EQ(at(c, 7), 3.0) << c;
    ASSERT_EQ(at(c, 0), 0.0) << c;
    ASSERT_EQ(at(c, 37), 0.0) << c;
  }
  // From 10 s the battery setpoint rises by Prl.PwrAtGraMaxPos x 0.04 a call.
  long c = 250;
  for (; (c - 249) * 40.0 < target; ++c) {
    ASSERT_NEAR(at(c, 0), (c - 249) * 40.0, 1e-3) << c;
    ASSERT_NEAR(at(c, 26), at(c, 0) / 1000.0, 1e-6) << c;
  }
  for (; c < 500; ++c) {
    ASSERT_NEAR(at(c, 0), target, 1e-3 * target) << c;
    ASSERT_NEAR(at(c, 26), at(c, 0) / 1000.0, 1e-6) << c;
    ASSERT_EQ(at(c, 37), 0.0) << c;
  }
  // Input 22 at 150 V for 0.2 s from 20 s (calls 500 to 504): the flag is 1
  // from the first dipped call and 0 again from the 50th call after the last.
  for (c = 500; c < 554; ++c) ASSERT_EQ(at(c, 37), 1.0) << c;
  for (; c < 750; ++c) {
    ASSERT_EQ(at(c, 37), 0.0) << c;
    ASSERT_NEAR(at(c, 0), target, 1e-3 * target) << c;
  }
  // From 30 s the grid breaker is open and a generator of 1000 runs: plant
  // state 1, and the POI setpoint follows the generators' minimum load,
  // ramping by 300 / GenMinLoad.RampTmGenPwrAtNom x 0.04 a call to -0.3.
  for (c = 750; c <= 1000; ++c) {
    ASSERT_EQ(at(c, 7), 1.0) << c;
    ASSERT_NEAR(at(c, 23), -std::min(300.0 / 10.0 * 0.04 * static_cast<double>(c - 749), 300.0) / 1000.0, 1e-5) << c;
  }

  // From the snapshot at 20.1 s, inside the FRT: every later row equals the
  // uninterrupted run's.
  ASSERT_TRUE(fs::exists(d.work / "snap.snp"));
  ASSERT_EQ(run_case(d.work, "1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n19.9\n0\n", console, KORVA_MARDO_SERVICES), 0)
      << console;
  const auto cont = rows(d.work, "cont", 0.04);
  ASSERT_GE(cont.size(), 450u);
  for (const auto& [call, r] : cont) {
    if (call <= 503) continue;
    ASSERT_TRUE(full.count(call)) << call;
    EXPECT_EQ(r, full.at(call)) << "call " << call;
  }
}

// The reactive-power chain end to end: one row per controller call (40 ms).
// Outputs 3 and 1 are the PV and battery reactive setpoints, 33 the reactive
// setpoint per unit of GridService.PwrRtNomPoi (1000), 36 the reactive-power
// mode, 6 the black-start voltage percentage (45 the same / 100), 4 and 5 the
// hybrid inverters' charge and discharge limits of the energy shift, 30 the
// scheduler's code.
TEST(MardoCase, ReactivePowerChainEndToEnd) {
  Folder d("mardo_reactive_");
  std::string console;
  ASSERT_EQ(run_case(d.work, "0\n1\n24.0\nsnap\nreactive.map\n1\n1\nfull\n0\n0\n", console, KORVA_MARDO_REACTIVE), 0)
      << console;
  EXPECT_NE(console.find("PwrRt.PwrRtAutoSwitchMode: 1\nPwrRt.RelatOperator: 3\nPwrRt.Thrsld1: 405.000\n"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("t = 30.000: Reading additional config file\n"), std::string::npos) << console;
  const auto full = rows(d.work, "full", 0.04);
  ASSERT_EQ(full.size(), 1001u);
  const auto at = [&](long call, int k) { return full.at(call)[static_cast<std::size_t>(k)]; };
  constexpr double kOut = 1e-5;
  EXPECT_EQ(at(0, 6), 0.0);
  for (long c = 1; c <= 1000; ++c) {
    ASSERT_EQ(at(c, 6), 100.0) << c;
    ASSERT_EQ(at(c, 45), 1.0) << c;
  }
  // The external setpoint of 100 in mode 303, split 80 / 20 between PV and
  // battery after the start phase.
  for (long c = 10; c < 250; ++c) {
    ASSERT_EQ(at(c, 36), 303.0) << c;
    ASSERT_NEAR(at(c, 33), 0.1, kOut) << c;
    ASSERT_NEAR(at(c, 3), 80.0, kOut * 100) << c;
    ASSERT_NEAR(at(c, 1), 20.0, kOut * 100) << c;
  }
  // From 10 s the POI voltage of 410 V is above Thrsld1: the Q (U) droop,
  // -25 at 410 V.
  for (long c = 250; c < 500; ++c) {
    ASSERT_EQ(at(c, 36), 1069.0) << c;
    ASSERT_NEAR(at(c, 33), -0.025, kOut) << c;
    ASSERT_NEAR(at(c, 3), -20.0, kOut * 100) << c;
    ASSERT_NEAR(at(c, 1), -5.0, kOut * 100) << c;
  }
  // The hybrid limits: -50 and 10 (50 % and 10 % of 100), 0 from the return
  // to mode 4 at 22 s until the wait of 5 s, summed in 0.04 s steps in float,
  // is over, and for the one step in which the reload switches the energy
  // shift on (both limits start blocked).
  float wait = 0.0f;
  long open = 551;
  for (; wait < 5.0f; ++open) wait += 0.04f;
  for (long c = 0; c <= 1000; ++c) {
    const bool zero = (c >= 550 && c < open) || c == 750;
    ASSERT_NEAR(at(c, 4), zero ? 0.0 : -50.0, kOut) << c;
    ASSERT_NEAR(at(c, 5), zero ? 0.0 : 10.0, kOut) << c;
  }
  // After the reload the scheduler's code is one of its integer codes.
  for (long c = 750; c <= 1000; ++c) {
    const double code = at(c, 30);
    ASSERT_TRUE(code == 0.0 || code == 1.0 || code == 2.0) << c << " " << code;
  }

  // From the snapshot at 24 s: every later row equals the uninterrupted run's.
  ASSERT_TRUE(fs::exists(d.work / "snap.snp"));
  ASSERT_EQ(run_case(d.work, "1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n16.0\n0\n", console, KORVA_MARDO_REACTIVE), 0)
      << console;
  const auto cont = rows(d.work, "cont", 0.04);
  ASSERT_GE(cont.size(), 350u);
  for (const auto& [call, r] : cont) {
    if (call <= 600) continue;
    ASSERT_TRUE(full.count(call)) << call;
    EXPECT_EQ(r, full.at(call)) << "call " << call;
  }
}

// The bundled plant's loop on the bundled configuration (mardo_samples):
// the set points at the connection, 36 MW and -6.75 Mvar, and the plant's
// nominal powers (GridService.PwrApNomPoi 96767 kVA the largest), voltage
// (Meas.VtgNom 132 kV) and frequency (Meas.FacNom 50 Hz).
constexpr double kPSpnt = 36000.0, kQSpnt = -6750.0;

struct SamplesRun {
  int status = -1;
  std::string console;
  std::map<long, std::vector<double>> rows;  // by call (40 ms)
  double p(long call) const { return rows.count(call) ? rows.at(call).at(48) : NAN; }
  double q(long call) const { return rows.count(call) ? rows.at(call).at(49) : NAN; }
};

struct SamplesFolder {
  fs::path root, work;
  SamplesFolder() {
    root = fs::path(KORVA_TEST_BINARY_DIR) / ("mardo_samples_" + std::to_string(::getpid()));
    fs::remove_all(root);
    work = root / "work";
    fs::create_directories(work);
    fs::copy_file(fs::path(KORVA_TEST_CASES_DIR) / "mardo" / "samples.map", work / "samples.map");
    fs::copy_file(fs::path(KORVA_PLANT_DIR) / "Mardo_Cfg1.txt", root / "Mardo_Cfg1.txt");
  }
  ~SamplesFolder() { fs::remove_all(root); }
  // The runs end at t (the map's 102 s otherwise).
  void finish_at(const std::string& t) const {
    const fs::path map = work / "samples.map";
    std::string text = slurp(map);
    const std::string from = "FINISH_TIME = 102.0";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "FINISH_TIME = " + t);
    std::ofstream(map) << text;
  }
  // One run with the bad samples given ("input value from until every", ';'
  // between them).
  SamplesRun go(const std::string& bad) const {
    SamplesRun r;
    for (int k = 1; k <= 5; ++k) fs::remove(work / ("full_0" + std::to_string(k) + ".out"));
    std::ofstream(work / "answers") << "0\n0\nsamples.map\n1\n1\nfull\n0\n0\n";
    const std::string cmd = "cd '" + work.string() + "' && MARDO_BAD_SAMPLES='" + bad + "' timeout -k 5 120 '" +
                            KORVA_MARDO_SAMPLES + "' -startup:alone < answers > console.txt 2>&1";
    const int rc = std::system(cmd.c_str());
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.console = slurp(work / "console.txt");
    r.rows = rows(work, "full", 0.04);
    return r;
  }
};

// The export at the connection within 2 % of its set points.
void expect_on_set_points(const SamplesRun& r, long call, const std::string& what) {
  EXPECT_NEAR(r.p(call), kPSpnt, 0.02 * kPSpnt) << what << " at call " << call;
  EXPECT_NEAR(r.q(call), kQSpnt, 0.02 * std::fabs(kQSpnt)) << what << " at call " << call;
}

// The inputs of the table: the power at the connection, its reactive power,
// the PV group's power and the mode words with every value, their
// neighbours with a few; each with the reason a finite value far within the
// float range is refused (null: the input takes it, as a limit does), a
// value many times its nominal one and one within ten times it. The model
// reads no input 19 or 29: nothing there is logged.
struct InputRow {
  int input;
  bool every_value, read;
  const char* big_why;
  double beyond, within;
  const char* beyond_text;
  // Seconds after the second by which the export is back on its set points:
  // a frequency the input takes above 50.2 Hz is one the plant's droop cuts
  // the export for, holding the cut until 0.5 s after the frequency is back
  // and then ramping the set point back.
  double back_s = 2.0;
};
const char* const kPowerWhy = "beyond 10 times the plant's nominal power (GridService.PwrApNomPoi 96767.000)";
const char* const kVoltageWhy = "beyond 10 times the nominal voltage (Meas.VtgNom 132000.000)";
const char* const kModeWhy = "not a mode word (beyond the range of a 32-bit integer)";
const InputRow kInputs[] = {
    {0, true, true, kModeWhy, 3e9, 4.0, "3000000000"},
    {20, true, true, kPowerWhy, 1e6, 9e5, "1000000"},
    {21, true, true, kPowerWhy, -1e6, -9e5, "-1000000"},
    {25, true, true, kModeWhy, -3e9, 0.0, "-3000000000"},
    {30, true, true, kPowerWhy, 1e6, 9e5, "1000000"},
    {1, false, true, nullptr, 1e6, 9e5, nullptr},
    {19, false, false, nullptr, 1e6, 9e5, nullptr},
    {22, false, true, kVoltageWhy, 1.4e6, 1.3e6, "1400000"},
    {23, false, true, "beyond 10 times the nominal frequency (Meas.FacNom 50)", 600.0, 400.0, "600", 3.0},
    {24, false, true, "not a grid state code (0 or 1)", 2.0, 1.0, "2"},
    {26, false, true, kVoltageWhy, -1.4e6, 1.3e6, "-1400000"},
    {29, false, false, nullptr, 1e6, 9e5, nullptr},
    {31, false, true, kPowerWhy, 1e6, -9e5, "1000000"},
};

// One sample and one second that no meter gives, on each input of the
// table: not a number, an infinity, finite values from 1e36 to the float
// range's end and beyond it, and many times the nominal value, one value
// after the other in one run (value k: one sample at T = 2 + 10k s, one
// second from T + 1 s). Each is held at the input's last usable value with
// a line that names the input, the value and why, and one when it is usable
// again; the export is on its set points 0.96 s after the sample and 2 s
// after the second (a held PV meter marks the PV group's power not valid,
// and the model's chart of that measurement's validity moves the export for
// some 0.6 s). Values the input takes (within ten times the nominal value,
// or on a limit) may move the loops for a while: they are back 2 s after
// the second (3 s after a second of 400 Hz, which the plant's droop cuts
// the export to 0 for). Without the hold a sample of 1e37 to 3.4e38 on the power at
// the connection or the PV group's parked the export at 40.4 MW, the
// reactive power at +0.45 Mvar, and one second of NaN on the mode word took
// the export to 2.5 MW.
TEST(MardoSamples, BadSamplesAreHeldAndTheExportStaysOnItsSetPoints) {
  SamplesFolder d;
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const InputRow& in : kInputs) {
#ifdef KORVA_SANITIZED_RUN
    if (!in.every_value) continue;  // a run takes seconds there: the inputs the issue names
#endif
    struct Value {
      double value;
      const char* text;  // null: taken
      const char* why;   // null: the row's
      bool neighbours;   // tried on the neighbours too
    };
    const Value all[] = {{nan, "nan", "not a finite number", true},
                         {inf, "inf", "not a finite number", false},
                         {-inf, "-inf", "not a finite number", false},
                         {1e36, "1e+36", nullptr, false},
                         {1e37, "1e+37", nullptr, true},
                         {3.4e38, "3.4e+38", nullptr, false},
                         {1e39, "1e+39", "beyond the range of a float", false},
                         {-1e39, "-1e+39", "beyond the range of a float", false},
                         {in.beyond, in.beyond_text, nullptr, true},
                         {in.within, nullptr, nullptr, true}};
    std::vector<Value> values;
    for (const Value& v : all)
      if (in.every_value || v.neighbours) values.push_back(v);
    std::string bad;
    for (std::size_t k = 0; k < values.size(); ++k) {
      char episode[200];
      const double t = 2.0 + 10.0 * static_cast<double>(k);
      std::snprintf(episode, sizeof episode, "%d %.17g %g %g 1;%d %.17g %g %g 1;", in.input, values[k].value, t,
                    t + 0.04, in.input, values[k].value, t + 1.0, t + 2.0);
      bad += episode;
    }
    SCOPED_TRACE(bad);
    const SamplesRun r = d.go(bad);
    ASSERT_EQ(r.status, 0) << r.console;
    ASSERT_EQ(r.rows.size(), 2551u);
    const std::string name = "input " + std::to_string(in.input) + " ";
    std::size_t lines = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
      const Value& v = values[k];
      SCOPED_TRACE(v.value);
      const long call = 50 + 250 * static_cast<long>(k);  // at T
      const char* why = !in.read || v.text == nullptr ? nullptr : v.why != nullptr ? v.why : in.big_why;
      expect_on_set_points(r, call + 50 + std::lround(25.0 * in.back_s), "after the second");
      if (why == nullptr) continue;
      expect_on_set_points(r, call + 24, "after the sample");
      const auto at = [&](long c) {
        char t[32];
        std::snprintf(t, sizeof t, "t = %.3f", 0.04 * static_cast<double>(c));
        return std::string(t);
      };
      const std::string held = name + "value " + v.text + " is " + why + ": held at its last usable value ";
      EXPECT_EQ(count(r.console, at(call) + ": WARNING: " + held), 1u) << r.console;
      EXPECT_EQ(count(r.console, at(call + 1) + ": " + name + "usable again (held since " + at(call) + ")\n"), 1u)
          << r.console;
      EXPECT_EQ(count(r.console, at(call + 25) + ": WARNING: " + held), 1u) << r.console;
      EXPECT_EQ(count(r.console, at(call + 50) + ": " + name + "usable again (held since " + at(call + 25) + ")\n"),
                1u)
          << r.console;
      lines += 4;
    }
    EXPECT_EQ(count(r.console, name), lines) << r.console;
  }
}

// A meter or a mode word that fails for good, from 3 s, is held at its last
// usable value for the rest of the run, with one line: the export stays on
// its set points (with NaN on the mode word it fell to -1.6 MW, the plant's
// losses).
TEST(MardoSamples, AnInputBadForGoodIsHeldForTheRestOfTheRun) {
  SamplesFolder d;
  d.finish_at("6.0");
  const std::vector<const char*> all = {"nan", "-inf", "1e37", "1e39"};
  const struct {
    int input;
    std::vector<const char*> values;
  } rows[] = {
#ifdef KORVA_SANITIZED_RUN
      // A run takes seconds there.
      {0, {"1e37"}}, {20, {"1e37"}}, {30, {"1e37"}},
#else
      {0, all}, {20, all}, {21, all}, {25, all}, {30, all}, {22, {"nan", "1e39"}}, {23, {"nan", "1e39"}},
#endif
  };
  for (const auto& row : rows) {
    const int input = row.input;
    for (const char* value : row.values) {
      const std::string bad = std::to_string(input) + " " + value + " 3 -1 1";
      SCOPED_TRACE(bad);
      const SamplesRun r = d.go(bad);
      ASSERT_EQ(r.status, 0) << r.console;
      expect_on_set_points(r, 150, bad);
      const std::string name = "input " + std::to_string(input) + " ";
      EXPECT_EQ(count(r.console, "t = 3.000: WARNING: " + name + "value "), 1u) << r.console;
      EXPECT_EQ(count(r.console, name + "usable again"), 0u) << r.console;
    }
  }
}

// Every input bad in every other call from 1 s to 9 s: each input logs its
// first three changes (a line going bad and one usable again), then one line
// that its changes are summed up, one summary 10 s later and, after 10 s
// without a bad sample, one that it is usable again; the export is back on
// its set points by 24 s. Logged change by change it gave two lines an input
// and change, thousands in all.
TEST(MardoSamples, AlternatingBadSamplesAreSummedUp) {
  SamplesFolder d;
  d.finish_at("24.0");
  std::string bad;
  for (int k = 0; k <= 82; ++k) bad += std::to_string(k) + " nan 1 9 2;";
  const SamplesRun r = d.go(bad);
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(r.rows.size(), 601u);
  expect_on_set_points(r, 600, "all inputs");
  // Bad in the calls at 1.04, 1.12, ... 8.96 s (100 of them).
  for (int input : {0, 20, 21, 22, 23, 24, 25, 30, 82}) {
    SCOPED_TRACE(input);
    const std::string name = "input " + std::to_string(input) + " ";
    EXPECT_EQ(count(r.console, name), 9u) << r.console;
    for (const char* t : {"1.040", "1.120", "1.200"}) {
      EXPECT_EQ(count(r.console, std::string("t = ") + t + ": WARNING: " + name +
                                     "value nan is not a finite number: held at its last usable value "),
                1u)
          << r.console;
    }
    EXPECT_EQ(count(r.console, "t = 1.280: WARNING: " + name +
                                   "value nan is not a finite number, the 4th time since t = 1.040: held at its last "
                                   "usable value "),
              1u)
        << r.console;
    EXPECT_EQ(count(r.console, "t = 11.280: WARNING: " + name +
                                   "unusable in 97 samples since t = 1.280, turning unusable 97 times (the last value "
                                   "nan is not a finite number): each held at the input's last usable value, usable "
                                   "now\n"),
              1u)
        << r.console;
    EXPECT_EQ(count(r.console, "t = 21.280: " + name + "usable again (in every sample since t = 11.280)\n"), 1u)
        << r.console;
  }
  EXPECT_LT(count(r.console, "input "), 83u * 9u + 10u);
}

}  // namespace
