// The protections of the grid-management task: the timed limit element,
// overcurrent, anti-islanding and Pld supervision, the operating window and
// reconnection supervision, frequency, rate-of-change and voltage
// protection, and the protection result words.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

// Turns grid measurements into trip and early-warning bits by timing how long a value stays past
// its limit. QTX_ProtElement is the shared timer: the overcurrent, frequency, rate-of-change,
// voltage, anti-islanding and Pld functions hand it a comparison and a bit, then collect what it
// leaves in Trip and Early. QTX_ProtFirstRunReset empties the elements, so it has to come before
// them. QTX_ProtResultWords joins the bits into words and QTX_GriErrLatch works on the joined trip
// word, so these two belong last, in that order. The timers count calls, so a second call in one
// step would run them too fast.
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kU32Max = std::numeric_limits<uint32_t>::max();

// float to int32 by truncation, saturating; NaN gives 0.
int32_t f2i32(double x) {
  // The cast at the end is undefined for NaN and for values outside int32, so those cases are
  // answered before it.
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}
// float to uint32 by truncation, saturating; NaN and negatives give 0.
uint32_t f2u32(double x) {
  // The negated comparison also catches NaN, which fails x > 0 and so leaves by the same exit as
  // zero and negatives.
  if (!(x > 0.0)) return 0;
  if (x >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(x);
}

int32_t nonneg(int32_t t) { return t < 0 ? 0 : t; }

// An empty 300-sample window.
template <class T>
void win_clear(float (&win)[kQtxWinLen], T& idx, float& sum) {
  std::fill(std::begin(win), std::end(win), 0.0f);
  idx = 0;
  sum = 0.0f;
}

// One sample into a 300-sample window: the sum follows the window.
template <class T>
void win_add(float* win, T& idx, float& sum, float a) {
  // The oldest sample sits at idx and has to leave the sum before the next line overwrites it. The
  // cost stays the same for any window length. After win_clear the zeros still count as samples
  // until the index has gone round once.
  sum = sum - win[idx] + a;
  win[idx] = a;
  idx = static_cast<T>(idx + 1 >= kQtxWinLen ? 0 : idx + 1);
}

// Pointers to members let the stage loops pick a setting by index. Entry k belongs to bit 17 + k
// in QTX_GriMonWindow and QTX_HzProt, so the order of this table fixes the meaning of the bits.
const float QtxParameters::*const kHzHiLim[6] = {&QtxParameters::HzCtl_Hi1Lim, &QtxParameters::HzCtl_Hi2Lim,
                                                 &QtxParameters::HzCtl_Hi3Lim, &QtxParameters::HzCtl_Hi4Lim,
                                                 &QtxParameters::HzCtl_Hi5Lim, &QtxParameters::HzCtl_Hi6Lim};
const float QtxParameters::*const kHzLoLim[6] = {&QtxParameters::HzCtl_Lo1Lim, &QtxParameters::HzCtl_Lo2Lim,
                                                 &QtxParameters::HzCtl_Lo3Lim, &QtxParameters::HzCtl_Lo4Lim,
                                                 &QtxParameters::HzCtl_Lo5Lim, &QtxParameters::HzCtl_Lo6Lim};
const int32_t QtxParameters::*const kHzHiTm[6] = {&QtxParameters::HzCtl_Hi1LimTm, &QtxParameters::HzCtl_Hi2LimTm,
                                                  &QtxParameters::HzCtl_Hi3LimTm, &QtxParameters::HzCtl_Hi4LimTm,
                                                  &QtxParameters::HzCtl_Hi5LimTm, &QtxParameters::HzCtl_Hi6LimTm};
const int32_t QtxParameters::*const kHzLoTm[6] = {&QtxParameters::HzCtl_Lo1LimTm, &QtxParameters::HzCtl_Lo2LimTm,
                                                  &QtxParameters::HzCtl_Lo3LimTm, &QtxParameters::HzCtl_Lo4LimTm,
                                                  &QtxParameters::HzCtl_Lo5LimTm, &QtxParameters::HzCtl_Lo6LimTm};
// Voltage stages Hi1 .. Hi5, Lo1 .. Lo5.
const float QtxParameters::*const kVolLim[10] = {
    &QtxParameters::VCtl_Hi1Lim, &QtxParameters::VCtl_Hi2Lim, &QtxParameters::VCtl_Hi3Lim,
    &QtxParameters::VCtl_Hi4Lim, &QtxParameters::VCtl_Hi5Lim, &QtxParameters::VCtl_Lo1Lim,
    &QtxParameters::VCtl_Lo2Lim, &QtxParameters::VCtl_Lo3Lim, &QtxParameters::VCtl_Lo4Lim,
    &QtxParameters::VCtl_Lo5Lim};
// Same order as kVolLim. QTX_VolProtSet takes entries 0 to 4 as high stages and 5 to 9 as low
// ones, so neither table can be reordered alone.
const int32_t QtxParameters::*const kVolTm[10] = {
    &QtxParameters::VCtl_Hi1LimTm, &QtxParameters::VCtl_Hi2LimTm, &QtxParameters::VCtl_Hi3LimTm,
    &QtxParameters::VCtl_Hi4LimTm, &QtxParameters::VCtl_Hi5LimTm, &QtxParameters::VCtl_Lo1LimTm,
    &QtxParameters::VCtl_Lo2LimTm, &QtxParameters::VCtl_Lo3LimTm, &QtxParameters::VCtl_Lo4LimTm,
    &QtxParameters::VCtl_Lo5LimTm};
const float QtxParameters::*const kACtlLim[3] = {&QtxParameters::ACtl_Hi1Lim, &QtxParameters::ACtl_Hi2Lim,
                                                 &QtxParameters::ACtl_Hi3Lim};
const int32_t QtxParameters::*const kACtlTm[3] = {&QtxParameters::ACtl_Hi1LimTm, &QtxParameters::ACtl_Hi2LimTm,
                                                  &QtxParameters::ACtl_Hi3LimTm};

}  // namespace

