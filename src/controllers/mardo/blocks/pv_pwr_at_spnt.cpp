// Control block PvPwrAtSpnt: the PV setpoint is the upper POI setpoint plus
// the energy shift, limited by the cloud ramp; the battery setpoint is the sum
// of the battery services' requests within what the POI setpoints leave beside
// the PV power and within the capacity ramp.
#include "controllers/mardo/blocks/pv_pwr_at_spnt.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

namespace {

constexpr float kHalfMax = 1.7014117e38f;

// The energy needed to ramp a power p to zero at rate r (in the unit of
// BatEgyDisAvail x 1000).
float need(float p, float r) { return (std::fabs(p) / r * std::fabs(p) / 2.0f) / 3600.0f; }

// The part of b that a request v explains.
float partOf(float b, float v) {
  if (!(b > 0.0f)) return v > 0.0f ? 0.0f : mrd_Max(b, v);
  if (v < 0.0f) return 0.0f;
  return v > b ? b : v;
}

float unit(float x) { return x > 1.0f ? 1.0f : (x < 0.0f ? 0.0f : x); }

}  // namespace

void PvPwrAtSpnt_init(PvPwrAtSpntState* st) {
  *st = PvPwrAtSpntState{};
  st->FirstStep = 1;
}

bool PvPwrAtSpnt_check(PvPwrAtSpntState* st) {
  if (st->FirstStep) return false;
  const bool bad = st->MeasChartState < 1 || st->MeasChartState > 3 || st->MeasCnt > 15 || st->DispChartState < 1 ||
                   st->DispChartState > 3 || st->CloudChartState < 1 || st->CloudChartState > 2 ||
                   st->CapChartState < 1 || st->CapChartState > 2 ||
                   (st->CapChartState == 1 && (st->CapSubState < 1 || st->CapSubState > 3));
  if (bad) st->FirstStep = 1;
  return bad;
}

