// A test case that runs the Mardo plant controller from its dynamics code.
//
// Storage of the one controller instance, as the plant-controller module
// keeps it: STORI q holds the sample counter, q + 1 the first-call flag and
// q + 2 on the controller's state buffer of 100,000 words; STORF f to
// f + 47 hold the controller's 48 outputs between its calls. All of it lies in
// the solver's storage, so a snapshot carries it.
//
// The counter starts at the number of steps per controller sample on the
// read-data pass, so the controller runs at once; a run from a snapshot sets
// the first-call flag in its first step, so that the next due call opens the
// log again and reads the initial configuration file. The output code
// writes the 48 held outputs into the output channels 1 to 48.
//
// Built with KORVA_MARDO_SCENARIO (the executable mardo_scenario) the module
// plays a grid-connected plant instead, reading Mardo_Cfg3.txt: PV 600 and
// battery 400, a POI setpoint of 800 that drops to 400 at 20 s, a frequency
// dip to 49.4 Hz for 2 s at 30 s and operating mode 1 from 40 s; the PV and
// battery powers are the controller's own outputs 2 and 0 of its last call,
// their sum the POI power.
//
// Built with KORVA_MARDO_SERVICES (the executable mardo_services) it plays a
// grid-connected battery of 400 under the frequency reserve and the FRT
// detection, reading Mardo_Cfg4.txt: 49.9 Hz from 10 s, a dip of input 22 to
// 150 V for 0.2 s at 20 s, the grid breaker open and a generator of 1000
// from 30 s.
//
// Built with KORVA_MARDO_REACTIVE (the executable mardo_reactive) it plays a
// grid-connected plant on the reactive-power chain, reading Mardo_Cfg5.txt:
// an external reactive setpoint of 100, the POI voltage at 410 V from 10 s,
// operating mode 1 from 20 s and 4 again from 22 s, and the reload of
// Mardo_Cfg6.txt at 30 s; the PV and battery reactive powers are the
// controller's own outputs 3 and 1 of its last call, their sum the POI's.
//
// Built with KORVA_MARDO_SAMPLES (the executable mardo_samples) it plays the
// bundled plant's loop on the bundled configuration (examples/plant/
// Mardo_Cfg1.txt, read as Mardo_Cfg1.txt): two unit groups that follow their
// set points with a lag of 0.1 s within their ratings (group 1 on the PV
// inputs, 24 x 1300 kW and 1020 kvar; group 2 on the battery inputs,
// 18 x 1500 kW and 900 kvar), 1600 kW and 5000 kvar taken between them and
// the connection, set points of 36 MW and -6.75 Mvar there. The environment
// variable MARDO_BAD_SAMPLES lists samples the meters cannot give, each
// "input value from until every" (times in s, until below 0 for the rest of
// the run, every 2 for every other call), separated by ';'. Channels 49 and
// 50 are the export at the connection, kW and kvar.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "run/station.hpp"
#include "storage/case_arrays.hpp"
#include "storage/node_arrays.hpp"
#include "storage/pointers.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;

constexpr int32 kStateWords = 100000;
constexpr int32 kOutputs = 48;
constexpr double kSample = 0.04;
constexpr double kStartTime = 0.1;

int32 g_out_slot = 1;

#if defined(KORVA_MARDO_SERVICES)
constexpr double kCfgFile = 4.0;

void plant_inputs(double t, std::vector<double>& in, double, double) {
  in.assign(100, 0.0);
  const bool gen = t >= 30.0 - 1e-9;
  in[0] = 4;
  in[1] = 2000.0;
  in[2] = 1000.0;
  in[3] = -1000.0;
  in[10] = 50.0;
  in[11] = 1000.0;
  in[22] = (t >= 20.0 - 1e-9 && t < 20.2 - 1e-9) ? 150.0 : 400.0;
  in[23] = t >= 10.0 - 1e-9 ? 49.9 : 50.0;
  in[24] = gen ? 0 : 1;
  in[25] = gen ? 1 : 0;
  in[26] = 400.0;
  in[27] = 400.0;
  in[28] = 400.0;
  in[40] = 400.0;
  in[42] = 400.0;
  in[50] = 0.0;
  in[70] = gen ? 1000.0 : 0.0;
}
#elif defined(KORVA_MARDO_SAMPLES)
constexpr double kCfgFile = 1.0;

