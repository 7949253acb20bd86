// Control block DS3: the triggers are absolute frequencies at the nominal
// frequency and move with the frequency setpoint; the maximum responses are
// in thousands of power units. The block tests DS3.Ena itself; the enable
// flag and the further values the model step hands over change nothing.
#include "controllers/mardo/blocks/ds3.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"
#include "controllers/mardo/model/mardo_lookup.hpp"

namespace korva::mardo {

void DS3_init(DS3State* /*st*/) {}

void DS3_step(const MardoParameters* P, const MardoSignals* S, std::int32_t /*ena*/,
              const MardoSignalRecord* plantState, float frq, const MardoSignalRecord* /*rampRec*/,
              const MardoSignalRecord* /*syncAPrev*/, const MardoSignalRecord* /*syncBPrev*/, float /*pv16Prev*/,
              float /*pv17Prev*/, float /*batDisLimPrev*/, float /*batChrLimPrev*/, std::uint16_t droopActive,
              MardoSignalRecord* ds3Pwr, MardoSignalRecord* out15, DS3State* st) {
  const float dt = MardoSampleTime;
  const float fNom = static_cast<float>(P->i(kP_Meas_FacNom));
  // 1, 2. Setpoint and the triggers moved with it.
  const float fSet = mrd_FrqSetpoint(S, fNom);
  const float fUnder = P->f(kP_DS3_UnderFrqTrigger) - fNom + fSet;
  const float fOver = P->f(kP_DS3_OverFrqTrigger) - fNom + fSet;
  // 3, 4. Target along the trajectory.
  const bool curveOk = plantState->i() == kPlantGrid && P->i(kP_DS3_Ena) != 0;
  float p = 0.0f;
  if (curveOk) {
    const float bp[4] = {fUnder - P->f(kP_DS3_UnderFrqTrajectory), fUnder, fOver,
                         fOver + P->f(kP_DS3_OverFrqTrajectory)};
    const float y[4] = {P->f(kP_DS3_MaxUnderFrqResp) * 1000.0f, 0.0f, 0.0f, P->f(kP_DS3_MaxOverFrqResp) * -1000.0f};
    float fr;
    const std::uint32_t i = mrd_LookupIdxClip(frq, bp, 3, &fr);
    p = mrd_Interp1D(i, fr, y);
  }
  // 5. Rate, unlimited during the start phases 2 and 3.
  const std::int16_t phase = static_cast<std::int16_t>(S->CtrlStartPhase.i());
  const float R = (phase == 2 || phase == 3) ? kMrdFltMax : P->f(kP_DS3_PwrAtRateMax) * kMrdRateKey;
  // 6. Hold while the droop is active.
  if (P->i(kP_FrqDroop_EnaPrioFrqResp) == 0 && droopActive != 0) p = st->PwrPrev;
  // 7, 8. Rate limit and output; the unread record place is cleared.
  mrd_RateLimit(st->PwrRamp, p, R * dt);
  *ds3Pwr = mrd_RecordF(curveOk ? kStatusValid : kStatusInactive, kKindFloat, st->PwrRamp);
  *out15 = MardoSignalRecord{};
  st->PwrPrev = st->PwrRamp;
}

}  // namespace korva::mardo
