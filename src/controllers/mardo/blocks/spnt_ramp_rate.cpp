// Control block SpntRampRate: each outgoing setpoint moves at most its rise
// rate up and its fall rate down per second (percent of a nominal power); in
// operating modes other than 3 a setpoint whose ramp is made elsewhere
// passes at once.
#include "controllers/mardo/blocks/spnt_ramp_rate.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

namespace {

// A zero nominal power would give a zero rate and stop the setpoint, so the last nonzero one is
// used. A NaN is not equal to 0 and passes through.
float keepNonZero(float v, float prev) { return v == 0.0f ? prev : v; }

}  // namespace

// Mind the crossed order: in3 and out10 are PV active power, in5 and out11 battery active, in4 and
// out12 PV reactive, in6 and out13 battery reactive.
void SpntRampRate_step(const MardoSignalRecord* plantState, const MardoSignalRecord* holdRec,
                       const MardoSignalRecord* in3, const MardoSignalRecord* in4, const MardoSignalRecord* in5,
                       const MardoSignalRecord* in6, const MardoSignals* S, std::uint16_t droopActive,
                       const MardoParameters* P, MardoSignalRecord* out10, MardoSignalRecord* out11,
                       MardoSignalRecord* out12, MardoSignalRecord* out13, SpntRampRateState* st) {
  const float Ts = MardoSampleTime;
  // 1. Nominal powers.
  const float pvAt = S->PvPwrAtNom.f(), pvRt = S->PvPwrRtNom.f();
  const float pvNom = keepNonZero(pvAt, st->PvNomPrev);
  const float batNom = keepNonZero(S->BatPwrAtNom.f(), st->BatNomPrev);
  const float batHybNom = keepNonZero(S->HybPwrAtNom.f() + S->BatPwrAtNom.f(), st->BatHybNomPrev);
  // The larger of the active and reactive nominal powers is the base, so 100000 and 60000 give
  // 100000; a NaN reactive value gives way to the active one.
  const float pvRtNom = keepNonZero(pvRt != pvRt ? pvAt : (pvAt > pvRt ? pvAt : pvRt), st->PvRtNomPrev);
  // 2, 3. Bypass conditions and rates.
  const bool notMode3 = S->PlantOpMode.i() != kOpExternal;
  const bool gate = holdRec->i() != 0;
  const std::int32_t ps = plantState->i();
  const bool shapeAt = mrd_ShapeGate(P->i(kP_SpntRamp_PwrAtMode), ps);
  const bool shapeRt = mrd_ShapeGate(P->i(kP_SpntRamp_PwrRtMode), ps);
  const bool rampTm = P->i(kP_SpntRamp_EnaPwrAtRampTm) != 0;
  // bs and rs are key distances added to the first parameter set's Ena key, so they depend on the
  // order of the parameter keys.
  const int bs = mrd_BatSetOffset(P);
  const int rs = mrd_SecondSet(P->i(kP_GridService_PwrRtCtrlParamMode), P->i(kP_Dispatch_GridOpCmdQTS)) != 0
                     ? kP_PwrRtCtrl2_Ena - kP_PwrRtCtrl_Ena
                     : 0;
  // In mode 3 none of these conditions counts and the configured rates always apply.
  const bool byPv = notMode3 && (droopActive != 0 || rampTm || P->i(kP_PvPwrAtCtrl_Ena) != 0 || shapeAt || gate);
  const bool byRt = notMode3 && (P->i(kP_PwrRtCtrl_EnaStepReset) != 0 || P->i(kP_PwrRtCtrl_Ena + rs) != 0 || shapeRt || gate);
  const bool byBat = notMode3 && (droopActive != 0 || P->i(kP_BatPwrAtCtrl_EnaStepReset) != 0 || rampTm ||
                                  P->i(kP_BatPwrAtCtrl_Ena + bs) != 0 || shapeAt || gate);
  // Largest change per step: 10 percent per second of 200000 is 20000, times Ts. A bypassed
  // limiter still runs with the largest float, so its state follows the setpoint and a later ramp
  // starts from the last output.
  const auto rate = [&](bool bypass, int key, float nom) {
    return bypass ? kMrdFltMax : P->f(key) * 0.01f * nom * Ts;
  };
  // 4. The four limiters.
  mrd_RateLimit2(st->PvAtOut, in3->f(), rate(byPv, kP_SpntRamp_PvPwrAtRiseRateMax, pvNom),
                 rate(byPv, kP_SpntRamp_PvPwrAtFallRateMax, pvNom));
  mrd_RateLimit2(st->BatAtOut, in5->f(), rate(byBat, kP_SpntRamp_BatPwrAtRiseRateMax, batHybNom),
                 rate(byBat, kP_SpntRamp_BatPwrAtFallRateMax, batHybNom));
  // Both reactive setpoints share the bypass and the two rate parameters; only their nominal bases
  // differ.
  mrd_RateLimit2(st->PvRtOut, in4->f(), rate(byRt, kP_SpntRamp_PwrRtRiseRateMax, pvRtNom),
                 rate(byRt, kP_SpntRamp_PwrRtFallRateMax, pvRtNom));
  mrd_RateLimit2(st->BatRtOut, in6->f(), rate(byRt, kP_SpntRamp_PwrRtRiseRateMax, batNom),
                 rate(byRt, kP_SpntRamp_PwrRtFallRateMax, batNom));
  *out10 = mrd_RecordF(kStatusValid, kKindFloat, st->PvAtOut);
  *out11 = mrd_RecordF(kStatusValid, kKindFloat, st->BatAtOut);
  *out12 = mrd_RecordF(kStatusValid, kKindFloat, st->PvRtOut);
  *out13 = mrd_RecordF(kStatusValid, kKindFloat, st->BatRtOut);
  // 5.
  st->PvNomPrev = pvNom;
  // The values after the fallback are stored, so the last nonzero nominal power survives any
  // number of zero steps.
  st->BatNomPrev = batNom;
  st->BatHybNomPrev = batHybNom;
  st->PvRtNomPrev = pvRtNom;
}

}  // namespace korva::mardo