struct Group {
  double p_nom, q_nom;
  double p = 0.0, q = 0.0;
  void follow(double p_spnt, double q_spnt) {
    const double a = 1.0 - std::exp(-kSample / 0.1);
    p += a * (std::fmin(std::fmax(p_spnt, 0.0), p_nom) - p);
    q += a * (std::fmin(std::fmax(q_spnt, -q_nom), q_nom) - q);
  }
};
Group g_g1{31200.0, 24480.0}, g_g2{27000.0, 16200.0};
constexpr double kPLoss = 1600.0, kQAbsorb = 5000.0, kVolts = 132000.0;
double p_export() { return g_g1.p + g_g2.p - kPLoss; }
double q_export() { return g_g1.q + g_g2.q - kQAbsorb; }

struct BadSample {
  int input;
  double value, from, until;
  int every;
};

std::vector<BadSample> bad_samples() {
  std::vector<BadSample> list;
  const char* env = std::getenv("MARDO_BAD_SAMPLES");
  for (const char* p = env; p != nullptr && *p != '\0';) {
    char* end = nullptr;
    BadSample b{};
    b.input = static_cast<int>(std::strtol(p, &end, 10));
    b.value = std::strtod(end, &end);
    b.from = std::strtod(end, &end);
    b.until = std::strtod(end, &end);
    b.every = static_cast<int>(std::strtol(end, &end, 10));
    list.push_back(b);
    p = std::strchr(end, ';');
    if (p != nullptr) ++p;
  }
  return list;
}

// The groups follow the set points of the last call for one sample, then
// the meters read the plant.
void plant_inputs(double t, std::vector<double>& in, const double* last) {
  static const std::vector<BadSample> bad = bad_samples();
  static long call = 0;
  if (call > 0) {
    g_g2.follow(last[0], last[1]);
    g_g1.follow(last[2], last[3]);
  }
  in.assign(100, 0.0);
  in[0] = 4;
  in[1] = 96767.0;
  in[2] = 90000.0;
  in[3] = -90000.0;
  in[4] = 35550.0;
  in[5] = -35550.0;
  in[6] = 7200.0;
  in[7] = -6750.0;
  in[8] = 1.0;
  in[9] = kVolts;
  in[10] = 50.0;
  in[11] = 36000.0;
  in[20] = p_export();
  in[21] = q_export();
  in[22] = in[26] = in[27] = in[28] = kVolts;
  in[80] = in[81] = in[82] = kVolts / std::sqrt(3.0);
  in[23] = 50.0;
  in[24] = 1;
  in[30] = g_g1.p;
  in[31] = g_g1.q;
  in[34] = g_g2.p;
  in[35] = g_g2.q;
  const Group* g[2] = {&g_g2, &g_g1};
  for (int k = 0; k < 2; ++k) {
    double* v = &in[40 + 10 * k];
    v[0] = g[k]->p_nom;
    v[1] = g[k]->q_nom;
    v[2] = g[k]->p_nom;
    v[3] = g[k]->q_nom;
    v[4] = g[k]->p;
    v[5] = g[k]->q;
  }
  for (const BadSample& b : bad) {
    const bool on = t >= b.from - 1e-9 && (b.until < 0.0 || t < b.until - 1e-9);
    if (on && (b.every <= 1 || call % b.every == 0)) in[b.input] = b.value;
  }
  ++call;
}
#elif defined(KORVA_MARDO_REACTIVE)
constexpr double kCfgFile = 5.0;

void plant_inputs(double t, std::vector<double>& in, double pvRt, double batRt) {
  in.assign(100, 0.0);
  in[0] = (t >= 20.0 - 1e-9 && t < 22.0 - 1e-9) ? 1 : 4;
  in[1] = 2000.0;
  in[2] = 1000.0;
  in[3] = -1000.0;
  in[4] = 1000.0;
  in[5] = -1000.0;
  in[7] = 100.0;
  in[8] = 1.0;
  in[9] = 400.0;
  in[21] = pvRt + batRt;
  in[22] = t >= 10.0 - 1e-9 ? 410.0 : 400.0;
  in[24] = 1;
  in[26] = 400.0;
  in[27] = 400.0;
  in[28] = 400.0;
  in[31] = pvRt;
  in[55] = pvRt;
  in[35] = batRt;
  in[45] = batRt;
  in[40] = 400.0;
  in[42] = 400.0;
  for (int k : {41, 43, 51, 53, 60}) in[k] = 100.0;
}
#elif defined(KORVA_MARDO_SCENARIO)
constexpr double kCfgFile = 3.0;

