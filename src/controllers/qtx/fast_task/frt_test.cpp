// The ride-through test sequence: while enabled, faults of set length,
// triggered at a grid-voltage angle, replace the positive-sequence d
// voltage setpoint by scaled setpoints of both sequences; otherwise the
// vector length passes through.
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

namespace {

constexpr uint8_t kFtSingle = 1, kFtRepeat = 2, kFtIdle = 3, kFtEnd = 4, kFtPause = 5, kFtWaitSingle = 6,
                  kFtWaitRepeat = 7, kFtActive = 8;

template <class T>
T t3_field(const QtxInstanceBlock* b, QtxRecId rec, std::size_t off) {
  return qtx_work_get<T>(b, kQtxAlloc[rec].off + off);
}

// Task 3's test settings: the factors of PsD, PsQ, NsD, NsQ, the fault
// count of a series, the fault and pause durations and the trigger mode
// (value pairs, read through their index bytes), and the output filter's
// coefficient and start value.
struct T3Settings {
  float fac[4];
  uint16_t fltCnt;
  uint16_t trgMod;
  uint32_t fltSteps;
  uint32_t waitSteps;
  float filCoef;
  float filStart;
};
T3Settings t3_settings(const QtxInstanceBlock* b) {
  T3Settings t;
  std::memcpy(t.fac, b->Work + kQtxAlloc[kRecTask3Work].off + offsetof(QtxTask3Work, FrtTest_VolPsDFacOut),
              4 * sizeof(float));
  const auto u16 = [b](std::size_t off) {
    const QtxPairU16 p = t3_field<QtxPairU16>(b, kRecTask3Coef, off);
    return p.Slot[p.Idx & 1u];
  };
  const auto u32 = [b](std::size_t off) {
    const QtxPairU32 p = t3_field<QtxPairU32>(b, kRecTask3Coef, off);
    return p.Slot[p.Idx & 1u];
  };
  t.fltCnt = u16(offsetof(QtxTask3Coef, FrtTest_FltCntPair));
  t.trgMod = u16(offsetof(QtxTask3Coef, FrtTest_FltTypAPair));
  t.fltSteps = u32(offsetof(QtxTask3Coef, FrtTest_FltStpPair));
  t.waitSteps = u32(offsetof(QtxTask3Coef, FrtTest_WaitStpPair));
  t.filCoef = t3_field<float>(b, kRecTask3Work, offsetof(QtxTask3Work, FrtTest_VolSptCoef));
  t.filStart = t3_field<float>(b, kRecTask3Work, offsetof(QtxTask3Work, FrtTest_VolSptIni));
  return t;
}

// The entry of the test: task 3's test settings start again from 0 (its
// outputs, slot 0 of its pairs, the pairs' indices).
void t3_reset(QtxInstanceBlock* b, QtxFastWork& w) {
  QtxTask3Work t = qtx_rec_get<QtxTask3Work>(b);
  t.FrtTest_FltTypA = 0;
  t.FrtTest_VolPsDFacOut = t.FrtTest_VolPsQFacOut = t.FrtTest_VolNsDFacOut = t.FrtTest_VolNsQFacOut = 0.0f;
  t.FrtTest_VolSptCoef = t.FrtTest_VolSptIni = 0.0f;
  qtx_rec_put(b, t);
  QtxTask3Coef c = qtx_rec_get<QtxTask3Coef>(b);
  c.FrtTest_FltStpPair.Slot[0] = c.FrtTest_WaitStpPair.Slot[0] = 0;
  c.FrtTest_FltCntPair.Slot[0] = c.FrtTest_FltTypAPair.Slot[0] = 0;
  c.FrtTest_FltStpPair.Idx = c.FrtTest_WaitStpPair.Idx = c.FrtTest_FltCntPair.Idx = c.FrtTest_FltTypAPair.Idx = 0;
  c.FrtTest_Active = 1;
  qtx_rec_put(b, c);
  w.In.FrtTest_TrgAngRad = 0.0f;
}

}  // namespace

