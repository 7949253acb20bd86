// The QTX configuration file reader.
#include "controllers/qtx/qtx_config.hpp"
#include "controllers/qtx/parameter_sets/qtx_enums.hpp"

#include <locale.h>
#include <stdlib.h>
#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "controllers/qtx/qtx_log.hpp"
#include "controllers/qtx/qtx_rating_sets.hpp"
#include "controllers/qtx/task3/task3.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

// ------------------------------------------------------------- numbers ---
bool is_digit(char c) { return c >= '0' && c <= '9'; }

locale_t c_locale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

// ------------------------------------------------------- symbol tables ---
struct QtxName {
  const char* text;
  int32_t value;
  const char* logged;  // the echo's text, null for the name itself
};
struct QtxNameList {
  const QtxName* names;
  int count;
};

constexpr QtxName kOnOff[] = {{"SWITCH_STT_ENABLE", SWITCH_STT_ENABLE, nullptr}, {"SWITCH_STT_DISABLE", SWITCH_STT_DISABLE, nullptr}};
// WCtlLoHz_DrgIndMod stores 1 and 0 into a 16-bit flag, not the SWITCH_STT codes.
constexpr QtxName kOnOff10[] = {{"SWITCH_STT_ENABLE", 1, nullptr}, {"SWITCH_STT_DISABLE", 0, nullptr}};
constexpr QtxName kInvCtlMod[] = {
    {"INVCTLMOD_GRIFEED_MPP", 1, nullptr}, {"INVCTLMOD_GRIFEED_DCLVOLCNST", 2, nullptr},
    {"INVCTLMOD_GRIFEED_DCSRC", 4, nullptr}, {"INVCTLMOD_CTL", 5, nullptr},
    {"INVCTLMOD_VLOOP", 6, nullptr}, {"INVCTLMOD_CWG", 7, nullptr},
    {"INVCTLMOD_CWGMPP", 8, nullptr}, {"INVCTLMOD_FRTTEST", 11, nullptr},
    {"INVCTLMOD_RLC", 12, nullptr}, {"INVCTLMOD_BAT", 13, nullptr}};
constexpr QtxName kVArExlSptRefMod[] = {{"VAREXLSPTREFMOD_VARRTG", 0, nullptr}, {"VAREXLSPTREFMOD_VARTG", 4, nullptr}};
constexpr QtxName kQoDMod[] = {{"1", 1, nullptr}};
constexpr QtxName kSvmMod[] = {{"SVM_MODE_STD", SVM_MODE_STD, nullptr},
                               {"SVM_MODE_U0N", SVM_MODE_U0N, nullptr},
                               {"SVM_MODE_U7N", SVM_MODE_U7N, nullptr},
                               {"SVM_MODE_UXN", SVM_MODE_UXN, "SVM_MODE_U0N"},
                               {"SVM_MODE_AUTO_U0N", SVM_MODE_AUTO_U0N, nullptr},
                               {"SVM_MODE_AUTO_U7N", SVM_MODE_AUTO_U7N, nullptr},
                               {"SVM_MODE_AUTO_UXN", SVM_MODE_AUTO_UXN, "SVM_MODE_AUTO_U0N"}};
constexpr QtxName kVArOpMod[] = {{"VAR_MOD_NONE", VAR_MOD_NONE, nullptr}, {"VAR_MOD_CNST", VAR_MOD_CNST, nullptr},
                                 {"VAR_MOD_PF_CNST", VAR_MOD_PF_CNST, nullptr}};
constexpr QtxName kFrtMod[] = {{"SPT_FRT_MOD_DISABLE", SPT_FRT_MOD_DISABLE, nullptr}, {"SPT_FRT_MOD_FULL", SPT_FRT_MOD_FULL, nullptr},
                               {"SPT_FRT_MOD_PARTIAL", SPT_FRT_MOD_PARTIAL, nullptr}, {"SPT_FRT_MOD_AMPDCNST", SPT_FRT_MOD_AMPDCNST, nullptr},
                               {"SPT_FRT_MOD_LOAMP", SPT_FRT_MOD_LOAMP, nullptr},   {"SPT_FRT_MOD_AMPDMAX", SPT_FRT_MOD_AMPDMAX, nullptr}};
constexpr QtxName kFrtVolFilMod[] = {{"FRTVOLFILMOD_PT1", FRTVOLFILMOD_PT1, nullptr}, {"FRTVOLFILMOD_VOLRTG", FRTVOLFILMOD_VOLRTG, nullptr}};
constexpr QtxName kGriMngInvVArMod[] = {{"GRIMNG_INVVARMOD_OFF", GRIMNG_INVVARMOD_OFF, nullptr},
                                        {"GRIMNG_INVVARMOD_VARCTLVOL", GRIMNG_INVVARMOD_VARCTLVOL, nullptr},
                                        {"GRIMNG_INVVARMOD_VARCTLVOLPI", GRIMNG_INVVARMOD_VARCTLVOLPI, nullptr},
                                        {"GRIMNG_INVVARMOD_PFCTLW", GRIMNG_INVVARMOD_PFCTLW, nullptr}};
constexpr QtxName kVolNomSptMod[] = {{"VOLNOMSPTMOD_VOLNOMSPT", VOLNOMSPTMOD_VOLNOMSPT, nullptr},
                                     {"VOLNOMSPTMOD_INVMS_VOLPSNOM", VOLNOMSPTMOD_INVMS_VOLPSNOM, nullptr},
                                     {"VOLNOMSPTMOD_INVMS_VOLPSNOM_INITMEAS", VOLNOMSPTMOD_INVMS_VOLPSNOM_INITMEAS, nullptr}};
constexpr QtxName kVADrtPriMod[] = {{"VADRTPRIMOD_VAR", VADRTPRIMOD_VAR, nullptr}, {"VADRTPRIMOD_W", VADRTPRIMOD_W, nullptr}};
constexpr QtxName kWCtlHzRefMod[] = {{"WCTLHZREFMOD_W", WCTLHZREFMOD_W, nullptr}, {"WCTLHZREFMOD_WNOM", WCTLHZREFMOD_WNOM, nullptr},
                                     {"WCTLHZREFMOD_VANOM", WCTLHZREFMOD_VANOM, nullptr}};
constexpr QtxName kWCtlHzCfgMod[] = {{"WCTLHZCONFIGMOD_HZGRA", WCTLHZCONFIGMOD_HZGRA, nullptr}, {"WCTLHZCONFIGMOD_W", WCTLHZCONFIGMOD_W, nullptr}};
constexpr QtxName kWCtlVolWRefMod[] = {{"WCTLVOL_WREFMOD_WNOM", WCTLVOL_WREFMOD_WNOM, nullptr}, {"WCTLVOL_WREFMOD_W", WCTLVOL_WREFMOD_W, nullptr},
                                       {"WCTLVOL_WREFMOD_WSNPTMAX", WCTLVOL_WREFMOD_WSNPTMAX, nullptr}};
