// The setpoint paths of the grid-management task: the enabled rate limiter,
// the DC-link voltage setpoint, the current limit, the frequency and
// voltage setpoints, the DC-source modes, the voltage-gated enables and
// the output record.
#include <algorithm>
#include <cstring>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

// The QtxCmdIn words of the setpoint paths (block offsets).
constexpr std::size_t kCmd_PFSptCmd = 996;
constexpr std::size_t kCmd_VAMaxCmd = 1012;
constexpr std::size_t kCmd_DcAmpCmd = 1020;
constexpr std::size_t kCmd_PassVal = 1024;
constexpr std::size_t kCmd_HzCmd = 1060;

// Works on a copy, so a caller that steps the state has to store it again with gra_put, or the
// ramp loses its progress.
QtxGraLimState gra_get(const QtxInstanceBlock* b, int i) {
  QtxGraLimState s;
  std::memcpy(&s, b->Work + kW_GraLim[i], sizeof s);
  return s;
}
void gra_put(QtxInstanceBlock* b, int i, const QtxGraLimState& s) { std::memcpy(b->Work + kW_GraLim[i], &s, sizeof s); }

// A ramp written out with its own fields: the rate limiter's algorithm.
void ramp(uint8_t en, float rise, uint16_t rise_on, float fall, uint16_t fall_on, float start, float x, float& out,
          uint8_t& act, uint8_t& first, float& prev) {
  // QTX_GraLim wants its state in one struct, so the caller's three fields are packed, stepped and
  // copied back. The output goes straight through and keeps its value when the limiter is disabled
  // and already inactive.
  QtxGraLimState s{prev, first, act, {0, 0}};
  QTX_GraLim(en, rise, rise_on, fall, fall_on, start, x, &out, &s);
  prev = s.Prev;
  first = s.IsFirst;
  act = s.Act;
}

// One voltage-gated enable: 1 Off, 2 Starting, 3 Check, 4 Low, 5 On; the
// mode in force is 2 (off) until the voltage has been healthy long enough.
void volt_gate(uint8_t& st, uint16_t& cnt, int32_t& mode, bool low, bool run, int32_t req) {
  // Zeroing the count on every entry, including re-entry from state 4, makes the wait for a
  // healthy voltage start over. The count itself is advanced by the caller, once per call.
  auto to_low = [&] {
    st = 4;
    cnt = 0;
    mode = 2;
  };
  switch (st) {
    case 1:
      if (run) {
        st = 2;
        cnt = 0;
      }
      break;
    case 2:
      // The wait is tested before run, so at 200 the gate moves to Check even if run has just
      // dropped; the next call then takes it to Low.
      if (cnt >= 200) {
        st = 3;
        cnt = 0;
        mode = 2;
      } else if (!run) {
        st = 1;
        mode = 2;
      }
      break;
    case 3:
      if (low || !run) {
        to_low();
      } else if (cnt >= 50) {
        st = 5;
        mode = req;
      }
      break;
    case 4:
      if (!run) {
        st = 1;
        // A low voltage restarts the count, so recovery needs an unbroken healthy stretch: the
        // 500th call after the last low one sees 500 and switches on.
        mode = 2;
      } else if (low) {
        to_low();
      } else if (cnt >= 500) {
        st = 5;
        mode = req;
      }
      break;
    case 5:
      // While On, the request is followed on each call, and a low voltage or a lost run forces
      // mode 2 in the same call.
      if (low || !run)
        to_low();
      else
        mode = req;
      break;
    default:
      break;
  }
}

}  // namespace

// With IsFirst set the next step starts from the caller's start value, so the zero in Prev never
// enters the ramp.
void QTX_GraLim_Reset(QtxGraLimState* s) {
  s->IsFirst = 1;
  s->Prev = 0.0f;
}

void QTX_GraLim_Disable(float* out, QtxGraLimState* s) {
  *out = 0.0f;
  s->Act = 0;
}