// ------------------------------------------------------ the timed element ---
// Times compare in 64 bits: ten times a setting up to 2147483647 ms does not
// fit the timer's 32 bits, and the timer saturates instead of wrapping.
void QTX_ProtElement(QtxProtElem& el, QtxElemVar v, int32_t t_ms, uint32_t bit, bool exceed, bool reset) {
  // Each call past the limit adds 10, and Trip is set once the timer has reached ten times the
  // setting. With t_ms = 160 the first 160 calls bring the timer to 1600 and call 161 trips; with
  // t_ms = 0 the first call does. exceed and reset may both be false, inside a hysteresis band:
  // Trip then drops but the timer keeps its value, so a ripe timer trips again on the next excess.
  const int64_t lim = 10 * static_cast<int64_t>(t_ms);
  // Variant A reads the timer as signed and stops it at 2147483647, the others stop at 4294967295.
  // In variant A a setting of 214748365 ms or more is therefore never reached.
  const bool is_signed = v == QtxElemVar::A;
  if (exceed) {
    int64_t tmr = is_signed ? static_cast<int64_t>(static_cast<int32_t>(el.Tmr)) : static_cast<int64_t>(el.Tmr);
    if (tmr >= lim) {
      el.Trip = bit;
    } else {
      tmr = std::min(tmr + 10, is_signed ? kI32Max : kU32Max);
      el.Tmr = static_cast<uint32_t>(tmr);
      if (v == QtxElemVar::A || v == QtxElemVar::C) {
        // Early comes kProt_EarlyMargin ms ahead of the trip, and not at all for settings no
        // longer than that margin. Once set it stays until a reset call clears it.
        const int64_t early = static_cast<int64_t>(t_ms) - kProt_EarlyMargin;
        if (early > 0 && tmr > 10 * early) el.Early = bit;
      }
    }
    return;
  }
  if (reset) {
    // The variants differ in how they forget. A clears at once, while C and D give back 10 per
    // call, so that short excursions add up: 30 calls past the limit followed by 10 within it
    // leave 200. B and D leave Early alone because they never set it.
    switch (v) {
      case QtxElemVar::A:
        el.Early = 0;
        el.Tmr = 0;
        break;
      case QtxElemVar::B:
        el.Tmr = el.Tmr > 2147483647u ? el.Tmr - 2147483647u : 0u;
        break;
      case QtxElemVar::C:
        el.Early = 0;
        el.Tmr = el.Tmr > 10 ? el.Tmr - 10 : 0;
        break;
      case QtxElemVar::D:
        el.Tmr = el.Tmr > 10 ? el.Tmr - 10 : 0;
        break;
    }
  }
  el.Trip = 0;
}

int32_t QTX_ProtFloorTm(int32_t l_ms, float fac) {
  const float prod = static_cast<float>(l_ms) * fac;
  // f2i32(floor(x)) by the truncating conversion, one down below a
  // fractional negative x: floor(x) reaches the upper limit exactly when x
  // does and falls to the lower one for every x below -2147483647.
  const double x = prod;
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  // The cast rounds toward zero, which is already the floor for positive values: 160 ms times 0.98
  // gives 156. For -1.5 it gives -1, and the next line moves that to -2.
  const int32_t t = static_cast<int32_t>(x);
  return x < t ? t - 1 : t;
}

int32_t QTX_ProtCorrTm(int32_t t0, int32_t corr) {
  // Added in 64 bits because the sum of two int32 values can overflow. A correction larger than
  // the time, such as 100 with -150, gives 0, and the element then trips without delay.
  const int64_t t = std::clamp(static_cast<int64_t>(t0) + corr, kI32Min, kI32Max);
  return t < 0 ? 0 : static_cast<int32_t>(t);
}