constexpr QtxName kWCtlHzLoHiWRefMod[] = {{"WCTLHZLOHI_WREFMOD_WNOM", WCTLHZLOHI_WREFMOD_WNOM, nullptr},
                                          {"WCTLHZLOHI_WREFMOD_W", WCTLHZLOHI_WREFMOD_W, nullptr},
                                          {"WCTLHZLOHI_WREFMOD_WSNPTMAX", WCTLHZLOHI_WREFMOD_WSNPTMAX, nullptr}};
constexpr QtxName kNspMod[] = {{"NSP_MOD_DSA", 0, nullptr}, {"NSP_MOD_B6", 1, nullptr}};
constexpr QtxName kInertiaTheta[] = {{"GRIFORM_ACCTL_INERTIAMOD_INVERTER", 1, nullptr},
                                     {"GRIFORM_ACCTL_INERTIAMOD_PLANT", 2, nullptr},
                                     {"1", 1, "1-GRIFORM_ACCTL_INERTIAMOD_INVERTER"},
                                     {"2", 2, "2-GRIFORM_ACCTL_INERTIAMOD_PLANT"}};
constexpr QtxName kInertiaVol[] = {{"GRIFORM_ACCTL_INERTIAMOD_INVERTER", 1, nullptr},
                                   {"GRIFORM_ACCTL_INERTIAMOD_PLANT", 2, nullptr},
                                   {"1", 1, "GRIFORM_ACCTL_INERTIAMOD_INVERTER"},
                                   {"2", 2, "GRIFORM_ACCTL_INERTIAMOD_PLANT"}};
constexpr QtxName kHarmCtlMod[] = {{"GRIFORM_ACCTL_HARMCTLMOD_CURRENT", 0, nullptr},
                                   {"GRIFORM_ACCTL_HARMCTLMOD_VOLTAGE", 1, nullptr}};

template <int N>
constexpr QtxNameList list(const QtxName (&a)[N]) {
  return {a, N};
}

QtxNameList names_of(QtxSym s) {
  switch (s) {
    case QtxSym::OnOff: return list(kOnOff);
    case QtxSym::OnOff10: return list(kOnOff10);
    case QtxSym::InvCtlMod: return list(kInvCtlMod);
    case QtxSym::VArExlSptRefMod: return list(kVArExlSptRefMod);
    case QtxSym::QoDMod: return list(kQoDMod);
    case QtxSym::SvmMod: return list(kSvmMod);
    case QtxSym::VArOpMod: return list(kVArOpMod);
    case QtxSym::FrtMod: return list(kFrtMod);
    case QtxSym::FrtVolFilMod: return list(kFrtVolFilMod);
    case QtxSym::GriMngInvVArMod: return list(kGriMngInvVArMod);
    case QtxSym::VolNomSptMod: return list(kVolNomSptMod);
    case QtxSym::VADrtPriMod: return list(kVADrtPriMod);
    case QtxSym::WCtlHzRefMod: return list(kWCtlHzRefMod);
    case QtxSym::WCtlHzCfgMod: return list(kWCtlHzCfgMod);
    case QtxSym::WCtlVolWRefMod: return list(kWCtlVolWRefMod);
    case QtxSym::WCtlHzLoHiWRefMod: return list(kWCtlHzLoHiWRefMod);
    case QtxSym::NspMod: return list(kNspMod);
    case QtxSym::InertiaTheta: return list(kInertiaTheta);
    case QtxSym::InertiaVol: return list(kInertiaVol);
    case QtxSym::HarmCtlMod: return list(kHarmCtlMod);
    case QtxSym::None: break;
  }
  return {nullptr, 0};
}

// ---------------------------------------------------------- the reader ---
struct Reader {
  QtxInstanceBlock* b = nullptr;
  QtxLogSink log;
  int line = 0;
  bool ratings_logged = false;
  float own_vol_rtg = 0.0f;  // the rated voltage in force before the file's first line
  // The rated frequency the frequency limits are judged against: the one
  // the file ends on (its last HzRtg line that is taken), else the one in
  // force before it, so that a legal file is taken whatever its line order.
  float judge_hz = 0.0f;
  std::set<std::string, std::less<>> file_keys;  // the keys the file's lines name
};

void out_of_range(Reader& r, const char* key) {
  QTX_LogPrintf(r.log, "Value of %s out of range, line %d: not stored\n", key, r.line);
}

const char* colon(QtxEcho e) { return e == QtxEcho::TwoBlanks ? ":  " : ": "; }

int digits_of(QtxKeyCode c) {
  switch (c) {
    case QtxKeyCode::F2: return 2;
    case QtxKeyCode::F3: return 3;
    case QtxKeyCode::F4: return 4;
    default: return 5;
  }
}

// The text of a stored float for its echo: the key's fixed format
// ("%4.2f" .. "%4.5f") when that text reads back as the stored value, else
// the shortest exponent form that does ("6.4e-05" where "%4.4f" would show
// 0.0001, "1e-30" where it would show 0.0000), so that the log always
// documents the value in force.
const char* float_text(char* buf, std::size_t n, int digits, float v) {
  std::snprintf(buf, n, "%4.*f", digits, static_cast<double>(v));
  double back = 0.0;
  if (QTX_ReadReal(buf, &back) && static_cast<float>(back) == v) return buf;
  for (int p = 1; p <= 9; ++p) {
    std::snprintf(buf, n, "%.*g", p, static_cast<double>(v));
    if (QTX_ReadReal(buf, &back) && static_cast<float>(back) == v) break;
  }
  return buf;
}

// A value text that spells a number that is not finite: "nan" or "inf"
// (any case, with or without a sign), as a program that prints such a
// number writes it. The file's number grammar has no such words, so it
// would read them as 0.
bool non_finite_text(const char* text) {
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  return strncasecmp(p, "nan", 3) == 0 || strncasecmp(p, "inf", 3) == 0;
}

// Reads float text; false (and a warning naming the key and the text) when
// it is not a finite number or does not fit a float, and the field keeps
// its value.
bool read_float(Reader& r, const char* key, const char* text, float* f) {
  if (non_finite_text(text)) {
    QTX_LogPrintf(r.log, "WARNING: %s value %s is not a finite number: not stored\n", key, text);
    return false;
  }
  double d;
  if (!QTX_ReadReal(text, &d) || std::isinf(static_cast<float>(d))) {
    QTX_LogPrintf(r.log, "WARNING: %s value %s is beyond the range of a float: not stored\n", key, text);
    return false;
  }
  *f = static_cast<float>(d);
  return true;
}

