// The instance wrapper of the Mardo controller: instance selection, the log,
// the one-time set-up, the configuration reads and reload schedule, the input
// mapping, the model step, the warm-up and the output record.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

#include <unistd.h>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "controllers/mardo/frame/mardo_param_index.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"
#include "textio/textio.hpp"

namespace korva::mardo {

namespace {

constexpr int kMaxInstances = 100;

// Instance ids in the order of first use (0 = free slot) and one heap block
// per used slot, each its own allocation so that none moves.
std::array<std::uint32_t, kMaxInstances> MardoInstanceKeys{};
std::array<std::unique_ptr<MardoInstanceBlock>, kMaxInstances> MardoInstanceArray;

// This process's open log files; handle h >= 2 stands for entry h - 2.
// g_log_names holds each one's file name.
std::vector<std::FILE*> g_log_files;
std::vector<std::string> g_log_names;

// A number that tells this process's log handles from those of a block
// restored from another process's storage.
std::uint32_t processEpoch() {
  static const std::uint32_t epoch = [] {
    std::uint32_t e = static_cast<std::uint32_t>(::getpid()) * 2654435761u ^
                      static_cast<std::uint32_t>(std::time(nullptr));
    return e == 0 ? 1u : e;
  }();
  return epoch;
}

std::FILE* logStream(std::int32_t h) {
  if (h < 2) return nullptr;
  const std::size_t k = static_cast<std::size_t>(h - 2);
  return k < g_log_files.size() ? g_log_files[k] : nullptr;
}

// The block's log handle as usable in this process.
std::int32_t blockLog(const MardoInstanceBlock* b) {
  if (b->Log >= 2 && (b->LogEpoch != processEpoch() || logStream(b->Log) == nullptr)) return kLogStdout;
  return b->Log == kLogNone ? kLogStdout : b->Log;
}

void closeBlockLog(MardoInstanceBlock* b) {
  if (b->Log < 2 || b->LogEpoch != processEpoch()) return;
  const std::size_t k = static_cast<std::size_t>(b->Log - 2);
  if (k < g_log_files.size() && g_log_files[k] != nullptr) {
    std::fclose(g_log_files[k]);
    g_log_files[k] = nullptr;
    g_log_names[k].clear();
  }
  b->Log = kLogNone;
}

std::int32_t registerLog(std::FILE* f, const std::string& name) {
  for (std::size_t k = 0; k < g_log_files.size(); ++k) {
    if (g_log_files[k] == nullptr) {
      g_log_files[k] = f;
      g_log_names[k] = name;
      return static_cast<std::int32_t>(k + 2);
    }
  }
  g_log_files.push_back(f);
  g_log_names.push_back(name);
  return static_cast<std::int32_t>(g_log_files.size() + 1);
}

// Local date and time in the C library's asctime form, always in English.
std::string asctimeText(const std::tm& t) {
  static constexpr const char* kDay[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMon[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDay[(t.tm_wday % 7 + 7) % 7],
                kMon[(t.tm_mon % 12 + 12) % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
  return buf;
}

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

void openLog(MardoInstanceBlock* b, const MardoWrapPar* par, std::uint32_t id) {
  std::string name;
  if (par->LogToFile != 0) {
    const std::tm t = localNow();
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &t);
    name = par->LogDir + "/Mardo_Log_" + std::to_string(id) + "_" + stamp + ".log";
  }
  // A second opening within the same second names the file that is open:
  // the log goes on in it instead of truncating it.
  const bool same = !name.empty() && b->Log >= 2 && b->LogEpoch == processEpoch() && logStream(b->Log) != nullptr &&
                    g_log_names[static_cast<std::size_t>(b->Log - 2)] == name;
  if (!same) {
    closeBlockLog(b);
    b->Log = kLogStdout;
  }
  if (!name.empty() && !same) {
    std::FILE* f = std::fopen(name.c_str(), "w");
    if (f == nullptr) {
      textio::error_write("Mardo controller: cannot open the log file " + name + "; logging to standard output\n");
    } else {
      b->Log = registerLog(f, name);
      b->LogEpoch = processEpoch();
    }
  }
  MardoLogFile = b->Log;
  b->InitialReadRequest = 1;
}

void writeBanner(std::uint32_t id) {
  mrd_LogWrite("******************************\n");
  mrd_LogWrite("*         P e l r a          *\n");
  mrd_LogWrite("*            2023            *\n");
  char v[64];
  std::snprintf(v, sizeof v, "*   Version: %02i.%02i.%02i.%s.%02i   *\n", 2, 19, 6, "R", 1);
  mrd_LogWrite(v);
  mrd_LogWrite(id != 0 ? "*   Internal state buffer    *\n" : "*   External state buffer    *\n");
  mrd_LogWrite("******************************\n");
  mrd_LogWrite("Last Change: R19 release\n");
  mrd_LogWrite("Pelra ID: " + std::to_string(id) + "\n");
  mrd_LogWrite("Time: " + asctimeText(localNow()));
}

// Copies of the eleven settings that the entry's start-up hold overrides.
void saveStartupHold(MardoInstanceBlock* b) {
  static constexpr int kHold[11] = {
      kP_SpntRamp_PwrAtRateMax,       kP_SpntRamp_PwrRtRateMax,       kP_SpntRamp_BatPwrAtFallRateMax,
      kP_SpntRamp_BatPwrAtRiseRateMax, kP_SpntRamp_PwrRtFallRateMax,  kP_SpntRamp_PwrRtRiseRateMax,
      kP_SpntRamp_PvPwrAtFallRateMax, kP_SpntRamp_PvPwrAtRiseRateMax, kP_SpntRamp_PwrAtSpntFilterTm,
      kP_SpntRamp_PwrRtSpntFilterTm,  kP_FrtDetection_FilterTm};
  for (int j = 0; j < 11; ++j) b->MardoStartupHold[j] = b->Parameters.rec[kHold[j]].value;
}

void readConfiguration(MardoInstanceBlock* b, MardoWrapPar* par, double time) {
  if (b->InitialReadRequest) {
    b->InitialReadRequest = 0;
    mrd_LogWrite("t = " + mrd_FormatF3(time) + ": Reading initial config file\n");
  }
  if (par->AddCfgRequest) {
    par->AddCfgRequest = 0;
    mrd_LogWrite("t = " + mrd_FormatF3(time) + ": Reading additional config file\n");
  }
  std::string path;
  if (par->CfgFileNo == 0 || par->CfgFileNo == 999) {
    mrd_LogWrite("Opening Default_Mardo.txt\n");
    path = par->CfgDir + "Default_Mardo.txt";
  } else {
    path = par->CfgDir + "/Mardo_Cfg" + std::to_string(par->CfgFileNo) + ".txt";
    mrd_LogWrite("Opening " + path + "\n");
  }
  std::string saved;
  bool haveSaved = false;
  if (const char* cur = std::setlocale(LC_NUMERIC, nullptr); cur != nullptr) {
    saved = cur;
    haveSaved = true;
  } else {
    mrd_LogWrite("Attention: Problem with SETLOCALE function.\n");
  }
  std::setlocale(LC_NUMERIC, "C");
  mrd_Mardo_ReadCfgFile(path, b);
  if (haveSaved) std::setlocale(LC_NUMERIC, saved.c_str());
  saveStartupHold(b);
}

float f32(double v) { return static_cast<float>(v); }
void setF(MardoSignalRecord& r, float v) { r.set_f(v); }
void setValidF(MardoSignalRecord& r, float v) {
  r.status = kStatusValid;
  r.set_f(v);
}

// A code word as the model takes it: rounded, halves upwards, its low 32
// bits.
std::int32_t roundWord(double x) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(mrd_RoundToLong(x))); }

void mapInputs(MardoInstanceBlock* b, const MardoWrapIn* in) {
  MardoSignals& S = b->Signals;
  const bool genPresent = roundWord(in->In25) == 1;
  S.PlantOpMode.set_i(roundWord(in->In0));
  S.CtrlStartPhase.set_i(in->StartWord);
  const float batNom = f32(in->Bat[0]);
  for (MardoSignalRecord* r : {&S.BatPwrAtNom, &S.BatPwrAtNomGf, &S.BatPwrAtNomB, &S.BatPwrAtNomC, &S.BatPwrAtNomRes,
                               &S.BatPwrAtNomSrl, &S.BatPwrAtNomPrl})
    setF(*r, batNom);
  setF(S.BatPwrRtNom, f32(in->Bat[1]));
  setF(S.BatPwrRtNomVtg, f32(in->Bat[1]));
  setF(S.BatPwrAtChrAvail, f32(in->Bat[2]));
  setF(S.BatPwrAtDisAvail, f32(in->Bat[2]));
  setF(S.BatEgyChrAvail, 1e9f);
  setF(S.BatEgyDisAvail, 1e9f);
  const float hybNom = f32(in->Hyb[0]);
  setF(S.HybPwrAtChrAvail, hybNom);
  setF(S.HybPwrAtDisAvail, hybNom);
  setF(S.HybPwrAtNom, hybNom);
  const float pvNom = f32(in->Pv[0] + in->Hyb[0]);
  setF(S.PvPwrAtNom, pvNom);
  setF(S.PvPwrRtNom, f32(in->Pv[1] + in->Hyb[1]));
  S.InvAvailA.set_i(in->InvAvail[0]);
  S.InvAvailB.set_i(in->InvAvail[1]);
  S.InvAvailC.set_i(in->InvAvail[2]);
  if (pvNom > 1.0f) S.PvPresent.set_i(1);
  if (hybNom > 1.0f) S.HybPresent.set_i(1);
  if (batNom > 1.0f) S.BatPresent.set_i(1);
  setF(S.PvPwrAtAvail, f32(in->Pv[2] + in->Hyb[2]));
  setF(S.BatPwrRtAvailPos, f32(in->Bat[3]));
  setF(S.BatPwrRtAvailNeg, f32(in->Bat[3]));
  setF(S.PvPwrRtAvail, f32(in->Pv[3] + in->Hyb[3]));
  setF(S.PoiVtg, f32(in->In22));
  setF(S.PoiVtgA, f32(in->In26));
  setF(S.PoiVtgB, f32(in->In27));
  setF(S.PoiVtgC, f32(in->In28));
  setF(S.PoiVtgPhAvg, f32((in->In80 + in->In81 + in->In82) / 3.0));
  setF(S.PoiVtgPh1, f32(in->In80));
  setF(S.PoiVtgPh2, f32(in->In81));
  setF(S.PoiVtgPh3, f32(in->In82));
  setF(S.PoiFrq, f32(in->In23));
  setF(S.PoiPwrAt, f32(in->In20));
  setF(S.PoiPwrRt, f32(in->In21));
  setF(S.BatSocPc, 50.0f);
  setF(S.BatSocPcB, 50.0f);
  setF(S.BatSocPcC, 50.0f);
  S.GridStateIn.set_i(roundWord(in->In24));
  if (genPresent) {
    S.GenPresent.set_i(1);
    S.GenPresentB.set_i(1);
    setF(S.GenPwrAtNom, f32(in->Gen[0]));
    setF(S.GenPwrAtMeas, f32(in->Gen[4]));
    setF(S.GenPwrRtMeas, f32(in->Gen[5]));
  }
  setF(S.PvPwrAtMeas, f32(in->In30));
  setF(S.PvPwrAtMeasApr, f32(in->In30));
  const float pvInv = f32(in->Pv[4]) + f32(in->Hyb[4]);
  setF(S.PvPwrAtInv, pvInv);
  setF(S.HybPwrAtInv, f32(in->Hyb[4]));
  setF(S.PvPwrApMeas, f32(std::sqrt(in->In30 * in->In30 + in->In31 * in->In31)));
  setF(S.PvPwrRtMeas, f32(in->In31));
  setF(S.PvPwrRtInv, f32(in->Pv[5]) + f32(in->Hyb[5]));
  S.ExtEnaA.set_i(1);
  setF(S.PvPwrAtPc, pvNom > 0.0f ? pvInv / pvNom * 100.0f : 0.0f);
  setF(S.HybPwrAtPc, hybNom > 0.0f ? f32(in->Hyb[4]) / hybNom * 100.0f : 0.0f);
  // PV production estimate.
  {
    float est = S.PvPwrAtMeas.f();
    float lim = est;
    if (hybNom > 0.0f) {
      const double P = in->Hyb[4], A = in->Hyb[6], B = in->Hyb[7];
      const double Ssum = A + B;
      double X;
      const float R = hybNom / pvNom * S.PvPwrAtAvailEst.f();
      if (P > 0.0) {
        if (Ssum == 0.0) {
          X = A;
        } else {
          X = P * A / Ssum;
          if (X > A) X = A;
        }
        est = f32(X);
        const float L = est > -1e6f ? est : -1e6f;
        lim = R > L ? L : R;
      } else {
        if (Ssum > 0.0) {
          X = P * A / Ssum;
          if (A > X) X = A;
        } else {
          X = A;
        }
        est = f32(X);
        const double L = est > -1e6f ? est : -1e6f;
        lim = static_cast<double>(R) > L ? f32(L) : R;
      }
      est += f32(in->Pv[4]);
      lim += f32(in->Pv[4]);
    }
    setF(S.PvPwrAtEst, est);
    setF(S.PvPwrAtEstLim, lim);
  }
  setF(S.BatPwrAtMeas, f32(in->In34));
  setF(S.BatPwrAtInv, f32(in->Bat[4]));
  setF(S.BatPwrApMeas, f32(std::sqrt(in->In34 * in->In34 + in->In35 * in->In35)));
  setF(S.BatPwrRtMeas, f32(in->In35));
  setF(S.BatPwrRtInv, f32(in->Bat[5]));
  setF(S.LoadPwrAt, -f32(in->In20 - in->Gen[4] - in->In30 - in->In34));
  setF(S.LoadPwrRt, -f32(in->In21 - in->Gen[5] - in->In31 - in->In35));
  setValidF(S.PwrAtSpntExt, f32(in->In6));
  setValidF(S.PwrRtSpntExt, f32(in->In7));
  setValidF(S.CosPhiSpntExt, f32(in->In8));
  setValidF(S.CosPhiSpntExtB, f32(in->In8));
  setValidF(S.VtgSpntExt, f32(in->In9));
  setValidF(S.FrqSpntExt, f32(in->In10));
  setF(S.PoiPwrApLim, f32(in->In1));
  setF(S.PoiPwrAtLimUp, f32(in->In2));
  S.PwrAtSpntAuxB.status = kStatusInactive;
  setValidF(S.PoiPwrAtSpntExt, f32(in->In11));
  setF(S.PoiPwrAtLimLo, f32(in->In3));
  setValidF(S.PoiPwrRtLimUp, f32(in->In4));
  setValidF(S.PoiPwrRtLimLo, f32(in->In5));
  S.PwrAtSpntAuxC.status = kStatusInactive;
  S.PwrRtSpntAuxD.status = kStatusInactive;
  // The power meters' records are not valid while their input is held at
  // its last usable value (a record never held keeps status 0, valid).
  const auto held = [&](int n) { return b->InputHeld[n] != 0; };
  const auto mark = [](MardoSignalRecord& r, bool bad) { r.status = bad ? kStatusInactive : kStatusValid; };
  mark(S.PoiPwrAt, held(20));
  mark(S.PoiPwrRt, held(21));
  mark(S.PvPwrAtMeas, held(30));
  mark(S.PvPwrAtMeasApr, held(30));
  mark(S.PvPwrRtMeas, held(31));
  mark(S.PvPwrApMeas, held(30) || held(31));
  mark(S.BatPwrAtMeas, held(34));
  mark(S.BatPwrRtMeas, held(35));
  mark(S.BatPwrApMeas, held(34) || held(35));
  mark(S.LoadPwrAt, held(20) || held(30) || held(34) || held(74));
  mark(S.LoadPwrRt, held(21) || held(31) || held(35) || held(75));
  if (genPresent) {
    mark(S.GenPwrAtMeas, held(74));
    mark(S.GenPwrRtMeas, held(75));
  }
  // No input carries the synchronisation voltages: marked not valid, so that
  // the island manager checks the POI voltages.
  S.IslInB.status = kStatusInactive;
  b->Parameters.Fixed326.set_i(1);
  b->Parameters.Fixed1923.set_i(1);
}

// The inputs the model reads, each with its number and its field.
template <typename F>
void forEachInput(MardoWrapIn& in, F f) {
  const struct {
    int number;
    double MardoWrapIn::*field;
  } single[] = {{0, &MardoWrapIn::In0},   {1, &MardoWrapIn::In1},   {2, &MardoWrapIn::In2},   {3, &MardoWrapIn::In3},
                {4, &MardoWrapIn::In4},   {5, &MardoWrapIn::In5},   {6, &MardoWrapIn::In6},   {7, &MardoWrapIn::In7},
                {8, &MardoWrapIn::In8},   {9, &MardoWrapIn::In9},   {10, &MardoWrapIn::In10}, {11, &MardoWrapIn::In11},
                {20, &MardoWrapIn::In20}, {21, &MardoWrapIn::In21}, {22, &MardoWrapIn::In22}, {23, &MardoWrapIn::In23},
                {24, &MardoWrapIn::In24}, {25, &MardoWrapIn::In25}, {26, &MardoWrapIn::In26}, {27, &MardoWrapIn::In27},
                {28, &MardoWrapIn::In28}, {30, &MardoWrapIn::In30}, {31, &MardoWrapIn::In31}, {34, &MardoWrapIn::In34},
                {35, &MardoWrapIn::In35}, {80, &MardoWrapIn::In80}, {81, &MardoWrapIn::In81}, {82, &MardoWrapIn::In82}};
  for (const auto& u : single) f(u.number, in.*u.field);
  for (int j = 0; j < 6; ++j) f(40 + j, in.Bat[j]);
  for (int j = 0; j < 6; ++j) f(50 + j, in.Pv[j]);
  for (int j = 0; j < 8; ++j) f(60 + j, in.Hyb[j]);
  for (int j = 0; j < 6; ++j) f(70 + j, in.Gen[j]);
}

// A measurement more than this many times its nominal value is no
// measurement: no meter of the plant gives it, and taken it would drive the
// loops' integrators and filters to the ends of the float range, where they
// stay.
constexpr int kNominalTimes = 10;

// What a sample of an input cannot be: the bounds by meaning of the call,
// from the nominal values in the configuration in force (a nominal value
// that is not positive gives no bound).
struct InputBounds {
  double power;          // the largest of the plant's nominal powers at the connection
  const char* powerKey;  // the key that gives it
  double voltage;        // Meas.VtgNom
  double frequency;      // Meas.FacNom
};

InputBounds inputBounds(const MardoParameters& p) {
  InputBounds q{0.0, "", 0.0, 0.0};
  const struct {
    int index;
    const char* key;
  } nominal[] = {{kP_GridService_PwrAtNomPoi, "GridService.PwrAtNomPoi"},
                 {kP_GridService_PwrRtNomPoi, "GridService.PwrRtNomPoi"},
                 {kP_GridService_PwrApNomPoi, "GridService.PwrApNomPoi"}};
  for (const auto& k : nominal) {
    const double v = p.rec[k.index].f();
    if (v > q.power) {
      q.power = v;
      q.powerKey = k.key;
    }
  }
  q.voltage = std::isfinite(p.rec[kP_Meas_VtgNom].f()) ? std::fmax(p.rec[kP_Meas_VtgNom].f(), 0.0) : 0.0;
  q.frequency = std::fmax(p.rec[kP_Meas_FacNom].i(), 0);
  if (!std::isfinite(q.power)) q.power = 0.0;
  return q;
}

// Why a sample of input n cannot be used.
enum class Unusable : std::uint8_t {
  No,
  NotFinite,      // not a finite number
  BeyondFloat,    // beyond the range of a float: the model works in floats, where it would be an infinity
  NotGridCode,    // the grid state word: not one of its codes 0 (not connected) and 1 (connected)
  NotModeWord,    // a mode word beyond the range of the 32-bit word it is rounded to
  BeyondPower,    // a measured power beyond kNominalTimes the plant's nominal power
  BeyondVoltage,  // a measured voltage beyond kNominalTimes Meas.VtgNom
  BeyondFrequency  // a measured frequency beyond kNominalTimes Meas.FacNom
};

// The measured powers (at the connection, of the PV and battery feeders and
// as the inverters and generators report them), voltages and frequency.
bool isPowerInput(int n) {
  return n == 20 || n == 21 || n == 30 || n == 31 || n == 34 || n == 35 || (n >= 40 && n <= 75);
}
bool isVoltageInput(int n) { return n == 22 || (n >= 26 && n <= 28) || n >= 80; }

Unusable unusable(int n, double v, const InputBounds& q) {
  if (!std::isfinite(v)) return Unusable::NotFinite;
  const double a = std::fabs(v);
  if (a > static_cast<double>(std::numeric_limits<float>::max())) return Unusable::BeyondFloat;
  if (n == 24 && v != 0.0 && v != 1.0) return Unusable::NotGridCode;
  if ((n == 0 || n == 25) && !(v >= -2147483648.5 && v < 2147483647.5)) return Unusable::NotModeWord;
  if (q.power > 0.0 && isPowerInput(n) && a > kNominalTimes * q.power) return Unusable::BeyondPower;
  if (q.voltage > 0.0 && isVoltageInput(n) && a > kNominalTimes * q.voltage) return Unusable::BeyondVoltage;
  if (q.frequency > 0.0 && n == 23 && a > kNominalTimes * q.frequency) return Unusable::BeyondFrequency;
  return Unusable::No;
}

// A sample value as the log gives it: the fewest digits that read back (a
// whole number below 1e15 in all its digits).
std::string sampleText(double v) {
  if (std::isnan(v)) return "nan";
  char buf[64];
  if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

std::string whyText(Unusable why, const InputBounds& q) {
  const std::string times = "beyond " + std::to_string(kNominalTimes) + " times ";
  switch (why) {
    case Unusable::No: break;
    case Unusable::NotFinite: return "not a finite number";
    case Unusable::BeyondFloat: return "beyond the range of a float";
    case Unusable::NotGridCode: return "not a grid state code (0 or 1)";
    case Unusable::NotModeWord: return "not a mode word (beyond the range of a 32-bit integer)";
    case Unusable::BeyondPower:
      return times + "the plant's nominal power (" + std::string(q.powerKey) + " " + mrd_FormatF3(q.power) + ")";
    case Unusable::BeyondVoltage: return times + "the nominal voltage (Meas.VtgNom " + mrd_FormatF3(q.voltage) + ")";
    case Unusable::BeyondFrequency:
      return times + "the nominal frequency (Meas.FacNom " + std::to_string(static_cast<int>(q.frequency)) + ")";
  }
  return {};
}

// Seconds between two warnings about inputs that stay held, and the window
// within which an input's changes are logged one by one.
constexpr double kHeldWarnInterval = 10.0;

// Times an input may turn unusable within that window with a line each (and
// one when it is usable again); from the next its changes are summed up in
// one line a window.
constexpr std::uint8_t kLoggedOnsets = 3;

// The summary of an input whose changes are summed up, at the end of each
// window: its unusable samples and the times it turned unusable, or, after a
// window without one, that it is usable again (it is then logged change by
// change again).
void sumUpInput(MardoInstanceBlock* b, int n, double t, const InputBounds& q) {
  const std::string head = "t = " + mrd_FormatF3(t) + ": ";
  const std::string since = mrd_FormatF3(b->InputWindowSince[n].get());
  if (b->InputSummedSamples[n] == 0) {
    mrd_LogWrite(head + "input " + std::to_string(n) + " usable again (in every sample since t = " + since + ")\n");
    b->InputSummed[n] = 0;
    b->InputWindowOnsets[n] = 0;
  } else {
    const double last = b->InputLastBad[n].get();
    mrd_LogWrite(head + "WARNING: input " + std::to_string(n) + " unusable in " +
                 std::to_string(b->InputSummedSamples[n]) + " samples since t = " + since + ", turning unusable " +
                 std::to_string(b->InputSummedOnsets[n]) + " times (the last value " + sampleText(last) + " is " +
                 whyText(unusable(n, last, q), q) + "): each held at the input's last usable value, " +
                 (b->InputHeld[n] != 0 ? "held now\n" : "usable now\n"));
  }
  b->InputSummedSamples[n] = 0;
  b->InputSummedOnsets[n] = 0;
  b->InputWindowSince[n].set(t);
}

// Replaces each unusable sample of the call by its input's last usable
// value and logs when an input starts to be held, every 10 s while inputs
// stay held, and when each comes back; an input that turns unusable more
// than kLoggedOnsets times in 10 s is summed up once every 10 s instead.
// False (and nothing replaced) when an unusable input has had no usable
// value yet: the model cannot step then.
bool holdUnusableInputs(MardoInstanceBlock* b, MardoWrapIn& in) {
  const InputBounds q = inputBounds(b->Parameters);
  bool stepOk = true;
  int firstBad = -1;
  double firstValue = 0.0;
  Unusable firstWhy = Unusable::No;
  forEachInput(in, [&](int n, double& v) {
    const Unusable why = unusable(n, v, q);
    if (why != Unusable::No && b->InputSeen[n] == 0 && stepOk) {
      stepOk = false;
      firstBad = n;
      firstValue = v;
      firstWhy = why;
    }
  });
  if (!stepOk) {
    if (b->BadSampleRun == 0) {
      mrd_LogWrite("t = " + mrd_FormatF3(in.Time) + ": WARNING: input " + std::to_string(firstBad) + " value " +
                   sampleText(firstValue) + " is " + whyText(firstWhy, q) +
                   " and has had no usable value yet: the model does not step, its outputs hold\n");
    }
    b->BadSampleRun = 1;
    return false;
  }
  if (b->BadSampleRun != 0) {
    mrd_LogWrite("t = " + mrd_FormatF3(in.Time) + ": inputs usable again: the model steps\n");
    b->BadSampleRun = 0;
  }
  const double t = in.Time;
  const double lastWarn = b->HeldWarnTime.get();
  const bool due = !(t < lastWarn + kHeldWarnInterval) || t < lastWarn;
  bool onset = false, stillHeld = false;
  forEachInput(in, [&](int n, double& v) {
    const Unusable why = unusable(n, v, q);
    const bool summed = b->InputSummed[n] != 0;
    if (why == Unusable::No) {
      if (b->InputHeld[n] != 0) {
        if (!summed) {
          mrd_LogWrite("t = " + mrd_FormatF3(t) + ": input " + std::to_string(n) + " usable again (held since t = " +
                       mrd_FormatF3(b->InputHeldSince[n].get()) + ")\n");
        }
        b->InputHeld[n] = 0;
      }
      b->InputSeen[n] = 1;
      b->InputLast[n].set(v);
    } else {
      const double last = b->InputLast[n].get();
      if (b->InputHeld[n] == 0) {
        b->InputHeld[n] = 1;
        b->InputHeldSince[n].set(t);
        if (summed) {
          ++b->InputSummedOnsets[n];
        } else {
          const double since = b->InputWindowSince[n].get();
          if (b->InputWindowOnsets[n] == 0 || !(t < since + kHeldWarnInterval) || t < since) {
            b->InputWindowSince[n].set(t);
            b->InputWindowOnsets[n] = 0;
          }
          if (b->InputWindowOnsets[n] < kLoggedOnsets) {
            ++b->InputWindowOnsets[n];
            mrd_LogWrite("t = " + mrd_FormatF3(t) + ": WARNING: input " + std::to_string(n) + " value " +
                         sampleText(v) + " is " + whyText(why, q) + ": held at its last usable value " +
                         sampleText(last) + ", the loops closed on it hold\n");
            onset = true;
          } else {
            mrd_LogWrite("t = " + mrd_FormatF3(t) + ": WARNING: input " + std::to_string(n) + " value " +
                         sampleText(v) + " is " + whyText(why, q) + ", the " + std::to_string(kLoggedOnsets + 1) +
                         "th time since t = " + mrd_FormatF3(since) + ": held at its last usable value " +
                         sampleText(last) + "; its changes are summed up every 10 s\n");
            b->InputSummed[n] = 1;
            b->InputSummedOnsets[n] = 1;
            b->InputSummedSamples[n] = 0;
            b->InputWindowSince[n].set(t);
          }
        }
      } else if (!summed) {
        stillHeld = true;
      }
      if (b->InputSummed[n] != 0) {
        ++b->InputSummedSamples[n];
        b->InputLastBad[n].set(v);
      }
      v = last;
    }
    if (summed) {
      const double since = b->InputWindowSince[n].get();
      if (!(t < since + kHeldWarnInterval) || t < since) sumUpInput(b, n, t, q);
    }
  });
  if (stillHeld && due && !onset) {
    forEachInput(in, [&](int n, double&) {
      if (b->InputHeld[n] == 0 || b->InputSummed[n] != 0 || b->InputHeldSince[n].get() == t) return;
      mrd_LogWrite("t = " + mrd_FormatF3(t) + ": WARNING: input " + std::to_string(n) +
                   " still held at its last usable value " + sampleText(b->InputLast[n].get()) + " since t = " +
                   mrd_FormatF3(b->InputHeldSince[n].get()) + "\n");
    });
  }
  if (onset || (stillHeld && due)) b->HeldWarnTime.set(t);
  return true;
}

// Samples for which a set point must stand beyond the plant's range before
// the log says so (0.2 s at 25 samples a second): a dip's first sample,
// before the ride-through flag rises, says nothing.
constexpr std::uint8_t kRangeSamples = 5;

// One set point's report: said once when it has stood beyond the range for
// kRangeSamples samples, and once when it is back within.
void sayRange(MardoInstanceBlock* b, int k, bool beyond, bool within, const std::string& enter,
              const std::string& leave) {
  if (b->RangeSaid[k] == 0) {
    b->RangeCount[k] = beyond ? static_cast<std::uint8_t>(std::min(b->RangeCount[k] + 1, 255)) : 0;
    if (b->RangeCount[k] >= kRangeSamples) {
      mrd_LogWrite(enter);
      b->RangeSaid[k] = 1;
    }
  } else if (within) {
    mrd_LogWrite(leave);
    b->RangeSaid[k] = 0;
    b->RangeCount[k] = 0;
  }
}

// Says in the log when a set point at the connection lies beyond what the
// plant's settings let it give, and when it is back within: the reactive-power
// set point cut by its limits (power factor, external limits, nominal
// reactive power, voltage-dependent and apparent-power limits), and the
// active-power set point above what the PV group gives at its top and the
// battery's set point, held at its request, add up to. Looked at in grid
// operation outside the start phase and a ride-through (whose dip moves the
// limits and the PV group's power for a while).
void sayRangeLimits(MardoInstanceBlock* b, double t) {
  const MardoWork& w = b->Work;
  const MardoSignals& S = b->Signals;
  const MardoParameters& P = b->Parameters;
  const bool looked = w.Step.PlantState.i() == 3 && w.Step.Frt.i() == 0 && S.PlantOpMode.i() == kOpNormal &&
                      static_cast<std::int16_t>(S.CtrlStartPhase.i()) != kStartPhase;
  if (!looked) return;
  const std::string at = "t = " + mrd_FormatF3(t) + ": ";
  // Reactive power: the part of the requested sum the limits cut off.
  const float nq = std::fabs(P.f(kP_GridService_PwrRtNomPoi));
  const float req = w.PwrRtSpnt.Requested, got = w.PwrRtSpnt.Bounded;
  const float cut = std::isfinite(req - got) ? std::fabs(req - got) : 0.0f;
  sayRange(b, 0, cut > 0.005f * nq, !(cut > 0.0025f * nq),
           at + "WARNING: reactive-power set point " + mrd_FormatF3(req) +
               " at the connection beyond the plant's limits: held at " + mrd_FormatF3(got) + "\n",
           at + "reactive-power set point " + mrd_FormatF3(req) + " at the connection within the plant's limits again\n");
  // Active power: what the PV group (at its top) and the battery's set point
  // leave of the set point at the connection.
  const float pn = std::fabs(P.f(kP_GridService_PwrAtNomPoi));
  const float pvTop = std::fmin(S.PvPwrAtNom.f(), S.PvPwrAtAvail.f());
  const float pv = S.PvPwrAtMeas.f();
  const float shortBy = w.PvPwrAtSpnt.BatUpPrev - w.PvPwrAtSpnt.BatSpnt;
  const bool atTop = pvTop > 0.0f && pv >= 0.95f * pvTop;
  const bool beyond = atTop && shortBy > 0.005f * pn;
  const bool within = !(pv >= 0.9f * pvTop) || !(shortBy > 0.0025f * pn);
  // The log names the set point asked for (input 11), not the set point on
  // its way there through the set-point ramp; what the groups give is the
  // ramp's set point less what they fall short of it.
  const float asked = S.PoiPwrAtSpntExt.f();
  const float poi = w.PvPwrAtSpnt.PoiUpPrev;
  sayRange(b, 1, beyond, within,
           at + "WARNING: active-power set point " + mrd_FormatF3(asked) +
               " at the connection beyond the plant's range: the groups give at most " +
               mrd_FormatF3(poi - shortBy) + "\n",
           at + "active-power set point " + mrd_FormatF3(asked) + " at the connection within the plant's range again\n");
}

// num / base in float; a base of exactly 0 gives 0 instead of inf or NaN.
double perUnit(float num, float base) { return base == 0.0f ? 0.0 : static_cast<double>(num / base); }
// num / base when base > 1.0, else 0.
double perUnitAbove1(float num, float base) {
  return static_cast<double>(base) > 1.0 ? static_cast<double>(num / base) : 0.0;
}

void fillOutputs(const MardoInstanceBlock* b, MardoWrapOut* o) {
  const MardoOutputs& m = b->Outputs;
  const MardoSignals& S = b->Signals;
  const MardoParameters& P = b->Parameters;
  const MardoSignalRecord* bd = m.Bundle.rec;
  auto rec = [&](int k) { return m.Rec[k].f(); };
  const float pAt = P.f(kP_GridService_PwrAtNomPoi);
  const float pRt = P.f(kP_GridService_PwrRtNomPoi);
  const float pAp = P.f(kP_GridService_PwrApNomPoi);
  const float vNom = P.f(kP_Meas_VtgNom);
  o->d(1) = rec(4) + rec(7);
  o->d(2) = rec(5) + rec(9);
  o->d(3) = rec(2);
  o->d(4) = rec(3);
  o->Uns[0] = m.Rec[11].u();
  o->Uns[1] = m.Rec[12].u();
  o->d(5) = rec(8);
  o->d(6) = rec(15);
  o->d(7) = rec(16);
  o->d(8) = rec(18);
  o->d(9) = 0.0;
  o->d(10) = rec(19);
  o->d(11) = perUnit(S.PoiPwrAtLimUp.f(), pAt);
  o->d(12) = perUnit(S.PoiPwrAtLimLo.f(), pAt);
  o->d(13) = perUnit(S.PoiPwrApLim.f(), pAp);
  o->d(14) = perUnit(bd[20].f(), pAt);
  o->d(15) = perUnit(bd[21].f(), pAt);
  o->d(16) = perUnit(bd[23].f(), pAt);
  o->d(17) = perUnit(bd[2].f(), pAt);
  o->d(18) = perUnitAbove1(rec(4) + rec(7), S.BatPwrAtNom.f());
  o->d(19) = perUnitAbove1(rec(2), S.PvPwrAtNom.f());
  o->d(20) = static_cast<double>(bd[8].u());
  o->d(21) = static_cast<double>(bd[18].u());
  o->d(22) = bd[10].f();
  o->d(23) = perUnit(S.PwrRtSpntExt.f(), pRt);
  o->d(24) = perUnit(bd[29].f(), pRt);
  o->d(25) = perUnitAbove1(rec(5) + rec(9), S.BatPwrRtNom.f());
  o->d(26) = perUnitAbove1(rec(3), S.PvPwrRtNom.f());
  o->d(27) = static_cast<double>(bd[28].u());
  o->d(28) = static_cast<double>(bd[13].u());
  o->d(29) = static_cast<double>(P.f(kP_FrtDetection_VtgLoLimPc) / 100.0f);
  o->d(30) = static_cast<double>(P.f(kP_FrtDetection_VtgUpLimPc) / 100.0f);
  {
    const float v0 = S.PoiVtg.f(), va = S.PoiVtgA.f(), vb = S.PoiVtgB.f(), vc = S.PoiVtgC.f();
    float mn = va > v0 ? v0 : va;
    if (!(vb > mn)) mn = vb;
    if (!(vc > mn)) mn = vc;
    float mx = va < v0 ? v0 : va;
    if (!(vb < mx)) mx = vb;
    if (!(vc < mx)) mx = vc;
    o->d(31) = perUnit(mn, vNom);
    o->d(32) = perUnit(mx, vNom);
  }
  o->d(33) = perUnit(S.VtgSpntExt.f(), vNom);
  o->d(34) = perUnitAbove1(rec(7), S.BatPwrAtNomGf.f());
  o->d(35) = perUnitAbove1(rec(9), S.BatPwrRtNom.f());
  o->d(36) = static_cast<double>(rec(8) / 100.0f);
  o->d(37) = perUnit(S.PoiPwrAt.f(), pAt);
  o->d(38) = perUnit(S.PoiPwrRt.f(), pRt);
}

}  // namespace

void mrd_LogWrite(std::string_view text) {
  if (std::FILE* f = logStream(MardoLogFile)) {
    std::fwrite(text.data(), 1, text.size(), f);
  } else {
    textio::console_write(text);
  }
}

void mrd_LogFlush() {
  if (std::FILE* f = logStream(MardoLogFile)) {
    std::fflush(f);
  } else {
    textio::console_flush();
  }
}

std::string mrd_FormatF3(double v) {
  char buf[400];
  std::string s;
  if (std::isnan(v)) {
    s = std::signbit(v) ? "-nan" : "nan";
  } else if (std::isinf(v)) {
    s = v < 0 ? "-inf" : "inf";
  } else {
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    s.assign(buf, r.ptr);
  }
  if (s.size() < 4) s.insert(0, 4 - s.size(), ' ');
  return s;
}

std::string mrd_FormatInt(long long v) { return std::to_string(v); }

int mrd_HeapInstanceCount() {
  int n = 0;
  for (std::uint32_t k : MardoInstanceKeys) n += k != 0 ? 1 : 0;
  return n;
}

void mrd_Mardo_SetModel(MardoInstanceBlock*) {}

void mrd_Mardo_WarmUp(MardoInstanceBlock* block) {
  const MardoModelRecord model = mrd_ModelRecord(block);
  for (int j = 0; j < 30001; ++j) Mardo_step(&model, &block->Outputs);
  block->WarmUpDone = 1;
}

void mrd_Mardo_Terminate() {
  for (int k = 0; k < kMaxInstances; ++k) {
    if (MardoInstanceArray[k]) closeBlockLog(MardoInstanceArray[k].get());
    MardoInstanceArray[k].reset();
    MardoInstanceKeys[k] = 0;
  }
}

MardoInstanceBlock* mrd_Mardo_Wrapper(const MardoWrapIn* in, MardoWrapOut* out, MardoWrapPar* par, std::uint32_t id,
                                      std::int32_t mode, MardoInstanceBlock* buffer) {
  MardoSampleTime = par->SampleTime;
  MardoInstanceBlock* b = nullptr;
  if (id == 0) {
    b = buffer;
  } else {
    for (int k = 0; k < kMaxInstances && b == nullptr; ++k) {
      if (MardoInstanceKeys[k] == id) {
        b = MardoInstanceArray[k].get();
      } else if (MardoInstanceKeys[k] == 0) {
        MardoInstanceArray[k] = std::make_unique<MardoInstanceBlock>();
        std::memset(static_cast<void*>(MardoInstanceArray[k].get()), 0, sizeof(MardoInstanceBlock));
        MardoInstanceKeys[k] = id;
        b = MardoInstanceArray[k].get();
      }
    }
    if (b == nullptr) {
      textio::error_write("Mardo controller: instance " + std::to_string(id) + " refused: the table holds " +
                          std::to_string(kMaxInstances) + " instances\n");
      return nullptr;
    }
  }
  if (mode == 2) {
    mrd_LogFlush();
    return b;
  }
  if (b->Initialised) MardoLogFile = blockLog(b);
  if (par->OpenLog != 0) openLog(b, par, id);
  if (!b->Initialised) {
    b->Initialised = 1;
    if (b->Log == kLogNone) b->Log = kLogStdout;
    MardoLogFile = blockLog(b);
    writeBanner(id);
    for (int j = 0; j < 5; ++j) {
      b->ReloadTime[j].set(1e9);
      b->ReloadFile[j] = 0;
      b->ReloadDone[j] = 0;
    }
    const MardoModelRecord model = mrd_ModelRecord(b);
    Mardo_initialize(&model, &b->Outputs);
    b->Parameters = mrd_MardoParamDefaults();
    mrd_LogWrite("Init done\n");
    mrd_Mardo_SetDefaults(b);
    // Saved here too, so that a block whose first call reads no file gets
    // its defaults back when the start-up hold ends (not zeros).
    saveStartupHold(b);
    mrd_LogWrite("Set Defaults done\n");
    mrd_LogWrite("Model: Pelra-20\n");
    mrd_Mardo_SetModel(b);
    mrd_LogWrite("Set Model done\n");
  } else {
    MardoLogFile = blockLog(b);
  }
  if (par->OpenLog != 0) Mardo_checkRestored(&b->Work);
  for (int j = 0; j < 5; ++j) {
    if (in->Time >= b->ReloadTime[j].get() && b->ReloadDone[j] == 0) {
      b->ReloadDone[j] = 1;
      par->AddCfgRequest = 1;
      par->CfgFileNo = b->ReloadFile[j];
    }
  }
  if (b->InitialReadRequest || par->AddCfgRequest) readConfiguration(b, par, in->Time);
  if (mode == 0) {
    mrd_LogFlush();
    return b;
  }
  // A sample that is not a usable number would enter the loops'
  // integrators, filters and latches and stay there: each such input is
  // held at its last usable value (the records of a held meter marked not
  // valid, so the loops closed on it hold), and the rest of the model runs.
  MardoWrapIn usable = *in;
  if (!holdUnusableInputs(b, usable)) {
    fillOutputs(b, out);
    mrd_LogFlush();
    return b;
  }
  mapInputs(b, &usable);
  MardoParamPtr = &b->Parameters;
  MardoSignalsPtr = &b->Signals;
  const MardoModelRecord model = mrd_ModelRecord(b);
  Mardo_step(&model, &b->Outputs);
  sayRangeLimits(b, in->Time);
  if (b->CallCounter == static_cast<std::uint32_t>(par->WarmUpCall)) {
    mrd_Mardo_WarmUp(b);
    b->Signals.PlantOpMode.set_i(4);
    mrd_Mardo_WarmUp(b);
  }
  ++b->CallCounter;
  fillOutputs(b, out);
  mrd_LogFlush();
  return b;
}

}  // namespace korva::mardo
