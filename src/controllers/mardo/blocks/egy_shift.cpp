// Control block EgyShift: a chart decides whether the battery charges from
// the PV surplus (or the whole PV power), discharges to fill the gap below
// the setpoint, or holds; its action gives the battery setpoint, the charging
// power the battery may take and the mode code.
#include "controllers/mardo/blocks/egy_shift.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"

namespace korva::mardo {

namespace {

// Each step first reduces the battery's available powers by the reserves and percentage limits,
// then moves the chart on PV power, setpoint, SOC and operating mode, and last clamps the chart's
// setpoint to what is left. Positive setpoints discharge the battery, negative ones charge it. The
// chart advances even while the block is not active; only the outputs are then forced to 0.
// Operating mode and start phase are stored at the end for the next step's blocking test.
constexpr std::uint8_t kCharge = 1, kDischarge = 2, kIdle = 3;

// The charging setpoint: minus the PV surplus over the setpoint (or minus the
// whole PV power), -0 when there is none.
inline float chargeSpnt(bool fullPv, float pv, float sp) {
  const float d = fullPv ? pv : pv - sp;
  return d > 0.0f ? -d : -0.0f;
}

}  // namespace

void EgyShift_init(EgyShiftState* st) { st->FirstStep = 1; }

// A started chart whose state lies outside 1 to 3 is marked as not started, so the next step
// chooses its state afresh. One bad chart resets both.
bool EgyShift_check(EgyShiftState* st) {
  const bool bad = (st->ChartActive && !(st->ChartState >= 1 && st->ChartState <= 3)) ||
                   (st->PvChartActive && !(st->PvChartState >= 1 && st->PvChartState <= 3));
  if (!bad) return false;
  st->ChartActive = st->ChartState = st->PvChartActive = st->PvChartState = 0;
  return true;
}

void EgyShift_step(std::int32_t rrcEna, std::int32_t ena, const MardoSignals* S, const MardoSignalRecord* syncA,
                   const MardoParameters* P, float resUp, float resLo, MardoSignalRecord* out8,
                   MardoSignalRecord* out9, MardoSignalRecord* out10, MardoSignalRecord* out11, EgyShiftState* st) {
  const float batDis = S->BatPwrAtDisAvail.f(), batChr = S->BatPwrAtChrAvail.f();
  // 1. Reserves.
  const bool rrc = P->i(kP_EgyShift_EnaPrioRrc) != 0 && rrcEna != 0;
  float disAvail = batDis - resUp - (rrc ? P->f(kP_PvRrc_PwrAtDisMax) : 0.0f);
  float chrAvail = batChr - resLo - (rrc ? P->f(kP_PvRrc_PwrAtChrMax) : 0.0f);
  if (disAvail <= 0.0f) disAvail = 0.0f;
  if (chrAvail <= 0.0f) chrAvail = 0.0f;
  // 2, 3. Raw and effective plant mode.
  const std::int32_t opMode = S->PlantOpMode.i();
  // Tests the raw mode, whereas the load and blocking tests below use the effective one.
  const bool modeLow = opMode == 0 || opMode == 1;
  const std::int32_t eff =
      mrd_EffectiveMode(st->LatchedMode, st->FirstStep, opMode, S->PvPresent.i(), S->BatPresent.i());
  // 4. PV validity.
  const bool pvValid = mrd_PvValidChart(st->PvChartActive, st->PvChartState, st->PvConfirmCount, st->PvValid,
                                        S->PvPwrAtMeas.valid());
  // 5. Active.
  const bool loadOff =
      S->LoadPwrAt.status == kStatusInactive && eff == 2 && P->i(kP_GridService_EnaLoadCovering) != 0;
  const bool active = ena != 0 && pvValid && !loadOff &&
                      !mrd_ShiftModeBlocked(eff, st->PrevStartPhase, st->PrevModeIs1, st->PrevModeIs0,
                                            S->BatPresent.i());
  // 6. Percentage limits (a NaN product leaves the value).
  const float chrPc = P->f(kP_EgyShift_ChrFromPvSpntLimPc), disPc = P->f(kP_EgyShift_DisBatSpntLimPc);
  // The percentage applies to the full battery power, not to the rest after reserves: with batChr
  // 100, 30 reserved and 80 %, the result is min(70, 80) = 70.
  chrAvail = mrd_Min(chrAvail, chrPc * 0.01f * batChr);
  disAvail = mrd_Min(disAvail, disPc * 0.01f * batDis);
  // 7. Main chart.
  const float pv = S->PvPwrAtMeas.f(), sp = syncA->f(), soc = S->BatSocPc.f();
  const float hi = P->f(kP_SocCtrl_SocLimHiPc), lo = P->f(kP_SocCtrl_SocLimLoPc), hys = P->f(kP_SocCtrl_HysPc);
  // With hi 90, lo 10 and hys 4, charging can start below 88 and runs until 90, discharging can
  // start above 12 and runs until 10.
  const float hiRel = hi - hys / 2.0f, loRel = lo + hys / 2.0f;
  const bool narrow = hi - lo < hys;
  float tol = P->f(kP_EgyShift_TolerancePc) / 100.0f;
  if (tol <= 0.01f) tol = 0.01f;
  const bool disWithPv = P->i(kP_EgyShift_EnaDisWithPv) != 0;
  const bool fullPv = P->i(kP_EgyShift_UseFullPvPwr) != 0;
  // Discharging starts only if the stored energy lasts MinDisTm seconds at the limited power: 1800
  // s at 50 % of a batDis of 100000 needs BatEgyDisAvail above 25.
  const bool canDis = (pv <= tol * batDis || (disWithPv && pv < sp)) &&
                      S->BatEgyDisAvail.f() * 1000.0f >
                          (P->f(kP_EgyShift_MinDisTm) / 3600.0f * disPc) / 100.0f * batDis &&
                      soc > loRel && !modeLow && !narrow;
  const bool goIdle = pv < sp || soc >= hiRel || modeLow || narrow;
  if (!st->ChartActive) {
    st->ChartActive = 1;
    st->ChartState = canDis ? kDischarge : (goIdle ? kIdle : kCharge);
  } else if (st->ChartState == kIdle) {
    if (!goIdle) st->ChartState = kCharge;
    else if (canDis) st->ChartState = kDischarge;
  } else if (st->ChartState == kCharge) {
    // With fullPv, PV power falling below the setpoint does not end charging, though goIdle still
    // keeps it from starting that way.
    if (canDis) st->ChartState = kDischarge;
    else if (modeLow || narrow || soc >= hi || (pv < sp && !fullPv)) st->ChartState = kIdle;
  } else if (!goIdle) {
    st->ChartState = kCharge;
  } else if (narrow || modeLow || sp <= pv || soc <= lo || (!disWithPv && pv > tol * batDis)) {
    st->ChartState = kIdle;
  }
  float batSpnt, chrLim;
  std::int32_t mode;
  if (st->ChartState == kDischarge) {
    batSpnt = mrd_Max(sp - pv, 0.0f);
    chrLim = soc >= hiRel ? 0.0f : batChr;
    mode = disWithPv ? 5 : 4;
  } else if (st->ChartState == kCharge) {
    chrLim = batChr;
    batSpnt = chargeSpnt(fullPv, pv, sp);
    mode = fullPv ? 3 : 2;
  } else if (soc >= hiRel) {
    batSpnt = chrLim = 0.0f;
    mode = 0;
  } else {
    // Idle below hiRel may still charge: with fullPv the setpoint is -pv, otherwise it is -0 as
    // long as pv stays below sp.
    chrLim = batChr;
    batSpnt = chargeSpnt(fullPv, pv, sp);
    mode = fullPv ? 3 : 1;
  }
  // 8, 9. Outputs.
  chrLim = mrd_Min(chrLim, chrAvail);
  if (chrLim < 0.0f) chrLim = 0.0f;
  float out = 0.0f;
  if (active) {
    // A surplus of 60 gives batSpnt -60; with chrAvail 40 the output is -40.
    out = batSpnt > disAvail ? disAvail : batSpnt;
    if (out < -chrAvail) out = -chrAvail;
  }
  *out8 = mrd_RecordF(kStatusValid, kKindFloat, out);
  *out9 = mrd_RecordF(kStatusValid, kKindFloat, active ? chrLim : 0.0f);
  *out10 = mrd_RecordI(kStatusValid, kKindInt, active ? 1 : 0);
  *out11 = mrd_RecordI(kStatusValid, kKindInt, active ? mode : 0);
  // 10. Previous-step values.
  st->PrevStartPhase = static_cast<std::int16_t>(S->CtrlStartPhase.i()) == 2 ? 1 : 0;
  st->PrevModeIs1 = eff == 1 ? 1 : 0;
  st->PrevModeIs0 = eff == 0 ? 1 : 0;
}

}  // namespace korva::mardo