// The text is a number to its end (not only at its start).
bool wholly_number(const char* text) {
  double d = 0.0;
  const char* end = text;
  QTX_ReadReal(text, &d, &end);
  return *end == '\0';
}

// A rating or rated value must be positive: else a warning names the key
// and the text, and the field keeps its value.
bool positive(Reader& r, const char* key, const char* text, float v) {
  if (v > 0.0f) return true;
  QTX_LogPrintf(r.log, "WARNING: %s value %s is not %s: not stored\n", key, text,
                wholly_number(text) ? "positive" : "a number");
  return false;
}

// --------------------------------------------------- physical ranges ---
// A setting can be a finite number and still no value the hardware or the
// controller can have: a negative inductance, a gain of 1e30, a rated
// voltage of 6 V. Such a value is refused with a warning naming the key and
// the text, and the field keeps the value in force.

bool ends_with(const char* s, const char* tail) {
  const std::size_t n = std::strlen(s), m = std::strlen(tail);
  return n >= m && std::strcmp(s + n - m, tail) == 0;
}
bool starts_with(const char* s, const char* head) { return std::strncmp(s, head, std::strlen(head)) == 0; }

// The span of one column of the model rating sets (0 WRtg, 1 VArRtg,
// 2 VARtg, 3 AmpRtg, 4 VolRtg).
struct Span {
  float lo, hi;
};
Span rating_span(int col) {
  Span sp{kQtxRatingRows[0].v[col], kQtxRatingRows[0].v[col]};
  for (const QtxRatingRow& row : kQtxRatingRows) {
    sp.lo = std::min(sp.lo, row.v[col]);
    sp.hi = std::max(sp.hi, row.v[col]);
  }
  return sp;
}

// The rated frequency lies within the span of the parameter sets' 50 and
// 60 Hz, with a fifth of margin either side; a power or current rating is
// at least a hundredth of the smallest set's (a rating may only be lowered
// from the set's, which bounds it above).
constexpr float kRatedMargin = 0.2f;
constexpr float kRatingFloor = 0.01f;

// The filter's inductance and resistances, the support inductance, the
// phase-locked loops' settling times and damping ratios: positive.
bool positive_key(const char* k) {
  static const char* const kKeys[] = {"Hw_SfInduc", "Hw_SfRis", "Hw_SfRisLoAmp", "InducSpt"};
  for (const char* n : kKeys)
    if (std::strcmp(k, n) == 0) return true;
  return ends_with(k, "SetTm") || ends_with(k, "DmpRto");
}
// Controller gains, k-factors and gradients: not negative (unless the
// value in force is negative: the model then works with a sign of its own).
bool gain_key(const char* k) {
  static const char* const kTails[] = {"kp", "ki", "ke", "Kp", "Ki", "Kd", "Ke", "Kdmp", "Gain", "KeSec2", "KeSec3"};
  for (const char* t : kTails)
    if (ends_with(k, t)) return true;
  return false;
}
bool gradient_key(const char* k) {
  if (starts_with(k, "Frt_") && std::strstr(k, "Gra") != nullptr) return true;  // the k-factors of ride-through
  static const char* const kKeys[] = {"WGra", "WGraStr", "WGraRecon", "VArGra", "AmpGra", "DcAmpSptGra", "WSptMaxMinGra"};
  for (const char* n : kKeys)
    if (std::strcmp(k, n) == 0) return true;
  return ends_with(k, "GraPos") || ends_with(k, "GraNeg");
}
// Times (filter time constants, delays): not negative; 0 is no filter or
// no delay.
bool time_key(const char* k) { return ends_with(k, "Tm") || std::strstr(k, "FilTm") != nullptr; }

// Largest magnitude of a controller gain.
constexpr float kGainMax = 1e6f;

// The filter inductance of the rating sets' hardware groups lies between
// 48 uH (group A) and 93.89 uH (group D; the finishing step's values lie
// between): a choke a tenth of the smallest or ten times the largest is no
// filter of this converter (at ten times the largest the filter alone drops
// some three times the rated voltage at the rated current).
constexpr float kSfInducMin = 48e-6f / 10.0f;
constexpr float kSfInducMax = 93.89e-6f * 10.0f;
// The filter resistance of the rating sets and the finishing step lies
// from 1 mohm (group B with the switch word's values) to 4.694 mohm (group
// D); the path the current controller models may add to it (the bundled
// plant's units, 15 mohm), so it is bounded below only, by a tenth of the
// smallest.
constexpr float kSfRisMin = 1e-3f / 10.0f;

bool one_of(const char* k, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (std::strcmp(k, n) == 0) return true;
  return false;
}
// "<head><digit><tail>" with a digit from lo to hi.
bool staged(const char* k, const char* head, char lo, char hi, const char* tail) {
  const std::size_t n = std::strlen(head);
  return std::strncmp(k, head, n) == 0 && k[n] >= lo && k[n] <= hi && std::strcmp(k + n + 1, tail) == 0;
}

// The frequency stages and the operating and reconnection windows' bounds.
bool frequency_limit_key(const char* k) {
  return staged(k, "HzCtl_Hi", '1', '6', "Lim") || staged(k, "HzCtl_Lo", '1', '6', "Lim") ||
         one_of(k, {"HzCtl_OpMaxNom", "HzCtl_OpMaxNomRecon", "HzCtl_OpMinNom", "HzCtl_OpMinNomRecon"});
}

