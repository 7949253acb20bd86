// What the operating chart reads that no task writes: the step hands it
// over before the charts run.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "controllers/qtx/grid_management/grid_management.hpp"
#include "controllers/qtx/qtx_frame.hpp"

namespace korva {

namespace {

// A balanced set's line-to-line magnitude over its phase magnitude.
constexpr float kLineOfPhase = 1.7320508f;

// A loop's state word from its record's float state: only the chart's
// values 1 to 3 count, anything else (0 before the first run) reads 0.
uint32_t loop_state(float s) {
  if (s == 1.0f) return 1;
  if (s == 2.0f) return 2;
  if (s == 3.0f) return 3;
  return 0;
}

}  // namespace

void QTX_OpChartHandover(QtxInstanceBlock* b, QtxGriMngWork& g) {
  QtxOpChartStatics st = qtx_rec_get_statics<QtxOpChartStatics>(g_qtxstatics.image);
  // The measurement flags: the fed-back PWM words of QtxMeasIn (RstPermit
  // and SwCmd2 come back as A and D, PWM word 14's copy as E).
  st.MeasInFlgA = qtx_get<uint16_t>(b, kMeas_Pwm536);
  st.MeasInFlgB = 0;
  st.MeasInFlgC = 0;
  st.MeasInFlgD = qtx_get<uint16_t>(b, kMeas_Pwm534);
  st.MeasInFlgE = qtx_get<uint16_t>(b, kMeas_Pwm548);

  // Each stack's AC voltage: the voltage its bridge forms between its AC
  // terminals, the line-to-line voltage (all stacks see the same point).
  // The inverter loop's alpha-beta vector, as task 1's snapshot copy holds
  // it, is that of the phase voltages (its magnitude the phase peak, 516 V
  // at 630 V); the alpha-beta vector of the line-to-line voltages is that
  // vector turned by 30 degrees and sqrt 3 times as long, so its magnitude
  // is the line-to-line peak (891 V at 630 V). A two-level bridge forms
  // at most its DC-link voltage between two phases: every DC check of the
  // chart (AcPkMax and its margin, factor or offset) stands on this peak,
  // the least link at which the bridge still forms the grid's voltage.
  // The RMS value is the line-to-line one at the scale 1.0.
  const float a = g.Snap.PllInvOut.VolAB[0];
  const float be = g.Snap.PllInvOut.VolAB[1];
  const float mag = kLineOfPhase * static_cast<float>(std::sqrt(static_cast<double>(a * a + be * be)));
  constexpr float kScale = 1.0f;
  float pk = 0.0f;
  for (int k = 0; k < 3; ++k) {
    st.StkAcVol[k] = mag;
    st.StkAcRms[k] = 0.7071f * mag * kScale;
    pk = std::max(pk, mag);
  }
  st.AcPkMax = pk;
  qtx_rec_put_statics(g_qtxstatics.image, st);

  // The states of the fast task's two phase-locked loops as task 1's
  // snapshot holds them: the grid-monitoring loop's first, the inverter
  // loop's second (0 before a loop runs; 1 off, 2 search, 3 locked).
  qtx_rec_field_put<QtxOpChartWork>(b, offsetof(QtxOpChartWork, PllStt), loop_state(g.Snap.PllGriMonPub.PllSt));
  qtx_rec_field_put<QtxOpChartWork>(b, offsetof(QtxOpChartWork, PllStt2), loop_state(g.Snap.PllInvOut.PllSt));

  // RampDown's end values: the active power per unit of the rating and the
  // grid current's magnitude per unit of its peak rating, as the previous
  // period left them.
  qtx_rec_field_put<QtxOpChartWork>(b, offsetof(QtxOpChartWork, WActNom), g.GriMng_WMeasNom);
  qtx_rec_field_put<QtxOpChartWork>(
      b, offsetof(QtxOpChartWork, RampDnEndNom),
      static_cast<float>(std::hypot(g.In.AmpGri_PsDQ[0], g.In.AmpGri_PsDQ[1]) / qtx_rtg_div(b->par.AmpRtgPk)));

  // The fast task's measured values of the start and check states, from
  // the two loop records of the snapshot: the grid point's (grid-monitoring
  // loop) and the inverter point's (inverter loop) voltage amplitude (V,
  // phase peak) and filtered frequency (Hz).
  {
    const QtxPllOut& gm = g.Snap.PllGriMonPub;
    const QtxPllOut& iv = g.Snap.PllInvOut;
    // In place: the chart's record holds no 8-byte member.
    QtxOpChartWork& w = qtx_rec_ref<QtxOpChartWork>(b);
    // The DC start's synchronisation: the inverter forms the grid point's
    // amplitude (the chart's voltage set-point follows the reference) and
    // closes once amplitude and frequency at its own point agree with the
    // grid's within the chart's band.
    w.SyncRefA = gm.VolMag;
    w.SyncActA = iv.VolMag;
    w.SyncRefB = gm.HzFil;
    w.SyncActB = iv.HzFil;
    // Each stack's grid-side AC voltage (RMS, all stacks at the one grid
    // point): below 20 V the special modes see no grid.
    const float ga = gm.VolAB[0];
    const float gb = gm.VolAB[1];
    const float grms = 0.7071f * static_cast<float>(std::sqrt(static_cast<double>(ga * ga + gb * gb)));
    for (float& v : w.StkMeasVal) v = grms;
    // The stacks-off check: the grid's frequency gives the capacitors'
    // expected current and the frequency the check's end state runs at; the
    // voltage the inverter forms at its point against the chart's voltage
    // set-point of the previous period.
    w.ChkHz = gm.HzFil;
    w.ChkHzSpt = gm.HzFil;
    w.ChkValRef = w.OpOut.OpVolSpt;
    w.ChkValAct = iv.VolMag;
    // The DC-voltage reference of the mode-6 feed: the DC-link voltage
    // command, as the other feed modes take it.
    w.DcVolRefIn = g.ChartIn.DcVolSptCmd;
    // The automatic start's choice: the AC start while a grid is present at
    // the grid's point (its AC voltage at or above the special modes' 20 V),
    // the DC start without one.
    g.ChartIn.StrAcSel = grms >= 20.0f ? 1 : 0;
  }

  // The per-stack DC voltages: the snapshot's filtered bridge voltages.
  QtxOpChartExt x = qtx_rec_get<QtxOpChartExt>(b);
  std::memcpy(x.StkDcVol, &g.Snap.Published[kSnapW_BrgDcVol], sizeof x.StkDcVol);
  qtx_rec_put(b, x);

  // No source enables the pre-charge energy integration.
  g.ChartIn.DcPreChaEgyEna = 0;

  // The task-2 release flags read by the error chart: 1 (with 0 the chart
  // faults at once), in the slot that task 1 reads.
  QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(b);
  QtxT2ToT1& slot = t2.ToT1[t2.ToT1Idx != 0 ? 1 : 0];
  slot.DcRecOkB = 1;
  slot.RlsIn = 1;
  // The DC-side device's feedbacks of the pre-charge and the two discharge
  // commands: no input carries them, so the device follows the chart's
  // commands of the previous period.
  const QtxOpChartWork& oc = qtx_rec_ref<QtxOpChartWork>(b);
  slot.DcPreChaFb = oc.OpOut.DcChaEna != 0 ? 1 : 0;
  slot.DcDschFb1 = oc.DcDschCmd1 != 0 ? 1 : 0;
  slot.DcDschFb2 = oc.DcDschCmd2 != 0 ? 1 : 0;
  qtx_rec_put(b, t2);
}

void QTX_OpOutSrcModes(QtxOpOut& o) {
  o.SyncSrcMod = o.OpCtlTyp;
  o.GriMng_FeedMod = o.CtlTypSel;
  o.OpOut_RunEna = o.StkActMsk;
  o.DcVolSpt_Mod = static_cast<int32_t>(o.OpModSel);
  // The requested modes of the two voltage-gated functions: the damping
  // follows the chart's Pld_ModAct, the frequency-deviation correction
  // (whose output the anti-islanding detection sums) its Aid_ModAct.
  o.OpOut_PldMod = static_cast<int32_t>(o.Pld_ModAct);
  o.OpOut_HzDevCorMod = static_cast<int32_t>(o.Aid_ModAct);
  // The voltage the inverter forms rotates in the a-b-c order of a normal
  // grid in every state: the integrated grid-forming angle runs forwards.
  o.GriForm_PhsSeq = 1;
}

}  // namespace korva
