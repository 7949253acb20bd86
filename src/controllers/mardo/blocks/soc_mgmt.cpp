// Control block SocMgmt: charging at or below the target SOC, discharging
// above it; the requesting services decide when the target band is reached.
#include "controllers/mardo/blocks/soc_mgmt.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

// RampOut, LimOut and PrevValid are kept; the next step enters the steady state, where the rate is
// unlimited.
void SocMgmt_init(SocMgmtState* st) {
  st->RampCount = 0;
  st->ChartActive = 0;
  st->ChartState = 0;
}

bool SocMgmt_check(SocMgmtState* st) {
  if (!st->ChartActive || st->ChartState == kSocMgmtSteady || st->ChartState == kSocMgmtRamping) return false;
  SocMgmt_init(st);
  return true;
}

void SocMgmt_step(const MardoParameters* P, std::int32_t ena, const MardoSignalRecord* plantState,
                  const MardoSignals* S, std::uint8_t restoreSoc, std::uint8_t socMgmtReq, MardoSignalRecord* out7,
                  SocMgmtState* st) {
  const float hi = P->f(kP_SocMgmt_SocLimHiPc);
  const float lo = P->f(kP_SocMgmt_SocLimLoPc);
  const float chrPc = P->f(kP_SocMgmt_PwrAtChrMaxPc);
  const float disPc = P->f(kP_SocMgmt_PwrAtDisMaxPc);
  // 1. Permission.
  const float span = hi - lo;
  // Every comparison is false for a NaN, so an undefined limit or percentage withholds the
  // permission.
  const bool valid = span >= 0.0f && span >= P->f(kP_SocMgmt_HysPc) && chrPc <= 100.0f && disPc <= 100.0f &&
                     ena != 0 && (socMgmtReq != 0 || restoreSoc != 0) && plantState->i() == kPlantGrid;
  const bool changed = valid != (st->PrevValid != 0);
  // 2. Target.
  float target = 0.0f;
  if (valid) {
    // Negative charges, and a SOC equal to the target counts as charging. With chrPc 20 and a
    // nominal power of 1000000 the target is -200000; a restoration makes it -1000000.
    const bool charge = S->BatSocPc.f() <= P->f(kP_SocMgmt_SocTargetPc);
    const float pc = charge ? (restoreSoc ? -100.0f : -chrPc) : (restoreSoc ? 100.0f : disPc);
    target = pc * 0.01f * P->f(kP_GridService_PwrAtNomPoi);
  }
  // 3, 4. Ramp chart.
  mrd_CountUp(st->RampCount);
  if (!st->ChartActive) {
    st->ChartActive = 1;
    st->ChartState = kSocMgmtSteady;
    st->RampRate = kMrdFltMax;
    st->PrevTarget = target;
  } else if (st->ChartState == kSocMgmtSteady) {
    // Only a change of permission starts a ramp. When the SOC crosses its target the sign flips
    // while the permission stays, and a steady output follows at once.
    if (!changed) {
      st->PrevTarget = target;
    } else {
      st->ChartState = kSocMgmtRamping;
      st->RampCount = 0;
      // PrevTarget is still the target before the change: from 0 to -200000 the rate is 40000 per
      // second.
      st->RampRate = std::fabs(target - st->PrevTarget) / 5.0f;
    }
  } else if (st->RampCount >= 125u || std::fabs(st->RampOut - target) < 1.0f) {
    // RampOut is the output of the previous step. Lifting the rate here lets the output cover any
    // remaining distance in this same step.
    st->ChartState = kSocMgmtSteady;
    st->RampRate = kMrdFltMax;
    st->PrevTarget = target;
  } else if (!changed) {
    st->PrevTarget = target;
  } else {
    st->RampCount = 0;
    // A change during a ramp starts five new seconds from the output reached so far, not from the
    // old target.
    st->RampRate = std::fabs(target - st->RampOut) / 5.0f;
  }
  // 5, 6. Rate limiter and output.
  mrd_RateLimit(st->LimOut, target, st->RampRate * MardoSampleTime);
  st->RampOut = st->LimOut;
  *out7 = mrd_RecordF(valid ? kStatusValid : kStatusInactive, kKindFloat, st->LimOut);
  st->PrevValid = valid ? 1 : 0;
}

}  // namespace korva::mardo