// ------------------------------------------------ supervision enables ---
namespace {

// The hold chart of both supervision enables (states 1 Off, 2 On, 3 Wait):
// the step counter saturates at cnt_max; the hold comes once the condition
// c has held for n steps after the chart went to Wait.
template <class C>
void hold_chart(uint8_t& entered, uint8_t& st, C& cnt, uint8_t& hold, bool c, C cnt_max, C n) {
  // The count advances before the state is looked at, and going to Wait sets it to 0, so the hold
  // comes n calls after that one. cnt_max must be at least n, or the hold would never be reached.
  if (cnt < cnt_max) ++cnt;
  if (!entered) {
    entered = 1;
    st = 1;
    hold = 0;
    return;
  }
  switch (st) {
    case 1:
      if (c) {
        st = 3;
        cnt = 0;
      }
      break;
    case 3:
      // The count is tested before the condition: on the call that completes it the hold is given
      // even if c has just failed, and state On withdraws it one call later.
      if (cnt >= n) {
        st = 2;
        hold = 1;
      } else if (!c) {
        st = 1;
        hold = 0;
      }
      break;
    case 2:
      if (!c) {
        st = 1;
        hold = 0;
      }
      break;
    default: break;
  }
}

}  // namespace

// The lock of the grid-monitoring loop held for 100 steps.
void QTX_PllLockChart(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  const bool c = g.Snap.PllGriMonPub.PllSt == 3.0f;
  hold_chart<uint8_t>(g.PllLock_Init, t.s.PllLock_St, g.PllLockCnt, g.PllLock_Hold, c, 127, 100);
}

// Switch 1 held and closed (bits 0 and 3 of the previous step's switch
// status word) for 300 steps.
void QTX_InvVolMonChart(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  const bool c = (g.SwSta_Prev & 1u) != 0 && (g.SwSta_Prev & 8u) != 0;
  hold_chart<uint16_t>(g.InvVolMon_Init, t.s.InvVolMon_St, g.InvVolMon_Cnt, g.InvVolMon_Hold, c, 511, 300);
  // The setting is applied outside the chart, so changing VCtl_InvMsMod to 2 removes the enable in
  // the same call while the hold and its count carry on.
  t.s.InvVolMon_Ena = g.InvVolMon_Hold != 0 && t.p.VCtl_InvMsMod != 2 ? 1 : 0;
}

// ------------------------------------------------ PRC-024 frequency curve ---
namespace {

// One side chart of the curve; hi selects the over-frequency side.
uint32_t prc_side(QtxT1Step& t, bool hi, float f) {
  // The references bind to one side's state, so the sides share code but not time. State 2 waits
  // off the curve, state 1 counts on it. The allowed time is formed anew from the present
  // frequency in each counting call and compared with the whole count so far.
  const QtxParameters& p = t.p;
  QtxGriMngWork& g = t.g;
  uint8_t& init = hi ? g.HzPrc_HiInit : g.HzPrc_LoInit;
  uint8_t& st = hi ? t.s.HzPrc_HiSt : t.s.HzPrc_LoSt;
  uint32_t& cnt = hi ? g.HzPrc_HiCnt : g.HzPrc_LoCnt;
  uint32_t& trip = hi ? g.HzPrc_HiTrip : g.HzPrc_LoTrip;
  const float fmin = hi ? p.HzPrc_HiHzMin : p.HzPrc_LoHzMin;
  const float fmax = hi ? p.HzPrc_HiHzMax : p.HzPrc_LoHzMax;
  const float slope = hi ? p.HzPrc_HiSlope : p.HzPrc_LoSlope;
  const float ofs = hi ? p.HzPrc_HiOfs : p.HzPrc_LoOfs;
  // The edge of the curve at which timing starts: the lower end of the
  // over-frequency range, the upper end of the under-frequency range.
  const float edge = hi ? fmin : fmax;
  const bool on_curve = hi ? f >= edge : f <= edge;
  if (!init) {
    init = 1;
    st = 2;
    trip = 0;
    cnt = 0;
  } else if (st == 1) {
    if (!on_curve) {
      st = 2;
      trip = 0;
      cnt = 0;
    } else {
      // Clamping keeps the exponent within the curve's range. An exponent of 1 means 10 seconds,
      // hence a limit of 10000 counts; 0 means 1000. Results too large for 32 bits saturate in
      // f2u32.
      const float fc = std::clamp(f, fmin, fmax);
      const float ex = slope * fc + ofs;
      const double secs = std::pow(10.0, static_cast<double>(ex));
      if (static_cast<double>(cnt) >= static_cast<double>(f2u32(1000.0 * secs))) {
        trip = 1;
      } else if (cnt < std::numeric_limits<uint32_t>::max()) {
        ++cnt;
      }
    }
  } else if (st == 2) {
    if (on_curve) st = 1;
  }
  // Past the far end of the range no timing is needed. This test ignores the chart's state, so it
  // reports even in the call that initialises the chart.
  const bool beyond = hi ? f >= fmax : f <= fmin;
  return trip != 0 || beyond ? 1u : 0u;
}

}  // namespace

