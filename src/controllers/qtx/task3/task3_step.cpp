// The QTX task 3, run every 600th wrapper call (0.1 s): the supervision of
// the DC/DC converter units, the one-minute averages and the conversion
// ratio, the coefficients of the faster tasks from the parameter record,
// and the end of the step, which keeps what the next run needs.
//
// The step works on copies of its records (taken whole at the start, put
// back at the end) and on the placed fields of the work area; it allocates
// nothing and opens nothing.
#include <cmath>
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_numeric.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "controllers/qtx/task3/coef_primitives.hpp"
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {

// Model constants of the step's own filters (s) and the task-3 period.
constexpr float kTs3 = 0.1f;
constexpr double kTs3D = 0.1;
constexpr float kDcDc_WFilTm = 0.2f;     // unit powers
constexpr float kDcDc_WActFilTm = 0.25f;  // the active power of the DC/DC part
constexpr float kDcDc_WinFilTm = 0.2f;    // the units' power windows
// Model constants of the units' power limits (the stage charts on, the
// state-of-charge ratios unshaped, the current limit of a unit in A, and
// the factors of the three bounds), of the sharing and of the
// conversion-ratio filter (s).
constexpr uint8_t kDcDc_LimChartEna = 1;
constexpr uint16_t kDcDc_SocLimMod = 1;
constexpr float kDcDc_AmpMax = 500.0f;
constexpr float kDcDc_DschVolFac = 1.02f;
constexpr float kDcDc_DschAvalFac = 1.002f;
constexpr float kDcDc_DschBlendFac = 0.98f;
constexpr float kDcDc_ChaVolFac = 1.02f;
constexpr float kDcDc_ChaAvalFac = 1.005f;
constexpr float kDcDc_ChaBlendFac = 1.025f;
constexpr uint8_t kDcDc_SocBalEna = 1;
constexpr float kEff_FilTm = 1.0f;
// The units' status words, which nothing in the model writes.
constexpr uint16_t kDcDc_UntStaWrd[8] = {};
// The start values of the kept power windows.
constexpr float kDcDc_ChaWLimIni = -20.0f;
constexpr float kDcDc_DschWLimIni = 20.0f;
// Model constants of the end of the step.
constexpr float kGriPrdHalfFac = 0.5f;
constexpr float kAid_VolFilTm = 0.5f;  // the anti-islanding voltage filter (model constant), s
constexpr float kPld_FilTm = 0.5f;     // the Pld filter (a setting without a key), s
constexpr float kVArStpFac = 0.001f;
constexpr float kTsk1FilTmA = 0.5f;
constexpr float kTsk1FilTmB = 10.0f;
// Edge enables of the delays: turn-on delays see rising, turn-off delays
// falling edges.
constexpr double kRiseOnly[2] = {1.0, 0.0};
constexpr double kFallOnly[2] = {0.0, 1.0};

template <class T>
inline T wget(const unsigned char* w, std::size_t off) {
  T v;
  std::memcpy(&v, w + off, sizeof(T));
  return v;
}
template <class T>
inline void wput(unsigned char* w, std::size_t off, T v) {
  std::memcpy(w + off, &v, sizeof(T));
}

// What the sections of one run share.
struct Task3Run {
  QtxInstanceBlock* b;
  unsigned char* w;
  QtxTask3Work t3;
  QtxTask3Sup sup;
  QtxTask3Statics sst;
  QtxTask3Lim lim;
  QtxTask3LimStatics lsst;
  QtxTask3Avg avg;
  // Local set-up.
  uint8_t kind[8];
  uint8_t avail[8];
  float wfil_coef;
  float wactfil_coef;
  float winfil_coef;
  bool wactfil_first;
  bool volofs_first;
  bool wfil_first;
  // The DC/DC system chart.
  int32_t C;
  int32_t S;
  // The unit coordination.
  uint8_t run[8];  // the unit has kind 5
  float F;         // the available units' filtered power
  float N;         // the negative-side bound
  float Cn;
  float volofs;   // the rate-limited offset O of this run
  float wactfil;  // the filtered active power stored at the end
  // Task 2's filtered powers as this run took them over.
  float wac_t2;
  float wdc_t2;
  // Task 1's values as this run captured them.
  int32_t op_in;
  int32_t flt_in;
  int32_t intsk1_in;
  // The balance supervision: holds, windows and the latch of this run.
  QtxDcDcBalOut bal;
};

// The fields of the fast task's hand-over part that task 3 writes.
template <class T>
inline void fast_put(Task3Run& r, std::size_t field_off, T v) {
  wput<T>(r.w, kQtxAlloc[kRecFastWork].off + offsetof(QtxFastWork, In) + field_off, v);
}

QtxDelay8State delay_get(const unsigned char* w, std::size_t off) { return wget<QtxDelay8State>(w, off); }
void delay_put(unsigned char* w, std::size_t off, const QtxDelay8State& s) { wput<QtxDelay8State>(w, off, s); }

// ------------------------------------------------------- 2. local set-up ---
void QTX_T3LocalSetup(Task3Run& r) {
  for (int k = 0; k < 8; ++k) {
    const int32_t s = qtx_static_get<int32_t>(kSt_DcDc_UntStaIn + 4 * k);
    uint8_t kind = 0;
    if (s == 0 || s == 2)
      kind = 0;
    else if (s == 1)
      kind = 1;
    else if (s == 3)
      kind = 6;
    else if (s >= 4 && s <= 13)
      kind = 3;
    else if (s >= 14 && s <= 23)
      kind = 5;
    else if (s == 25)
      kind = 4;
    else if (s >= 26)
      kind = 2;
    r.kind[k] = kind;
  }
  r.wfil_coef = QTX_Pt1Coef(kDcDc_WFilTm, kTs3);
  r.wactfil_coef = QTX_Pt1Coef(kDcDc_WActFilTm, kTs3);
  r.winfil_coef = QTX_Pt1Coef(kDcDc_WinFilTm, kTs3);
  r.wactfil_first = r.w[kW_DcDc_WActFilInit] != 0;
  r.volofs_first = r.w[kW_DcDc_VolOfsPrevInit] != 0;
  r.wfil_first = r.w[kW_DcDc_WFilInit] != 0;
  if (r.wactfil_first) r.sup.DcDc_WActFil = 0.0f;
  if (r.volofs_first) r.sup.DcDc_VolOfsPrev = qtx_static_get<float>(kSt_DcVolSptOfs);
  if (r.wfil_first)
    for (float& v : r.sup.DcDc_WFil) v = 0.0f;
  if (r.w[kW_DcDc_ChaWLimFilInit] != 0)
    for (float& v : r.sup.DcDc_ChaWLimFil) v = kDcDc_ChaWLimIni;
  if (r.w[kW_DcDc_DschWLimFilInit] != 0)
    for (float& v : r.sup.DcDc_DschWLimFil) v = kDcDc_DschWLimIni;
}

// ---------------------------------------------- 3. DC/DC system chart ---
void QTX_T3SysChartSection(Task3Run& r) {
  QtxDcDcSysChartState& ch = r.sup.SysChart;
  QtxDcDcSysCodes codes{qtx_static_get<int32_t>(kSt_DcDc_SysChartCode), qtx_static_get<int32_t>(kSt_DcDc_SysSta)};
  if (ch.Entered == 0) {
    ch.Entered = 1;
    ch.Main = 1;
    codes.C = 1;
    codes.S = 2;
  } else {
    if (ch.StepCnt != 4294967295u) ++ch.StepCnt;
    const QtxDcDcSysIn in{wget<int32_t>(r.w, kW_DcDc_SysOpCode), r.sup.DcDc_SysFlt,
                          qtx_get<int32_t>(r.b, kDc_DcDc_SysDcOk)};
    QTX_DcDcSysChart(&in, &ch, &codes);
  }
  qtx_static_put<int32_t>(kSt_DcDc_SysChartCode, codes.C);
  qtx_static_put<int32_t>(kSt_DcDc_SysSta, codes.S);
  r.C = codes.C;
  r.S = codes.S;
}

// ------------------------------------------- 4. DC/DC unit coordination ---
void QTX_T3DcDcCoord(Task3Run& r) {
  QtxTask3Sup& u = r.sup;
  const uint8_t msk = qtx_static_get<uint8_t>(kSt_DcDc_UntMsk);
  const uint8_t act = qtx_static_get<uint8_t>(kSt_Dcs_ActUnt);
  const float wlim_in = qtx_static_get<float>(kSt_DcDc_WLimIn);
  const float wspt_in = qtx_static_get<float>(kSt_DcDc_WSptIn);
  const int32_t ena_mod = qtx_static_get<int32_t>(kSt_DcDc_EnaMod);
  const float str_lim = qtx_static_get<float>(kSt_Dcs_AutoStrWLim);
  const float stop_lim = qtx_static_get<float>(kSt_Dcs_AutoStopWLim);
  const int32_t bat_pri = qtx_static_get<int32_t>(kSt_Dcs_BatPriEna);
  const float wcmd = qtx_get<float>(r.b, kCmd_WIn);
  const int32_t S = r.S;
  const int32_t C = r.C;

  // 2. Availability and the available units' filtered power.
  const uint8_t am = static_cast<uint8_t>(act & msk);
  bool any_avail = false;
  float F = 0.0f;
  for (int k = 0; k < 8; ++k) {
    r.avail[k] = (am >> k) & 1u;
    any_avail = any_avail || r.avail[k] != 0;
    F = F + (r.avail[k] != 0 ? u.DcDc_WFil[k] : 0.0f);
  }
  // 3.-6. Requests, the setpoint and its bounds.
  const float N = std::max(wlim_in, std::min(wspt_in, 0.0f));
  const float P = std::min(std::max(r.t3.DcDc_WPosIn, 0.0f), wcmd);
  const float Wp = u.DcDc_WActFil;
  const float D1 = P - Wp;
  const float D2 = D1 + F;
  const float L = P > 0.1f ? std::max(D2, N) : N;
  const float Cn = std::max(r.t3.DcDc_WPosIn, std::min(wcmd, 0.0f));
  const float Bn = std::min(wspt_in, std::max(wlim_in, 0.0f));
  float G = N >= -0.1f ? Bn : D2;
  G = std::max(G, Bn);
  const float M = std::min(G, Cn);
  r.F = F;
  r.N = N;
  r.Cn = Cn;
  const float wspt = std::min(std::max(L, 0.0f), M) + r.t3.DcDc_WOfs;
  r.sst.DcDc_WSpt = wspt;

  // 7. The DC voltage reference with its rate-limited offset.
  float V = 0.0f;
  const bool grp2 = u.DcDc_GrpSta[0] == 2 || u.DcDc_GrpSta[1] == 2 || u.DcDc_GrpSta[2] == 2;
  if (bat_pri == 1 && !((S == 14 || S == 16 || S == 31) && !grp2)) {
    V = 300.0f;
  } else {
    const float ofs = S == 31 ? qtx_static_get<float>(kSt_DcVolSptOfsNoPv) : qtx_static_get<float>(kSt_DcVolSptOfs);
    V = (N < -0.1f && wspt < 0.1f) ? -ofs : ofs;
  }
  const float O0 = u.DcDc_VolOfsPrev;
  const float dV = std::min(std::max(V - O0, -10.0f), 10.0f);
  const float O = O0 + dV;
  r.volofs = O;
  for (int k = 0; k < 8; ++k) u.DcDc_VolSptUnt[k] = u.DcDc_VolSptBase + O;

  // 8. The state of charge: each unit's chart enters its running state and
  // holds both outputs at 50 percent.
  float soc[8];
  for (int k = 0; k < 8; ++k) {
    unsigned char& st = r.w[kW_DcDc_UntChart + 20 * k];
    if (u.DcDc_SocCnt[k] < 63) ++u.DcDc_SocCnt[k];
    if (st == 255) st = 1;
    u.DcDc_UntSoc[k][0] = 50.0f;
    u.DcDc_UntSoc[k][1] = 50.0f;
    soc[k] = u.DcDc_UntSoc[k][0];
  }

  // 9.-10. The lower bound and the flags.
  const float lo_bnd = std::max(L, std::min(M, 0.0f));
  r.sst.DcDc_WLoBnd = lo_bnd;
  const bool chg = N < -0.1f;
  const bool low = lo_bnd <= 0.1f;
  const bool idle = low && (!chg || P < 0.1f);
  const float E1 = Wp - P;
  const float E2 = Cn - Wp;

  // 11. The start delays A, B and C (their turn-off partners stay idle).
  uint8_t ra[8], rb[8], rc[8], dA[8] = {}, dB[8] = {}, dC[8] = {};
  for (int k = 0; k < 8; ++k) {
    const bool k45 = r.kind[k] == 4 || r.kind[k] == 5;
    ra[k] = (E1 >= str_lim && !k45) ? 1 : 0;
    rb[k] = (D1 >= str_lim && !k45) ? 1 : 0;
    rc[k] = (E2 >= str_lim && !k45) ? 1 : 0;
  }
  const double start_dly = 2.0 - kQtxDlyEps;
  QtxDelay8State s = delay_get(r.w, kW_DcDc_OnDlyA);
  QTX_OnDelay8(1, ra, start_dly, dA, kRiseOnly, &s, kTs3D);
  delay_put(r.w, kW_DcDc_OnDlyA, s);
  s = delay_get(r.w, kW_DcDc_OnDlyB);
  QTX_OnDelay8(1, rb, start_dly, dB, kRiseOnly, &s, kTs3D);
  delay_put(r.w, kW_DcDc_OnDlyB, s);
  s = delay_get(r.w, kW_DcDc_OnDlyC);
  QTX_OnDelay8(1, rc, start_dly, dC, kRiseOnly, &s, kTs3D);
  delay_put(r.w, kW_DcDc_OnDlyC, s);

  // 12.-14. Stop and run requests.
  const bool c1 = (lo_bnd >= -0.1f && Cn >= -0.1f) || P >= -0.1f;
  const bool c2 = wspt < -0.1f || chg;
  const bool c4 = !((S == 31 || S == 16) && c1);
  uint8_t R[8];
  for (int k = 0; k < 8; ++k) {
    const bool X = idle || (chg && (E1 >= stop_lim || dA[k] != 0));
    const bool stop =
        (soc[k] >= 100.0f && X) ||
        (soc[k] <= 0.0f && ((chg && (D1 >= stop_lim || dB[k] != 0)) || !c2 ||
                            (!chg && (E2 >= stop_lim || dC[k] != 0)))) ||
        (!c4 && (low || soc[k] <= 0.0f));
    R[k] = stop ? 0 : 1;
  }
  // 15. The off-delayed run request (its turn-on partner stays idle).
  s = delay_get(r.w, kW_DcDc_RunReqOffDly);
  QTX_OffDelay8(1, R, 5.0 - kQtxDlyEps, u.DcDc_UntRunReq, kFallOnly, &s, kTs3D);
  delay_put(r.w, kW_DcDc_RunReqOffDly, s);

  // 16.-20. Enables, command words and enable words.
  const bool s_ena = S == 13 || S == 14 || S == 16 || S == 31;
  const bool c_run = C == 10 || C == 11;
  bool any5 = false;
  for (int k = 0; k < 8; ++k) {
    uint8_t e = 0;
    if (ena_mod == 1)
      e = 1;
    else if (ena_mod == 2)
      e = u.DcDc_UntRunReq[k];
    const bool en = e != 0 && s_ena;
    const bool tk = en && u.DcDc_TkPrv[k] != 0;
    u.DcDc_TkPrv[k] = 1;
    const bool k45 = r.kind[k] == 4 || r.kind[k] == 5;
    const bool at = r.avail[k] != 0 && tk;
    uint8_t p1 = 0;
    uint8_t p2 = 0;
    QTX_PulseChart(r.kind[k] == 3 && at ? 1 : 0, &p1, &u.Pulse1[k]);
    QTX_PulseChart(k45 && !at ? 1 : 0, &p2, &u.Pulse2[k]);
    u.DcDc_UntCmd[k] = static_cast<uint16_t>(p1 + 2 * p2 + (any_avail && c_run ? 8 : 4));
    u.DcDc_UntEnaWrd[k] = (en || k45 || c_run) ? 1 : 0;
    u.DcDc_UntStaWord[k] = 0;
    u.DcDc_UntStaFlgA[k] = 1;
    u.DcDc_UntStaFlgB[k] = 1;
    r.run[k] = r.kind[k] == 5 ? 1 : 0;
    any5 = any5 || r.run[k] != 0;
  }
  u.DcDc_AnyKind5 = any5 ? 1 : 0;
}

// ------------------------------------------- 5. DC/DC unit power limits ---
// One stage-chart instance on its state in the work area.
void stage_chart(std::size_t off, const float* act, float gate, const float* lim, const uint8_t* run,
                 const uint8_t* sta, const float* ref, float* out, Task3Run& r) {
  QtxStage8ChartState st = wget<QtxStage8ChartState>(r.w, off);
  QTX_Stage8Chart(kDcDc_LimChartEna, act, gate, lim, run, sta, ref, out, &kQtxStage8ChartParams, &st);
  wput<QtxStage8ChartState>(r.w, off, st);
}

// The discharge and charge limit of each unit through the two stage
// charts, their sums, the battery-priority chart and the status code.
void QTX_T3PowerLimits(Task3Run& r) {
  QtxTask3Sup& u = r.sup;
  QtxTask3Lim& l = r.lim;
  QtxTask3LimStatics& s = r.lsst;
  const float dclvol = r.t3.DcDc_DclVol;
  float rtg[8], volin[8];
  for (int k = 0; k < 8; ++k) {
    rtg[k] = qtx_static_get<float>(kSt_DcDc_DcWattRtg + 4 * k);
    volin[k] = qtx_static_get<float>(kSt_DcDc_VolIn + 4 * k);
  }
  // 1.-3. Discharge: the ratings derated by state of charge, the units'
  // own bounds and the group bound.
  const float ld = ((kDcDc_AmpMax * dclvol) * 0.001f) * kDcDc_DschVolFac;
  float req_d[8];
  uint8_t sta[8];
  for (int k = 0; k < 8; ++k) {
    const float rd = QTX_SocRatio(u.DcDc_UntSoc[k][0] / 2.0f, kDcDc_SocLimMod);
    s.DcDc_DschWRtgSoc[k] = rtg[k] * rd;
    const float wf = u.DcDc_WFil[k];
    float v = ((((kDcDc_AmpMax * volin[k]) * 0.001f) * kDcDc_DschAvalFac) - wf) * kDcDc_DschBlendFac + wf;
    if (v > s.DcDc_DschWRtgSoc[k]) v = s.DcDc_DschWRtgSoc[k];
    req_d[k] = ld > v ? v : ld;
    sta[k] = (kDcDc_UntStaWrd[k] & ~0x20u) != 0 ? 1 : 0;
  }
  // 4.-6. The discharge chart, the limits and their sum.
  stage_chart(kW_DcDc_DschChart, u.DcDc_WFil, r.F, req_d, r.run, sta, u.DcDc_DschWLimPrv, l.DcDc_DschWLimChart, r);
  for (int k = 0; k < 8; ++k)
    s.DcDc_DschWMax[k] = r.run[k] == 0 ? 0.0f : (kDcDc_LimChartEna != 0 ? l.DcDc_DschWLimChart[k] : req_d[k]);
  const float sd = QTX_Sum8(s.DcDc_DschWMax);
  const float n2 = r.N >= sd ? sd : r.N;
  const bool over = r.Cn > n2 + 5.0f;
  // 7.-8. Battery priority and the status code.
  QTX_BatPriChart(over, &l.DcDc_BatPriChart, &l.DcDc_BatPriCnt, &l.DcDc_BatPriRdy);
  const int b = qtx_static_get<int32_t>(kSt_Dcs_BatPriEna) == 1 ? l.DcDc_BatPriRdy : 0;
  bool any5 = false;
  for (int k = 0; k < 8; ++k) any5 = any5 || r.run[k] != 0;
  l.DcDc_StaCode = static_cast<uint16_t>((any5 ? 1 : 0) + (u.DcDc_AnyKind5 != 0 ? 1 : 0) + 4 * b);
  // 9. State of health: each unit's chart holds both outputs at 99 percent.
  for (QtxDcDcSohChart& h : l.DcDc_UntSoh) {
    if (h.Cnt < 63) ++h.Cnt;
    h.StateWord = 4u | 1u;
    h.Out[0] = 99.0f;
    h.Out[1] = 99.0f;
  }
  // 10.-14. Charge: the same on negated values.
  const float lc = ((-kDcDc_AmpMax * dclvol) * 0.001f) * kDcDc_ChaVolFac;
  float req_c[8], lim_c[8], act_c[8], ref_c[8];
  for (int k = 0; k < 8; ++k) {
    const float rc = QTX_SocRatio((100.0f - u.DcDc_UntSoc[k][0]) / 2.0f, kDcDc_SocLimMod);
    s.DcDc_ChaWRtgSoc[k] = -rtg[k] * rc;
    const float wf = u.DcDc_WFil[k];
    float v = ((((-kDcDc_AmpMax * volin[k]) * 0.001f) * kDcDc_ChaAvalFac) - wf) * kDcDc_ChaBlendFac + wf;
    if (s.DcDc_ChaWRtgSoc[k] > v) v = s.DcDc_ChaWRtgSoc[k];
    if (lc >= v) v = lc;
    req_c[k] = v;
    lim_c[k] = -v;
    act_c[k] = -wf;
    ref_c[k] = -u.DcDc_ChaWLimPrv[k];
  }
  stage_chart(kW_DcDc_ChaChart, act_c, -r.F, lim_c, r.run, sta, ref_c, l.DcDc_ChaWLimChart, r);
  for (int k = 0; k < 8; ++k) {
    if (kDcDc_LimChartEna != 0) req_c[k] = -l.DcDc_ChaWLimChart[k];
    s.DcDc_ChaWMax[k] = r.run[k] != 0 ? req_c[k] : 0.0f;
  }
  // 15. What task 1 takes over.
  for (int k = 0; k < 8; ++k) {
    l.DcDc_ChaWLimOut[k] = u.DcDc_ChaWLimFil[k];
    l.DcDc_DschWLimOut[k] = u.DcDc_DschWLimFil[k];
    l.DcDc_UntZero[k] = 0.0f;
  }
  l.DcDc_ChaWMaxSum = -QTX_Sum8(s.DcDc_ChaWMax);
  l.DcDc_DschWMaxSum = sd;
  l.DcDc_VolOfsOut = r.volofs;
}

// The decode of the command words, the scale factor of task 0 and task 2's
// filtered powers.
void QTX_T3UntCmdDecode(Task3Run& r) {
  for (int k = 0; k < 8; ++k) {
    const uint16_t w = r.sup.DcDc_UntCmd[k];
    QTX_StaDecode(w, &r.t3.DcDc_UntMod[k], &r.t3.DcDc_UntCmdChart[k][0]);
    r.t3.DcDc_UntCmdCode[k] = QTX_UntCmdLatch(w, &r.t3.DcDc_UntCmdChart[k][1]);
  }
  fast_put<float>(r, offsetof(QtxFastHandOver, MeasCntSclBrg), 12799.0f / r.b->par.ScalAmpAc);
  // Task 2's filtered powers, read under its reading flag.
  r.sup.T2_WFilRdBusy = 1;
  r.wac_t2 = r.sup.T2_WAcFil;
  r.wdc_t2 = r.sup.T2_WDcFil;
  r.sup.T2_WFilRdBusy = 0;
}

void QTX_T3DcDcLimits(Task3Run& r) {
  QTX_T3PowerLimits(r);
  QTX_T3UntCmdDecode(r);
  QTX_Avg1MinSection(&r.avg, r.sup.Avg_Ena, r.wdc_t2, r.wac_t2, r.lim.VArPwrT0);
}

// -------------------------------------- 6. second supervision group ---
// The averages' hand-over and the conversion ratio.
void QTX_T3EffRatio(Task3Run& r) {
  const QtxTask3Avg& a = r.avg;
  fast_put<float>(r, offsetof(QtxFastHandOver, Avg_WDcPosOut), a.Avg_WDcPos);
  fast_put<float>(r, offsetof(QtxFastHandOver, Avg_WAcPosOut), a.Avg_WAcPos);
  fast_put<float>(r, offsetof(QtxFastHandOver, Avg_VArPosOut), a.Avg_VArPos);
  fast_put<float>(r, offsetof(QtxFastHandOver, Avg_VArNegOut), a.Avg_VArNeg);
  const float ratio = QTX_EffRatioRaw(r.wac_t2, r.wdc_t2);
  const float k = QTX_Pt1Coef(kEff_FilTm, kTs3);
  QTX_Pt1CoefPass(kEff_FilTm, 0.01f, 0.0f, &r.t3.Eff_PwrFilCoef, &r.t3.Eff_PwrFilRst);
  r.t3.Eff_Ratio =
      QTX_EffRatioFilter(ratio, k, &r.w[kW_Eff_RatioBypPrev], &r.w[kW_Eff_RatioFilInit], &r.t3.Eff_RatioFil);
  fast_put<float>(r, offsetof(QtxFastHandOver, Eff_RatioOut), r.t3.Eff_Ratio);
  fast_put<float>(r, offsetof(QtxFastHandOver, Avg_WDcNegOut), a.Avg_WDcNeg);
  fast_put<float>(r, offsetof(QtxFastHandOver, Avg_WAcNegOut), a.Avg_WAcNeg);
}

// The power sharing, the balance supervision and the windows; then the
// filtered active power and task 1's values as this run leaves them.
void QTX_T3Supervision2(Task3Run& r) {
  QTX_T3EffRatio(r);
  float soc[8], soh[8];
  for (int k = 0; k < 8; ++k) {
    soc[k] = r.sup.DcDc_UntSoc[k][0];
    soh[k] = r.lim.DcDc_UntSoh[k].Out[0];
  }
  const QtxDcDcShareIn in{soc, soh, r.run, r.lsst.DcDc_DschWMax, r.lsst.DcDc_ChaWMax, r.sst.DcDc_WLoBnd,
                          r.sst.DcDc_WSpt, r.sup.DcDc_WFil};
  QTX_DcDcShare(in, kDcDc_SocBalEna, {&r.lim.DcDc_WTotFil, &r.w[kW_DcDc_WTotFilInit], &r.lim.DcDc_BalActive},
                &r.t3.Share);
  QtxDelay8State set = delay_get(r.w, kW_DcDc_BalSetDly);
  QtxDelay8State rst = delay_get(r.w, kW_DcDc_BalRstDly);
  QTX_DcDcBalance(r.t3.Share, r.lsst.DcDc_DschWMax, r.lsst.DcDc_ChaWMax, r.lsst.DcDc_DschWRtgSoc,
                  r.lsst.DcDc_ChaWRtgSoc, &set, &rst, &r.t3.Bal, &r.bal);
  delay_put(r.w, kW_DcDc_BalSetDly, set);
  delay_put(r.w, kW_DcDc_BalRstDly, rst);
  for (int k = 0; k < 8; ++k) {
    r.lsst.DcDc_DschHold[k] = r.bal.DcDc_DschHold[k];
    r.lsst.DcDc_ChaHold[k] = r.bal.DcDc_ChaHold[k];
    r.lsst.DcDc_DschAtLim[k] = r.bal.DcDc_DschAtLim[k];
    r.lsst.DcDc_ChaAtLim[k] = r.bal.DcDc_ChaAtLim[k];
  }
  r.wactfil = r.sup.DcDc_WActFil + r.wactfil_coef * (r.t3.DcDc_WAct - r.sup.DcDc_WActFil);
  r.op_in = r.sup.DcDc_SysOpCodeIn;
  r.flt_in = r.sup.DcDc_SysFltIn;
  r.intsk1_in = r.sup.DcDc_SysInTsk1In;
}

// ------------------------------------------------- 7.-9. coefficients ---
// The output-filter constants and the controller gains, then (after the
// grid-forming limits) the voltage setpoint's limits.
void QTX_T3CoefGroup1(Task3Run& r) {
  const QtxParameters& p = r.b->par;
  const QtxT3CoefStatics st = QTX_T3CoefStaticsGet();
  QtxTask3CoefExt x = qtx_t3coef_get<QtxTask3CoefExt>(r.b, 0);
  QTX_T3GfmAcVol(p, st, x.AcVol);
  QtxTask3Gains g = qtx_rec_get<QtxTask3Gains>(r.b);
  QTX_T3CtlGains(p, g);
  QtxGriFormLimIn lim = qtx_rec_get<QtxGriFormLimIn>(r.b);
  QtxFastHandOverB hb = qtx_rec_get<QtxFastHandOverB>(r.b);
  QTX_T3GfmDroop(p, st, x.Drp, lim, hb);
  qtx_rec_put(r.b, lim);
  QTX_T3GfmFrt(p, st, g.Hw_SfReact, x.GfmFrt);
  QTX_T3VolDQSptLimits(p, g);
  qtx_rec_put(r.b, g);
  const std::size_t in_off = kQtxAlloc[kRecFastWork].off + offsetof(QtxFastWork, In);
  QtxFastHandOver in = wget<QtxFastHandOver>(r.w, in_off);
  QtxTask3Coef c = qtx_rec_get<QtxTask3Coef>(r.b);
  QTX_T3FrtTest(p, in, r.t3, c);
  qtx_rec_put(r.b, c);
  QTX_T3GfmRamps(p, st, x.Ramp, hb, in);
  qtx_rec_put(r.b, hb);
  QtxDcBandIn band = qtx_rec_get<QtxDcBandIn>(r.b);
  QtxFastDcsExt dcs = qtx_fastdcs_get(r.b);
  QtxFastFreqExt fq = qtx_fastfreq_get(r.b);
  QTX_T3DcCoef(p, st, x.Dc, band, in, dcs.In, fq.DvIn);
  qtx_fastdcs_put(r.b, dcs);
  qtx_fastfreq_put(r.b, fq);
  qtx_rec_put(r.b, band);
  wput<QtxFastHandOver>(r.w, in_off, in);
  QtxVecLenIn vl = qtx_rec_get<QtxVecLenIn>(r.b);
  QTX_T3VecLenCoef(p, vl);
  qtx_rec_put(r.b, vl);
  qtx_t3coef_put(r.b, 0, x);
}
// The modulation values and the modulation mode.
// Then task 1's ride-through values, its power setpoint paths and the
// volt-var characteristic.
void QTX_T3CoefGroup2(Task3Run& r) {
  QtxTask3Svm s = qtx_rec_get<QtxTask3Svm>(r.b);
  QTX_T3Modulation(r.b, r.t3, s);
  qtx_rec_put(r.b, s);
  const QtxParameters& p = r.b->par;
  QtxTask3CoefExt x = qtx_t3coef_get<QtxTask3CoefExt>(r.b, 0);
  QTX_T3AidCoef(p, x.Aux);
  QTX_T3FrtAmpLim(p, x.Frt);
  QTX_T3PldRot(p, x.Aux);
  QTX_T3AuxGains(p, x.Aux);
  QTX_T3FrtCoef(p, x.Frt);
  QTX_T3PwrActive(p, qtx_get<float>(r.b, kCmd_WGra), x.Pwr);
  // The frequency filter's time constant is the frame's F3036.
  QTX_T3HzCoef(p, p.F3036, x.Hz);
  QTX_T3PwrVoltWatt(p, x.Pwr);
  QTX_T3PfCurve(p, r.t3);
  QTX_T3PwrReactive(p, x.Pwr);
  // What task 1 takes over of these with its set-up run and every 100
  // periods.
  QtxT3ToT1& k = r.t3.ToT1;
  QTX_T3VArCoef(p, x.VAr, k);
  qtx_t3coef_put(r.b, 0, x);
  k.FrtDb_HiHoldPrd = x.Frt.Frt_WaitTmHiStp;
  k.FrtDb_LoHoldPrd = x.Frt.Frt_WaitTmLoStp;
  k.WGraRecon_Step = x.Pwr.WGraReconStp;
  k.WCtlHzLoHi_DlPrd = static_cast<uint32_t>(x.Hz.WCtlHzLoHi_WSptDlStp);
  k.WCtlHzLoHi_StopPrd = QTX_SatCast<uint32_t>(static_cast<double>(x.Hz.WCtlHzLoHi_HzStopStp));
}
// The power control, the transformer impedances, the PLLs, the filters of
// the inverter-loop region, the pulse number and the rate pairs.
void QTX_T3CoefGroup3(Task3Run& r) {
  const QtxParameters& p = r.b->par;
  const std::size_t in_off = kQtxAlloc[kRecFastWork].off + offsetof(QtxFastWork, In);
  QtxFastHandOver in = wget<QtxFastHandOver>(r.w, in_off);
  QtxFastHandOverB hb = qtx_rec_get<QtxFastHandOverB>(r.b);
  QtxTask3Coef c = qtx_rec_get<QtxTask3Coef>(r.b);
  QtxT3PwrCtl pc = qtx_t3coef_get<QtxT3PwrCtl>(r.b, offsetof(QtxTask3CoefExt, PwrCtl));
  QTX_T3PwrCtl(p, pc, hb);
  qtx_t3coef_put(r.b, offsetof(QtxTask3CoefExt, PwrCtl), pc);
  QTX_T3ImpAdpt(p, hb, in);
  QTX_T3PllInv(p, in, hb, c);
  QTX_T3PllInvB(p, in, r.t3, c);
  QTX_T3PulseNumber(p, r.t3.Ctl_PwmSelMod, qtx_get<uint16_t>(r.b, kCmd_CmdOptBits), in, c);
  QTX_T3PllGriMon(p, in, c);
  wput<QtxFastHandOver>(r.w, in_off, in);
  qtx_rec_put(r.b, hb);
  qtx_rec_put(r.b, c);
  // Task 1's ramp pairs and test transfer, task 2's chart values and its
  // filter reactance.
  QtxT3ToT1Spt k = qtx_rec_get<QtxT3ToT1Spt>(r.b);
  QtxTask2Ext e = qtx_t2ext_get(r.b);
  QTX_T3RatePairs(p, qtx_t3rate_get(r.b).FrtTest_XferRdy, k, e);
  e.AcFilReact = pc.AcFilReact;
  qtx_rec_put(r.b, k);
  qtx_t2ext_put(r.b, e);
}

// ------------------------------------------------------ end of the step ---
void QTX_T3EndOfStep(Task3Run& r) {
  const QtxParameters& p = r.b->par;
  QtxTask3Work& t = r.t3;
  QtxTask3Sup& u = r.sup;
  // 1. Error masks, built once.
  if (u.ErrMskFirst1 == 0) {
    u.ErrMskFirst1 = 1;
    uint32_t m = 0;
    for (uint16_t bit : {6, 7, 8, 9, 10, 12, 13, 14, 16, 18, 19}) m = QTX_BitSet32(m, bit);
    t.ErrChartMsk1 = m;
    m = 0;
    for (uint16_t bit : {0, 1, 2, 3, 5, 6, 8, 13, 15, 16}) m = QTX_BitSet32(m, bit);
    t.ErrChartMsk2 = m;
    m = 0;
    for (uint16_t bit : {13, 14, 15}) m = QTX_BitSet32(m, bit);
    t.ErrChartMsk3 = m;
    uint16_t h = 0;
    for (uint16_t bit : {0, 1, 2, 3}) h = QTX_BitSet16(h, bit);
    t.ErrChartMsk4 = h;
    h = 0xFFFF;
    for (uint16_t bit : {1, 7, 8, 9, 10, 11, 12}) h = QTX_BitClr16(h, bit);
    t.ErrChartMsk5 = h;
  }
  // 2. Operating times of task 1.
  const bool d = p.DcCfgMod == 2;
  t.OpChart_CntA = QTX_SatCast<int32_t>(std::ceil(static_cast<double>(1000.0f * (d ? p.Ctl_OpTmADcDc : p.Ctl_OpTmA))));
  t.OpChart_CntB = QTX_SatCast<int32_t>(std::ceil(static_cast<double>(1000.0f * (d ? p.Ctl_OpTmBDcDc : p.Hw_Const23))));
  t.OpChart_CntC = QTX_SatCast<int32_t>(std::ceil(static_cast<double>(100.0f * p.Ctl_OpTmC)));
  t.AmpGraRmpDwnStp = QTX_Mul3(p.AmpGraRmpDwn, 1.0f, 0.001f);
  t.ErrChartMsk1Out = t.ErrChartMsk1;
  t.ErrChartMsk2Out = t.ErrChartMsk2;
  t.ErrChartMsk3Out = t.ErrChartMsk3;
  t.ErrChartMsk4Out = t.ErrChartMsk4;
  t.ErrChartMsk5Out = t.ErrChartMsk5;
  // Task 1's error chart masks its supervision words, battery errors and
  // grid-protection word with the five copies; the operating chart takes
  // its restart and retry times (ms) from the two counts.
  t.ToT1.SupvFltMskA = t.ErrChartMsk1Out;
  t.ToT1.SupvFltMskB = t.ErrChartMsk2Out;
  t.ToT1.SupvFltMskD = t.ErrChartMsk3Out;
  t.ToT1.BatFltMsk = t.ErrChartMsk4Out;
  t.ToT1.DcStartGriMsk = t.ErrChartMsk5Out;
  t.ToT1.RecoTmLim = static_cast<uint32_t>(std::max<int32_t>(t.OpChart_CntA, 0));
  t.ToT1.RetryTmLim = static_cast<uint32_t>(std::max<int32_t>(t.OpChart_CntB, 0));
  const float aux = qtx_get<float>(r.b, kCmd_CmdAuxVal);
  t.CmdAuxValLim = aux > 10000.0f ? 10000.0f : (aux < 0.000001f ? 0.000001f : aux);
  if (!(aux == aux)) t.CmdAuxValLim = 0.000001f;
  // 3. Grid-period counts of task 0.
  double f = static_cast<double>(p.HzRtg) * 0.00016666666666666666;
  if (!(f > 0.0001)) f = 0.0001;
  const auto cnt = [f](float x) { return QTX_SatCast<int32_t>(std::ceil(static_cast<double>(x) / f)); };
  fast_put<int32_t>(r, offsetof(QtxFastHandOver, GriPrdHalfCnt), cnt(kGriPrdHalfFac));
  fast_put<int32_t>(r, offsetof(QtxFastHandOver, FrtHiGra_StpCnt), cnt(qtx_static_get<float>(kSt_FrtHiGra_StpTm)));
  fast_put<float>(r, offsetof(QtxFastHandOver, FrtHiGra_VolGraPk),
                  qtx_static_get<float>(kSt_FrtHiGra_VolGra) * p.VolRtgPk);
  fast_put<int32_t>(r, offsetof(QtxFastHandOver, FrtPro_CycCnt), cnt(p.Ctl_FrtProCyc));
  fast_put<int32_t>(r, offsetof(QtxFastHandOver, FrtPro_BlkPwmCnt), cnt(p.FrtPro_BlkPwmCyc));
  fast_put<float>(r, offsetof(QtxFastHandOver, FrtPro_VolGraPk), p.FrtPro_VolGra * p.VolRtgPk);
  // 4. Task-1 counts, filters and the frequency-difference pair.
  const int32_t g = static_cast<int32_t>(static_cast<int64_t>(p.GriErrTm) * 1000);
  const uint32_t c = QTX_SatCast<uint32_t>(static_cast<double>(1000.0f * p.Hw_Const24));
  if (u.ErrMskFirst2 == 0) {
    u.ErrMskFirst2 = 1;
    uint32_t m = 0;
    for (uint16_t bit : {1, 7, 8, 9, 10, 11}) m = QTX_BitSet32(m, bit);
    t.ErrChartMsk6 = m;
  }
  t.VArStpFix = kVArStpFac * p.VARtg;
  t.Tsk1FilCoefA = QTX_Pt1Coef(kTsk1FilTmA, 0.001f);
  QTX_Pt1CoefPass(kTsk1FilTmB, 0.001f, 0.0f, &t.Tsk1FilCoefB, &t.Tsk1FilIniB);
  QTX_Pt1CoefPass(p.Ctl_Tsk1FilTmC, 0.001f, 0.0f, &t.Tsk1FilCoefC, &t.Tsk1FilIniC);
  const float h = p.HzCtl_DifMax + 0.0001f;
  u.HzCtl_DifMaxEnaPos = 1;
  u.HzCtl_DifMaxPos = h * 0.001f;
  u.HzCtl_DifMaxEnaNeg = 1;
  u.HzCtl_DifMaxNeg = (-h) * 0.001f;
  u.OpChart_CntD = c + 10u;
  u.GriErrCnt = static_cast<int32_t>(static_cast<int64_t>(g) + 10);
  u.GriForm_GriOkCnt = static_cast<int32_t>(static_cast<int64_t>(qtx_static_get<int32_t>(kSt_GriForm_GriOkTm)) + 10);
  t.ErrChartMsk6Out = t.ErrChartMsk6;
  // Task 1's grid-limit persistence chart counts the bits of the sixth
  // mask for GriForm_GriOkTm + 10 steps; its temperature monitor takes the
  // 10 s lag's coefficient and start value.
  t.ToT1.GriLimPers_Mask = t.ErrChartMsk6Out;
  t.ToT1.GriLimPers_Tm = static_cast<uint32_t>(std::max<int32_t>(u.GriForm_GriOkCnt, 0));
  t.ToT1.TmpMon_FilCoef = t.Tsk1FilCoefB;
  {
    QtxT3ToT1Spt k = qtx_rec_get<QtxT3ToT1Spt>(r.b);
    k.TmpMon_OfsSrc = t.Tsk1FilIniB;
    qtx_rec_put(r.b, k);
  }
  // 5. Measurement scale factors.
  t.MeasSclA16 = p.ScalVolAc / 65535.0f;
  t.MeasSclAL = (((p.ScalVolAc / 65535.0f) * 0.10825317f) * p.Hw_Const01) * 39000.0f;
  fast_put<float>(r, offsetof(QtxFastHandOver, MeasSclBrg), p.ScalAmpAc / 25598.0f);
  fast_put<float>(r, offsetof(QtxFastHandOver, MeasSclA), p.ScalVolAc / 32767.0f);
  fast_put<float>(r, offsetof(QtxFastHandOver, MeasSclA2), p.ScalVolAc / 32767.0f);
  fast_put<float>(r, offsetof(QtxFastHandOver, MeasSclC), p.ScalMeasIn / 32767.0f);
  fast_put<float>(r, offsetof(QtxFastHandOver, MeasSclA3), p.ScalVolAc / 32767.0f);
  t.MeasSclD = p.ScalDcIn / 32767.0f;
  t.MeasSclE = p.ScalDcStk / 32767.0f;
  t.MeasLinGain = 0.016788766f;
  t.MeasLinOfs = -744.54547f;
  // Task 1's protection values: the anti-islanding and Pld filters, the
  // rate-of-change clamps, the reconnection time and the two measurement
  // scales.
  QtxT3ToT1Prot pr{};
  pr.Aid_VolFilCoef = QTX_Pt1Coef(kAid_VolFilTm, 0.001f);
  pr.Pld_FilCoef = QTX_Pt1Coef(kPld_FilTm, 0.001f);
  pr.Pld_FilStart = 0.0f;
  pr.HzDif_ClampHiEna = static_cast<uint8_t>(u.HzCtl_DifMaxEnaPos);
  pr.HzDif_ClampLoEna = static_cast<uint8_t>(u.HzCtl_DifMaxEnaNeg);
  pr.HzDif_ClampHi = u.HzCtl_DifMaxPos;
  pr.HzDif_ClampLo = u.HzCtl_DifMaxNeg;
  pr.GriMon_ReconTm = static_cast<uint32_t>(u.GriErrCnt);
  pr.MeasVolIn_Scal = t.MeasSclA16;
  pr.ExtMeas_Scal = t.MeasSclAL;
  qtx_rec_put(r.b, pr);
  // 6. Hand-over of the DC/DC part.
  fast_put<uint16_t>(r, offsetof(QtxFastHandOver, DcDc_StaCodeOut), r.lim.DcDc_StaCode);
  t.DcDc_ChaWMaxSumOut = r.lim.DcDc_ChaWMaxSum;
  t.DcDc_DschWMaxSumOut = r.lim.DcDc_DschWMaxSum;
  fast_put<float>(r, offsetof(QtxFastHandOver, DcDc_VolOfsXfer), r.lim.DcDc_VolOfsOut);
  // 7. Write-back.
  r.w[kW_DcDc_ChaWLimFilInit] = 0;
  r.w[kW_DcDc_DschWLimFilInit] = 0;
  u.DcDc_SysFlt = r.flt_in;
  wput<int32_t>(r.w, kW_DcDc_SysOpCode, r.op_in);
  u.DcDc_SysInTsk1 = r.intsk1_in;
  r.w[kW_DcDc_WActFilInit] = 0;
  u.DcDc_WActFil = r.wactfil;
  r.w[kW_DcDc_WFilInit] = 0;
  r.w[kW_DcDc_VolOfsPrevInit] = 0;
  u.DcDc_VolOfsPrev = r.volofs;
  const float b = r.wfil_coef;
  for (int k = 0; k < 8; ++k) {
    const float pc = u.DcDc_ChaWLimFil[k];
    const float pd = u.DcDc_DschWLimFil[k];
    u.DcDc_ChaWLimFil[k] = (r.bal.lo[k] - pc) * r.winfil_coef + pc;
    u.DcDc_DschWLimFil[k] = (r.bal.up[k] - pd) * r.winfil_coef + pd;
    const float y = u.DcDc_WFil[k];
    u.DcDc_WFil[k] = (qtx_static_get<float>(kSt_DcDc_WIn + 4 * k) - y) * b + y;
    u.DcDc_UntFlgPrv[k] = u.DcDc_UntStaFlgB[k];
    u.DcDc_DschWLimPrv[k] = pd;
    u.DcDc_ChaWLimPrv[k] = pc;
    QTX_DcDcBalanceKeep(r.bal, k, &t.Bal);
  }
}

}  // namespace