// The limits of the protection stages, of the operating and reconnection
// windows and of the ride-through's dead band, by what they mean: a
// voltage or current stage or bound above the rated value lies above 1 pu; one below it lies
// from 0 (a stage that never trips) to below 1 pu; a frequency stage or
// window bound above the rated frequency lies above HzRtg, one below it
// from 0 to below HzRtg (the rated frequency the file ends on). The
// largest frequency change is positive (at 0 any change would trip).
// Writes the fault into buf and returns it, or returns null.
const char* limit_fault(const char* k, float v, float hz_rtg, char* buf, std::size_t n) {
  const bool vol_hi = staged(k, "VCtl_Hi", '1', '5', "Lim") ||
                      one_of(k, {"VCtl_OpMaxNom", "VCtl_OpMaxNomRecon", "VCtl_PkLim", "Frt_HiDb"});
  const bool amp_hi = staged(k, "ACtl_Hi", '1', '3', "Lim");
  const bool vol_lo =
      staged(k, "VCtl_Lo", '1', '5', "Lim") || one_of(k, {"VCtl_OpMinNom", "VCtl_OpMinNomRecon", "Frt_LoDb"});
  const bool hz_hi = staged(k, "HzCtl_Hi", '1', '6', "Lim") || one_of(k, {"HzCtl_OpMaxNom", "HzCtl_OpMaxNomRecon"});
  const bool hz_lo = staged(k, "HzCtl_Lo", '1', '6', "Lim") || one_of(k, {"HzCtl_OpMinNom", "HzCtl_OpMinNomRecon"});
  if (vol_hi || amp_hi) {
    if (v > 1.0f) return nullptr;
    std::snprintf(buf, n, "not above 1 pu (the rated %s)", amp_hi ? "current" : "voltage");
    return buf;
  }
  if (vol_lo) return v >= 0.0f && v < 1.0f ? nullptr : "outside 0 to 1 pu (0 up to below the rated voltage)";
  if (hz_hi) {
    if (v > hz_rtg) return nullptr;
    std::snprintf(buf, n, "not above the rated frequency of %.2f Hz", static_cast<double>(hz_rtg));
    return buf;
  }
  if (hz_lo) {
    if (v >= 0.0f && v < hz_rtg) return nullptr;
    std::snprintf(buf, n, "outside 0 to %.2f Hz (0 up to below the rated frequency)", static_cast<double>(hz_rtg));
    return buf;
  }
  if (std::strcmp(k, "HzCtl_DifMax") == 0) return v > 0.0f ? nullptr : "not positive";
  return nullptr;
}

// The fault of a float setting v (the value in force before it: before),
// or null when it may be stored.
const char* range_fault(const char* k, float v, float before, float hz_rtg, char* buf, std::size_t n) {
  if (std::strcmp(k, "Hw_SfInduc") == 0) {
    if (!(v > 0.0f)) return "not positive";
    if (v >= kSfInducMin && v <= kSfInducMax) return nullptr;
    std::snprintf(buf, n,
                  "outside %.1f to %.1f uH (a tenth of the rating sets' smallest filter inductance to ten times "
                  "their largest)",
                  static_cast<double>(kSfInducMin) * 1e6, static_cast<double>(kSfInducMax) * 1e6);
    return buf;
  }
  if (one_of(k, {"Hw_SfRis", "Hw_SfRisLoAmp"}) && v > 0.0f && v < kSfRisMin) {
    std::snprintf(buf, n, "below %.1f mohm (a tenth of the rating sets' smallest filter resistance)",
                  static_cast<double>(kSfRisMin) * 1e3);
    return buf;
  }
  if (positive_key(k)) return v > 0.0f ? nullptr : "not positive";
  // The support resistance has either sign (its default is -100000 ohm),
  // but the support currents divide by it; the support capacitance is 0
  // for none.
  if (std::strcmp(k, "RisSpt") == 0) return v != 0.0f ? nullptr : "zero";
  if (std::strcmp(k, "CapacSpt") == 0) return v >= 0.0f ? nullptr : "negative";
  if (gain_key(k)) {
    if (v < 0.0f && !(before < 0.0f)) return "negative";
    return std::fabs(v) <= kGainMax ? nullptr : "beyond the largest gain of 1e6";
  }
  if (gradient_key(k) || time_key(k)) return v < 0.0f && !(before < 0.0f) ? "negative" : nullptr;
  return limit_fault(k, v, hz_rtg, buf, n);
}

bool in_range(Reader& r, const char* key, const char* text, float v, float before) {
  char buf[160];
  const char* fault = range_fault(key, v, before, r.judge_hz, buf, sizeof buf);
  if (fault == nullptr) return true;
  QTX_LogPrintf(r.log, "WARNING: %s value %s is %s: not stored\n", key, text, fault);
  return false;
}

// Integer-coded times (stage, delay and wait times in ms or s): not
// negative; a negative time would act at once, or, stored in a 16-bit
// word, as a time of some 65 s. The correction times HzCtl_CorrTm and
// VCtl_CorrTm shorten the stage times and are negative in several
// grid-code sets.
bool integer_time_key(const char* k) {
  if (ends_with(k, "CorrTm")) return false;
  // "Tm" as a word of the name ("LimTm", "FrzTm_FrtIn", "WaitTmLong"), not
  // the start of another ("TmpLim", a temperature limit).
  for (const char* p = std::strstr(k, "Tm"); p != nullptr; p = std::strstr(p + 1, "Tm"))
    if (!(p[2] >= 'a' && p[2] <= 'z')) return true;
  return false;
}
bool integer_in_range(Reader& r, const char* key, const char* text, double v) {
  if (!(integer_time_key(key) && v < 0.0)) return true;
  QTX_LogPrintf(r.log, "WARNING: %s value %s is negative: not stored\n", key, text);
  return false;
}

// The rated voltage lies around the model's own (the rating set's, or
// what an earlier read left): the sets give one hardware (groups C and D,
// one rated current) in voltage classes from 600 to 690 V, a spread of
// 1.15, which bounds it either way.
constexpr float kVolRtgSpread = 690.0f / 600.0f;
bool in_own_rating(Reader& r, const char* key, const char* text, float v) {
  const float own = r.own_vol_rtg;
  const float lo = own / kVolRtgSpread, hi = own * kVolRtgSpread;
  if (v >= lo && v <= hi) return true;
  QTX_LogPrintf(r.log,
                "WARNING: %s value %s is outside %.1f to %.1f (the model's rated voltage of %.1f with the spread of "
                "the rating sets' voltage classes): not stored\n",
                key, text, static_cast<double>(lo), static_cast<double>(hi), static_cast<double>(own));
  return false;
}

// The rated frequency within the span of the sets with margin.
bool in_rated_span(Reader& r, const char* key, const char* text, float v, Span sp) {
  const float lo = sp.lo * (1.0f - kRatedMargin), hi = sp.hi * (1.0f + kRatedMargin);
  if (v >= lo && v <= hi) return true;
  QTX_LogPrintf(r.log,
                "WARNING: %s value %s is outside %.1f to %.1f (the span of the model's rated values with margin): "
                "not stored\n",
                key, text, static_cast<double>(lo), static_cast<double>(hi));
  return false;
}

// A power or current rating at least a hundredth of the smallest set's.
bool above_rating_floor(Reader& r, const char* key, const char* text, float v, int col) {
  const float floor = rating_span(col).lo * kRatingFloor;
  if (v >= floor) return true;
  QTX_LogPrintf(r.log, "WARNING: %s value %s is below %.2f (a hundredth of the smallest rating set's): not stored\n",
                key, text, static_cast<double>(floor));
  return false;
}