// Limits are steps per call, and fall is signed. With start 10, x 20 and rise 2 the outputs are
// 12, 14 and so on; with x 0 and fall -3 the first output is 7. Only the first disabled call
// zeroes the output; later ones leave it alone.
void QTX_GraLim(uint8_t enable, float rise, uint16_t rise_on, float fall, uint16_t fall_on, float start, float x,
                float* out, QtxGraLimState* s) {
  if (enable != 0) {
    if (s->Act == 0) {
      QTX_GraLim_Reset(s);
      s->Act = 1;
    }
    const float base = s->IsFirst ? start : s->Prev;
    float d = x - base;
    if (rise_on != 0 && d > rise)
      d = rise;
    else if (fall_on != 0 && fall > d)
      d = fall;
    *out = base + d;
    s->IsFirst = 0;
    s->Prev = *out;
  } else if (s->Act != 0) {
    QTX_GraLim_Disable(out, s);
  }
}

void QTX_DcVolSetpoint(QtxT1Step& t, bool sub10) {
  QtxGriMngStatus& st = t.st;
  const QtxOpOut& sr = t.g.StaRec;
  const QtxT3ToT1Spt& k = st.T3;
  // The current is sampled only on sub10 calls and held in between for the droop of mode 3.
  if (sub10) st.DcAmp_T1 = QTX_T2Slot(t.b).BatDc_Amp;
  const int32_t opmod = static_cast<int32_t>(sr.CnvMod);
  const int32_t mod = sr.DcVolSpt_Mod;
  const float in = sr.DcVolSpt;
  const float dcl = st.DcCtl_DclVolT1;
  const float ofs = (st.Dcs_CmdWord & 2u) != 0 ? qtx_fastpub_get(t.b).DcVolSpt_Ofs : 0.0f;
  // The modes exclude each other, so at most one ramp is enabled.
  const bool en[3] = {opmod == 5 && mod == 1, opmod == 5 && mod == 6,
                      opmod == 5 && mod == 5 && sr.GriMng_DcCtlMod == 1};
  const float x[3] = {in, in - ofs, in};
  for (int i = 0; i < 3; ++i) {
    // Disabled ramps are stepped too: that clears Act, so a ramp enabled again later starts from
    // dcl and not from its old output.
    QtxGraLimState s = gra_get(t.b, i);
    QTX_GraLim(en[i] ? 1 : 0, k.DcVolGra_Rise[i], k.DcVolGra_RiseOn[i], k.DcVolGra_Fall[i], k.DcVolGra_FallOn[i], dcl,
               x[i], &st.DcVolGra_Out[i], &s);
    gra_put(t.b, i, s);
  }
  float sel;
  // Modes 5 and 6 map crosswise to ramps 2 and 1, matching the order of en and x above.
  switch (mod) {
    case 1: sel = st.DcVolGra_Out[0]; break;
    case 2: sel = qtx_rec_get<QtxTask2Work>(t.b).MppVolSpt; break;
    case 3: sel = in + st.DcAmp_T1 * kDcVolSpt_DrpFac; break;
    case 4: sel = in; break;
    case 5: sel = st.DcVolGra_Out[2]; break;
    case 6: sel = st.DcVolGra_Out[1]; break;
    default: sel = dcl; break;
  }
  st.DcVolSpt_Sel = sel;
}

