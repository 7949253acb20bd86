// Control block Efr: the curves A, B and C hold percent of the power limit
// at up to ten frequency offsets from the setpoint, for up to three SOC
// breakpoints; inside the dead band around the middle point the target is 0.
// The output follows the frequency's slope within 1 % of the limit per
// second, moves freely at or outside the envelope of the outer SOC curves,
// and drifts by at most 1 % per second while the frequency stays in the
// dead band.
#include "controllers/mardo/blocks/efr.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"
#include "controllers/mardo/model/mardo_lookup.hpp"

namespace korva::mardo {

namespace {

// The frequency's place in the table: its interval in F and the fraction.
struct EfrFrqPlace {
  std::uint32_t idx;
  float fr;
};
EfrFrqPlace efrFrqPlace(float f, const float* F) {
  EfrFrqPlace q;
  q.idx = mrd_LookupIdxClip(f, F, 9, &q.fr);
  return q;
}

// The table value at (soc, f), f given by its place: the curve index
// contiguous, row stride 3.
float efrTable(float soc, const EfrFrqPlace& q, const float* Sp, const float* T) {
  std::uint32_t idx[2];
  float fr[2];
  idx[0] = mrd_LookupIdxClip(soc, Sp, 2, &fr[0]);
  idx[1] = q.idx;
  fr[1] = q.fr;
  return mrd_Interp2D(idx, fr, T, 3);
}

}  // namespace

void Efr_init(EfrState* st) {
  st->Counter = 0;
  st->FirstFrq = 1;
  st->FirstRange = 1;
  st->FirstDb = 1;
  st->ChartStarted = 0;
  st->ChartState = 0;
}

bool Efr_check(EfrState* st) {
  if (!st->ChartStarted || (st->ChartState >= kEfrSaturated && st->ChartState <= kEfrExhausted)) return false;
  Efr_init(st);
  return true;
}

void Efr_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState,
              float socPc, float frq, MardoSignalRecord* pwr, std::uint8_t* socMgmtInDb, std::uint8_t* restoreSoc,
              EfrState* st) {
  const float dt = MardoSampleTime;
  const float f = frq;
  const int N = Efr_clampNoOfPoints(P->i(kP_Efr_NoOfPoints));
  const int nCurves = Efr_clampNoOfCurves(P->i(kP_Efr_NoOfCurves));
  const float Pn = P->f(kP_GridService_PwrAtNomPoi);
  // 1. Frequency setpoint.
  const float fSet = mrd_FrqSetpoint(S, P->f(kP_Efr_FrqSpnt));
  // 2. Frequency points, absolute.
  float offs[10];
  for (int j = 0; j < 10; ++j) offs[j] = P->f(kP_Efr_FrqOffsets + j);
  float F[10] = {};
  mrd_CompactPoints(offs, N, F, false);
  for (int k = N; k < 10; ++k) F[k] = F[k - 1] + 0.1f;
  for (int k = 0; k < 10; ++k) F[k] += fSet;
  // 3. Dead band around the middle point.
  const int m = (N + 1) / 2;
  const bool inDb = F[m - 2] <= f && f <= F[m];
  // 4. SOC points.
  float socBp[3];
  for (int j = 0; j < 3; ++j) socBp[j] = P->f(kP_Efr_SocBreakpoints + j);
  float Sp[3] = {};
  mrd_CompactPoints(socBp, nCurves, Sp, true);
  if (nCurves == 2) Sp[2] = 100.0f;
  else if (nCurves == 1) Sp[2] = 99.9f;
  // 5. Table, rows N..9 repeating row N-1.
  float T[30];
  for (int i = 0; i < 10; ++i) {
    const int r = i < N ? i : N - 1;
    T[3 * i + 0] = P->f(kP_Efr_PwrAtDataPcA + r) * 0.01f;
    T[3 * i + 1] = P->f(kP_Efr_PwrAtDataPcB + r) * 0.01f;
    T[3 * i + 2] = P->f(kP_Efr_PwrAtDataPcC + r) * 0.01f;
  }
  // 6. Raw per-unit power.
  // The frequency's place, the same for the three table values of the step.
  const EfrFrqPlace fq = efrFrqPlace(f, F);
  const float p = inDb ? 0.0f : efrTable(socPc, fq, Sp, T);
  // 7. Chart.
  mrd_CountUp(st->Counter);
  if (!st->ChartStarted) {
    st->ChartStarted = 1;
    st->ChartState = kEfrOff;
  } else {
    const bool outside = f >= F[N - 1] || f <= F[0];
    switch (st->ChartState) {
      case kEfrSaturated:
        if (!outside) {
          st->ChartState = kEfrResponding;
        } else if (ena != 0 && mrd_CountReached(st->Counter, P->f(kP_Efr_MaxPwrDelTm))) {
          st->ChartState = kEfrExhausted;
        } else {
          st->Active = 1;
          st->SocRestore = 0;
        }
        break;
      case kEfrResponding:
        if (outside) {
          st->ChartState = kEfrSaturated;
          st->Counter = 0;
        } else if (ena == 0) {
          st->ChartState = kEfrOff;
        } else {
          st->Active = 1;
          st->SocRestore = 0;
        }
        break;
      case kEfrOff:
        if (ena != 0) {
          st->ChartState = kEfrResponding;
        } else {
          st->Active = 0;
          st->SocRestore = 0;
        }
        break;
      case kEfrRecovery:
        if (mrd_CountReached(st->Counter, P->f(kP_Efr_RecoveryTm))) {
          st->ChartState = kEfrResponding;
        } else {
          const float tgt = P->f(kP_SocMgmt_SocTargetPc);
          const float h = P->f(kP_SocMgmt_HysPc) / 2.0f;
          st->Active = 0;
          if (tgt - h < socPc && socPc < tgt + h) st->SocRestore = 0;
        }
        break;
      default:  // exhausted
        if (inDb) {
          st->SocRestore = 1;
          st->ChartState = kEfrRecovery;
          st->Counter = 0;
        } else {
          st->Active = 0;
          st->SocRestore = 0;
        }
        break;
    }
  }
  // 8. Flags.
  const bool outValid = st->Active != 0 && plantState->i() == kPlantGrid;
  *socMgmtInDb = (st->Active != 0 && P->i(kP_Efr_DoSocMgmtInFrqDb) != 0 && ena != 0 && inDb) ? 1 : 0;
  *restoreSoc = (st->SocRestore != 0 && P->i(kP_SocMgmt_EnaRestoreSoc) != 0) ? 1 : 0;
  // 9. Power limit.
  const float lim = 0.01f * (p >= 0.0f ? P->f(kP_Efr_PwrAtDisMaxPc) : P->f(kP_Efr_PwrAtChrMaxPc)) * Pn;
  // 10. Inner outermost values over all ten entries.
  float dataB[10];
  for (int j = 0; j < 10; ++j) dataB[j] = P->f(kP_Efr_PwrAtDataPcB + j);
  float offHi2, offLo2;
  mrd_InnerOutermostBoth(offs, 10, offHi2, offLo2);
  const float bHi2 = mrd_InnerOutermost(dataB, 10, false);
  // 11. Frequency slope.
  const float fs = f / dt;
  if (st->FirstFrq) st->FrqPrevScaled = fs;
  const float span = bHi2 >= 46.0f ? 0.485f : 0.45f;
  const float rate = -(fs - st->FrqPrevScaled) / span;
  // 12, 13. SOC window and the out-of-range test.
  float socHi = socBp[0], socLo = socBp[0];
  for (int j = 1; j < 3; ++j) {
    if (socBp[j] > socHi) socHi = socBp[j];
    if (socBp[j] < socLo) socLo = socBp[j];
  }
  const float fKey = P->f(kP_Efr_FrqSpnt);
  const bool outOfRange = socPc >= socHi || socPc <= socLo || f >= fKey + offHi2 || f <= fKey + offLo2;
  if (st->FirstRange) st->OutOfRangePrev = outOfRange ? 1 : 0;
  if (st->FirstDb) st->InDbPrev = inDb ? 1 : 0;
  // 14. Rate bounds, fractions of the limit per second.
  float up, dn;
  if (inDb && st->InDbPrev && !st->AtEnvelope) {
    up = 0.01f;
    dn = -0.01f;
  } else if (st->AtEnvelope || (outOfRange && st->OutOfRangePrev)) {
    up = 1e9f;
    dn = -1e9f;
  } else {
    up = rate + 0.01f;
    dn = rate - 0.01f;
  }
  // 15, 16. Target (held while the frequency is missing) and rate limit.
  const float target = f > 1.0f ? p * lim : st->PwrRawPrev;
  float d = target - st->PwrOut;
  if (d > lim * up * dt) d = lim * up * dt;
  else if (d < lim * dn * dt) d = lim * dn * dt;
  st->PwrOut += d;
  // 17. Envelope of the outer SOC curves.
  if (f > 1.0f) {
    float sLo = Sp[0], sHi = Sp[0];
    for (int j = 1; j < 3; ++j) {
      if (Sp[j] > sHi) sHi = Sp[j];
      if (Sp[j] < sLo) sLo = Sp[j];
    }
    st->EnvLo = lim * efrTable(sLo, fq, Sp, T);
    st->EnvHi = lim * efrTable(sHi, fq, Sp, T);
  }
  // 18. Output.
  *pwr = mrd_RecordF(outValid ? kStatusValid : kStatusInactive, kKindFloat, outValid ? st->PwrOut : 0.0f);
  // 19. Memory.
  st->FirstFrq = 0;
  st->FirstRange = 0;
  st->FirstDb = 0;
  st->FrqPrevScaled = fs;
  st->OutOfRangePrev = outOfRange ? 1 : 0;
  st->InDbPrev = inDb ? 1 : 0;
  st->AtEnvelope = (st->EnvLo >= st->PwrOut || st->PwrOut >= st->EnvHi) ? 1 : 0;
  st->PwrRawPrev = target;
}

}  // namespace korva::mardo