void QTX_HzPrc024(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  if (t.p.HzCtl_PRC024EMod != 1) {
    if (g.HzPrc_Act) {
      // 255 matches neither side, so the first call after switching on again sees a side change
      // and restarts the chart it enters.
      g.HzPrc_Side = 255;
      g.HzPrc_Trip = 0;
      g.HzPrc_Act = 0;
    }
    return;
  }
  g.HzPrc_Act = 1;
  const float f = g.Snap.PllGriMonPub.HzFil;
  const bool hi = f > 60.0f;
  const uint8_t side = hi ? 0 : 1;
  const uint8_t prev = g.HzPrc_Side;
  g.HzPrc_Side = side;
  // Crossing 60 Hz restarts the side being entered, so time counted in an earlier excursion is not
  // carried over. Exactly 60 Hz belongs to the under-frequency side.
  if (prev != side) {
    if (hi) {
      g.HzPrc_HiInit = 0;
      t.s.HzPrc_HiSt = 0;
      g.HzPrc_HiCnt = 0;
      g.HzPrc_HiTrip = 0;
    } else {
      g.HzPrc_LoInit = 0;
      t.s.HzPrc_LoSt = 0;
      g.HzPrc_LoCnt = 0;
      g.HzPrc_LoTrip = 0;
    }
  }
  const uint32_t o = prc_side(t, hi, f);
  g.HzPrc_Trip = o << 30;
}

// ----------------------------------------------------- first-run reset ---
void QTX_ProtFirstRunReset(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  if (g.Prot_Init) return;
  t.e = QtxGriMngProtElems{};
  // Makes QTX_GriMonWindow start its chart in state 2. The cause set below is bit 31, which the
  // limit word does not use, and it stands until the chart reaches state 3 or records a violation.
  g.GriMon_ReconInit = 0;
  t.s.GriMon_ReconSt = 0;
  g.GriMon_ReconCnt = 4294967295u;
  g.GriMon_ReconCause = 2147483648u;
  g.Prot_Init = 1;
}

// ----------------------------------------------------------- overcurrent ---
void QTX_OverCurrentProt(QtxT1Step& t) {
  const QtxParameters& p = t.p;
  const QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(t.b);
  const QtxT2ToT1& slot = t2.ToT1[t2.ToT1Idx != 0 ? 1 : 0];
  const float imax = std::max({slot.AcAmpRms[0], slot.AcAmpRms[1], slot.AcAmpRms[2]});
  const float vmag = t.g.Snap.PllInvOut.VolMag;
  const float v = vmag > 1.0f ? vmag : 1.0f;
  // The reference current rises as the voltage falls, but not above AmpRtg: VARtg = 3000 at v =
  // 600 gives about 2357. The floor of 1 is applied last so that it also holds for a small AmpRtg
  // and x stays finite. The stage limits are thus ratios, not currents.
  float inom = p.VARtg * 1000.0f * 0.47140452f / v;
  inom = std::min(inom, p.AmpRtg);
  inom = std::max(inom, 1.0f);
  const float x = imax / inom;
  for (int n = 0; n < 3; ++n) {
    const int32_t tm = nonneg(f2i32(static_cast<double>(static_cast<float>(p.*kACtlTm[n]))));
    const float lim = p.*kACtlLim[n];
    QTX_ProtElement(t.e.ACtl[n], QtxElemVar::A, tm, 4u << n, x > lim, x <= lim);
  }
}