QtxT3CoefStatics QTX_T3CoefStaticsGet() {
  return {qtx_static_get<float>(kSt_GriForm_AcCtl_PhsAngDlTm), qtx_static_get<float>(kSt_GriForm_VolPsFilTm),
          qtx_static_get<float>(kSt_GriForm_Frt_AmpCtlRKp),    qtx_static_get<float>(kSt_GriForm_Frt_AmpCtlRKi),
          qtx_static_get<float>(kSt_GriForm_Frt_AmpCtlPsQSpt), qtx_static_get<float>(kSt_AcCtl_AmpDSptFilTm),
          qtx_static_get<float>(kSt_Dcs_GriPriCtlKp)};
}

void QTX_Task3Step(unsigned char* record) {
  // 1. Entry.
  Task3Run r;
  r.b = QTX_BlockOfRecord(record);
  r.w = r.b->Work;
  r.t3 = qtx_rec_get<QtxTask3Work>(r.b);
  r.sup = qtx_rec_get<QtxTask3Sup>(r.b);
  r.sst = qtx_rec_get_statics<QtxTask3Statics>(g_qtxstatics.image);
  r.lim = qtx_rec_get<QtxTask3Lim>(r.b);
  r.lsst = qtx_rec_get_statics<QtxTask3LimStatics>(g_qtxstatics.image);
  r.avg = qtx_t3avg_get(r.b);

  QTX_T3LocalSetup(r);
  QTX_T3SysChartSection(r);
  QTX_T3DcDcCoord(r);
  QTX_T3DcDcLimits(r);
  QTX_T3Supervision2(r);
  QTX_T3CoefGroup1(r);
  QTX_T3CoefGroup2(r);
  QTX_T3CoefGroup3(r);
  QTX_T3EndOfStep(r);

  qtx_rec_put(r.b, r.t3);
  qtx_rec_put(r.b, r.sup);
  qtx_rec_put_statics(g_qtxstatics.image, r.sst);
  qtx_rec_put(r.b, r.lim);
  qtx_rec_put_statics(g_qtxstatics.image, r.lsst);
  qtx_t3avg_put(r.b, r.avg);
}

}  // namespace korva
