// The bundled plant (examples/plant) on the test variant of the case
// executable (emtcase_variant: the case's own sources with GridSource's and
// FaultBlock's arguments read from main_values.txt of the run's folder):
// a scratch copy of the case with its configuration files, the grid event
// of a run (a dip, a swell, a phase jump, the frequency profile, or none)
// and its controls, run stand-alone or linked under the fake design
// environment with slider moves (steps of a control in the run).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "case/main_values.hpp"
#include "modules_support.hpp"

namespace korva::casetest {

inline const std::string kPlantAnswers = "0\n0\nplant.map\n1\n1\nplant\n0\n0\n";
inline constexpr int kPlantOutFiles = 41;

// Channels of the bundled case (1-based, in the order of its PGBList).
enum PlantChannel {
  kPspMW = 26,     // the active-power set point at the connection (MW, 90 x c4)
  kQpoi = 52,      // Q(M5), Mvar exported at the connection
  kPM6 = 55,       // P(M6), MW at unit 2's LV terminals
  kPpoi = 56,      // P(M5), MW exported at the connection
  kPM1 = 57,       // P(M1), MW at unit 1's LV terminals
  kIa6 = 58,       // unit 2's LV phase currents a, b, c (kA): 58-60
  kVpll = 61,      // the phase-locked loop's 132 kV voltage (pu)
  kIa1 = 62,       // unit 1's LV phase currents a, b, c (kA): 62-64
  kVM1 = 66,       // unit 1's LV voltage (pu of 630 V)
  kState2 = 314,   // unit group 2's operating status code
  kState1 = 370,   // unit group 1's operating status code
};
inline constexpr double kGriFeed = 97;  // the status code of feed-in
inline constexpr double kGriFrt = 99;   // the status code of a ride-through

// The row of time t (the case prints every 1 ms).
inline std::size_t plant_row(double t) { return static_cast<std::size_t>(std::lround(t * 1000.0)); }

// A control's move by a linked run's slider once the run has ended the
// given step of 50 us.
struct SliderMove {
  long step;
  int control;
  double value;
};

// A copy of the bundled case with its configuration files; GridSource's and
// FaultBlock's arguments (the case's values, changed by the test) go to
// main_values.txt.
struct EventFolder : Scratch {
  explicit EventFolder(const std::string& name) : Scratch(name), run(dir + "/run") {
    const std::string src = std::string(KORVA_PLANT_RUN_DIR);
    std::system(("mkdir -p '" + run + "' && cp " + src + "/*.dta " + src + "/*.txt " + src + "/*.map " + src +
                 "/*.ans '" + run + "/' && cp " + src + "/../*.txt '" + dir + "/'")
                    .c_str());
    std::copy(std::begin(kMainGs), std::end(kMainGs), gs.begin());
    std::copy(std::begin(kMainFb), std::end(kMainFb), fb.begin());
  }
  void finish_at(double t) const {
    std::ostringstream s;
    s << " FINISH_TIME = " << t;
    EXPECT_TRUE(replace_in(run + "/plant.map", " FINISH_TIME = 8.5", s.str()));
  }
  // Control k of the map's section CX, from its shipped value to v.
  void control(int k, const std::string& from, double v) const {
    std::ostringstream line;
    line << " " << k << " " << v << "\n";
    EXPECT_TRUE(replace_in(run + "/plant.map", " " + std::to_string(k) + " " + from + "\n", line.str())) << k;
  }
  // GridSource's and FaultBlock's arguments by their 1-based numbers.
  double& gs_arg(int k) { return gs[static_cast<std::size_t>(k - 1)]; }
  double& fb_arg(int k) { return fb[static_cast<std::size_t>(k - 1)]; }
  void write_values() const {
    std::ofstream out(run + "/main_values.txt");
    char v[32];
    out << "! GridSource's and FaultBlock's arguments of the run\nGridSource";
    for (const double x : gs) out << ' ' << (std::snprintf(v, sizeof v, "%.17g", x), v);
    out << "\nFaultBlock";
    for (const double x : fb) out << ' ' << (std::snprintf(v, sizeof v, "%.17g", x), v);
    out << '\n';
  }
  CaseRun go(const std::string& exe) const {
    write_values();
    return run_case(exe, run, kPlantAnswers, "", "plant", kPlantOutFiles);
  }
  // A linked run to `finish` under the fake design environment that grants
  // the steps up to each slider move, waits until the run has ended that
  // step and moves the slider (so the new value holds from the next step
  // on), then grants the rest; its channels as the .out files hold them.
  CaseRun go_linked(const std::string& exe, double finish, std::initializer_list<SliderMove> moves) const {
    write_values();
    finish_at(finish);
    std::ostringstream s;
    s.precision(17);
    s << "probe\nsend 10 s:plant.map\nsend 13 s:plant\nsend 19\nexpect 2\n";
    long done = 0;
    for (const SliderMove& m : moves) {
      // The first grant also covers the run's first step.
      s << "send 1 i:" << m.step - done + (done == 0 ? 1 : 0) << "\nstep " << m.step << "\nsend 4 i:" << m.control
        << " r:" << m.value << "\nexpect 9\n";
      done = m.step;
    }
    s << "send 1 i:100000000\nstep " << std::lround(finish / 50e-6) << "\nexpect 0\nsend 0\nexpect -999\nsend -999\n";
    return run_under_fake_peer(KORVA_FAKE_PEER, exe, run, s.str(), 300, "plant", kPlantOutFiles);
  }
  std::string run;
  std::array<double, 87> gs{};
  std::array<double, 93> fb{};
};

enum class Kind { kNone, kDip, kSwell, kJump, kFrequency };
struct Event {
  const char* name;
  Kind kind;
  double value;     // dip: the fault's impedance (ohm); swell: the source's voltage (pu); jump: degrees
  double duration;  // dip, swell: s
  double level;     // dip, swell: the 132 kV voltage it gives (pu)
};

// The event in the run's arguments, at time `at`. A dip is FaultBlock's
// event 1 (a three-phase fault to ground, its start, duration and impedance
// at X/R 3); the residual voltage follows from the fault's impedance
// against the grid's 69.3 ohm (132 kV, 251.5 MVA) and the plant's reactive
// current. A swell is GridSource's voltage-profile source (scenario 2)
// stepping from the steady source's voltage to `value` and back in 1 ms; a
// jump its phase-profile source (scenario 4) stepping its phase by `value`
// degrees in 1 ms; the frequency profile its frequency-profile source
// (scenario 1: 50 Hz, from 5 s 51 Hz, from 10 s 51.5 Hz, from 15 s back to
// 50 Hz within 0.5 s). With any of them, and with none, the programmed
// fault is off.
inline void set_event(EventFolder& f, const Event& e, double at) {
  if (e.kind == Kind::kDip) {
    f.fb_arg(71) = 1;  // ENABLE
    f.fb_arg(72) = 1;  // COUNT
    f.fb_arg(73) = at;
    f.fb_arg(74) = e.duration;
    f.fb_arg(75) = 0;  // three-phase to ground
    f.fb_arg(76) = e.value;
    f.fb_arg(77) = 3.0;
    return;
  }
  f.fb_arg(71) = 0;
  const double u0 = f.gs_arg(7);  // the steady source's voltage (pu of 132 kV)
  if (e.kind == Kind::kFrequency) {
    f.gs_arg(11) = 1;
  } else if (e.kind == Kind::kSwell) {
    f.gs_arg(11) = 2;  // the voltage-profile source
    f.gs_arg(38) = 1;  // its profile
    f.gs_arg(58) = 1;  // in per unit of 132 kV
    f.gs_arg(59) = 0;  // no offset
    const double x[6] = {0.0, at, at + 0.001, at + e.duration, at + e.duration + 0.001, 100.0};
    const double y[6] = {u0, u0, e.value, e.value, u0, u0};
    const int xk[6] = {48, 49, 50, 51, 52, 53}, yk[6] = {37, 39, 40, 41, 42, 43};
    for (int i = 0; i < 6; ++i) f.gs_arg(xk[i]) = x[i], f.gs_arg(yk[i]) = y[i];
    f.gs_arg(60) = 6;
  } else if (e.kind == Kind::kJump) {
    f.gs_arg(11) = 4;  // the phase-jump source, at the steady source's voltage
    f.gs_arg(67) = 1;  // its profile
    const double x[4] = {0.0, at, at + 0.001, 100.0}, y[4] = {0.0, 0.0, e.value, e.value};
    const int xk[4] = {77, 78, 79, 80}, yk[4] = {66, 68, 69, 70};
    for (int i = 0; i < 4; ++i) f.gs_arg(xk[i]) = x[i], f.gs_arg(yk[i]) = y[i];
    f.gs_arg(87) = 4;
  }
}

// The changes of a unit's status code from time t0 on.
inline int state_changes(const CaseRun& r, int channel, double t0) {
  int n = 0;
  const std::size_t c = static_cast<std::size_t>(channel);
  for (std::size_t k = std::max<std::size_t>(plant_row(t0), 1); k < r.rows.size(); ++k)
    n += r.rows[k][c] != r.rows[k - 1][c] ? 1 : 0;
  return n;
}

}  // namespace korva::casetest