// ---------------------------------------------- anti-islanding detection ---
void QTX_AntiIslanding(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  // Sums the size of Aid_Sig over the last 300 steps and times how long the sum stays above its
  // limit. Switching off clears the outputs once; the remaining state is rebuilt at the next
  // start.
  const bool ena = g.GriMon_ProtAct != 0 && t.p.Aid_Mod == 1 && kAid_RtgEna == 1;
  if (!ena) {
    if (g.Aid_Act) {
      g.Aid_Trip = 0;
      g.Aid_EarlyOut = 0;
      g.Aid_Act = 0;
    }
    return;
  }
  if (!g.Aid_Act) {
    g.Aid_FirstRun = 1;
    g.Aid_VolFil = 0.0f;
    g.Aid_WinInit = 0;
    win_clear(t.win.Aid_Win, g.Aid_WinIdx, g.Aid_Sum);
    g.Aid_Tmr = 0;
    g.Aid_TripRaw = 0;
    g.Aid_Early = 0;
    g.Aid_Act = 1;
  }
  const float v = std::clamp(g.Snap.PllGriMonPub.VolMagNom, 0.85f, 1.15f);
  // In the first step the filter output equals the input, so VolDif is 0 and starting up does not
  // look like a voltage change.
  const float y = g.Aid_FirstRun ? v : g.Aid_VolFil;
  g.Aid_VolDif = v - y;
  if (!g.Aid_WinInit) {
    g.Aid_WinInit = 1;
    win_clear(t.win.Aid_Win, g.Aid_WinIdx, g.Aid_Sum);
  } else {
    win_add(t.win.Aid_Win, g.Aid_WinIdx, g.Aid_Sum, std::fabs(t.s.Aid_Sig));
  }
  // The element's words are kept as separate fields, so they pass through a local copy and must be
  // written back after the call, or the timer would never advance.
  QtxProtElem el{g.Aid_Tmr, g.Aid_TripRaw, g.Aid_Early};
  QTX_ProtElement(el, QtxElemVar::C, nonneg(t.p.Aid_DetLimTm), 2u, g.Aid_Sum > t.p.Aid_DetLim,
                  g.Aid_Sum <= t.p.Aid_DetLim);
  g.Aid_Tmr = el.Tmr;
  g.Aid_TripRaw = el.Trip;
  g.Aid_Early = el.Early;
  g.Aid_EarlyOut = g.Aid_Early;
  // The raw trip stays in Aid_TripRaw; the output also needs the voltage to differ from its
  // filtered value, in either direction.
  g.Aid_Trip = std::fabs(g.Aid_VolDif) >= kAid_VolDifMin ? g.Aid_TripRaw : 0u;
  g.Aid_FirstRun = 0;
  g.Aid_VolFil = g.Aid_VolDif * t.s.T3.Aid_VolFilCoef + y;
}

// ------------------------------------------------------ Pld supervision ---
void QTX_PldSupervision(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  QtxGriMngProt& s = t.s;
  const bool ena = g.GriMon_ProtAct != 0 && t.p.Pld_Mod == 1;
  if (!ena) {
    if (s.Pld_Act) {
      g.Pld_Trip = 0;
      g.Pld_EarlyOut = 0;
      s.Pld_Act = 0;
    }
    return;
  }
  if (!s.Pld_Act) {
    s.Pld_FirstRun = 1;
    g.Pld_Fil = 0.0f;
    g.Pld_FilPrev = 0.0f;
    s.Pld_WinInit = 0;
    win_clear(t.win.Pld_Win, g.Pld_WinIdx, g.Pld_Sum);
    g.Pld_Tmr = 0;
    g.Pld_TripRaw = 0;
    g.Pld_Early = 0;
    g.Pld_Tmr2 = 0;
    g.Pld_Trip2 = 0;
    s.Pld_Act = 1;
  }
  g.Pld_Sq = s.Pld_VolOut[0] * s.Pld_VolOut[0] + s.Pld_VolOut[1] * s.Pld_VolOut[1];
  // Pld_FilOld is this step's filter output, and Pld_Dif is how far the squared voltage has moved
  // away from it. The 300-step sum of that distance is what both elements judge.
  g.Pld_FilOld = s.Pld_FirstRun ? s.T3.Pld_FilStart : g.Pld_Fil;
  g.Pld_Dif = g.Pld_Sq - g.Pld_FilOld;
  if (!s.Pld_WinInit) {
    s.Pld_WinInit = 1;
    win_clear(t.win.Pld_Win, g.Pld_WinIdx, g.Pld_Sum);
  } else {
    win_add(t.win.Pld_Win, g.Pld_WinIdx, g.Pld_Sum, std::fabs(g.Pld_Dif));
  }
  const bool h = g.Pld_Sum > kPld_DetLim;
  QtxProtElem e1{g.Pld_Tmr, g.Pld_TripRaw, g.Pld_Early};
  QTX_ProtElement(e1, QtxElemVar::C, kPld_DetLimTm, 1u, h, g.Pld_Sum <= kPld_DetLim);
  g.Pld_Tmr = e1.Tmr;
  g.Pld_TripRaw = e1.Trip;
  g.Pld_Early = e1.Early;
  g.Pld_EarlyOut = g.Pld_Early;
  QtxProtElem e2{g.Pld_Tmr2, g.Pld_Trip2, 0};
  QTX_ProtElement(e2, QtxElemVar::D, kPld_DetLim2Tm, 1u, g.Pld_Sum > kPld_DetLim2, g.Pld_Sum <= kPld_DetLim2);
  g.Pld_Tmr2 = e2.Tmr;
  g.Pld_Trip2 = e2.Trip;
  // While the sum is above the limit the filter is fed its own earlier output instead of the
  // measurement. Otherwise the reference would follow the disturbance and the difference would
  // fade before the timer ran out.
  const float u = h ? g.Pld_FilPrev : g.Pld_Sq;
  // A voltage trip of set A, or of set B while the inverter side counts.
  bool vol_trip = false;
  // The phase-voltage sets 2 and 3 do not count here. The elements are read as they stand, so the
  // position of the QTX_VolProtSet calls decides whether this sees the present or the previous
  // step's trips.
  for (int k = 0; k < 10; ++k) {
    if (t.e.Vol[0][k].Trip != 0) vol_trip = true;
    if (s.InvVolMon_Ena && t.e.Vol[1][k].Trip != 0) vol_trip = true;
  }
  // The first element trips by itself, the second only together with a voltage trip.
  g.Pld_Trip = g.Pld_TripRaw | (vol_trip ? g.Pld_Trip2 : 0u);
  s.Pld_FirstRun = 0;
  g.Pld_Fil = (u - g.Pld_FilOld) * s.T3.Pld_FilCoef + g.Pld_FilOld;
  g.Pld_FilPrev = g.Pld_FilOld;
}