// Keys whose field no part of this model reads: their echo says so. (The
// DC charging limits are handed to the charts with the other settings of
// the task-1 input stage, but no chart state uses them.)
bool unread_key(const char* k) {
  static const char* const kKeys[] = {"Dcs_HiDynDcVolSptOfs", "GriForm_AcCtl_AmpQLimKi", "GriForm_AcCtl_AmpQLimKp",
                                      "DcChrg_DcVolMin",      "DcChrg_DcVolMax",         "DcChrg_DcVolLimTm"};
  for (const char* n : kKeys)
    if (std::strcmp(k, n) == 0) return true;
  return false;
}

// A rating, which has no echo of its own: a text that is not wholly a
// number is taken as far as it goes, as any value, and a warning line names
// the key and the text; a value that is not positive is not stored.
bool read_rating(Reader& r, const char* key, const char* text, float* f) {
  float v;
  if (!read_float(r, key, text, &v) || !positive(r, key, text, v)) return false;
  *f = v;
  if (!wholly_number(text))
    QTX_LogPrintf(r.log, "WARNING: %s value %s is not a number: read as %4.2f\n", key, text, static_cast<double>(*f));
  return true;
}

// Integer text with a fraction or an exponent ("2.7", "1e3"): the number is
// read whole and truncated toward zero, with a warning naming the key and
// the text (digits alone would stop at the point or the "e"). False when it
// does not fit 64 bits.
bool read_integer(Reader& r, const char* key, const char* text, int64_t* n) {
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  while (is_digit(*p)) ++p;
  double d = 0.0;
  const char* end = text;
  const bool fits = QTX_ReadReal(text, &d, &end);
  if (end <= p) return QTX_ReadInt(text, n);
  if (!fits) return false;
  const double t = std::trunc(d);
  if (!(t > -9223372036854775808.0 && t < 9223372036854775808.0)) return false;
  *n = static_cast<int64_t>(t);
  QTX_LogPrintf(r.log, "WARNING: %s value %s is not an integer: read as %lli\n", key, text,
                static_cast<long long>(*n));
  return true;
}

void log_ratings(Reader& r) {
  const QtxParameters& p = r.b->par;
  const struct {
    const char* name;
    float v;
  } ratings[] = {{"VARtg", p.VARtg},         {"WRtg", p.WRtg},     {"VArRtg", p.VArRtg},
                 {"VArRtgQoD", p.VArRtgQoD}, {"VolRtg", p.VolRtg}, {"AmpRtg", p.AmpRtg}};
  char text[64];
  for (const auto& x : ratings) QTX_LogPrintf(r.log, "%s: %s\n", x.name, float_text(text, sizeof text, 2, x.v));
}

// The gains of the two phase-locked loops follow from a settling time and
// a damping ratio of the configuration (the task-3 design): a setting that
// is not positive, or that makes a gain zero or not finite, leaves the loop
// unable to lock, which the log says once the file is read.
void check_pll_gains(Reader& r) {
  const QtxParameters& p = r.b->par;
  const struct {
    const char* tm;
    const char* dmp;
    float t, d;
  } loops[] = {{"Pll_Inv_SetTm", "Pll_Inv_DmpRto", p.Pll_Inv_SetTm, p.Pll_Inv_DmpRto},
               {"Pll_GriMon_SetTm", "Pll_GriMon_DmpRto", p.Pll_GriMon_SetTm, p.Pll_GriMon_DmpRto}};
  for (const auto& l : loops) {
    const QtxPllGains g = QTX_PllDesign(l.t, l.d, 1.0f);
    const bool usable = l.t > 0.0f && l.d > 0.0f && std::isfinite(g.kp) && std::isfinite(g.ki) && g.kp > 0.0f &&
                        g.ki > 0.0f;
    if (!usable)
      QTX_LogPrintf(r.log,
                    "WARNING: %s %4.4f with %s %4.4f makes a gain of the phase-locked loop zero or not finite: "
                    "the loop cannot lock\n",
                    l.tm, static_cast<double>(l.t), l.dmp, static_cast<double>(l.d));
  }
}

// A rated frequency should fit the frequency limits in force that the file
// does not set itself (those of the grid-code set or of an earlier file):
// 60 Hz under a 50 Hz set's over-frequency window of 50.05 Hz leaves the
// unit's protection on the wrong side of its rated frequency. The value is
// stored (a file may move a unit to another grid and give its limits in a
// later file), and a warning names the first limit that does not fit.
void warn_unfit_frequency_limits(Reader& r, const char* text, float hz) {
  for (int i = 0; i < kQtxKeyCount; ++i) {
    const QtxKey& k = kQtxKeys[i];
    if (!frequency_limit_key(k.name) || r.file_keys.count(k.name) != 0) continue;
    char buf[160];
    const float in_force = qtx_get<float>(r.b, k.off);
    const char* fault = limit_fault(k.name, in_force, hz, buf, sizeof buf);
    if (fault == nullptr) continue;
    char shown[64];
    QTX_LogPrintf(r.log,
                  "WARNING: HzRtg value %s on line %d does not fit the frequency limits in force: %s %s, which this "
                  "file does not set, is %s\n",
                  text, r.line, k.name, float_text(shown, sizeof shown, 2, in_force), fault);
    return;
  }
}

void symbolic(Reader& r, const QtxKey& k, const char* value) {
  if (k.sym == QtxSym::InvCtlMod && !r.ratings_logged) {
    log_ratings(r);
    r.ratings_logged = true;
  }
  const QtxNameList names = names_of(k.sym);
  for (int i = 0; i < names.count; ++i) {
    const QtxName& n = names.names[i];
    if (std::strcmp(n.text, value) != 0) continue;
    if (k.off == QTX_PAR_OFF(WCtlLoHz_DrgIndMod)) {
      qtx_put<uint16_t>(r.b, k.off, static_cast<uint16_t>(n.value));
    } else {
      qtx_put<int32_t>(r.b, k.off, n.value);
    }
    QTX_LogPrintf(r.log, "%s: %s\n", k.name, n.logged != nullptr ? n.logged : n.text);
    return;
  }
  if (!k.invalid_msg) return;
  if (k.sym == QtxSym::InvCtlMod || k.sym == QtxSym::VArExlSptRefMod) {
    QTX_LogPrintf(r.log, "%s: INVALID \n", k.name);
  } else {
    QTX_LogPrintf(r.log, "%s: INVALID\n", k.name);
  }
}

