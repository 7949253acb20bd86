// Pulse release of the QTX fast control task: the ride-through pulse
// blocking, the peak-voltage limit with its minimum blocking time, the
// optional peak-voltage blocking chart, the bridge release words, the
// stack-current words and the status words of the PWM output area.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

namespace {

constexpr uint32_t kNfMax = 4294967295u, kNMax = 2147483647u;
constexpr float kFrtPro_VolPuMax = 0.45f;
constexpr uint32_t kPkLimHold = 61;
constexpr uint16_t kPkFlag = 16384;
constexpr uint16_t kTestPulse = 0;  // the test way's pulse word
constexpr uint32_t kBlocked = 1, kReleased = 2, kRideThrough = 3, kCheck = 2, kBlkReleased = 3;

// The leaky timer on VCtl_PkVolPu: above the threshold the counter rises
// by 10 per step until it reaches 10 T, which sets the flag; otherwise it
// falls by 1 and the flag clears. below tells whether the value counts as
// below (a NaN is neither above nor below for the activation timer).
template <class F>
void leaky_timer(float pu, float lim, int32_t tm, bool below, uint32_t& c, F& flag, F set) {
  if (pu > lim) {
    const int64_t ten_t = 10 * static_cast<int64_t>(tm > 0 ? tm : 0);
    if (static_cast<int64_t>(c) >= ten_t)
      flag = set;
    else
      c = c > kNfMax - 10 ? kNfMax : c + 10;
  } else if (below) {
    c = c <= 1 ? 0 : c - 1;
    flag = F(0);
  }
}

// 1. The ride-through pulse blocking.
void frt_pro_chart(QtxFastStep& s, float dv) {
  QtxSvmWork& v = s.sv;
  uint8_t& rls = s.w.FrtPro_PwmRls;
  qtx_count(v.FrtPro_Cnt, kNfMax);
  const int32_t act = qtx_field_get<QtxGriMngWork, int32_t>(s.b, offsetof(QtxGriMngWork, Frt_Act));
  if (!qtx_ch_done(v.PlsChartWord, kChFrtPro)) {
    qtx_ch_set(v.PlsChartWord, kChFrtPro, kReleased);
    rls = 1;
    return;
  }
  switch (qtx_ch_state(v.PlsChartWord, kChFrtPro)) {
    case kBlocked:
      rls = 0;
      if (static_cast<int64_t>(v.FrtPro_Cnt) >= s.w.In.FrtPro_BlkPwmCnt) {
        qtx_ch_set(v.PlsChartWord, kChFrtPro, kReleased);
        rls = 1;
      }
      break;
    case kReleased:
      rls = 1;
      if (act == 1) {
        qtx_ch_set(v.PlsChartWord, kChFrtPro, kRideThrough);
        v.FrtPro_Cnt = 0;
      }
      break;
    default:  // RideThrough
      if (static_cast<int64_t>(v.FrtPro_Cnt) >= s.w.In.FrtPro_CycCnt && dv > s.w.In.FrtPro_VolGraPk &&
          kFrtPro_VolPuMax > s.a.PllInvOut.VolMagNom) {
        qtx_ch_set(v.PlsChartWord, kChFrtPro, kBlocked);
        v.FrtPro_Cnt = 0;
        rls = 0;
      } else if (act != 1) {
        qtx_ch_set(v.PlsChartWord, kChFrtPro, kReleased);
        rls = 1;
      }
      break;
  }
}

// 4. The peak-limit block.
void pk_lim_chart(QtxFastStep& s) {
  QtxSvmWork& v = s.sv;
  uint8_t& rls = s.w.VCtl_PkLimPwmRls;
  qtx_count(v.VCtl_PkLimCnt, kNMax);
  if (!qtx_ch_done(v.PlsChartWord, kChPkLim)) {
    qtx_ch_set(v.PlsChartWord, kChPkLim, kReleased);
    v.VCtl_PkLimStt = 0;
    rls = 1;
    return;
  }
  const bool flg = v.VCtl_PkLimFlg != 0;
  if (qtx_ch_state(v.PlsChartWord, kChPkLim) == kBlocked) {
    if (flg) {
      v.VCtl_PkLimCnt = 0;
      v.VCtl_PkLimStt = static_cast<uint16_t>(v.VCtl_PkLimFlg);
      rls = 0;
    } else if (v.VCtl_PkLimCnt >= kPkLimHold) {
      qtx_ch_set(v.PlsChartWord, kChPkLim, kReleased);
      v.VCtl_PkLimStt = 0;
      rls = 1;
    }
  } else if (flg) {
    qtx_ch_set(v.PlsChartWord, kChPkLim, kBlocked);
    v.VCtl_PkLimCnt = 0;
    v.VCtl_PkLimStt = static_cast<uint16_t>(v.VCtl_PkLimFlg);
    rls = 0;
  }
}

// 5. The peak-voltage blocking chart while it is enabled.
void pk_lim_blk_chart(QtxFastStep& s) {
  QtxSvmWork& v = s.sv;
  const QtxParameters& p = s.b->par;
  uint8_t& rls = s.w.VCtl_PkLimBlkPwmRls;
  const QtxBlk blk = qtx_block(v.PkLimBlkRan, p.VCtl_PkLimBlkPwm_Ena == 1);
  if (blk == QtxBlk::Off || blk == QtxBlk::Leave) {
    rls = 1;  // a chart that does not run releases
    return;
  }
  if (blk == QtxBlk::Enter) {
    qtx_ch_clear(v.PlsChartWord, kChPkLimBlk);
    v.VCtl_PkLimBlkCnt = v.VCtl_PkLimBlkActTmr = v.VCtl_PkLimBlkDeactTmr = 0;
    v.VCtl_PkLimBlkPwm_ActFlg = 0;
    s.y.VCtl_PkLimBlkPwm_DeactFlg = 0.0;
  }
  const float pu = v.VCtl_PkVolPu;
  leaky_timer(pu, p.VCtl_PkLimBlkPwm_PkLimAct, p.VCtl_PkLimBlkPwm_PkLimActTm, pu <= p.VCtl_PkLimBlkPwm_PkLimAct - 0.0f,
              v.VCtl_PkLimBlkActTmr, v.VCtl_PkLimBlkPwm_ActFlg, int32_t(kPkFlag));
  // The flag is an 8-byte real at a 4-aligned place of the block: the timer
  // works on a copy.
  double deact = s.y.VCtl_PkLimBlkPwm_DeactFlg;
  leaky_timer(pu, p.VCtl_PkLimBlkPwm_PkLimDeact, p.VCtl_PkLimBlkPwm_PkLimDeactTm, true, v.VCtl_PkLimBlkDeactTmr,
              deact, 16384.0);
  s.y.VCtl_PkLimBlkPwm_DeactFlg = deact;
  qtx_count(v.VCtl_PkLimBlkCnt, kNMax);
  const bool act = v.VCtl_PkLimBlkPwm_ActFlg != 0;
  if (!qtx_ch_done(v.PlsChartWord, kChPkLimBlk)) {
    qtx_ch_set(v.PlsChartWord, kChPkLimBlk, kBlkReleased);
    rls = 1;
    return;
  }
  switch (qtx_ch_state(v.PlsChartWord, kChPkLimBlk)) {
    case kBlocked:
      if (static_cast<int64_t>(v.VCtl_PkLimBlkCnt) >= p.VCtl_PkLimBlkPwm_BlkOffDlTm)
        qtx_ch_set(v.PlsChartWord, kChPkLimBlk, kCheck);
      else if (act)
        v.VCtl_PkLimBlkCnt = 0;
      break;
    case kCheck:
      if (s.y.VCtl_PkLimBlkPwm_DeactFlg != 0.0) {
        qtx_ch_set(v.PlsChartWord, kChPkLimBlk, kBlkReleased);
        rls = 1;
      } else {
        qtx_ch_set(v.PlsChartWord, kChPkLimBlk, kBlocked);
        v.VCtl_PkLimBlkCnt = 0;
        rls = 0;
      }
      break;
    default:  // Released
      if (act) {
        qtx_ch_set(v.PlsChartWord, kChPkLimBlk, kBlocked);
        v.VCtl_PkLimBlkCnt = 0;
        rls = 0;
      }
      break;
  }
}

// The guard of an isolated link: while the released bridges hold a link
// whose DC breaker is open (the grid-management task's flag), a current
// more than kLinkAmpFrac of the rated peak current away from its set-point
// blocks their pulses at once, and the block holds until the flag drops
// (the chart stops the bridge and starts it again). A grid dip, swell,
// phase or frequency step drives such a current for some milliseconds
// before the current control holds it, and on the isolated link (no source
// behind it) that empties the link into the grid or pumps the grid's power
// into it: 1.5 MW within a few milliseconds. In the selection's steady run
// the current stays within a few per cent of the limit of its set-point.
constexpr float kLinkAmpFrac = 0.05f;

bool link_guard(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  const uint8_t hold = qtx_field_get<QtxGriMngWork, uint8_t>(s.b, offsetof(QtxGriMngWork, PwmLinkHold));
  if (hold == 0) {
    w.PwmLinkBlk = 0;
    return false;
  }
  const float dd = w.AcCtl_AmpPsDMeas - w.AcCtl_AmpPsDSpt, dq = w.AcCtl_AmpPsQMeas - w.AcCtl_AmpPsQSpt;
  const float lim = kLinkAmpFrac * s.b->par.AmpRtgPk;
  if (dd * dd + dq * dq > lim * lim) w.PwmLinkBlk = 1;
  return w.PwmLinkBlk != 0;
}

}  // namespace