// ------------------------------- operating window and reconnection chart ---
void QTX_GriMonWindow(QtxT1Step& t) {
  const QtxParameters& p = t.p;
  QtxGriMngWork& g = t.g;
  const bool recon = g.GriMon_ReconSel != 0;
  const float f = g.Snap.PllGriMonPub.HzFil;
  const float fhi = f + p.HzCtl_Corr;
  const float flo = f - p.HzCtl_Corr;
  uint32_t w = 0;
  // The correction widens the reading both ways, so it makes the high and the low tests stricter
  // alike. Bits 15 and 16 are the operating window, 17 to 22 the high stages and 23 to 28 the low
  // ones, matching the bits QTX_HzProt reports.
  if (fhi > (recon ? p.HzCtl_OpMaxNomRecon : p.HzCtl_OpMaxNom)) w |= 1u << 15;
  if (flo < (recon ? p.HzCtl_OpMinNomRecon : p.HzCtl_OpMinNom)) w |= 1u << 16;
  for (int k = 0; k < 6; ++k) {
    if (fhi > p.*kHzHiLim[k]) w |= 1u << (17 + k);
    if (flo < p.*kHzLoLim[k]) w |= 1u << (23 + k);
  }
  const float vmax_op = recon ? p.VCtl_OpMaxNomRecon : p.VCtl_OpMaxNom;
  const float vmin_op = recon ? p.VCtl_OpMinNomRecon : p.VCtl_OpMinNom;
  auto vol_bits = [&](const float* v3) {
    const float vhi = std::max({v3[0], v3[1], v3[2]}) + p.VCtl_Corr;
    const float vlo = std::min({v3[0], v3[1], v3[2]}) - p.VCtl_Corr;
    uint32_t b = 0;
    if (vhi > vmax_op) b |= 1u;
    if (vlo < vmin_op) b |= 2u;
    for (int k = 0; k < 5; ++k) {
      if (vhi > p.*kVolLim[k]) b |= 1u << (2 + k);
      if (vlo < p.*kVolLim[5 + k]) b |= 1u << (7 + k);
    }
    return b;
  };
  w |= vol_bits(g.GriVol_PuLL);
  if (p.VCtl_VolMonMod != 1) w |= vol_bits(t.s.GriVol_PuPh);
  g.GriMon_LimWord = w;

  // The reconnection supervision chart.
  const uint32_t tr = t.s.T3.GriMon_ReconTm;
  // The counter is loaded with ten more than the reconnection time, saturating near the top of the
  // range. The first call in state 1 cuts it back to tr. With tr = 1000 it goes from 1010 to 1000,
  // needs 1000 further calls to reach 0, and the call after that moves to state 3.
  const uint32_t tr10 = tr > 4294967285u ? 4294967295u : tr + 10;
  uint8_t& st = t.s.GriMon_ReconSt;
  auto to_good = [&] {
    st = 3;
    g.GriMon_ReconCnt = 0;
    g.GriMon_ReconCause = 0;
  };
  auto to_violation = [&] {
    g.GriMon_ReconCause = w;
    st = 2;
    g.GriMon_ReconCnt = tr10;
  };
  if (!g.GriMon_ReconInit) {
    g.GriMon_ReconInit = 1;
    st = 2;
    g.GriMon_ReconCnt = tr10;
    return;
  }
  switch (st) {
    case 2:
      if (w == 0) {
        st = 1;
      } else if (g.GriMon_ReconSkip) {
        to_good();
      } else {
        g.GriMon_ReconCnt = tr10;
      }
      break;
    case 1:
      // A violation restarts the wait only while GriMon_ProtAct is 0. With it set, the countdown
      // goes on and state 3 is kept whatever the limit word shows.
      if (w != 0 && g.GriMon_ProtAct == 0) {
        to_violation();
      } else if (g.GriMon_ReconCnt == 0 || g.GriMon_ReconSkip) {
        to_good();
      } else {
        --g.GriMon_ReconCnt;
        if (g.GriMon_ReconCnt > tr) g.GriMon_ReconCnt = tr;
      }
      break;
    case 3:
      if (w != 0 && g.GriMon_ProtAct == 0) to_violation();
      break;
    default: break;
  }
}

