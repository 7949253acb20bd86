// The voltage-dependent reactive-power functions of the grid-management
// step: the volt-var characteristic Q(U) with its active-power enable,
// reference voltage, enable delay, delay line, filter and gradient; the
// voltage loop (PI controller from the voltage error); the power-factor
// characteristic cos phi(P) with its lock chart by voltage. All run while
// the previous step had no ride-through and the power functions are on.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "controllers/qtx/grid_management/grid_management.hpp"
#include "controllers/qtx/parameter_sets/qtx_enums.hpp"
#include "controllers/qtx/qtx_numeric.hpp"

namespace korva {

namespace {

// Settings without a configuration key (their defaults).
constexpr uint32_t kVArCtlVol_WEnaTm = 1000;  // steps
constexpr float kVArCtlVol_VolOfs = 0.0f;
constexpr float kPFCtlW_VolEna = 1.05f;
constexpr float kPFCtlW_VolDsa = 1.0f;
constexpr uint32_t kPFCtlW_VolEnaTm = 1000;
constexpr uint32_t kPFCtlW_VolDsaTm = 1000;
constexpr float kPFCtlW_PFInact = 1.0f;

// The upper limit is applied first, so if lo is above hi the result is lo.
float clampf(float x, float lo, float hi) { return std::max(std::min(x, hi), lo); }

// The count stops at the top of its range. Wrapping to 0 would make a delay that has already run
// out start again.
void tick(uint32_t& tmr) {
  if (tmr != 4294967295u) ++tmr;
}

// The grid voltage of the reactive-power functions, per unit.
float grid_u(const QtxT1Step& t) { return t.g.Snap.PllInvOut.VolMagNom; }

// Shared gate of the three functions below. When it turns false each of them writes its stop
// values once and clears its Act flag, so the next true step starts from fresh states.
bool runs(const QtxT1Step& t, const QtxGriMngVArExt& x) {
  return x.VAr_RunCond != 0 && t.g.GriMngOut.GriMng_FeedMod > 0;
}

// The active-power enable chart of the characteristic.
void w_enable_chart(const QtxParameters& p, float pw, QtxGriMngVArExt& x) {
  // The enable flag is left alone in the two delay states: it stays 1 through kDelayOff and 0
  // through kDelayOn. The default branch serves kDelayOn.
  enum : uint8_t { kOff = 1, kOn = 2, kDelayOff = 3, kDelayOn = 4 };
  tick(x.VArCtlVolWChart_Tmr);
  const uint16_t mode = p.VArCtlVol_WMod;
  const float ena = p.VArCtlVol_WEnaW, dsa = p.VArCtlVol_WDsaW;
  const uint32_t dsa_tm = static_cast<uint32_t>(std::max(p.VArCtlVol_WDsaTm, 0));
  uint8_t& s = x.VArCtlVolWChart_State;
  // The first call after a start only enters kOff, so even with mode 0, which needs no power
  // threshold, the flag rises on the second step.
  if (!x.VArCtlVolWChart_Active) {
    x.VArCtlVolWChart_Active = 1;
    s = kOff;
    x.VArCtlVol_WEnaAct = 0;
    return;
  }
  switch (s) {
    case kOff:
      x.VArCtlVol_WEnaAct = 0;
      if (mode == 0) {
        s = kOn;
        x.VArCtlVol_WEnaAct = 1;
      } else if (pw >= ena || pw <= -ena) {
        s = kDelayOn;
        // The tick at the top runs before the states are tested, so the first step in the delay
        // sees 1 and a limit of 1000 is met exactly 1000 steps after this one.
        x.VArCtlVolWChart_Tmr = 0;
      }
      break;
    case kOn:
      x.VArCtlVol_WEnaAct = 1;
      if (dsa > std::fabs(pw) && mode != 0) {
        s = kDelayOff;
        x.VArCtlVolWChart_Tmr = 0;
      }
      break;
    case kDelayOff:
      // The elapsed time is tested before the power, so on the step the delay ends the chart
      // switches off even if the power has just come back.
      if (x.VArCtlVolWChart_Tmr >= dsa_tm) {
        s = kOff;
        x.VArCtlVol_WEnaAct = 0;
      } else if (pw >= dsa || pw <= -dsa) {
        s = kOn;
        x.VArCtlVol_WEnaAct = 1;
      }
      break;
    default:
      if (x.VArCtlVolWChart_Tmr >= kVArCtlVol_WEnaTm) {
        s = kOn;
        x.VArCtlVol_WEnaAct = 1;
      } else if (ena > std::fabs(pw) || mode == 0) {
        // Mode 0 also passes through kOff, which switches on at the next step without waiting for
        // the delay.
        s = kOff;
        x.VArCtlVol_WEnaAct = 0;
      }
      break;
  }
}

// The enable-delay chart of the per-unit demand d.
void ena_delay_chart(uint32_t ena_tm, float d, QtxGriMngVArExt& x) {
  enum : uint8_t { kIdle = 1, kReleased = 2, kWaiting = 3 };
  tick(x.VArCtlVolEnaChart_Tmr);
  uint8_t& s = x.VArCtlVolEnaChart_State;
  // A demand within 1e-5 of zero counts as none. It takes the chart back to kIdle, but only where
  // a delay above one step is set.
  const bool zero = std::fabs(static_cast<double>(d)) <= 1e-5;
  if (!x.VArCtlVolEnaChart_Active) {
    x.VArCtlVolEnaChart_Active = 1;
    s = kIdle;
    x.VArCtlVol_VArNomEna = 0.0f;
    return;
  }
  switch (s) {
    case kIdle:
      // This ignores the demand, so with a zero demand the chart alternates between kIdle and
      // kWaiting while the output stays 0. A demand must then be nonzero on each waiting step:
      // with ena_tm 3, entry at step N releases it at step N+3.
      if (ena_tm > 1) {
        s = kWaiting;
        x.VArCtlVolEnaChart_Tmr = 0;
      } else {
        s = kReleased;
        x.VArCtlVol_VArNomEna = d;
      }
      break;
    case kReleased:
      if (ena_tm > 1 && zero) {
        s = kIdle;
        x.VArCtlVol_VArNomEna = 0.0f;
      } else {
        x.VArCtlVol_VArNomEna = d;
      }
      break;
    default:
      if (ena_tm > 1 && zero) {
        s = kIdle;
        x.VArCtlVol_VArNomEna = 0.0f;
      } else if (x.VArCtlVolEnaChart_Tmr >= ena_tm) {
        s = kReleased;
        x.VArCtlVol_VArNomEna = d;
      }
      break;
  }
}

}  // namespace

// Each step works from the states left by the step before and writes the new ones only at the end.
// Moving an update ahead of its use would remove a step of delay from the reference voltage, the
// delay line or the filter.
void QTX_VArCtlVol(QtxT1Step& t, QtxGriMngVArExt& x) {
  const QtxParameters& p = t.p;
  const QtxGriMngWork& g = t.g;
  if (!runs(t, x)) {
    if (x.VArCtlVol_Act) {
      x.VArCtlVol_VArSpt = 1.0f;
      x.VArCtlVol_Act = 0;
    }
    return;
  }
  // The First flags make the configured initial values replace the zeroed filter and gradient
  // states, and the cleared Active flags send both charts through their first-step branch.
  if (!x.VArCtlVol_Act) {
    x.VArCtlVol_VolNomFirst = 1;
    x.VArCtlVol_VolNomState = 0.0;
    qtx_rec_put(t.b, QtxGriMngVArDelay{});  // every cell 0, the write index 0
    x.VArCtlVol_VArSptFilFirst = x.VArCtlVol_VArSptFirst = 1;
    x.VArCtlVol_VArSptFilState = x.VArCtlVol_VArSptPrev = 0.0f;
    x.VArCtlVolWChart_Tmr = x.VArCtlVolEnaChart_Tmr = 0;
    x.VArCtlVolWChart_Active = x.VArCtlVolEnaChart_Active = 0;
    x.VArCtlVolWChart_State = x.VArCtlVolEnaChart_State = 0;
    x.VArCtlVol_WEnaAct = 0;
    x.VArCtlVol_VArNomEna = 0.0f;
    x.VArCtlVol_Act = 1;
  }
  const float u = grid_u(t);
  w_enable_chart(p, g.GriMng_WMeasNom, x);
  // The reference voltage.
  const int32_t vmod = p.VArCtlVol_VolNomSptMod;
  double ub = x.VArCtlVol_VolNomState;
  if (x.VArCtlVol_VolNomFirst) ub = vmod == VOLNOMSPTMOD_INVMS_VOLPSNOM_INITMEAS ? u : x.VArCtlVol_VolNomInit;
  // In set-point mode the filtered voltage is not used here, but its state is still updated below,
  // so a change of mode continues from a tracked value.
  x.VArCtlVol_VolNomAct = vmod != VOLNOMSPTMOD_VOLNOMSPT ? static_cast<float>(ub) : clampf(g.GriMng_VolNomSpt, 0.0f, 2.0f);
  // The characteristic, shifted to the reference voltage.
  for (int i = 0; i < 7; ++i) x.VArCtlVol_CrvVol[i] = x.VArCtlVol_VolNomAct - 1.0f + x.VArCtlVol_CrvVolBase[i];
  // With a reference of 1.02 a base breakpoint of 0.95 now lies at 0.97. While the power enable is
  // 0 the curve contributes 0 and only the configured offset remains in the demand.
  x.VArCtlVol_CrvOut = 0.0f;
  if (x.VArCtlVol_WEnaAct == 1)
    QTX_LookupF(&x.VArCtlVol_CrvOut, x.VArCtlVol_CrvVAr, u + kVArCtlVol_VolOfs, x.VArCtlVol_CrvVol, 6);
  x.VArCtlVol_VArNom = p.VArCtlVol_VArOfs + x.VArCtlVol_CrvOut;
  ena_delay_chart(static_cast<uint32_t>(p.VArCtlVol_EnaTm), x.VArCtlVol_VArNom, x);
  x.VArCtlVol_VArSptRaw = x.VArCtlVol_VArRef * x.VArCtlVol_VArNomEna;
  // The delay line: the value written d steps earlier (only the cells
  // used are read and written).
  constexpr std::size_t kBuf = offsetof(QtxGriMngVArDelay, VArCtlVol_DlBuf);
  constexpr std::size_t kIdx = offsetof(QtxGriMngVArDelay, VArCtlVol_DlIdx);
  const uint16_t di = qtx_rec_field_get<QtxGriMngVArDelay, uint16_t>(t.b, kIdx);
  // An index outside the 500 cells is taken as 0, which keeps the field offsets computed from it
  // inside the buffer.
  const uint16_t idx = di < 500 ? di : 0;
  if (p.VArCtlVol_VArSptDl == 0) {
    x.VArCtlVol_VArSptDlOut = x.VArCtlVol_VArSptRaw;
  } else {
    // With idx 3 and a delay of 5 the cell read is 498. A delay of 500 reads cell idx itself, the
    // oldest value, so this read must come before the write below. Cells not yet written since the
    // start give 0.
    const int d = std::min<int>(p.VArCtlVol_VArSptDl, 500);
    const int j = d <= idx ? idx - d : idx - d + 500;
    x.VArCtlVol_VArSptDlOut = qtx_rec_field_get<QtxGriMngVArDelay, float>(t.b, kBuf + 4 * j);
  }
  // The limited voltage feeds only the reference filter; the characteristic above uses the
  // unlimited one.
  const float uc = clampf(u, x.VArCtlVol_VolLoLim, x.VArCtlVol_VolHiLim);
  // Filter output (one step delayed), then the gradient.
  x.VArCtlVol_VArSptFil = x.VArCtlVol_VArSptFilFirst ? x.VArCtlVol_FilInit : x.VArCtlVol_VArSptFilState;
  const float prev = x.VArCtlVol_VArSptFirst ? x.VArCtlVol_GraInit : x.VArCtlVol_VArSptPrev;
  // The falling step is a signed change and has to be negative to act as a limit: from 100 toward
  // 40 with a step of -10 the output is 90.
  float d = x.VArCtlVol_VArSptFil - prev;
  if (x.VArCtlVol_RisEna != 0 && d > x.VArCtlVol_RisStep)
    d = x.VArCtlVol_RisStep;
  else if (x.VArCtlVol_FalEna != 0 && d < x.VArCtlVol_FalStep)
    d = x.VArCtlVol_FalStep;
  x.VArCtlVol_VArSpt = prev + d;
  // The updates.
  x.VArCtlVol_VolNomFirst = 0;
  x.VArCtlVol_VolNomState = ub + (static_cast<double>(uc) - ub) * x.VArCtlVol_VolNomCoef;
  // Written with a delay of 0 as well, so a delay set later finds the recent history.
  qtx_rec_field_put<QtxGriMngVArDelay>(t.b, kBuf + 4 * idx, x.VArCtlVol_VArSptRaw);
  qtx_rec_field_put<QtxGriMngVArDelay>(t.b, kIdx, static_cast<uint16_t>(idx >= 499 ? 0 : idx + 1));
  x.VArCtlVol_VArSptFilFirst = 0;
  x.VArCtlVol_VArSptFilState =
      x.VArCtlVol_VArSptFil + (x.VArCtlVol_VArSptDlOut - x.VArCtlVol_VArSptFil) * x.VArCtlVol_FilCoef;
  x.VArCtlVol_VArSptFirst = 0;
  x.VArCtlVol_VArSptPrev = x.VArCtlVol_VArSpt;
}

void QTX_VArCtlVolPI(QtxT1Step& t, QtxGriMngVArExt& x) {
  const QtxParameters& p = t.p;
  if (!runs(t, x)) {
    if (x.VArCtlVolPI_Act) {
      x.VArCtlVolPI_VArSpt = 1.0f;
      x.VArCtlVolPI_OutLim = 1.0f;
      x.VArCtlVolPI_Act = 0;
    }
    return;
  }
  if (!x.VArCtlVolPI_Act) {
    x.VArCtlVolPI_SptFirst = 1;
    x.VArCtlVolPI_SptState = 0.0f;
    x.VArCtlVolPI_Int = 0.0f;
    x.VArCtlVolPI_Act = 1;
  }
  const float va = qtx_rtg_div(p.VARtg);
  // With va at 100 and a reactive rating of 60 the limit is 0.606 per unit, one percent above the
  // ratio of the ratings.
  const float lim = std::fabs(p.VArRtg / va * 1.01f);
  const float r = clampf(t.g.GriMng_VolNomSpt, 0.0f, 2.0f);
  // Starting from the set-point itself makes the filter's first correction zero, so the loop does
  // not ramp up from 0.
  float s = x.VArCtlVolPI_SptFirst ? r : x.VArCtlVolPI_SptState;
  s = s + (r - s) * x.VArCtlVolPI_SptCoef;
  // A voltage below the filtered set-point gives a positive error, which with positive gains
  // raises the output.
  const float e = s - (grid_u(t) + kVArCtlVol_VolOfs);
  x.VArCtlVolPI_Out = x.VArCtlVolPI_Kp * e + x.VArCtlVolPI_Int;
  x.VArCtlVolPI_OutLim = clampf(x.VArCtlVolPI_Out, -lim, lim);
  x.VArCtlVolPI_VArSpt = p.VARtg * x.VArCtlVolPI_OutLim;
  x.VArCtlVolPI_SptFirst = 0;
  x.VArCtlVolPI_SptState = s;
  // The part of the output cut off by the limit is fed back against the error: at 0.7 with a limit
  // of 0.606, 0.094 times AwGain is subtracted, which keeps the integrator from running away. The
  // new value acts from the next step.
  x.VArCtlVolPI_Int += (e - (x.VArCtlVolPI_Out - x.VArCtlVolPI_OutLim) * x.VArCtlVolPI_AwGain) * x.VArCtlVolPI_KiTs;
}

void QTX_PFCtlW(QtxT1Step& t, QtxGriMngVArExt& x) {
  enum : uint8_t { kLocked = 1, kReleased = 2, kDelayLock = 3, kDelayRelease = 4 };
  const QtxParameters& p = t.p;
  const QtxGriMngWork& g = t.g;
  if (!runs(t, x)) {
    if (x.PFCtlW_Act) {
      x.PFCtlW_VArSpt = 0.0f;
      x.PFCtlW_Act = 0;
    }
    return;
  }
  if (!x.PFCtlW_Act) {
    x.PFCtlW_FilFirst = 1;
    x.PFCtlW_FilState = 0.0f;
    x.PFCtlWChart_Tmr = 0;
    x.PFCtlWChart_Active = 0;
    x.PFCtlWChart_State = 0;
    x.PFCtlW_Sel = 0;
    x.PFCtlW_Act = 1;
  }
  const float pabs = std::fabs(g.GriMng_WMeas);
  tick(x.PFCtlWChart_Tmr);
  // The lock chart on the voltage without its offset.
  const uint16_t m = p.PFCtlW_VolMod;
  const float u = grid_u(t);
  uint8_t& s = x.PFCtlWChart_State;
  // Sets state and selection together. The entries into the delay states set only the state, so
  // the previous selection stays in force until the delay is decided.
  auto to = [&](uint8_t st, uint16_t sel) {
    s = st;
    x.PFCtlW_Sel = sel;
  };
  if (!x.PFCtlWChart_Active) {
    x.PFCtlWChart_Active = 1;
    to(kLocked, 2);
  } else {
    switch (s) {
      case kLocked:
        if (m == 0) {
          to(kReleased, 1);
        } else if (u >= kPFCtlW_VolEna) {
          s = kDelayRelease;
          x.PFCtlWChart_Tmr = 0;
        } else {
          x.PFCtlW_Sel = 2;
        }
        break;
      case kReleased:
        x.PFCtlW_Sel = 1;
        if (kPFCtlW_VolDsa > u && m != 0) {
          s = kDelayLock;
          x.PFCtlWChart_Tmr = 0;
        }
        break;
      case kDelayLock:
        if (x.PFCtlWChart_Tmr >= kPFCtlW_VolDsaTm)
          to(kLocked, 2);
        else if (u >= kPFCtlW_VolDsa)
          to(kReleased, 1);
        break;
      default:
        if (x.PFCtlWChart_Tmr >= kPFCtlW_VolEnaTm)
          to(kReleased, 1);
        else if (kPFCtlW_VolEna > u || m == 0)
          to(kLocked, 2);
        break;
    }
  }
  if (x.PFCtlW_Sel == 1) {
    float v = 0.0f;
    QTX_LookupF(&v, x.PFCtlW_CrvPF, g.GriMng_WMeasNom, x.PFCtlW_CrvW, 4);
    // The curve values run on past 1 for the negative sign: 1.05 becomes -0.95. Interpolation
    // between 0.95 and 1.05 thus passes through 1 and not through 0.
    x.PFCtlW_PF = v > 1.0f ? v - 2.0f : v;
  } else if (x.PFCtlW_Sel == 2) {
    x.PFCtlW_PF = kPFCtlW_PFInact;
  }
  // The sign comes from the power factor alone, because the power enters as a magnitude: at 1000
  // W, 0.95 gives about 329 and -0.95 about -329. The clamp keeps acos within its domain, and a
  // power factor of 1 gives 0.
  x.PFCtlW_VArRaw = std::tan(std::acos(clampf(x.PFCtlW_PF, -1.0f, 1.0f))) * pabs;
  // The output is the filter state from before this step's update, so a new raw value first shows
  // one step later.
  x.PFCtlW_VArSpt = x.PFCtlW_FilFirst ? x.PFCtlW_FilInit : x.PFCtlW_FilState;
  x.PFCtlW_FilFirst = 0;
  x.PFCtlW_FilState = x.PFCtlW_VArSpt + (x.PFCtlW_VArRaw - x.PFCtlW_VArSpt) * x.PFCtlW_FilCoef;
}

}  // namespace korva
