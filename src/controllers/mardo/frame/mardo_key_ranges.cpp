// The ranges of the configuration keys whose control functions give one: a
// sign (gains, the PI band, thresholds, rate limits, time constants and
// delays), a share in percent, the ride-through band about 100 %, the
// longest time the step counters reach, the modes a key selects from, the
// length of a delay line, and the band pairs whose lower value must stay
// below the upper.
#include <cstring>
#include <string_view>

#include "controllers/mardo/frame/mardo_keys.hpp"
#include "controllers/mardo/frame/mardo_param_index.hpp"

namespace korva::mardo {

namespace {

// The parameter name of a key: after the group's point, without an index.
std::string_view paramName(std::string_view key) {
  const std::size_t dot = key.find('.');
  if (dot != std::string_view::npos) key.remove_prefix(dot + 1);
  const std::size_t br = key.find('[');
  if (br != std::string_view::npos) key = key.substr(0, br);
  return key;
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Integer keys with a closed range: the modes a key selects from and the
// delay counts, at most the length of their delay line.
struct IntRange {
  const char* name;  // a whole key, or ".Name" for that parameter of every group
  std::int32_t lo, hi;
};
constexpr IntRange kIntRanges[] = {
    {"GridService.PoiPwrAtCtrlMode", 0, 4},
    {"FrtDetection.RefMode", 0, 1},
    {"FrtDetection.ThrsldMode", 0, 1},
    {".SysStateMode", 0, 5},
    {".SpntDelaySamples", 0, 100},     // the PI controller's setpoint line
    {".SpntDelaySmpInertia", 0, 10},   // the inertia's setpoint history
    {"FrtDetection.PreFrtSamples", 0, 20},  // the pre-fault histories
    {"GridService.FrqPoiDelaySamples", 0, 100},
};

// Float keys that are gains, the PI controllers' band, a voltage band limit
// or a step, overshoot or reset threshold (a percentage of a nominal power
// that a difference is compared with): none is negative. A negative pilot
// gain would switch the pilot part off and still delay the setpoint.
constexpr const char* kNonNegativeFloats[] = {"CtrlKp",           "CtrlKi",           "IntGain",
                                              "PropGain",         "PiCtrlLimPc",      "VtgLoLimPc",
                                              "VtgUpLimPc",       "PilotControlGain", "StepResetThrsldPc",
                                              "OvershootResetPc", "PwrAtResetThrsldPc"};

// Rate limits (a change per second, or per second and percent): a negative
// one turns its limiter's band upside down. The PV ramp-rate control's own
// rise and fall rates are not among them: there a value of 0 or below means
// no limit.
bool isRateLimit(std::string_view key, std::string_view name) {
  if (key.rfind("PvRrc.", 0) == 0) return false;
  return name.find("RateMax") != std::string_view::npos || name.find("GraMax") != std::string_view::npos ||
         endsWith(name, "RiseRate") || endsWith(name, "FallRate") || endsWith(name, "RampRate");
}

// Float keys that are a share in percent of a whole.
struct FloatRange {
  const char* key;
  float lo, hi;
  const char* text;
};
constexpr FloatRange kFloatRanges[] = {
    {"Dispatch.PvBatSpntSplitPc", 0.0f, 100.0f, "outside 0 to 100"},  // the PV group's share
};

// Times, time constants and delays in seconds (or steps): none is negative.
bool isTime(std::string_view name) {
  return endsWith(name, "Tm") || endsWith(name, "Delay") || name == "BlackStrTimeout";
}

// The longest time in seconds that a step counter reaches (4294967295 steps
// at 25 a second, where the counters stop): a longer delay or timeout never
// elapses.
constexpr double kLongestTime = 171798691.0;
const char* const kTooLong = "longer than the step counters reach (171798691 s)";

std::string rangeText(std::int32_t lo, std::int32_t hi) {
  return "outside " + std::to_string(lo) + " to " + std::to_string(hi);
}

}  // namespace

const MardoKeyPair g_mardo_key_pairs[kMardoKeyPairCount] = {
    {"FrtDetection.VtgLoLimPc", "FrtDetection.VtgUpLimPc", kP_FrtDetection_VtgLoLimPc, kP_FrtDetection_VtgUpLimPc,
     true},
    {"Ffr.FrqDbLo", "Ffr.FrqDbHi", kP_Ffr_FrqDbLo, kP_Ffr_FrqDbHi, false},
    {"Prl.FrqDbLo", "Prl.FrqDbHi", kP_Prl_FrqDbLo, kP_Prl_FrqDbHi, false},
    {"FrqCtrl.FrqMinWar", "FrqCtrl.FrqMaxWar", kP_FrqCtrl_FrqMinWar, kP_FrqCtrl_FrqMaxWar, true},
    {"VtgCtrl.VtgMinWar", "VtgCtrl.VtgMaxWar", kP_VtgCtrl_VtgMinWar, kP_VtgCtrl_VtgMaxWar, true},
    {"GridVtgCtrl.VtgMinWar", "GridVtgCtrl.VtgMaxWar", kP_GridVtgCtrl_VtgMinWar, kP_GridVtgCtrl_VtgMaxWar, true},
    {"SocCtrl.SocLimLoPc", "SocCtrl.SocLimHiPc", kP_SocCtrl_SocLimLoPc, kP_SocCtrl_SocLimHiPc, true},
    {"SocMgmt.SocLimLoPc", "SocMgmt.SocLimHiPc", kP_SocMgmt_SocLimLoPc, kP_SocMgmt_SocLimHiPc, true},
    {"Sync.FrqSyncMin", "Sync.FrqSyncMax", kP_Sync_FrqSyncMin, kP_Sync_FrqSyncMax, true},
    {"Sync.VtgSyncMin", "Sync.VtgSyncMax", kP_Sync_VtgSyncMin, kP_Sync_VtgSyncMax, true},
};

bool mrd_PairHolds(const MardoKeyPair& p, float lo, float hi) { return p.strict ? lo < hi : lo <= hi; }

std::string mrd_KeyRangeFault(const MardoKeyEntry& e, double value) {
  const std::string_view key = e.key;
  const std::string_view name = paramName(key);
  if (e.type == MardoKeyType::Int) {
    for (const IntRange& r : kIntRanges) {
      const bool match = r.name[0] == '.' ? name == std::string_view(r.name + 1) : key == r.name;
      if (match && (value < r.lo || value > r.hi)) return rangeText(r.lo, r.hi);
    }
    if (isTime(name) && value < 0) return "negative";
    if (isTime(name) && value > kLongestTime) return kTooLong;
    return {};
  }
  if (e.type != MardoKeyType::Float) return {};
  for (const FloatRange& r : kFloatRanges)
    if (key == r.key && !(value >= r.lo && value <= r.hi)) return r.text;
  if (isTime(name) && value > kLongestTime) return kTooLong;
  // The ride-through band lies about the voltage it is relative to (the
  // nominal voltage, or the filtered one): its lower limit below 100 %, its
  // upper limit above. A band on one side of it holds the plant in a
  // ride-through for as long as the voltage is sound.
  if (key == "FrtDetection.VtgLoLimPc" && value >= 100.0)
    return "not below 100 % (the band's lower limit lies below the voltage it is relative to)";
  if (key == "FrtDetection.VtgUpLimPc" && value >= 0.0 && !(value > 100.0))
    return "not above 100 % (the band's upper limit lies above the voltage it is relative to)";
  if (!(value < 0.0)) return {};
  for (const char* n : kNonNegativeFloats)
    if (name == n) return "negative";
  if (isTime(name) || isRateLimit(key, name)) return "negative";
  return {};
}

}  // namespace korva::mardo