// State 2 waits for the trigger, 1 applies the offset, 3 waits for the trigger to return to 0, so
// a held trigger gives a single pulse. The setpoint is frozen while the offset applies.
void QTX_HzTestChart(QtxT1Step& t, const QtxOpOut& wk) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  if (wk.SpcRunFlg == 0) {
    if (g.HzTest_Act) {
      g.HzTest_Out = 0.0f;
      g.HzTest_Act = 0;
    }
    return;
  }
  QtxT3ToT1Spt k = qtx_rec_get<QtxT3ToT1Spt>(t.b);
  if (!g.HzTest_Act) {
    k.FrtTest_Trg[0] = 0;
    k.FrtTest_TrgIdx = 0;
    k.FrtTest_HzOfsTm[0] = 0;
    k.FrtTest_TmIdx = 0;
    k.FrtTest_HzOfs = 0.0f;
    // The cleared buffers are stored before the ready flag is set; the other way round, this write
    // could wipe values task 3 had already filled in.
    qtx_rec_put(t.b, k);
    // From now on task 3 fills the buffers.
    QtxTask3RateExt x = qtx_t3rate_get(t.b);
    x.FrtTest_XferRdy = 1;
    qtx_t3rate_put(t.b, x);
    g.HzTest_Tmr = 0;
    g.HzTest_Init = 0;
    st.HzTest_St = 0;
    g.HzTest_Spt = 0.0f;
    g.HzTest_Act = 1;
  }
  const uint16_t trg = k.FrtTest_Trg[k.FrtTest_TrgIdx != 0 ? 1 : 0];
  const uint32_t tm = k.FrtTest_HzOfsTm[k.FrtTest_TmIdx != 0 ? 1 : 0];
  // Saturates, because a wrap to 0 would stretch a running pulse.
  if (g.HzTest_Tmr < 4294967295u) ++g.HzTest_Tmr;
  const float hz = wk.OpHzSpt;
  if (!g.HzTest_Init) {
    g.HzTest_Init = 1;
    st.HzTest_St = 2;
    g.HzTest_Spt = hz;
  } else if (st.HzTest_St == 2) {
    if (trg == 1) {
      st.HzTest_St = 1;
      g.HzTest_Tmr = 0;
      g.HzTest_Spt = hz + k.FrtTest_HzOfs;
    } else {
      g.HzTest_Spt = hz;
    }
  } else if (st.HzTest_St == 1) {
    // The timer was zeroed on entry, so a time of 3 gives three calls with the offset; a time of 0
    // still gives one.
    if (g.HzTest_Tmr >= tm) {
      st.HzTest_St = 3;
      g.HzTest_Spt = hz;
    }
  } else if (st.HzTest_St == 3) {
    g.HzTest_Spt = hz;
    if (trg == 0) st.HzTest_St = 2;
  }
  g.HzTest_Out = g.HzTest_Spt;
}