// ------------------------------------------------- frequency protection ---
void QTX_HzProt(QtxT1Step& t) {
  const QtxParameters& p = t.p;
  const float hz = t.g.Snap.PllGriMonPub.Hz;
  const float xhi = hz + p.HzCtl_Corr;
  for (int k = 0; k < 6; ++k) {
    // Scaled and rounded down first, then shifted: a setting of 200 with factor 1 and correction
    // -20 gives 180. The comparisons below leave no gap between exceed and reset, so one call
    // within the limit clears the timer.
    const int32_t tm = QTX_ProtCorrTm(QTX_ProtFloorTm(p.*kHzHiTm[k], p.HzCtl_CorrFac), p.HzCtl_CorrTm);
    const float lim = p.*kHzHiLim[k];
    QTX_ProtElement(t.e.HzHi[k], QtxElemVar::A, tm, 1u << (17 + k), xhi > lim, xhi <= lim);
  }
  const float xlo = hz - p.HzCtl_Corr;
  for (int k = 0; k < 6; ++k) {
    const int32_t tm = QTX_ProtCorrTm(QTX_ProtFloorTm(p.*kHzLoTm[k], p.HzCtl_CorrFac), p.HzCtl_CorrTm);
    const float lim = p.*kHzLoLim[k];
    QTX_ProtElement(t.e.HzLo[k], QtxElemVar::A, tm, 1u << (23 + k), xlo < lim, xlo >= lim);
  }
}

void QTX_HzDifProt(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  if (g.PllLock_Hold == 0) {
    g.HzDif_Act = 0;
    return;
  }
  if (!g.HzDif_Act) {
    g.HzDif_FirstRun = 1;
    g.HzDif_Prev = 0.0f;
    t.e.HzDifPos = QtxProtElem{};
    t.e.HzDifNeg = QtxProtElem{};
    g.HzDif_Act = 1;
  }
  const float hz = g.Snap.PllGriMonPub.Hz;
  const float prev = g.HzDif_FirstRun ? hz : g.HzDif_Prev;
  float d = hz - prev;
  const QtxT3ToT1Prot& c = t.s.T3;
  if (c.HzDif_ClampHiEna && d > c.HzDif_ClampHi) {
    d = c.HzDif_ClampHi;
  } else if (c.HzDif_ClampLoEna && d < c.HzDif_ClampLo) {
    d = c.HzDif_ClampLo;
  }
  // Turns the change per step into a change per second: 0.002 Hz in one step is 2 Hz/s. Rises and
  // falls have separate elements, so a change of sign resets the one that was timing.
  const float r = 1000.0f * d;
  const int32_t tm = nonneg(t.p.HzCtl_DifMaxTm);
  const float lim = t.p.HzCtl_DifMax;
  const float xp = r >= 0.0f ? r : 0.0f;
  QTX_ProtElement(t.e.HzDifPos, QtxElemVar::A, tm, 1u << 29, xp > lim, xp <= lim);
  const float xn = r < 0.0f ? -r : 0.0f;
  QTX_ProtElement(t.e.HzDifNeg, QtxElemVar::A, tm, 1u << 29, xn > lim, xn <= lim);
  g.HzDif_Trip = t.e.HzDifPos.Trip | t.e.HzDifNeg.Trip;
  g.HzDif_Early = t.e.HzDifPos.Early | t.e.HzDifNeg.Early;
  g.HzDif_FirstRun = 0;
  // Stores the limited value, not the measured one, so a jump is spread out rather than lost. With
  // a clamp of 0.01 a jump of 0.05 Hz shows as 10 Hz/s for five steps.
  g.HzDif_Prev = prev + d;
}