void star(Reader& r, const QtxKey& k, const char* value) {
  QtxParameters& p = r.b->par;
  const char* key = k.name;
  float v = 0.0f;
  if (std::strcmp(key, "Version") == 0) {
    QTX_LogPrintf(r.log, "Configuration File: %s \n", value);
  } else if (std::strcmp(key, "VARtg") == 0) {
    if (!read_rating(r, key, value, &v) || !above_rating_floor(r, key, value, v, 2)) return;
    if (v > p.VARtg) {
      QTX_LogPrintf(r.log, "CAUTION: You can not set VARtg higher than : %4.2f\n", static_cast<double>(p.VARtg));
    } else {
      p.VARtg = v;
    }
  } else if (std::strcmp(key, "WRtg") == 0 || std::strcmp(key, "VArRtg") == 0 ||
             std::strcmp(key, "VArRtgQoD") == 0) {
    if (!read_rating(r, key, value, &v) || !above_rating_floor(r, key, value, v, key[1] == 'R' ? 0 : 1)) return;
    if (v > p.VARtg) {
      QTX_LogPrintf(r.log, "CAUTION: You can not set %s higher than : %4.2f\n", key, static_cast<double>(p.VARtg));
    } else if (key[1] == 'R') {
      p.WRtg = v;
    } else if (std::strcmp(key, "VArRtg") == 0) {
      p.VArRtg = v;
    } else {
      p.VArRtgQoD = v;
    }
  } else if (std::strcmp(key, "VolRtg") == 0) {
    if (!read_rating(r, key, value, &v) || !in_own_rating(r, key, value, v)) return;
    p.VolRtg = v;
    p.VolRtgPk = p.VolRtg * std::sqrt(0.6666667f);
  } else if (std::strcmp(key, "AmpRtg") == 0) {
    if (read_rating(r, key, value, &v) && above_rating_floor(r, key, value, v, 3)) {
      if (v > p.AmpRtg * 1.051f) {
        QTX_LogPrintf(r.log, "CAUTION: You can not set AmpRtg higher than : %4.2f\n", static_cast<double>(p.AmpRtg));
      } else {
        p.AmpRtg = v;
      }
    }
    p.AmpRtgPk = p.AmpRtg * std::sqrt(2.0f);
  } else if (std::strcmp(key, "HzRtg") == 0) {
    if (!read_float(r, key, value, &v) || !positive(r, key, value, v) ||
        !in_rated_span(r, key, value, v, Span{50.0f, 60.0f}))
      return;
    p.HzRtg = v;
    char text[64];
    QTX_LogPrintf(r.log, "HzRtg: %s\n", float_text(text, sizeof text, 2, p.HzRtg));
    qtx_put<float>(r.b, kCmd_HzSpt, v);
    QTX_LogPrintf(r.log, "HzSpt: %s\n", float_text(text, sizeof text, 2, v));
    warn_unfit_frequency_limits(r, value, v);
  } else if (std::strcmp(key, "UseQTSOpCmd") == 0) {
    r.b->hdr.UseQTSOpCmd = 1;
    QTX_LogText(r.log, "Using external QTSOpCmd\n");
  } else if (std::strcmp(key, "PhsAngDlTm") == 0) {
    QTX_LogText(r.log, "PhsAngDlTm: Deleted from config file due to misusage!!!!\n");
  } else if (std::strcmp(key, "Frt_WaitTm") == 0) {
    if (!read_float(r, key, value, &v) || !in_range(r, key, value, v, p.Frt_WaitTmHi)) return;
    p.Frt_WaitTmHi = v;
    p.Frt_WaitTmLo = v;
    QTX_LogText(r.log, "COMPATIBILITY FIX Frt_WaitTm!!! Pls. use Frt_WaitTmHi and Frt_WaitTmLo!!!!\n");
  } else if (std::strcmp(key, "GriForm_AcCtl_ScalWSpt") == 0) {
    if (!read_float(r, key, value, &v)) return;
    p.GriForm_AcCtl_WSptScal = v;
    char text[64];
    QTX_LogPrintf(r.log, "Please use GriForm_AcCtl_WSptScal!!!!  GriForm_AcCtl_ScalWSpt: %s\n",
                  float_text(text, sizeof text, 2, v));
  } else if (std::strcmp(key, "GriForm_AcCtl_ScalVArSpt") == 0) {
    if (!read_float(r, key, value, &v)) return;
    p.GriForm_AcCtl_VArSptScal = v;
    char text[64];
    QTX_LogPrintf(r.log, "Please use GriForm_AcCtl_VArSptScal!!!! GriForm_AcCtl_ScalVArSpt: %s\n",
                  float_text(text, sizeof text, 2, v));
  } else if (std::strcmp(key, "DcDc_Count") == 0) {
    int64_t n;
    if (!QTX_ReadInt(value, &n) || n < INT32_MIN || n > static_cast<int64_t>(UINT32_MAX)) {
      out_of_range(r, key);
      return;
    }
    r.b->hdr.DcDc_Count = static_cast<uint32_t>(n);
    QTX_LogPrintf(r.log, "DcDc_Count: %li \n", static_cast<long>(static_cast<int32_t>(r.b->hdr.DcDc_Count)));
  } else if (std::strcmp(key, "DcDc_DcWattRtg") == 0) {
    if (!read_float(r, key, value, &v)) return;
    qtx_put<float>(r.b, kSt_DcDc_DcWattRtg, v);
    char text[64];
    QTX_LogPrintf(r.log, "DcDc_DcWattRtg: %s\n", float_text(text, sizeof text, 4, v));
  }
}