// Needs the command words from QTX_Task1CmdIn and the selection from QTX_DcVolSetpoint. It edits a
// copy of StaRec and leaves it in StaRecWk for QTX_GriMngOutput.
void QTX_SetpointPaths(QtxT1Step& t, bool sub10) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  const QtxT3ToT1Spt& k = st.T3;
  QtxOpOut wk = g.StaRec;
  wk.DcVolSpt = st.DcVolSpt_Sel;
  // Measurement plausibility supervision.
  if (!g.MeasSup_Init) {
    // The first call only clears the bits; the supervision runs from the second call on.
    g.MeasSup_Init = 1;
    g.StkSupvBits = 0;
  } else {
    // The phase voltages of the two measuring points, per unit of the
    // rated phase voltage.
    for (int i = 0; i < 3; ++i) {
      g.PhsVolPuA[i] = t.s.InvVol_PuPh[i];
      g.PhsVolPuB[i] = t.s.GriVol_PuPh[i];
    }
    QTX_StkSupv(wk, t);
  }
  // Current limit: the factor follows the ratios' product, rate limited.
  g.GriMng_AmpBase = st.GriMng_AmpRtgPk;
  // From a factor of 0.8, a product of 0.5 with AmpLim_Lo at -0.1 and enabled gives 0.7 in this
  // call.
  const float prod = wk.OpRampScale * wk.StkActRat;
  const float base = g.AmpLim_First ? 1.0f : g.AmpLim_Fac;
  float d = prod - base;
  if (k.AmpLim_HiEna != 0.0f && d > k.AmpLim_Hi)
    d = k.AmpLim_Hi;
  else if (k.AmpLim_LoEna != 0.0f && k.AmpLim_Lo > d)
    d = k.AmpLim_Lo;
  g.AmpLim_Fac = base + d;
  st.GriMng_AmpMaxT1 = g.GriMng_AmpBase * g.AmpLim_Fac;
  // Frequency setpoint: test offset, ramp, selection.
  QTX_HzTestChart(t, wk);
  const int32_t opmod = static_cast<int32_t>(wk.CnvMod);
  const bool hz_en = opmod == 8 && wk.GriMng_FeedMod > 0;
  // The command counts as a deviation from the rated frequency: 50.2 commanded at 50 rated with an
  // operating setpoint of 49.9 gives 50.1.
  const float hx = g.GriMng_HzCmd - t.p.HzRtg + wk.OpHzSpt;
  // Start and target are both hx, so enabling goes straight to hx and the limits act only on later
  // changes.
  ramp(hz_en ? 1 : 0, k.HzSpt_Rise, k.HzSpt_RiseOn, k.HzSpt_Fall, k.HzSpt_FallOn, hx, hx, g.HzRmp_Out, g.HzRmp_Act,
       g.HzRmp_First, g.HzRmp_Prev);
  // A running test takes precedence over the ramp, and the ramp over the plain operating setpoint.
  st.GriMng_HzSptSel = wk.SpcRunFlg != 0 ? g.HzTest_Out : (hz_en ? g.HzRmp_Out : wk.OpHzSpt);
  // Voltage setpoint and DC current ramp.
  st.GriMng_VolSptSel = hz_en ? g.GriMng_VolCmd * wk.OpVolSpt : wk.OpVolSpt;
  if (sub10) st.DcAmp_Start = QTX_T2Slot(t.b).BatDc_Amp;
  const bool dc_en = opmod == 5 && wk.GriMng_DcCtlMod == 2;
  ramp(dc_en ? 1 : 0, k.DcAmp_Rise, k.DcAmp_RiseOn, k.DcAmp_Fall, k.DcAmp_FallOn, st.DcAmp_Start, g.GriMng_DcAmpCmd,
       g.DcAmpRmp_Out, g.DcAmpRmp_Act, g.DcAmpRmp_First, g.DcAmpRmp_Prev);
  // DC-source mode flags.
  const uint8_t e = (st.Dcs_CmdWord & 3u) != 0 ? 1 : 0;
  st.Dcs_GriChaAct = st.Dcs_HiDynAct = st.Dcs_GriPriAct = e;
  st.Dcs_GriChaEna = st.Dcs_HiDynMod = st.Dcs_GriPriMod = 1;
  // The voltage-gated enables of the damping and the frequency-deviation
  // correction.
  if (g.PldEna_Cnt < 511) ++g.PldEna_Cnt;
  if (g.HzDevCorEna_Cnt < 511) ++g.HzDevCorEna_Cnt;
  const float v = g.Snap.PllGriMonPub.VolMagNom;
  const bool run = wk.OpOut_RunEna != 0;
  if (!g.PldEna_Init) {
    g.PldEna_Init = 1;
    st.PldEna_St = st.HzDevCorEna_St = 1;
    st.Pld_ModAct = g.HzDevCor_ModAct = 2;
  } else {
    volt_gate(st.PldEna_St, g.PldEna_Cnt, st.Pld_ModAct, v < kPldEna_VolMin, run, wk.OpOut_PldMod);
    volt_gate(st.HzDevCorEna_St, g.HzDevCorEna_Cnt, g.HzDevCor_ModAct, v < kHzDevCorEna_VolMin, run,
              wk.OpOut_HzDevCorMod);
  }
  g.StaRecWk = wk;
}

