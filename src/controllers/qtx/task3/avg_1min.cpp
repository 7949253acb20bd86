// The one-minute power averages of the QTX task 3: six moving averages over
// the last 600 runs (60 s), updated every fifth run.
#include <cstring>

#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {

void avg_setup(QtxTask3Avg* a, int i) {
  a->RunFlags &= ~(1u << i);
  QtxAvg1MinState& s = a->Inst[i];
  std::memset(s.SmpRing, 0, sizeof s.SmpRing);
  s.SmpIdx = 0;
  s.SmpSum = 0.0f;
  s.BlkIdx = 0;
  s.BlkSum = 0.0f;
  std::memset(s.BlkRing, 0, sizeof s.BlkRing);
  s.Mean = 0.0f;
}

// One run of instance i with its sample x.
void avg_step(QtxTask3Avg* a, int i, float x) {
  QtxAvg1MinState& s = a->Inst[i];
  if ((a->RunFlags & (1u << i)) == 0) {
    a->RunFlags |= 1u << i;
    s.SmpIdx = 0;
    s.BlkIdx = 0;
    s.SmpSum = 0.0f;
    s.BlkSum = 0.0f;
    s.Mean = 0.0f;
    return;
  }
  // Indices beyond their rings (a restored block) start the ring again.
  uint16_t k = s.SmpIdx < 5 ? s.SmpIdx : 0;
  s.SmpSum = s.SmpSum - s.SmpRing[k] + x;
  s.SmpRing[k] = x;
  ++k;
  if (k == 5) {
    k = 0;
    uint16_t j = s.BlkIdx < 120 ? s.BlkIdx : 0;
    s.BlkSum = s.BlkSum - s.BlkRing[j] + s.SmpSum;
    s.BlkRing[j] = s.SmpSum;
    ++j;
    if (j == 120) j = 0;
    s.BlkIdx = j;
    s.Mean = s.BlkSum / 600.0f;
  }
  s.SmpIdx = k;
}

}  // namespace

void QTX_Avg1MinSection(QtxTask3Avg* a, uint16_t ena, float dcw, float acw, float var) {
  if (ena == 0) {
    if (a->Avg_Active == 1) {
      a->Avg_WDcNeg = a->Avg_WDcPos = a->Avg_WAcNeg = a->Avg_WAcPos = a->Avg_VArNeg = a->Avg_VArPos = 0.0f;
      a->Avg_Active = 0;
    }
    return;
  }
  if (a->Avg_Active == 0) {
    for (int i = 0; i < 6; ++i) avg_setup(a, i);
    a->Avg_Active = 1;
  }
  avg_step(a, 0, dcw < 0.0f ? dcw : 0.0f);
  avg_step(a, 1, dcw > 0.0f ? dcw : 0.0f);
  a->Avg_WDcNeg = a->Inst[0].Mean;
  a->Avg_WDcPos = a->Inst[1].Mean;
  avg_step(a, 2, acw < 0.0f ? acw : 0.0f);
  avg_step(a, 3, acw > 0.0f ? acw : 0.0f);
  a->Avg_WAcNeg = a->Inst[2].Mean;
  a->Avg_WAcPos = a->Inst[3].Mean;
  avg_step(a, 4, var < -10.0f ? var : 0.0f);
  avg_step(a, 5, var > 10.0f ? var : 0.0f);
  a->Avg_VArNeg = a->Inst[4].Mean;
  a->Avg_VArPos = a->Inst[5].Mean;
}

}  // namespace korva
