// Control block Ffr: the characteristic's powers are percent of the discharge
// or charge limit; the dead band is either flat (form 0) or continues the
// innermost slopes to its edges (form 1). The power follows the
// characteristic at once.
#include "controllers/mardo/blocks/ffr.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"
#include "controllers/mardo/model/mardo_lookup.hpp"

namespace korva::mardo {

namespace {

// A dead-band slope's divisor: equal offsets would make it 0, so its
// magnitude is kept at 1e-9 or more, its sign kept.
float ffrDivisor(float d) {
  if (std::fabs(d) < 1e-9f) return std::signbit(d) ? -1e-9f : 1e-9f;
  return d;
}

}  // namespace

// Resets the chart and its counter but leaves PeriodTm, Active and SocRestore alone; with
// ChartStarted at 0 the next Ffr_step enters the off state.
void Ffr_init(FfrState* st) {
  st->Counter = 0;
  st->ChartStarted = 0;
  st->ChartState = 0;
  st->SubState = 0;
}

bool Ffr_check(FfrState* st) {
  // A chart that was not started passes, because the first step sets ChartState itself. For a
  // started chart, 1 to 5 is the valid range, as the default branch of Ffr_step would take an
  // unknown code for exhausted.
  if (!st->ChartStarted || (st->ChartState >= kFfrSaturated && st->ChartState <= kFfrExhausted)) return false;
  Ffr_init(st);
  return true;
}

float Ffr_TmToPeriodEnd(float minute, float second, const MardoParameters* P) {
  const float D = P->f(kP_SocMgmt_TmToNextPeriod) / 60.0f;
  const float m = minute;
  const float s = second;
  // The margin D is in minutes and is compared with the whole minute, without the seconds. With D
  // = 5, 20:00 gives 600 s to the half hour, while 27:30 lies within the margin and gives (60 -
  // 27) * 60 - 30 = 1950 s to the full hour.
  if (m < 30.0f) return m < 30.0f - D ? (30.0f - m) * 60.0f - s : (60.0f - m) * 60.0f - s;
  return m < 60.0f - D ? (60.0f - m) * 60.0f - s : (60.0f - m + 30.0f) * 60.0f - s;
}

void Ffr_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState,
              float frq, float socPc, std::uint8_t* restoreSoc, FfrState2* state2, MardoSignalRecord* pwr,
              FfrState* st) {
  const float f = frq;
  std::uint8_t& req = state2->FfrSocMgmtReq;
  // 1. Offsets, zeros skipped.
  float offs[10];
  for (int j = 0; j < 10; ++j) offs[j] = P->f(kP_Ffr_FrqOffsets + j);
  float U[10] = {};
  mrd_CompactPoints(offs, 10, U, true);
  // 2. Frequency setpoint.
  const float fSet = mrd_FrqSetpoint(S, P->f(kP_Ffr_FrqSpnt));
  // 3. Dead-band points and powers.
  float Pc[10];
  for (int j = 0; j < 10; ++j) Pc[j] = P->f(kP_Ffr_PwrAtDataPc + j);
  const float a = std::fabs(P->f(kP_Ffr_FrqDbLo));
  const float b = std::fabs(P->f(kP_Ffr_FrqDbHi));
  const std::int32_t form = P->i(kP_Ffr_DbForm);
  float DF[5] = {};
  float DP[5] = {};
  if (form == 0 || form == 1) {
    // DF[2] stays 0, the centre. The inner points sit 0.00001 Hz inside the edges, so form 1 drops
    // to zero power almost vertically there. Near 50 Hz neighbouring floats are about 0.000004
    // apart, so a much smaller step would merge the two points.
    DF[0] = -a;
    DF[1] = -a + 0.00001f;
    DF[3] = b - 0.00001f;
    DF[4] = b;
  }
  if (form == 1) {
    // Innermost slope times dead-band width: powers 10 and 4 at offsets -0.2 and -0.1 give a slope
    // of magnitude 60, so an edge at 0.02 Hz gets 1.2 %. The signs are forced: discharge at the
    // lower edge, charge at the upper.
    DP[0] = std::fabs((Pc[3] - Pc[4]) / ffrDivisor(U[3] - U[4]) * a);
    DP[4] = -std::fabs((Pc[5] - Pc[6]) / ffrDivisor(U[5] - U[6]) * b);
  }
  // 4, 5. The fifteen-point characteristic, extrapolated.
  float C[15];
  float Q[15];
  for (int j = 0; j < 5; ++j) {
    C[j] = U[j] + fSet;
    Q[j] = 0.01f * Pc[j];
    C[5 + j] = DF[j] + fSet;
    Q[5 + j] = 0.01f * DP[j];
    C[10 + j] = U[5 + j] + fSet;
    Q[10 + j] = 0.01f * Pc[5 + j];
  }
  float fr;
  const std::uint32_t i = mrd_LookupIdxExtrap(f, C, 14, &fr);
  const float p = mrd_Interp1D(i, fr, Q);
  // 6, 7. Direction, availability, outer points.
  const bool discharge = p >= 0.0f;
  const bool avail = S->BatPwrAtDisAvail.f() + S->BatPwrAtChrAvail.f() > 0.0f;
  // The extremes are searched over all the points, so the result doesn't depend on their order. A
  // frequency exactly on an outermost point already counts as outside.
  float cMax = C[0], cMin = C[0];
  for (int j = 1; j < 15; ++j) {
    cMax = mrd_Max(cMax, C[j]);
    cMin = mrd_Min(cMin, C[j]);
  }
  const bool outside = f >= cMax || f <= cMin;
  // 8. Chart.
  mrd_CountUp(st->Counter);
  const float tgt = P->f(kP_SocMgmt_SocTargetPc);
  const float h = P->f(kP_SocMgmt_HysPc) / 2.0f;
  // Both comparisons are strict: target 50 and hysteresis 4 accept 48 < SOC < 52, and a hysteresis
  // of 0 accepts nothing.
  const bool inTargetBand = tgt - h < socPc && socPc < tgt + h;
  if (!st->ChartStarted) {
    st->ChartStarted = 1;
    st->ChartState = kFfrOff;
  } else {
    // The chart makes at most one transition per step. Active and SocRestore mostly change in the
    // step after a transition, so the outputs of the transition step still use the values of the
    // state being left.
    switch (st->ChartState) {
      case kFfrSaturated:
        if (!outside) {
          st->ChartState = kFfrResponding;
          st->SubState = 1;
        } else if (ena == 0) {
          st->ChartState = kFfrOff;
        } else if (mrd_CountReached(st->Counter,
                                    discharge ? P->f(kP_Ffr_PwrAtDisMaxTm) : P->f(kP_Ffr_PwrAtChrMaxTm))) {
          st->ChartState = kFfrExhausted;
        } else {
          st->Active = 1;
          st->SocRestore = 0;
        }
        break;
      case kFfrResponding:
        if (outside || ena == 0) {
          st->SubState = 0;
          req = 0;
          st->ChartState = outside ? kFfrSaturated : kFfrOff;
          // The counter restarts on entry to the saturated state, so the maximum delivery time
          // there runs from this moment.
          if (outside) st->Counter = 0;
          break;
        }
        st->SocRestore = 0;
        if (st->SubState == 1) {
          if ((P->f(kP_SocMgmt_SocLimLoPc) <= socPc && socPc <= P->f(kP_SocMgmt_SocLimHiPc)) || !avail) {
            st->Active = 1;
            req = 0;
          } else {
            req = 1;
            // The period length is fixed once here, and the counter restarted below measures
            // against it. Active falls to 0 in the next step, when SubState 2 is first processed.
            st->PeriodTm = Ffr_TmToPeriodEnd(static_cast<float>(S->TimeMinute.u()),
                                             static_cast<float>(S->TimeSecond.u()), P);
            st->SubState = 2;
            st->Counter = 0;
          }
        } else if (mrd_CountReached(st->Counter, st->PeriodTm) || !avail) {
          st->SubState = 1;
        } else {
          st->Active = 0;
          // Reaching the target band withdraws the request, but the service stays inactive until
          // the period ends and SubState 1 checks the SOC again.
          if (inTargetBand) req = 0;
        }
        break;
      case kFfrOff:
        if (ena != 0) {
          st->ChartState = kFfrResponding;
          st->SubState = 1;
        } else {
          st->Active = 0;
          st->SocRestore = 0;
          req = 0;
        }
        break;
      case kFfrRecovery:
        if (mrd_CountReached(st->Counter, P->f(kP_Ffr_RecoveryTm))) {
          st->ChartState = kFfrResponding;
          st->SubState = 1;
        } else if (ena == 0) {
          st->ChartState = kFfrOff;
        } else {
          st->Active = 0;
          if (inTargetBand) st->SocRestore = 0;
        }
        break;
      default:  // exhausted
        if (ena == 0) {
          st->ChartState = kFfrOff;
        } else if (!outside) {
          // Recovery starts once the frequency is back inside the outer points; until then the
          // exhausted state delivers nothing.
          st->SocRestore = 1;
          st->ChartState = kFfrRecovery;
          st->Counter = 0;
        } else {
          st->Active = 0;
          st->SocRestore = 0;
        }
        break;
    }
  }
  // 9, 10. Outputs.
  *restoreSoc = (P->i(kP_SocMgmt_EnaRestoreSoc) != 0 && st->SocRestore != 0) ? 1 : 0;
  const bool valid = st->Active != 0 && plantState->i() == kPlantGrid;
  // Two percentages apply: with a nominal power of 1000, a limit of 80 % and p = 0.5 the setpoint
  // is 1000 * 0.01 * 80 * 0.5 = 400.
  const float limPc = discharge ? P->f(kP_Ffr_PwrAtDisMaxPc) : P->f(kP_Ffr_PwrAtChrMaxPc);
  *pwr = mrd_RecordF(valid ? kStatusValid : kStatusInactive, kKindFloat,
                     valid ? P->f(kP_GridService_PwrAtNomPoi) * 0.01f * limPc * p : 0.0f);
}

}  // namespace korva::mardo