void PvPwrAtSpnt_step(float big, const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* syncA,
                      const MardoSignalRecord* syncB, float shareLo, float shareUp, const MardoSignalRecord* frt,
                      float resUp, float resLo, const MardoSpntBundle* bundle, MardoSignalRecord* out12,
                      MardoSignalRecord* out13, MardoSignalRecord* pvSched, MardoSignalRecord* batSched, float* out16,
                      float* out17, std::uint8_t* byte18, std::uint8_t* byte19, float* batDisLim, float* batChrLim,
                      float* out22, const MardoConstData* cd, PvPwrAtSpntState* st) {
  (void)cd;
  const float Ts = MardoSampleTime;
  const MardoSignalRecord* b = bundle->rec;
  const bool first = st->FirstStep != 0;
  const float Pn = P->f(kP_GridService_PwrAtNomPoi);
  const std::int32_t ctrlMode = P->i(kP_GridService_PoiPwrAtCtrlMode);
  const bool loadCov = P->i(kP_GridService_EnaLoadCovering) != 0;
  const float load = S->LoadPwrAt.f();
  // 1.
  const float pvRrc = b[30].valid() ? b[30].f() : st->PvRrcPrev;
  const bool noBatShift = S->BatPresent.i() == 0 || ctrlMode == 3 || ctrlMode == 1;
  const std::int32_t phase = static_cast<std::int16_t>(S->CtrlStartPhase.i());
  const bool startPhase = phase == kStartPhase;
  if (first) st->StartPhasePrev = startPhase ? 1 : 0;
  const bool opMode4 = S->PlantOpMode.i() == kOpNormal;
  // 2.
  const float socShare = b[32].f();
  const bool socNeg = socShare < 0.0f;
  const float reqMax = mrd_Max(socShare, b[3].f());
  const bool reqZero = reqMax == 0.0f;
  // 3.
  const float chrFromPv = P->f(kP_EgyShift_ChrFromPvSpntLimPc), disBat = P->f(kP_EgyShift_DisBatSpntLimPc);
  const float chrMax = P->f(kP_SocCtrl_PwrAtChrMaxPc), disMax = P->f(kP_SocCtrl_PwrAtDisMaxPc);
  const bool esRestart = (noBatShift && !st->NoBatShiftPrev) || st->StartPhasePrev || (opMode4 && !st->OpMode4Prev) ||
                         S->InvAvailC.u() > st->InvAvailCPrev || S->InvAvailB.u() > st->InvAvailBPrev ||
                         (socNeg && !st->SocNegPrev) || (reqZero && !st->ReqZeroPrev) ||
                         !(chrFromPv == st->ChrFromPvPrev) || !(disBat == st->DisBatPrev) ||
                         !(chrMax == st->ChrMaxPrev) || !(disMax == st->DisMaxPrev);
  const float batNom = S->BatPwrAtNom.f();
  const float esRate = (esRestart || batNom == 0.0f) ? kMrdFltMax : P->f(kP_EgyShift_RampRate) * 0.01f * batNom;
  // 4.
  const float poiUp = syncA->valid() ? syncA->f() : st->PoiUpPrev;
  const float poiLo = syncB->valid() ? syncB->f() : -1e7f;
  const float upEff = poiUp > kMrdFltMax ? kMrdFltMax : mrd_Max(poiUp, poiLo);
  // 5, 6. Energy shift.
  const float req = socNeg ? socShare : reqMax;
  const float pvInvOth = S->PvPwrAtInv.f() + S->OthPwrAtInv.f();
  float target;
  if (esRestart) {
    const float g = P->f(kP_PvPwrAtCtrl_PilotControlGain);
    const float over = pvInvOth - upEff;
    target = over - (P->f(kP_PvPwrAtCtrl_FeedForwardOffset) + (g > 0.0f ? std::fabs(1.0f - g) * std::fabs(over) : 0.0f));
  } else {
    const float lo = -std::fabs(st->BatUpOutPrev), hi = std::fabs(st->BatLoOutPrev);
    target = req < lo ? lo : (req > hi ? hi : req);
  }
  const float esUp = P->i(kP_SpntRamp_EnaPvCloudRamp) != 0 ? kMrdFltMax : esRate * Ts;
  mrd_RateLimit2(st->EsRamp, target, esUp, esRate * Ts);
  const float esShift = noBatShift ? 0.0f : st->EsRamp;
  float pvSp = esShift + upEff;
  // 7.
  const float capRate =
      (phase == kStartPhase || phase == kStartHold) ? kMrdFltMax : kMrdRateKey * P->f(kP_SpntRamp_CapacPwrAtRateMax);
  const float remain = P->f(kP_SpntRamp_CapacRemain) * 1000.0f;
  const float egyDis = S->BatEgyDisAvail.f() * 1000.0f, egyChr = S->BatEgyChrAvail.f() * 1000.0f;
  // 8. POI bounds for the battery.
  float hiB, loB;
  if (ctrlMode == 3 && (resUp != 0.0f || resLo != 0.0f)) {
    hiB = resUp;
    loB = -resLo;
  } else if (ctrlMode == 3 && S->PvPwrAtNom.f() > 0.0f) {
    hiB = kHalfMax;
    loB = -kHalfMax;
  } else {
    hiB = poiUp + shareUp;
    loB = poiLo - shareLo;
  }
  // 9.
  const bool hybPresent = S->HybPresent.i() != 0;
  const bool hybOnly = hybPresent && S->BatPresent.i() == 0;
  const MardoSignalRecord& pvRec = hybPresent ? S->PvPwrAtEstLim : S->PvPwrAtMeas;
  const float pvMeas = pvRec.f();
  // 10. Measurement-validity chart.
  if (first) st->MeasChartOn = 0;
  mrd_PvValidChart(st->MeasChartOn, st->MeasChartState, st->MeasCnt, st->MeasValid, pvRec.valid());
  // 11, 12. Battery request sum and the PV limits.
  float batReq = b[6].f() + b[11].f() + b[7].f() + b[34].f() + b[36].f() + pvRrc;
  if (loadCov && ctrlMode == 2) batReq += load;
  const float pvCap = loadCov ? big + load : big;
  pvSp = pvSp > pvCap ? pvCap : mrd_Max(pvSp, -kMrdFltMax);
  if (hybOnly) {
    pvSp = pvSp + batReq;
    pvSp = (pvSp > hiB || pvSp != pvSp) ? hiB : pvSp;
  }
  // 13. Measured-PV dispatch chart.
  mrd_CountUp(st->DispatchCnt);
  const float thrD = P->f(kP_Dispatch_PvMeasDispatchThrsldPc) * 0.01f * Pn;
  if (first) {
    st->DispChartOn = 1;
    st->DispChartState = 1;
    st->PvMeasDispatch = 0;
  } else if (st->DispChartState == 1) {
    st->PvMeasDispatch = 0;
    if (pvSp - thrD < pvMeas) {
      st->DispChartState = 2;
      st->PvMeasDispatch = 1;
    }
  } else if (st->DispChartState == 2) {
    st->PvMeasDispatch = 1;
    if (pvMeas < pvSp - 2.0f * thrD) {
      st->DispChartState = 3;
      st->DispatchCnt = 0;
    }
  } else {
    if (pvMeas > pvSp - thrD) {
      st->DispChartState = 2;
      st->PvMeasDispatch = 1;
    } else if (static_cast<float>(st->DispatchCnt) >=
               static_cast<float>(P->i(kP_PvPwrAtCtrl_SpntDelaySamples)) * Ts * 25.0f) {
      st->DispChartState = 1;
      st->PvMeasDispatch = 0;
    }
  }
  // 14. Cloud-ramp chart.
  const bool cloudEna = P->i(kP_SpntRamp_EnaPvCloudRamp) != 0;
  const float thrP = P->f(kP_SpntRamp_PwrAtResetThrsldPc) * 0.01f * Pn;
  const float stepC = P->f(kP_SpntRamp_PvPwrAtRiseRateMax) * 0.01f * Pn * Ts;
  const bool frtOn = frt->i() != 0;
  const auto cloudState2 = [&]() {
    if (!cloudEna || pvMeas < thrP / 2.0f || frtOn || st->PvMeasDispatch) {
      st->CloudChartState = 1;
      st->CloudSpnt = pvSp;
      st->CloudTm = 0.0f;
    } else if (pvMeas - st->CloudSpnt <= stepC - thrP) {
      if (st->CloudTm >= 1.2f) {
        st->CloudSpnt = pvMeas + thrP / 2.0f;
        st->CloudTm = 0.0f;
      } else {
        st->CloudTm += Ts;
      }
    } else {
      st->CloudSpnt += stepC;
      st->CloudTm = 0.0f;
    }
  };
  if (first) {
    st->CloudChartOn = 1;
    st->CloudChartState = 1;
    st->CloudSpnt = pvSp;
    st->CloudTm = 0.0f;
  } else if (st->CloudChartState == 1) {
    st->CloudSpnt = pvSp;
    if (cloudEna && pvMeas > thrP && !frtOn && !st->PvMeasDispatch) {
      st->CloudChartState = 2;
      cloudState2();
    }
  } else {
    cloudState2();
  }
  pvSp = mrd_Max(mrd_Min(pvSp, st->CloudSpnt), -kMrdFltMax);
  // 15. PV setpoint record.
  const float pvOut = pvSp - S->OthPwrAtInv.f();
  // 16, 17. Battery bounds.
  float pvRef;
  if (ctrlMode == 3 || hybOnly) {
    pvRef = 0.0f;
  } else {
    pvRef = (st->MeasValid == 0 && !loadCov) ? pvOut : pvMeas;
    // PV power above the PV setpoint is not taken off the battery's bounds:
    // in POI control mode 1 the PV loop closes at the POI and raises the PV
    // power above its setpoint by the plant's losses (as a charge request
    // that excess would set the two loops fighting); in mode 4, where the PV
    // loop closes on the PV group's own power, it is the PV power on its way
    // down after a step of the setpoint, and as a charge request it would
    // wind the battery loop down for the time the group takes to follow (a
    // step from 27 to 16.2 MW fell to 14.9 MW and took 2.1 s to return).
    // PV power below the setpoint (a dip, a PV group without power) still is.
    if (ctrlMode == 1 || ctrlMode == 4) pvRef = mrd_Min(pvRef, pvOut);
  }
  float batUp = st->BatUpPrev, batLo = st->BatLoPrev;
  if (b[30].valid() || b[33].valid() || b[4].valid() || b[11].valid() || b[7].valid() || b[34].valid() ||
      b[36].valid()) {
    batUp = hiB - pvRef;
    batLo = loB - pvRef;
  }
  // 18. Capacity bounds.
  const bool capEna = P->i(kP_SpntRamp_EnaCapacRamp) != 0;
  float disB, chrB;
  if (!capEna) {
    disB = kMrdFltMax;
    chrB = -kMrdFltMax;
  } else {
    const float chrAvail = S->BatPwrAtChrAvail.f();
    chrB = chrAvail < 0.0f ? 0.0f : mrd_Max(batLo, -chrAvail);
    disB = mrd_Min(batUp, mrd_Max(S->BatPwrAtDisAvail.f(), 0.0f));
  }
  // 19. Capacity-ramp chart.
  std::uint8_t capDis = 0, capChr = 0;
  const float disLeft = mrd_Max(egyDis - remain, 0.0f), chrLeft = mrd_Max(egyChr - remain, 0.0f);
  if (first) {
    st->CapChartOn = 1;
    st->CapChartState = 2;
  } else if (st->CapChartState == 2) {
    if (capEna) {
      st->CapChartState = 1;
      st->CapSubState = 3;
    }
  } else if (!capEna) {
    st->CapChartState = 2;
  } else if (st->CapSubState == 3) {
    if (disLeft < st->EgyDisNeed) {
      st->CapSubState = 1;
      capDis = 1;
      st->DisBoundAtStart = disB;
    } else if (chrLeft < st->EgyChrNeed) {
      st->CapSubState = 2;
      capChr = 1;
      st->ChrBoundAtStart = chrB;
    } else {
      st->EgyDisNeed = need(disB, capRate);
      st->EgyChrNeed = need(chrB, capRate);
    }
  } else if (st->CapSubState == 1) {
    capDis = 1;
    if (disLeft <= st->EgyDisNeed) {
      st->EgyDisNeed = need(st->DisBoundAtStart, capRate);
      st->EgyChrNeed = need(chrB, capRate);
    } else {
      st->CapSubState = 3;
      capDis = 0;
    }
  } else {
    capChr = 1;
    if (chrLeft <= st->EgyChrNeed) {
      st->EgyChrNeed = need(st->ChrBoundAtStart, capRate);
      st->EgyDisNeed = need(disB, capRate);
    } else {
      st->CapSubState = 3;
      capChr = 0;
    }
  }
  // 20. Capacity-ramp limiters.
  const float capStep = capRate * Ts;
  const float upperB = mrd_RateLimit(st->BatUpRl, capDis ? 0.0f : disB, capStep);
  const float lowerB = mrd_RateLimit(st->BatLoRl, capChr ? 0.0f : chrB, capStep);
  // 21. Battery setpoint.
  float B = batReq;
  if (hybOnly) {
    const float l = poiLo + batReq, h = poiUp + batReq;
    B = B > h ? h : (B < l ? l : B);
  }
  B = B > batUp ? batUp : (B < batLo ? batLo : B);
  B = B > upperB ? upperB : (B < lowerB ? lowerB : B);
  // 22. Shares. The energy-shift share divides by |B| as the ramp-rate share
  // does: by 1 when B is 0.
  const float absB = std::fabs(B);
  const float div = B == 0.0f ? 1.0f : absB;
  const float rrcShare = unit(std::fabs(partOf(B, pvRrc)) / div);
  float esShare;
  if (hybOnly) {
    esShare = 1.0f;
  } else {
    const float E = partOf(B, b[6].f());
    esShare = unit(std::fabs(std::fabs(E) - absB) / div);
  }
  *out12 = mrd_RecordF(kStatusValid, kKindFloat, rrcShare);
  *out13 = mrd_RecordF(kStatusValid, kKindFloat, esShare);
  *pvSched = mrd_RecordF(kStatusValid, kKindFloat, pvOut);
  *batSched = mrd_RecordF(kStatusValid, kKindFloat, B);
  *out16 = st->EgyDisNeed * 0.001f;
  *out17 = st->EgyChrNeed * 0.001f;
  *byte18 = capDis;
  *byte19 = capChr;
  *batDisLim = upperB;
  *batChrLim = lowerB;
  *out22 = esShift;
  // 23. Previous-step values.
  st->FirstStep = 0;
  st->PvRrcPrev = pvRrc;
  st->PoiUpPrev = poiUp;
  st->BatSpnt = B;
  st->BatUpOutPrev = upperB;
  st->BatLoOutPrev = lowerB;
  st->BatUpPrev = batUp;
  st->BatLoPrev = batLo;
  st->ChrFromPvPrev = chrFromPv;
  st->DisBatPrev = disBat;
  st->ChrMaxPrev = chrMax;
  st->DisMaxPrev = disMax;
  st->InvAvailCPrev = S->InvAvailC.u();
  st->InvAvailBPrev = S->InvAvailB.u();
  st->NoBatShiftPrev = noBatShift ? 1 : 0;
  st->StartPhasePrev = startPhase ? 1 : 0;
  st->OpMode4Prev = opMode4 ? 1 : 0;
  st->SocNegPrev = socNeg ? 1 : 0;
  st->ReqZeroPrev = reqZero ? 1 : 0;
}

}  // namespace korva::mardo