void QTX_PulseRelStep(QtxFastStep& s) {
  QtxInstanceBlock* b = s.b;
  const QtxParameters& p = b->par;
  QtxSvmWork& v = s.sv;
  // 9. The stack-current words (thresholds in amperes into counts): the
  // grid-management task's three limits, each the slot its index names.
  const auto slot = [b](std::size_t f) {
    QtxPairU16 q;
    std::memcpy(&q, b->GriMngOvAmpExt + f, sizeof q);
    return q.Slot[q.Idx == 1 ? 1 : 0];
  };
  const uint16_t lim[3] = {slot(offsetof(QtxGriMngOvAmpExt, StkAmpLimErrBuf)),
                           slot(offsetof(QtxGriMngOvAmpExt, StkAmpLimOnBuf)),
                           slot(offsetof(QtxGriMngOvAmpExt, StkAmpLimOffBuf))};
  for (int i = 0; i < 3; ++i)
    qtx_put<uint16_t>(b, kPwm_548 + 2 + 2 * i, qtx_f2u16(static_cast<float>(lim[i]) * s.w.In.MeasCntSclBrg));

  // 1. Ride-through blocking on the rise of the magnitude within six steps.
  frt_pro_chart(s, s.a.PllInvOut.VolMagRaw - v.VolMagHist[0][0]);
  // 2., 3. The peak voltage per unit and the peak-limit timer.
  float pk = 0.0f;
  for (float x : s.a.VolLLPkPub) {
    const float ax = std::fabs(x);
    pk = ax > pk ? ax : pk;
  }
  float base = 1.4142135f * p.VolRtg;
  base = base > 1000.0f ? 1000.0f : (base < 0.0001f ? 0.0001f : base);
  v.VCtl_PkVolPu = pk / base;
  leaky_timer(v.VCtl_PkVolPu, p.VCtl_PkLim, p.VCtl_PkLimTm, true, v.VCtl_PkLimTmr, v.VCtl_PkLimFlg, int32_t(kPkFlag));
  pk_lim_chart(s);
  pk_lim_blk_chart(s);
  // 6.-8. Pulse enable and bridge release.
  v.VCtl_PkRls = (s.w.VCtl_PkLimPwmRls && s.w.VCtl_PkLimBlkPwmRls) ? 1 : 0;
  const bool link_blk = link_guard(s);
  bool e;
  if (s.w.In.PwmWaySel == 1) {
    e = kTestPulse != 0;
  } else {
    const double ovr = qtx_field_get<QtxGriMngWork, double>(b, offsetof(QtxGriMngWork, PkLimBlkOvr));
    e = s.w.FrtPro_PwmRls && (ovr > 0.0 || v.VCtl_PkRls) && s.w.In.GriMng_OpMod > 1 && !link_blk;
  }
  const uint16_t mask = qtx_field_get<QtxGriMngWork, uint16_t>(b, offsetof(QtxGriMngWork, PwmBrgMask));
  uint16_t word = 0;
  for (int i = 0; i < 3; ++i) {
    const uint16_t r = (e && ((mask >> i) & 1u)) ? 1 : 0;
    qtx_put<uint16_t>(b, kPwm_Ena + 2 * i, r);
    word = static_cast<uint16_t>(word | (r << i));
  }
  s.w.PwmBrgRlsWord = word;
  s.brgMaskRls = e ? mask : 0;
  // 10. The status words from the grid-management task's output record.
  constexpr std::size_t o = offsetof(QtxGriMngWork, GriMngOut);
  const auto u16 = [b](std::size_t f) { return qtx_field_get<QtxGriMngWork, uint16_t>(b, o + f); };
  qtx_put<uint16_t>(b, kPwm_532, u16(offsetof(QtxOpOut, OpOut_Sw1Hold)));
  qtx_put<uint16_t>(b, kPwm_534, u16(offsetof(QtxOpOut, SwCmd2)));
  qtx_put<uint16_t>(b, kPwm_536, u16(offsetof(QtxOpOut, RstPermit)));
  qtx_put<uint16_t>(b, kPwm_Period + 2, u16(offsetof(QtxOpOut, OpOut_Sw1Close)));
  qtx_put<uint16_t>(b, kPwm_Period + 4, u16(offsetof(QtxOpOut, OpOut_StbyWord)));
  qtx_put<uint16_t>(b, kPwm_Period + 6,
                    static_cast<uint16_t>(qtx_field_get<QtxGriMngWork, uint32_t>(b, o + offsetof(QtxOpOut, GriMng_StaWordC))));
  qtx_put<uint16_t>(b, kPwm_Period + 8, u16(offsetof(QtxOpOut, StaRec_StbyVal2)));
  qtx_put<uint16_t>(b, kPwm_548, u16(offsetof(QtxOpOut, OpOut_Sw2PreCmd)));
}

}  // namespace korva