void QTX_FrtTestStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxFrtTestWork& f = s.ft;
  const QtxFastHandOver& in = w.In;
  const std::size_t activeOff = kQtxAlloc[kRecTask3Coef].off + offsetof(QtxTask3Coef, FrtTest_Active);
  qtx_work_put<float>(s.b, kQtxAlloc[kRecTask3Coef].off + offsetof(QtxTask3Coef, FrtTest_TmScal), 1.0f);
  switch (qtx_block(f.Ran, in.FrtTest_Ena != 0)) {
    case QtxBlk::Off:
      break;
    case QtxBlk::Leave:
      for (float& v : f.FrtTest_VolOut) v = 0.0f;
      qtx_work_put<uint8_t>(s.b, activeOff, 0);
      break;
    case QtxBlk::Enter:
      w.FrtTest_StepCnt = 0;
      f.FrtTest_Chart = 0;
      w.FrtTest_FltNum = 0;
      w.FrtTest_RepeatSteps = 0;
      for (int i = 0; i < 4; ++i) f.FrtTest_VolRaw[i] = f.FrtTest_VolFil[i] = 0.0f;
      f.PsDone = f.NsDone = 0;
      t3_reset(s.b, w);
      [[fallthrough]];
    case QtxBlk::Run: {
      const T3Settings k = t3_settings(s.b);
      const float(&fac)[4] = k.fac;
      const uint16_t fltCnt = k.fltCnt;
      if (w.FrtTest_StepCnt != 4294967295u) ++w.FrtTest_StepCnt;
      const float a = w.PllOut_ThetaPrv, t = in.FrtTest_TrgAngRad, vl = w.VecLenRefPos;
      const uint32_t n = w.FrtTest_StepCnt;
      const uint16_t mod = k.trgMod;
      auto restore = [&f, vl] {
        f.FrtTest_VolRaw[0] = vl;
        f.FrtTest_VolRaw[1] = f.FrtTest_VolRaw[2] = f.FrtTest_VolRaw[3] = 0.0f;
      };
      auto apply = [&f, &w, vl, &fac] {
        for (int i = 0; i < 4; ++i) f.FrtTest_VolRaw[i] = vl * fac[i];
        w.FrtTest_StepCnt = 0;
      };
      auto go = [&f](uint8_t st) { f.FrtTest_Chart = kFtActive | st; };
      if (!(f.FrtTest_Chart & kFtActive)) {
        go(kFtIdle);
        restore();
        w.FrtTest_FltNum = 1;
      } else {
        switch (f.FrtTest_Chart & 7u) {
          case kFtSingle:
            if (n >= k.fltSteps) {
              go(kFtEnd);
              restore();
            }
            break;
          case kFtRepeat:
            if (mod < 2) {
              go(kFtIdle);
              restore();
              w.FrtTest_FltNum = 1;
            } else if (n >= w.FrtTest_RepeatSteps) {
              apply();
              w.FrtTest_RepeatSteps = k.fltSteps;
            }
            break;
          case kFtIdle:
            if (mod == 1 && a < t) go(kFtWaitSingle);
            else if (mod >= 2 && a < t) go(kFtWaitRepeat);
            else restore();
            break;
          case kFtEnd:
            if (w.FrtTest_FltNum < fltCnt) {
              go(kFtPause);
              w.FrtTest_StepCnt = 0;
              if (w.FrtTest_FltNum != 65535) ++w.FrtTest_FltNum;
            } else if (mod == 0) {
              go(kFtIdle);
              restore();
              w.FrtTest_FltNum = 1;
            } else {
              f.FrtTest_VolRaw[0] = vl;
            }
            break;
          case kFtPause:
            if (n >= k.waitSteps) go(kFtWaitSingle);
            break;
          case kFtWaitSingle:
            if (a >= t) {
              go(kFtSingle);
              apply();
            }
            break;
          default:  // WaitAngleRepeat, and a state 0 of an active chart
            if (a >= t) {
              go(kFtRepeat);
              apply();
              w.FrtTest_RepeatSteps = k.fltSteps;
            }
            break;
        }
      }
      // 4: the output filters in the order PsD, NsD, PsQ, NsQ; each output
      // the state before its update.
      for (int i : {0, 2, 1, 3}) {
        const bool done = i < 2 ? f.PsDone : f.NsDone;
        const float o = done ? f.FrtTest_VolFil[i] : k.filStart;
        f.FrtTest_VolFil[i] = (f.FrtTest_VolRaw[i] - o) * k.filCoef + o;
        f.FrtTest_VolOut[i] = o;
      }
      f.PsDone = f.NsDone = 1;
      w.GriForm_VolPsDSpt = f.FrtTest_VolOut[0];
      w.GriForm_VolPsQSpt = f.FrtTest_VolOut[1];
      return;
    }
  }
  w.GriForm_VolPsDSpt = w.VecLenRefPos;
  w.GriForm_VolPsQSpt = 0.0f;
}

}  // namespace korva
