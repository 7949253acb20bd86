// The status handling of the grid-management task before the charts: the
// limit timers, the supervision charts, the battery DC limits, the
// debounce charts and the error chart's input record.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

template <class T>
void inc_sat(T& c, T cap) {
  if (c < cap) ++c;
}

float snap_f(const QtxFastSnapshot& sn, int i) {
  float v;
  std::memcpy(&v, &sn.Published[i], sizeof v);
  return v;
}

// A timing chart of states 1 (output 0), 2 (output v) and 3 (timing):
// condition c for t steps (t + 1 steps counted from the step it rose)
// gives v, its loss 0 at once.
void timing_chart(uint8_t& init, uint8_t& st, uint32_t& tmr, uint16_t& out, bool c, uint32_t t, uint16_t v) {
  inc_sat<uint32_t>(tmr, 4294967295u);
  if (!init) {
    init = 1;
    st = 1;
    out = 0;
    return;
  }
  switch (st) {
    case 1:
      out = 0;
      if (c) {
        st = 3;
        tmr = 0;
      }
      break;
    case 3:
      if (!c) {
        st = 1;
        out = 0;
      } else if (tmr >= t) {
        st = 2;
        out = v;
      }
      break;
    case 2:
      out = v;
      if (!c) {
        st = 1;
        out = 0;
      }
      break;
    default:
      break;
  }
}

// One of the two threshold monitors of the external measurement; st is
// 1 Set, 2 Clear, 3 Timing, sub 1 Watch, 2 Above.
void ext_mon_bit(uint8_t& st, uint8_t& sub, uint32_t& tmr, uint8_t& below, uint16_t& word, float x, float lim,
                 uint32_t tm, uint16_t bit) {
  switch (st) {
    case 1:
      st = 3;
      tmr = 0;
      sub = 1;
      below = 0;
      break;
    case 2:
      if (x > lim) {
        st = 3;
        tmr = 0;
        sub = 2;
      }
      break;
    case 3:
      if (tmr >= tm) {
        sub = 0;
        st = 1;
        word = static_cast<uint16_t>(word | bit);
      } else if (sub == 1) {
        if (x > lim) {
          sub = 2;
        } else if (below >= 60 && x < lim) {
          sub = 0;
          st = 2;
          word = static_cast<uint16_t>(word & ~bit);
        }
      } else {
        sub = 1;
        below = 0;
      }
      break;
    default:
      break;
  }
}

// The repetition chart: output a for 500 steps when the event recurs
// within 60000 steps of its end, b for a further recurrence.
void repeat_chart(uint8_t& init, uint8_t& st, uint32_t& tmr, uint8_t& mem, uint16_t& out, bool in, uint16_t a,
                  uint16_t bv) {
  inc_sat<uint32_t>(tmr, 4194303u);
  if (!init) {
    init = 1;
    st = 1;
    out = 0;
    mem = 0;
    return;
  }
  auto idle = [&] {
    st = 1;
    out = 0;
    mem = 0;
  };
  switch (st) {
    case 1:
      out = 0;
      if (in) st = 3;
      break;
    case 3:
      if (!in) {
        st = 4;
        tmr = 0;
      }
      break;
    case 4:
      if (in) {
        st = mem ? 6 : 5;
        tmr = 0;
        out = mem ? bv : a;
      } else if (tmr >= 60000) {
        idle();
      }
      break;
    case 5:
      out = a;
      if (tmr >= 500) {
        st = 2;
        tmr = 0;
        out = 0;
        mem = 1;
      }
      break;
    case 2:
      out = 0;
      if (in) {
        st = 3;
      } else if (tmr >= 3600000) {
        idle();
      }
      break;
    case 6:
      out = bv;
      if (tmr >= 500) idle();
      break;
    default:
      break;
  }
}