void plant_inputs(double t, std::vector<double>& in, double pv, double bat) {
  in.assign(100, 0.0);
  in[0] = t >= 40.0 - 1e-9 ? 1 : 4;
  in[1] = 2000.0;
  in[2] = 1000.0;
  in[3] = -1000.0;
  in[6] = 100.0;
  in[10] = 50.0;
  in[11] = t >= 20.0 - 1e-9 ? 400.0 : 800.0;
  in[20] = pv + bat;
  in[23] = (t >= 30.0 - 1e-9 && t < 32.0 - 1e-9) ? 49.4 : 50.0;
  in[24] = 1;
  in[30] = pv;
  in[54] = pv;
  in[34] = bat;
  in[44] = bat;
  in[40] = 400.0;
  in[42] = 400.0;
  in[50] = 600.0;
}
#else
constexpr double kCfgFile = 1.0;

void plant_inputs(double t, std::vector<double>& in, double, double) {
  in.assign(100, 0.0);
  in[0] = 3;
  in[1] = 1800.0;
  in[2] = 900.0;
  in[3] = -700.0;
  in[6] = 250.0;
  in[7] = 120.0;
  in[9] = 410.0;
  in[20] = 500.0 + 100.0 * std::sin(2.0 * 3.14159265358979323846 * t);
  in[21] = -130.0;
  in[22] = 401.0;
  in[23] = 50.0;
  in[26] = 398.5;
  in[27] = 404.25;
  in[28] = 399.75;
  in[40] = 600.0;
  in[41] = 450.0;
  in[42] = 550.0;
  in[50] = 800.0;
}
#endif

void mardo_dsdyn() {
  const int32 q = g_ptrs.NSTORI;
  g_ptrs.NSTORI += 2 + kStateWords;
  const int32 f = g_ptrs.NSTORF;
  g_ptrs.NSTORF += kOutputs;
  g_out_slot = f;
  RtArray<int32>& I = g_stor.STORI;
  RtArray<f64>& F = g_stor.STORF;
  const int32 n = static_cast<int32>(textio::NINT(kSample / g_run.DELT));
  if (g_run.ReadDataPass) {
    I(q) = n;
    I(q + 1) = 1;
  } else if (g_run.FirstStep) {
    I(q + 1) = 1;
  }
  if (I(q) >= n) {
    static std::vector<double> in;
    double out[kOutputs];
#if defined(KORVA_MARDO_REACTIVE)
    plant_inputs(g_run.TIME, in, F(f + 3), F(f + 1));
#elif defined(KORVA_MARDO_SAMPLES)
    const double last[4] = {F(f), F(f + 1), F(f + 2), F(f + 3)};
    plant_inputs(g_run.TIME, in, last);
#else
    plant_inputs(g_run.TIME, in, F(f + 2), F(f));
#endif
    const double par[6] = {kCfgFile, 0.0, static_cast<double>(I(q + 1)), g_run.TIME, kStartTime, kSample};
    mardo::mrd_Mardo_CInterface(par, in.data(), out, 0, &I(q + 2));
    for (int32 k = 0; k < kOutputs; ++k) F(f + k) = out[k];
    I(q + 1) = 0;
    I(q) = 0;
  }
  I(q) += 1;
}

void mardo_dsout() {
  RtArray<f64>& pgb = g_nodes.PGB;
  if (!pgb.allocated()) return;
  const int32 room = static_cast<int32>(pgb.size());
  for (int32 k = 1; k <= kOutputs && k <= room; ++k) pgb(k) = g_stor.STORF(g_out_slot + k - 1);
#if defined(KORVA_MARDO_SAMPLES)
  if (room >= kOutputs + 2) {
    pgb(kOutputs + 1) = p_export();
    pgb(kOutputs + 2) = q_export();
  }
#endif
}

void nothing() {}

}  // namespace

int main(int argc, char** argv) {
  return korva_start(argc, argv, StationEntries{mardo_dsdyn, mardo_dsout, nothing, nothing});
}