void treat(Reader& r, const QtxKey& k, const char* value) {
  QtxInstanceBlock* b = r.b;
  const char* c = colon(k.echo);
  switch (k.code) {
    case QtxKeyCode::F2:
    case QtxKeyCode::F3:
    case QtxKeyCode::F4:
    case QtxKeyCode::F5: {
      float v;
      if (!read_float(r, k.name, value, &v) || !in_range(r, k.name, value, v, qtx_get<float>(b, k.off))) return;
      qtx_put<float>(b, k.off, v);
      char text[64];
      QTX_LogPrintf(r.log, "%s%s%s%s\n%s", k.name, c,
                    float_text(text, sizeof text, digits_of(k.code), qtx_get<float>(b, k.off)),
                    unread_key(k.name) ? " (not read by this model)" : "", k.echo == QtxEcho::EmptyLine ? "\n" : "");
      return;
    }
    case QtxKeyCode::I:
    case QtxKeyCode::U:
    case QtxKeyCode::W:
    case QtxKeyCode::B:
    case QtxKeyCode::IW: {
      int64_t n;
      const bool ok = read_integer(r, k.name, value, &n);
      if (!ok || (k.code == QtxKeyCode::I && (n < INT32_MIN || n > INT32_MAX)) ||
          (k.code == QtxKeyCode::U && (n < INT32_MIN || n > static_cast<int64_t>(UINT32_MAX)))) {
        out_of_range(r, k.name);
        return;
      }
      if (!integer_in_range(r, k.name, value, static_cast<double>(n))) return;
      const uint64_t u = static_cast<uint64_t>(n);
      if (k.code == QtxKeyCode::I) {
        qtx_put<int32_t>(b, k.off, static_cast<int32_t>(n));
        QTX_LogPrintf(r.log, "%s%s%li\n", k.name, c, static_cast<long>(qtx_get<int32_t>(b, k.off)));
      } else if (k.code == QtxKeyCode::U) {
        qtx_put<uint32_t>(b, k.off, static_cast<uint32_t>(u));
        QTX_LogPrintf(r.log, "%s%s%lu\n", k.name, c, static_cast<unsigned long>(qtx_get<uint32_t>(b, k.off)));
      } else if (k.code == QtxKeyCode::W) {
        qtx_put<uint16_t>(b, k.off, static_cast<uint16_t>(u));
        if (k.echo == QtxEcho::PercentU) {
          QTX_LogPrintf(r.log, "%s%s%u\n", k.name, c, static_cast<unsigned>(qtx_get<uint16_t>(b, k.off)));
        } else {
          QTX_LogPrintf(r.log, "%s%s%li\n", k.name, c, static_cast<long>(qtx_get<uint16_t>(b, k.off)));
        }
      } else if (k.code == QtxKeyCode::B) {
        qtx_put<uint8_t>(b, k.off, static_cast<uint8_t>(u));
        QTX_LogPrintf(r.log, "%s%s%li\n", k.name, c, static_cast<long>(qtx_get<uint8_t>(b, k.off)));
      } else {
        qtx_put<int32_t>(b, k.off, static_cast<int32_t>(u & 0xFFFFu));
        QTX_LogPrintf(r.log, "%s%s%li\n", k.name, c, static_cast<long>(qtx_get<int32_t>(b, k.off)));
      }
      return;
    }
    case QtxKeyCode::IT:
    case QtxKeyCode::WT:
    case QtxKeyCode::BT: {
      double d;
      if (!QTX_ReadReal(value, &d)) {
        out_of_range(r, k.name);
        return;
      }
      const double t = std::trunc(d);
      if (!(t > -9223372036854775808.0 && t < 9223372036854775808.0)) {
        out_of_range(r, k.name);
        return;
      }
      if (!integer_in_range(r, k.name, value, t)) return;
      const uint64_t u = static_cast<uint64_t>(static_cast<int64_t>(t));
      long shown;
      if (k.code == QtxKeyCode::IT) {
        qtx_put<int32_t>(b, k.off, static_cast<int32_t>(static_cast<uint32_t>(u)));
        shown = qtx_get<int32_t>(b, k.off);
      } else if (k.code == QtxKeyCode::WT) {
        qtx_put<uint16_t>(b, k.off, static_cast<uint16_t>(u));
        shown = qtx_get<uint16_t>(b, k.off);
      } else {
        qtx_put<uint8_t>(b, k.off, static_cast<uint8_t>(u));
        shown = qtx_get<uint8_t>(b, k.off);
      }
      QTX_LogPrintf(r.log, "%s%s%li%s\n", k.name, c, shown, unread_key(k.name) ? " (not read by this model)" : "");
      return;
    }
    case QtxKeyCode::S: symbolic(r, k, value); return;
    case QtxKeyCode::Star: star(r, k, value); return;
  }
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The first two white-space-separated tokens; false when there are fewer.
bool two_tokens(const char* line, char* key, char* value) {
  const char* p = line;
  char* outs[2] = {key, value};
  for (int t = 0; t < 2; ++t) {
    while (*p != '\0' && is_space(*p)) ++p;
    if (*p == '\0') return false;
    char* o = outs[t];
    while (*p != '\0' && !is_space(*p)) *o++ = *p++;
    *o = '\0';
  }
  return true;
}

// Sorted index of the key table for the exact lookup.
struct KeyIndex {
  uint16_t order[kQtxKeyCount];
  KeyIndex() {
    for (int i = 0; i < kQtxKeyCount; ++i) order[i] = static_cast<uint16_t>(i);
    std::sort(order, order + kQtxKeyCount,
              [](uint16_t a, uint16_t b) { return std::strcmp(kQtxKeys[a].name, kQtxKeys[b].name) < 0; });
  }
};

// The longest configuration file taken: a file of every key with long
// remarks is some 100 kB; anything longer is no configuration file (a
// device that never ends, a file named by mistake).
constexpr std::size_t kMaxCfgFileBytes = std::size_t{4} << 20;

// One line of the file as the format reads it: up to 1023 characters
// through the line end, a longer line in pieces of 1023. cut: the file's
// last piece, which has no line end (the file may have been cut short).
struct Piece {
  std::string_view text;
  bool cut;
};
std::vector<Piece> split_pieces(const std::string& t) {
  std::vector<Piece> v;
  std::size_t p = 0;
  while (p < t.size()) {
    std::size_t n = 0;
    while (p + n < t.size() && n < 1023)
      if (t[p + n++] == '\n') break;
    v.push_back({std::string_view(t).substr(p, n), false});
    p += n;
  }
  if (!v.empty()) v.back().cut = v.back().text.back() != '\n' && v.back().text.size() < 1023;
  return v;
}

// The keys the file's lines name, and the rated frequency it ends on: its
// last HzRtg line that would be taken (a finite number within the span of
// the rated frequencies), else the rated frequency in force. Nothing is
// stored or logged.
float file_rated_frequency(Reader& r, const std::vector<Piece>& pieces) {
  char line[1024], key[1024], value[1024];
  std::vector<std::string> hz_texts;
  for (const Piece& pc : pieces) {
    if (std::memchr(pc.text.data(), '\0', pc.text.size()) != nullptr) continue;
    std::memcpy(line, pc.text.data(), pc.text.size());
    line[pc.text.size()] = '\0';
    if (line[0] == '#' || !two_tokens(line, key, value) || QTX_FindKey(key) == nullptr) continue;
    r.file_keys.emplace(key);
    if (std::strcmp(key, "HzRtg") == 0) hz_texts.emplace_back(value);
  }
  const float lo = 50.0f * (1.0f - kRatedMargin), hi = 60.0f * (1.0f + kRatedMargin);
  for (auto t = hz_texts.rbegin(); t != hz_texts.rend(); ++t) {
    double d = 0.0;
    if (non_finite_text(t->c_str()) || !QTX_ReadReal(t->c_str(), &d)) continue;
    const float v = static_cast<float>(d);
    if (v > 0.0f && v >= lo && v <= hi) return v;
  }
  return r.b->par.HzRtg;
}

}  // namespace