// The debounce chart on separate fields: st 1 Off, 2 Hold, 3 On; the
// counter saturates at cap, the hold ends at hold counted calls.
template <class C>
void debounce(uint16_t in, uint16_t& out, bool& entered, uint8_t& st, C& cnt, C cap, C hold) {
  inc_sat<C>(cnt, cap);
  if (!entered) {
    entered = true;
    st = 1;
    out = 0;
    return;
  }
  switch (st) {
    case 1:
      if (in != 0) {
        st = 3;
        out = in;
      }
      break;
    case 2:
      if (in != 0) {
        st = 3;
        out = in;
      } else if (cnt >= hold) {
        st = 1;
        out = 0;
      }
      break;
    case 3:
      if (in == 0) {
        st = 2;
        cnt = 0;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void QTX_LimTimer(uint32_t& c, uint16_t& f, uint16_t v, int32_t t, bool cond, bool release, uint32_t decay) {
  if (cond) {
    // 10·T in 64 bits: a time beyond the counter's range never sets the flag.
    if (static_cast<int64_t>(c) >= 10 * static_cast<int64_t>(t < 0 ? 0 : t)) {
      f = v;
    } else {
      c = c > 4294967285u ? 4294967295u : c + 10;
    }
  } else {
    f = 0;
    if (release) c = c <= decay ? 0 : c - decay;
  }
}

void QTX_LimTimerUpper(uint32_t& c, uint16_t& f, uint16_t v, int32_t t, float x, float lim, float hys,
                       uint32_t decay) {
  QTX_LimTimer(c, f, v, t, x > lim, x <= lim - hys, decay);
}

void QTX_LimTimerLower(uint32_t& c, uint16_t& f, uint16_t v, int32_t t, float x, float lim, float hys,
                       uint32_t decay) {
  QTX_LimTimer(c, f, v, t, x < lim, x >= lim + hys, decay);
}

void QTX_RevAmpMon(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  const int32_t typ = g.Dcs_SrcTyp;
  if (typ == 1 || typ == 3 || g.PllLock_Hold == 0) {
    g.RevAmp_Act = 0;
    return;
  }
  if (!g.RevAmp_Act) {
    g.RevAmp_Tmr = 0;
    g.RevAmp_Det = 0;
    g.RevAmp_Act = 1;
  }
  float x = snap_f(g.Snap, kSnapW_AmpD);
  if (typ == 2 && t.st.Dcs_GriChaAct != 0) x = QTX_T2Slot(t.b).BatDc_Amp;
  const float lim = t.p.AcCtl_RevAmpLim;
  uint16_t f = static_cast<uint16_t>(g.RevAmp_Det);
  QTX_LimTimer(g.RevAmp_Tmr, f, 1, g.AcCtl_RevAmpLimTm, x < lim, false, 0);
  if (x >= lim + 0.5f) g.RevAmp_Tmr = 0;
  g.RevAmp_Det = f;
}

void QTX_ExtMonChart(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  inc_sat<uint8_t>(g.ExtMon_BelowCnt1, 63);
  inc_sat<uint32_t>(g.ExtMon_Tmr1, 2147483647u);
  inc_sat<uint8_t>(g.ExtMon_BelowCnt0, 63);
  inc_sat<uint32_t>(g.ExtMon_Tmr0, 2147483647u);
  const float x = g.ExtMeas_Val;
  if (!g.ExtMon_Init) {
    g.ExtMon_Init = 1;
    st.ExtMon_St = 1;
    g.ExtMon_Word = 0;
    return;
  }
  const uint16_t sw2 = st.Sw2_MainFb;
  const uint16_t sw1 = g.Sw1_Closed;
  if (st.ExtMon_St == 1) {
    if (sw2 == 1 && sw1 == 1) {
      st.ExtMon_St = 2;
      st.ExtMon_St1 = 2;
      st.ExtMon_St0 = 2;
      g.ExtMon_Word = 0;
    }
  } else if (st.ExtMon_St == 2) {
    if (sw2 == 0 || sw1 == 0) {
      st.ExtMon_St1 = st.ExtMon_St0 = st.ExtMon_Sub1 = st.ExtMon_Sub0 = 0;
      st.ExtMon_St = 1;
      g.ExtMon_Word = 0;
    } else {
      ext_mon_bit(st.ExtMon_St1, st.ExtMon_Sub1, g.ExtMon_Tmr1, g.ExtMon_BelowCnt1, g.ExtMon_Word, x, g.ExtMon_Lim1,
                  g.ExtMon_Lim1Tm, 2);
      ext_mon_bit(st.ExtMon_St0, st.ExtMon_Sub0, g.ExtMon_Tmr0, g.ExtMon_BelowCnt0, g.ExtMon_Word, x, g.ExtMon_Lim0,
                  g.ExtMon_Lim0Tm, 1);
    }
  }
}

void QTX_VolBandChart(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  if (g.VolBand_Ena != 1) {
    if (g.VolBand_Act) {
      g.VolBand_Flg = 0;
      g.VolBand_Act = 0;
    }
    return;
  }
  if (!g.VolBand_Act) {
    st.VolBand_St = st.VolBand_SubSt = 0;
    g.VolBand_Tmr = 0;
    g.VolBand_Init = 0;
    g.VolBand_Raw = 0;
    g.VolBand_Act = 1;
  }
  const float* ll = g.GriVol_PuLL;
  const float hi = std::max(std::max(g.VCtl_PkVolPu, ll[0]), std::max(ll[1], ll[2]));
  const float lo = std::min(ll[0], std::min(ll[1], ll[2]));
  const bool out = hi > g.VolBand_Max || lo < g.VolBand_Min;
  const bool in = hi < g.VolBand_Max && lo > g.VolBand_Min;
  const bool early = g.Prot_EarlyWord != 0 || g.Prot_AmpEarlyWord != 0;
  inc_sat<uint32_t>(g.VolBand_Tmr, 4294967295u);
  auto in_band = [&] {
    st.VolBand_St = 1;
    st.VolBand_SubSt = 3;
    g.VolBand_Raw = 0;
  };
  if (!g.VolBand_Init) {
    g.VolBand_Init = 1;
    st.VolBand_St = 3;
  } else {
    switch (st.VolBand_St) {
      case 3:
        if (lo > g.VolBand_Min && g.PllLock_Hold != 0) in_band();
        break;
      case 1:
        if (out) {
          st.VolBand_SubSt = 0;
          st.VolBand_St = 5;
          g.VolBand_Tmr = 0;
          break;
        }
        switch (st.VolBand_SubSt) {
          case 1:
            if (early) {
              st.VolBand_SubSt = 3;
              g.VolBand_Raw = 0;
            } else if (g.VolBand_Tmr >= 10000 && g.PllLock_Hold != 0) {
              st.VolBand_SubSt = 4;
            }
            break;
          case 2:
            if (g.VolBand_Tmr >= g.VolBand_BackTm) {
              st.VolBand_SubSt = 3;
              g.VolBand_Raw = 0;
            }
            break;
          case 3:
            st.VolBand_SubSt = 1;
            g.VolBand_Tmr = 0;
            break;
          case 4:
            if (early) {
              st.VolBand_SubSt = 2;
              g.VolBand_Tmr = 0;
              g.VolBand_Raw = 1;
            }
            break;
          default:
            break;
        }
        break;
      case 5:
        if (g.VolBand_Tmr >= g.VolBand_OutTm) {
          st.VolBand_St = 2;
          g.VolBand_Raw = 1;
        } else if (in) {
          in_band();
        }
        break;
      case 2:
        if (in) {
          st.VolBand_St = 4;
          g.VolBand_Tmr = 0;
        }
        break;
      case 4:
        if (out) {
          st.VolBand_St = 2;
          g.VolBand_Raw = 1;
        } else if (g.VolBand_Tmr >= g.VolBand_BackTm) {
          in_band();
        }
        break;
      default:
        break;
    }
  }
  g.VolBand_Flg = g.VolBand_Raw;
}

void QTX_BrgDcVolMon(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  uint16_t w = 0;
  for (int i = 0; i < 3; ++i) {
    QTX_LimTimerUpper(st.BrgDcVol_Tmr[i], st.BrgDcVol_Flg[i], static_cast<uint16_t>(1u << i), g.BrgDcVol_LimTm,
                      snap_f(g.Snap, kSnapW_BrgDcVol + i), g.BrgDcVol_Max, 0.0f, 10);
    w = static_cast<uint16_t>(w | st.BrgDcVol_Flg[i]);
  }
  g.BrgDcVol_Word = w;
}

// The least DC level while feeding, on the AC line-to-line peak.
constexpr float kDcLvlFloor = 1.01f;

void QTX_DcLvlFeedMon(QtxT1Step& t) {
  QtxChartIn& ci = t.g.ChartIn;
  const int32_t op = qtx_rec_field_get<QtxOpChartWork, int32_t>(
      t.b, offsetof(QtxOpChartWork, OpOut) + offsetof(QtxOpOut, OpStt));
  // AcPkMax: the stacks' line-to-line peak, the least link on which the
  // bridge forms the grid's voltage (a two-level bridge forms at most its
  // DC-link voltage between two phases).
  const float pk = qtx_rec_get_statics<QtxOpChartStatics>(g_qtxstatics.image).AcPkMax;
  // The link the bridge forms its voltage from: the lowest DC voltage of
  // the configured stacks' bridges, as the fast task measures them (the
  // chart's DcVol is the DC input's, behind the DC breaker R).
  float u = 1.0e7f;
  for (int i = 0; i < 3; ++i)
    if ((ci.StkCfgMsk & (1u << i)) != 0) u = std::min(u, snap_f(t.g.Snap, kSnapW_BrgDcVol + i));
  const int32_t cmd = ci.OpCmd;
  // While the bridge feeds (GriFeed 7 and its grid-forming 24), a link
  // below the level its start needed: below it the bridge soon no longer
  // forms the grid's voltage, over-modulates and draws power from the grid
  // into the DC side (a DC short draws megawatts). The level of the
  // command's start: AcPkMax + DcVolMarg; under the battery commands 17 and
  // 18 AcPkMax x BatDcVolFac; under 19 its factor on AcPkMax. Under every
  // command the level is at least AcPkMax itself, so that no command feeds
  // on a link below the line-to-line peak (command 19's factor, 0.567 of it,
  // would), with 1 % of it to spare (kDcLvlFloor: the bridges' DC
  // measurement and one period of a falling link, so that the unit stops
  // while the link still lies above the peak). In FeedHold (10) and
  // RampDown (13) the grid's voltage is out of
  // its band or the power on its way down: the link counts as lost below
  // AcPkMax itself (a swell that the ride-through holds raises AcPkMax
  // towards the link, and is the protection's to trip).
  // In FeedAlt (11, 29), and after a start without DC test (Connect's
  // ConnAcOnlyFlg, command 4's reactive power at night, with which the
  // Parts let the bridge run on a link below AcPkMax), the bridge holds the
  // link itself, from the grid (at AcPkMax + DcVolSptOfs), and raises it
  // there from what the grid's diodes give (a little below AcPkMax): the
  // link counts as lost only below 0.8 of AcPkMax, the least link on which
  // Connect goes on (CnctDly), which no diode path of the grid leaves and a
  // DC short drags the link through within milliseconds.
  const bool ac_only = qtx_rec_field_get<QtxOpChartWork, uint16_t>(t.b, offsetof(QtxOpChartWork, ConnAcOnlyFlg)) != 0;
  float lvl = 0.0f;
  bool watched = true;
  switch (op) {
    case 10:
    case 13:
      lvl = ac_only ? 0.8f * pk : pk;
      break;
    case 7:
    case 24:
      if (ac_only) {
        lvl = 0.8f * pk;
      } else if (cmd == 17 || cmd == 18) {
        lvl = std::max(pk * ci.BatDcVolFac, kDcLvlFloor * pk);
      } else if (cmd == 19) {
        lvl = std::max(pk * ci.Cmd19DcVolFac * 0.9f, kDcLvlFloor * pk);
      } else {
        lvl = pk + ci.DcVolMarg;
      }
      break;
    case 11:
    case 29:
      lvl = 0.8f * pk;
      break;
    default:
      watched = false;
      break;
  }
  ci.FltFlgC = watched && u < lvl ? kFltFlgC_DcLvlFeed : 0u;
}

void QTX_GriEvtHoldChart(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  bool entered = g.GriEvtStrch_Init != 0;
  debounce<uint8_t>(t.st.GriEvt_In, g.GriEvt_Strch, entered, t.st.GriEvtStrch_St, g.GriEvtStrch_Cnt, 15, 10);
  g.GriEvtStrch_Init = entered ? 1 : 0;
}

void QTX_Debounce(uint16_t in, uint16_t* out, QtxDebounceState* s) {
  bool entered = (s->Flags & 4u) != 0;
  uint8_t st = static_cast<uint8_t>(s->Flags & 3u);
  debounce<uint16_t>(in, *out, entered, st, s->Cnt, 511, 500);
  s->Flags = (entered ? 4u : 0u) | st;
}

void QTX_GriEvtTimers(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  const float x = static_cast<float>(g.GriEvt_Strch);
  QTX_LimTimerUpper(g.GriEvt_Tmr1, g.GriEvt_Flg1, 1, g.GriEvt_LimTm1, x, 0.5f, 0.0f, 1);
  QTX_LimTimerUpper(g.GriEvt_Tmr2, g.GriEvt_Flg2, 1, g.GriEvt_LimTm2, x, 0.5f, 0.0f, 20);
}

void QTX_GriEvtRptChart(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  repeat_chart(g.GriEvt_RptInit, t.st.GriEvt_RptSt, g.GriEvt_RptTmr, g.GriEvt_RptMem, g.GriEvt_RptCnt,
               g.GriEvt_Flg2 != 0, 1, 2);
}

void QTX_VirtImpLimMon(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  QTX_LimTimerUpper(g.VirtImpLim_Tmr, g.VirtImpLim_Flg, 2, t.p.GriForm_Frt_VirtImpLimTm,
                    static_cast<float>(g.GriForm_Frt_VirtImpOn), 0.5f, 0.0f, 20);
}

void QTX_VirtImpLimRptChart(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  repeat_chart(g.VirtImpLim_RptInit, t.st.VirtImpLim_RptSt, g.VirtImpLim_RptTmr, g.VirtImpLim_RptMem,
               g.VirtImpLim_RptCnt, g.VirtImpLim_Flg != 0, 4, 8);
}

void QTX_AmpLimPersChart(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  const uint8_t act = qtx_rec_field_get<QtxFastWork, uint8_t>(t.b, offsetof(QtxFastWork, VecLenAmpLimAct));
  const bool c = t.st.GriMng_OpStPrev == 28 && act != 0;
  timing_chart(g.AmpLimPers_Init, t.st.AmpLimPers_St, g.AmpLimPers_Tmr, g.AmpLimPers_Flg, c, g.AmpLimPers_Tm, 16);
}

void QTX_TmpMon(QtxT1Step& t, bool sub100) {
  QtxGriMngWork& g = t.g;
  if (sub100) {
    g.TmpMon_OfsHold = t.st.T3.TmpMon_OfsSrc;
    t.st.TmpMon_FilCoef = qtx_rec_field_get<QtxTask3Work, float>(t.b, offsetof(QtxTask3Work, ToT1) + offsetof(QtxT3ToT1, TmpMon_FilCoef));
  }
  const float r = g.TmpMon_First ? g.TmpMon_OfsHold : g.TmpMon_Fil;
  const float x = snap_f(g.Snap, kSnapW_Tmp + 3) - std::clamp(r, 0.0f, 30.0f);
  uint16_t f = static_cast<uint16_t>(g.TmpMon_Det);
  QTX_LimTimerUpper(g.TmpMon_Tmr, f, 1, g.TmpMon_LimTm, x, g.TmpMon_Max, 0.0f, 10);
  g.TmpMon_Det = f;
}

void QTX_TmpMonUpdate(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  const float r = g.TmpMon_First ? g.TmpMon_OfsHold : g.TmpMon_Fil;
  g.TmpMon_Fil = r + (snap_f(g.Snap, kSnapW_Tmp + 3) - r) * t.st.TmpMon_FilCoef;
  g.TmpMon_First = 0;
}

// A 32-bit sum saturating at the int32 range.
int32_t QTX_AddSat32(int32_t a, int32_t b) {
  const int64_t s = static_cast<int64_t>(a) + b;
  return static_cast<int32_t>(std::clamp<int64_t>(s, -2147483648LL, 2147483647LL));
}

void QTX_BatDcLimits(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  const int32_t typ = g.Dcs_SrcTyp;
  if (typ != 1 && typ != 3) {
    if (g.BatLim_Act) {
      g.BatLim_Word = 0;
      g.BatLim_Act = 0;
    }
    return;
  }
  if (!g.BatLim_Act) {
    std::fill(std::begin(st.BatLim_Tmr), std::end(st.BatLim_Tmr), 0u);
    std::fill(std::begin(st.BatLim_Flg), std::end(st.BatLim_Flg), uint16_t{0});
    g.BatLim_Act = 1;
  }
  const QtxT2ToT1 r = QTX_T2Slot(t.b);
  const QtxParameters& p = t.p;
  const float v = r.BatDc_Vol;
  const float i = r.BatDc_Amp;
  const float vdm = v - g.BatLim_VolDynMarg, vdp = v + g.BatLim_VolDynMarg;
  const float idm = i - g.BatLim_AmpDynMarg, idp = i + g.BatLim_AmpDynMarg;
  const int32_t tv = QTX_AddSat32(p.BatCtl_DcVolOpLimTm, g.BatLim_VolTmOfs);
  const int32_t tvd = QTX_AddSat32(g.BatLim_VolDynTm, g.BatLim_VolTmOfs);
  const int32_t ta = QTX_AddSat32(p.BatCtl_DcAmpOpLimTm, g.BatLim_AmpTmOfs);
  const int32_t tad = QTX_AddSat32(g.BatLim_AmpDynTm, g.BatLim_AmpTmOfs);
  const float hv = g.BatLim_VolHys, ha = g.BatLim_AmpHys;
  struct Mon {
    bool upper;
    float x, lim, hys;
    int32_t tm;
    uint16_t bit;
  };
  const Mon mons[8] = {
      {true, v, p.BatCtl_DcVolOpMax, hv, tv, 1},          {true, vdm, g.BatCtl_DcVolDynMax, hv, tvd, 16},
      {false, vdp, g.BatCtl_DcVolDynMin, hv, tvd, 32},    {false, v, p.BatCtl_DcVolOpMin, hv, tv, 2},
      {true, i, p.BatCtl_DcAmpOpMax, ha, ta, 4},          {true, idm, g.BatCtl_DcAmpDynMax, ha, tad, 64},
      {false, idp, g.BatCtl_DcAmpDynMin, ha, tad, 128},   {false, i, p.BatCtl_DcAmpOpMin, ha, ta, 8},
  };
  uint16_t w = 0;
  for (int k = 0; k < 8; ++k) {
    const Mon& m = mons[k];
    if (m.upper)
      QTX_LimTimerUpper(st.BatLim_Tmr[k], st.BatLim_Flg[k], m.bit, m.tm, m.x, m.lim, m.hys, 20);
    else
      QTX_LimTimerLower(st.BatLim_Tmr[k], st.BatLim_Flg[k], m.bit, m.tm, m.x, m.lim, m.hys, 20);
    w = static_cast<uint16_t>(w | st.BatLim_Flg[k]);
  }
  g.BatLim_Word = w;
}

void QTX_GriLimPersChart(QtxT1Step& t, bool sub100) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  if (sub100) {
    const QtxT3ToT1 t3 = qtx_rec_get<QtxTask3Work>(t.b).ToT1;
    st.GriLimPers_Mask = t3.GriLimPers_Mask;
    st.GriLimPers_Tm = t3.GriLimPers_Tm;
  }
  timing_chart(g.GriLimPers_Init, st.GriLimPers_St, g.GriLimPers_Tmr, g.GriLimPers_Flg,
               (g.GriMon_LimWord & st.GriLimPers_Mask) != 0, st.GriLimPers_Tm, 1);
}

void QTX_Task1Status(QtxT1Step& t, bool sub100) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  const QtxT2ToT1Status t2 = qtx_rec_get<QtxT2ToT1Status>(t.b);
  QTX_GriErrLatch(t);
  QTX_RevAmpMon(t);
  QTX_ExtMonChart(t);
  g.ErrRec_WLimCode = static_cast<uint32_t>(g.GriMng_WLimCode);
  g.ErrRec_DcVolStr = t2.DcVolStr_Flg.read();
  g.ErrRec_DcVolNeg = t2.DcVolNeg_Flg.read();
  QTX_VolBandChart(t);
  g.ErrRec_Tsk2Lim1 = t2.Tsk2_LimFlg1.read();
  g.ErrRec_Tsk2Lim2 = t2.Tsk2_LimFlg2.read();
  QTX_BrgDcVolMon(t);
  QTX_DcLvlFeedMon(t);
  QTX_GriEvtHoldChart(t);
  QTX_GriEvtTimers(t);
  QTX_GriEvtRptChart(t);
  QTX_VirtImpLimMon(t);
  QTX_VirtImpLimRptChart(t);
  QTX_AmpLimPersChart(t);
  QTX_TmpMon(t, sub100);
  g.ErrRec_PwrZero = g.PwrZeroSup_Out;
  g.ErrRec_Tsk2Cyc = t2.Tsk2_CycCnt.read();
  QTX_BatDcLimits(t);
  g.ErrRec_Tsk2Mag = t2.Tsk2_MagFlg.read();
  QTX_Debounce(g.GriEvt_Flg2, &g.GriEvt_Dbnc, &st.GriEvt_DbncSt);
  QTX_Debounce(g.VirtImpLim_Flg, &g.VirtImpLim_Dbnc, &st.VirtImpLim_DbncSt);
  g.EvtDbnc_Word = static_cast<uint16_t>(g.GriEvt_Dbnc | g.VirtImpLim_Dbnc);
  QTX_GriLimPersChart(t, sub100);
  // The ride-through gradient detection of the fast task.
  g.In.FrtHiGra_DetT1_Busy = 1;
  g.FrtHiGra_DetT1 = g.In.FrtHiGra_DetT1;
  g.In.FrtHiGra_DetT1_Busy = 0;
  QTX_ErrRecFill(t);
}

void QTX_ErrRecFill(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  g.ErrRec_GriEvtIn = (t.st.GriEvt_In != 0 && g.ErrRec_GriEvtIn == 0) ? 1 : 0;
  g.ErrRec_GriErrLatch = g.GriErr_LatchWord;
  g.ErrRec_GriErr = t.s.GriErr_ActWord;
  g.ErrRec_GriLim = g.GriMon_LimWord;
  g.ErrRec_ReconCnt = g.GriMon_ReconCnt;
  g.ErrRec_ReconCause = g.GriMon_ReconCause;
  g.ErrRec_RevAmp = g.RevAmp_Det;
  g.ErrRec_ExtMon = g.ExtMon_Word;
  g.ErrRec_VolBand = g.VolBand_Flg;
  g.ErrRec_GriEvt = static_cast<uint16_t>(g.GriEvt_Flg1 | g.GriEvt_RptCnt | g.VirtImpLim_RptCnt | g.AmpLimPers_Flg);
  g.ErrRec_TmpMon = g.TmpMon_Det;
  g.ErrRec_GriLimPers = g.GriLimPers_Flg;
  g.ErrRec_FrtHiGra = g.FrtHiGra_DetT1;
  // The error chart's inputs that the record supplies.
  QtxChartIn& ci = g.ChartIn;
  ci.MonInWord1 = g.ErrRec_GriLim;
  ci.GriMonWord2 = g.ErrRec_ReconCnt;
  ci.MonInWord3 = g.ErrRec_ReconCause;
  ci.AcRevAmpFlg = g.ErrRec_RevAmp;
  ci.MonInWord0 = g.ErrRec_WLimCode;
  ci.FltAckCnt = g.ErrRec_Tsk2Cyc;
  ci.BatErrWord = g.BatLim_Word;
  ci.AuxFlgIn = g.ErrRec_GriEvtIn;
  ci.StrInhFlg = g.ErrRec_PwrZero;
  ci.StkDcOvVolMsk = g.BrgDcVol_Word;
  for (int i = 0; i < 3; ++i) ci.StkSeqStt[i] = g.ErrRec_BrgRelSta[i];
  ci.SupvWordA = g.ErrRec_SwSta;
  ci.GriPrtWord = g.ErrRec_GriErr;
  ci.GriPrtWordDly = g.ErrRec_GriErrLatch;
  ci.IslDetWord = g.Prot_AmpTripWord;
}

}  // namespace korva