// --------------------------------------------------- voltage protection ---
void QTX_VolProtSet(QtxT1Step& t, int set) {
  const QtxParameters& p = t.p;
  QtxGriMngProt& s = t.s;
  const float* v3 = set == 0 ? t.g.GriVol_PuLL : set == 1 ? s.InvVol_PuLL : set == 2 ? s.GriVol_PuPh : s.InvVol_PuPh;
  const QtxElemVar var = (set == 0 || set == 2) ? QtxElemVar::A : QtxElemVar::B;
  const float vhi = std::max({v3[0], v3[1], v3[2]}) + p.VCtl_Corr;
  const float vlo = std::min({v3[0], v3[1], v3[2]}) - p.VCtl_Corr;
  const float hys = p.Prot_VolHys;
  uint32_t trip = 0;
  uint32_t early = 0;
  for (int k = 0; k < 10; ++k) {
    const int32_t tm = QTX_ProtCorrTm(QTX_ProtFloorTm(p.*kVolTm[k], p.VCtl_CorrFac), p.VCtl_CorrTm);
    const float lim = p.*kVolLim[k];
    QtxProtElem& el = t.e.Vol[set][k];
    if (k < 5) {
      // Between lim - hys and lim the timer is held. With a limit of 1.10 and a hysteresis of 0.02
      // it runs above 1.10 and resets at 1.08 or lower.
      QTX_ProtElement(el, var, tm, 4u << k, vhi > lim, vhi <= lim - hys);
    } else {
      QTX_ProtElement(el, var, tm, 128u << (k - 5), vlo < lim, vlo >= lim + hys);
    }
    trip |= el.Trip;
    if (var == QtxElemVar::A) early |= el.Early;
  }
  const bool phases = p.VCtl_VolMonMod != 1;
  switch (set) {
    case 0:
      // Bit 12 marks the word as coming from set 0, as bit 13 does for set 2. It is added only to
      // a real trip, so that zero still means no trip.
      s.VolA_Word = trip != 0 ? trip | 4096u : 0u;
      s.VolA_Early = early;
      break;
    case 1:
      // Only the word is gated. The elements keep timing while the enable is off, so a ripe trip
      // shows as soon as it comes on.
      s.VolB_Word = s.InvVolMon_Ena ? trip : 0u;
      break;
    case 2:
      s.VolC_Word = phases && trip != 0 ? trip | 8192u : 0u;
      s.VolC_Early = phases ? early : 0u;
      break;
    default:
      s.VolD_Word = s.InvVolMon_Ena && phases ? trip : 0u;
      break;
  }
}

// ------------------------------------------------- protection result words ---
void QTX_ProtResultWords(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  const QtxGriMngProt& s = t.s;
  const QtxGriMngProtElems& e = t.e;
  uint32_t hz_trip = 0;
  uint32_t hz_early = 0;
  for (int k = 0; k < 6; ++k) {
    hz_trip |= e.HzHi[k].Trip | e.HzLo[k].Trip;
    hz_early |= e.HzHi[k].Early | e.HzLo[k].Early;
  }
  g.Prot_EarlyWord = hz_early | s.VolA_Early | s.VolC_Early | g.HzDif_Early;
  g.Prot_AmpEarlyWord = e.ACtl[0].Early | e.ACtl[1].Early | e.ACtl[2].Early | g.Pld_EarlyOut | g.Aid_EarlyOut;
  // The peak-limit status counts only while ExtInSupv_ModeOut is zero or negative.
  const uint32_t pk = g.ExtInSupv_ModeOut <= 0.0 ? s.VCtl_PkLimStt : 0u;
  g.Prot_TripWord =
      hz_trip | pk | g.HzPrc_Trip | s.VolA_Word | s.VolC_Word | s.VolB_Word | s.VolD_Word | g.HzDif_Trip;
  g.Prot_AmpTripWord = e.ACtl[0].Trip | e.ACtl[1].Trip | e.ACtl[2].Trip | g.Pld_Trip | g.Aid_Trip;
}

// ------------------------------------------------------ grid-error latch ---
// Latches the trip word so that a trip of one step is still seen in the
// next, refreshes a persisting one every 10 steps, and holds a word of bit
// 14 alone back for GriErr_Bit14DlyTm steps.
void QTX_GriErrLatch(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  uint8_t& st = t.s.GriErr_LatchSt;
  const uint32_t w = g.Prot_TripWord;
  const uint32_t dly = g.GriErr_Bit14DlyTm;
  if (g.GriErr_LatchStps < 4294967295u) ++g.GriErr_LatchStps;
  uint32_t& cnt = g.GriErr_LatchStps;
  auto latch = [&] {
    st = 2;
    cnt = 0;
    g.GriErr_LatchWord = w;
  };
  auto release = [&] {
    st = 1;
    g.GriErr_LatchWord = 0;
  };
  // The states are 1 idle, 2 latched and 3 waiting on bit 14. The first call only enters idle,
  // whatever the trip word holds.
  if (!g.GriErr_LatchInit) {
    g.GriErr_LatchInit = 1;
    release();
  } else if (st == 1) {
    if (w != 0) {
      if ((w & ~16384u) != 0 || dly == 0) {
        latch();
      } else {
        st = 3;
        cnt = 0;
      }
    }
  } else if (st == 2) {
    // Without a bit-14 delay the word is held until the count reaches 2: a trip seen only in step
    // n is kept in n + 1 and released in n + 2. With a delay set it is released as soon as w is 0.
    // The refresh below is thus reached only with a non-zero w.
    if ((dly > 0 || cnt >= 2) && w == 0) {
      release();
    } else if (cnt >= 10) {
      latch();
    }
  } else if (st == 3) {
    if (w == 0) {
      release();
    } else if ((w & ~16384u) != 0 || dly == 0 || cnt >= dly) {
      latch();
    }
  }
  // The present word is added directly, so a trip shows in the step it arrives. The wait in state
  // 3 therefore delays GriErr_LatchWord, not this word.
  t.s.GriErr_ActWord = g.GriErr_LatchWord | w;
}

}  // namespace korva