void QTX_GriMngOutput(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  const QtxInstanceBlock* b = t.b;
  // The copy comes first, since the writes through o below land in this same record.
  g.GriMngOut = g.StaRecWk;
  QtxOpOut& o = g.GriMngOut;
  g.GriMng_DcVolSpt = st.DcVolSpt_Sel;
  o.GriMng_WSpt = o.OpOut_WSptBlk == 0 ? qtx_get<float>(b, kCmd_WSpt) : 0.0f;
  o.GriMng_VArSpt = qtx_get<float>(b, kCmd_VArSpt);
  g.GriMng_PFSpt = qtx_get<float>(b, kCmd_PFSptCmd);
  g.GriMng_VAMax = qtx_get<float>(b, kCmd_VAMaxCmd);
  g.GriMng_AmpMax = st.GriMng_AmpMaxT1;
  g.GriMng_CmdVal = qtx_get<float>(b, kCmd_PassVal);
  g.GriMng_HzSptOut = st.GriMng_HzSptSel;
  g.GriMng_VolSptOut = st.GriMng_VolSptSel;
  g.GriMng_PldMod = st.Pld_ModAct;
  g.GriMng_HzDevCorMod = g.HzDevCor_ModAct;
  // The current-limit mode: the ride-through mode the operating chart put
  // in force (1 blocks the ride-through detection).
  g.GriMng_CurMod = o.FrtModAct;
  g.GriMng_WarnWord = g.WarnWord | g.StkSupvBits;
  g.GriMng_VolNomSpt = g.GriMng_VolCmd;
  g.GriMng_HzSpt = g.GriMng_HzCmd;
  g.GriMng_Tsk2Val3 = qtx_rec_get<QtxT2ToT1Status>(b).Tsk2_Val3.read();
  g.GriMng_BatVolDynMax = g.BatCtl_DcVolDynMax;
  g.GriMng_BatVolDynMin = g.BatCtl_DcVolDynMin;
  g.GriMng_BatAmpDynMax = g.BatCtl_DcAmpDynMax;
  g.GriMng_BatAmpDynMin = g.BatCtl_DcAmpDynMin;
  g.GriMng_DcAmpSpt = g.DcAmpRmp_Out;
  const float wmax = qtx_get<float>(b, kCmd_WSptMaxCmd);
  const float wmin = qtx_get<float>(b, kCmd_WSptMinCmd);
  // Ordered limits pass unchanged. Crossed ones collapse to one point: max 10 with min 20 gives 10
  // for both, max -5 with min 5 gives 0 for both.
  g.GriMng_WSptMax = std::max(wmax, std::min(wmin, 0.0f));
  g.GriMng_WSptMin = std::min(wmin, std::max(wmax, 0.0f));
  g.GriMng_WNegEna = st.Dcs_GriChaAct;
  g.GriMng_TanPhiRtgSel = g.GriMng_ModCmd == 4 ? 1 : 0;
  g.GriMng_HiDynEna = st.Dcs_HiDynAct;
  g.GriMng_GriPriEna = st.Dcs_GriPriAct;
  g.GriMng_DcsCmd = static_cast<uint16_t>(st.Dcs_CmdWord);
  g.GriMng_SptLimChartEna = static_cast<uint16_t>(o.StaRec_StbyRes);
  g.GriMng_TestEna = o.SpcRunFlg;
}

// Runs ahead of the setpoint paths and the output record, which read these copies; the remaining
// command words are read from the block directly in QTX_GriMngOutput.
void QTX_Task1CmdIn(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  const QtxInstanceBlock* b = t.b;
  g.GriMng_HzCmd = qtx_get<float>(b, kCmd_HzCmd);
  g.GriMng_VolCmd = qtx_get<float>(b, kCmd_VolCmd);
  g.GriMng_DcAmpCmd = qtx_get<float>(b, kCmd_DcAmpCmd);
  g.BatCtl_DcVolDynMax = qtx_get<float>(b, kCmd_BatCtl_DcVolDynMax);
  g.BatCtl_DcVolDynMin = qtx_get<float>(b, kCmd_BatCtl_DcVolDynMin);
  g.BatCtl_DcAmpDynMax = qtx_get<float>(b, kCmd_BatCtl_DcAmpDynMax);
  g.BatCtl_DcAmpDynMin = qtx_get<float>(b, kCmd_BatCtl_DcAmpDynMin);
}

}  // namespace korva