bool QTX_ReadReal(const char* text, double* value, const char** end) {
  if (end != nullptr) *end = text;
  // Scan the longest prefix of the grammar into buf.
  char buf[1100];
  std::size_t n = 0;
  const char* p = text;
  if (*p == '+' || *p == '-') buf[n++] = *p++;
  std::size_t mant = 0;
  while (is_digit(*p) && n < 1080) {
    buf[n++] = *p++;
    ++mant;
  }
  if (*p == '.') {
    buf[n++] = *p++;
    while (is_digit(*p) && n < 1080) {
      buf[n++] = *p++;
      ++mant;
    }
  }
  if (mant == 0) {
    *value = 0.0;
    return true;
  }
  if ((*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (is_digit(*q)) {
      while (p < q) buf[n++] = *p++;
      while (is_digit(*p) && n < 1098) buf[n++] = *p++;
    }
  }
  buf[n] = '\0';
  if (end != nullptr) *end = p;
  const double d = strtod_l(buf, nullptr, c_locale());
  if (std::isinf(d)) return false;
  *value = d;
  return true;
}

bool QTX_ReadInt(const char* text, int64_t* value) {
  const char* p = text;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  // Magnitude up to 2^63 (the most negative value); beyond it the text
  // does not fit 64 bits.
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  uint64_t acc = 0;
  while (is_digit(*p)) {
    const unsigned dgt = static_cast<unsigned>(*p++ - '0');
    if (acc > (kLimit - dgt) / 10) return false;
    acc = acc * 10 + dgt;
  }
  if (!neg && acc > static_cast<uint64_t>(INT64_MAX)) return false;
  *value = neg ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
  return true;
}

const QtxKey* QTX_FindKey(const char* name) {
  static const KeyIndex index;
  int lo = 0, hi = kQtxKeyCount - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const QtxKey& k = kQtxKeys[index.order[mid]];
    const int c = std::strcmp(k.name, name);
    if (c == 0) return &k;
    if (c < 0) lo = mid + 1; else hi = mid - 1;
  }
  return nullptr;
}

void ZUR_QTX_ReadCfgFile(int32_t n, QtxInstanceBlock* block) {
  Reader r;
  r.b = block;
  r.log = QTX_LogStream(block);
  r.own_vol_rtg = block->par.VolRtg;
  char path[1024];
  if (n == 0) {
    std::snprintf(path, sizeof path, "%s", "Default.txt");
  } else if (n == 999) {
    QTX_LogText(r.log, "Opening Default_Zur.txt\n");
    std::snprintf(path, sizeof path, "%s", "Default_Zur.txt");
  } else {
    std::snprintf(path, sizeof path, "%s%s%i.txt", block->hdr.CfgDir, "CfgFile", n);
  }
  QTX_LogPrintf(r.log, "Opening %s\n", path);
  const textio::SmallTextFile file = textio::read_small_text_file(path, kMaxCfgFileBytes);
  if (!file.ok) {
    if (file.missing) {
      QTX_LogText(r.log, "ZUR inverter config file not found!!!\n");
    } else {
      QTX_LogPrintf(r.log, "ZUR inverter config file cannot be read: %s is %s\n", path, file.fault.c_str());
    }
    QTX_LogText(r.log, "Running on Defaults!!!\n");
    return;
  }
  const std::vector<Piece> pieces = split_pieces(file.text);
  r.judge_hz = file_rated_frequency(r, pieces);
  char line[1024];
  char key[1024];
  char value[1024];
  // The line of each key's first line in this file.
  std::map<std::string, int> key_lines;
  for (const Piece& pc : pieces) {
    ++r.line;
    // A NUL byte ends the line's text for every string routine: the line is
    // no text (a binary file, or a few bytes flipped), and is skipped.
    if (const void* nul = std::memchr(pc.text.data(), '\0', pc.text.size())) {
      QTX_LogPrintf(r.log, "WARNING: %s line %d holds a NUL byte (column %d): not text, the line is skipped\n", path,
                    r.line, static_cast<int>(static_cast<const char*>(nul) - pc.text.data()) + 1);
      continue;
    }
    std::memcpy(line, pc.text.data(), pc.text.size());
    line[pc.text.size()] = '\0';
    if (line[0] == '#' || std::strcmp(line, "\n") == 0 || std::strcmp(line, "\r\n") == 0) continue;
    // A last line without a line end may be a file cut short inside it
    // ("WRtg 9" of "WRtg 900"): it is read as it stands, and said so.
    if (pc.cut)
      QTX_LogPrintf(r.log,
                    "WARNING: %s ends inside line %d (no line end): the line is read as it stands; the file may "
                    "be cut short\n",
                    path, r.line);
    if (!two_tokens(line, key, value)) {
      QTX_LogPrintf(r.log, "Syntax error, line %d\n", r.line);
      continue;
    }
    const QtxKey* k = QTX_FindKey(key);
    if (k == nullptr) {
      QTX_LogPrintf(r.log, "!!!!\n! UNRECOGNIZED PARAMETER: '%s' Please check spelling!!\n!!!!\n", key);
      continue;
    }
    // A key given twice: its lines take effect in file order (the later
    // one replaces what the earlier stored, unless it is refused); the log
    // names both lines.
    if (const auto [at, fresh] = key_lines.emplace(key, r.line); !fresh)
      QTX_LogPrintf(r.log, "WARNING: %s given again on line %d (first on line %d): the lines take effect in file order\n",
                    key, r.line, at->second);
    treat(r, *k, value);
  }

  QtxParameters& p = block->par;
  if (block->hdr.DcDc_Count != 0) {
    if (p.DcCfgMod == 0 || p.DcCfgMod == 2) {
      p.DcCfgMod = 2;
      if (block->hdr.DcDc_Count > 8) block->hdr.DcDc_Count = 8;
      qtx_put<uint8_t>(block, kSt_DcDc_UntMsk, static_cast<uint8_t>((1u << block->hdr.DcDc_Count) - 1u));
      QTX_LogPrintf(r.log, "Enabling %li DC/DC converter units\n", static_cast<long>(block->hdr.DcDc_Count));
    } else {
      block->hdr.DcDc_Count = 0;
      qtx_put<uint8_t>(block, kSt_DcDc_UntMsk, 0);
      QTX_LogText(r.log, "ATTENTION: 'DcDc_Count' is not supported for this model\n");
    }
  }
  const float w0 = qtx_get<float>(block, kSt_DcDc_DcWattRtg);
  if (w0 > 0.0f) {
    for (int i = 1; i < 8; ++i) qtx_put<float>(block, kSt_DcDc_DcWattRtg + 4 * i, w0);
    char text[64];
    QTX_LogPrintf(r.log, "DcDc_DcWattRtg: %s\n", float_text(text, sizeof text, 4, w0));
  }
  check_pll_gains(r);
}

}  // namespace korva
