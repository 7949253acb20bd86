// The stack start sequence chart: on the operating chart's start request it
// requests the stacks one after the other, 200 periods apart, releases each
// once its DC voltage (or that of the stack standing in for it) lies within
// a band around the DC-link voltage, or once its battery is ready, and
// reports a code per stack. A stack error bit of the task step aborts the
// sequence and shows in the codes.
#include <cstddef>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

enum : uint8_t { kSeqStart = 1, kSeqReady = 2, kSeqSync = 3, kSeqOff = 4, kSeqErr = 5 };
constexpr uint16_t kStagger = 200;
constexpr uint32_t kStartWait = 1000;
constexpr uint32_t kErrShow = 10;

bool in_mask(uint16_t m, int k) { return (m & (1u << k)) != 0; }

}  // namespace

void QTX_StkMaskSel(const uint16_t* cfg, const QtxOpOut& sta, uint16_t* res, const QtxT1Step& t) {
  *res = sta.StkCntAct != 0 ? *cfg : t.g.ChartIn.StkHwMsk;
}

void QTX_StkSeqSel(int k, const uint16_t* cfg, const QtxOpOut& sta, const float* dcvol, const uint16_t* mask,
                   QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  g.StkSeq_Code[k] = 1;
  if (!in_mask(*mask, k)) return;
  if (g.StkSeq_Rls[k] == 1 || g.StkBatFlg[k] != 0) {
    g.StkSeq_Code[k] = 10;
    return;
  }
  // The stack whose voltage stands for this one: itself when configured,
  // else the next configured one.
  int p = k;
  if (sta.StkCntAct == 0 && !in_mask(*cfg, k)) {
    for (int i = 1; i <= 2; ++i) {
      if (in_mask(*cfg, (k + i) % 3)) {
        p = (k + i) % 3;
        break;
      }
    }
  }
  const float dc = QTX_T2Slot(t.b).DcVol;
  const float band = t.p.Hw_Const18;
  // The operating chart's start mode 1 releases without the voltage check.
  const bool check =
      qtx_rec_field_get<QtxOpChartWork, uint16_t>(t.b, offsetof(QtxOpChartWork, StkStartMod)) != 1;
  if (check && dcvol[p] <= dc - band) {
    g.StkSeq_Code[p] = 3;  // the partner's code, as the sequence reports it
    return;
  }
  if (check && dcvol[p] >= dc + band) return;
  g.StkSeq_Rls[k] = 1;
}

void QTX_StkSeqChart(uint16_t& cfg, QtxOpOut& sta, const float (&dcvol)[3], QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  uint8_t& stt = t.st.StkSeq_ChartStt;
  uint16_t m = 0;
  QTX_StkMaskSel(&cfg, sta, &m, t);
  const uint16_t start = sta.StartMod;
  if (g.StkErrBits != 0) {
    stt = kSeqErr;
    g.StkSeq_Tmr = 0;
    for (int k = 0; k < 3; ++k) {
      g.StkSeq_Rls[k] = 0;
      if (!in_mask(m, k)) continue;
      if ((g.StkErrBits & (1u << (k + 1))) != 0) g.StkSeq_Code[k] = 4;
      if ((g.StkErrBits & (1u << (k + 5))) != 0) g.StkSeq_Code[k] = 5;
    }
    return;
  }
  auto restart = [&] {
    stt = kSeqStart;
    g.StkSeq_Tmr = 0;
    for (uint16_t& r : g.StkSeq_Rls) r = 0;
    g.StkSeq_StgCnt = 0;
  };
  auto off = [&] {
    stt = kSeqOff;
    for (int k = 0; k < 3; ++k) g.StkSeq_Req[k] = g.StkSeq_Rls[k] = g.StkSeq_Code[k] = 0;
  };
  auto request = [&](int k) {
    g.StkSeq_Req[k] = 1;
    g.StkSeq_Code[k] = 1;
  };
  uint16_t& stg = g.StkSeq_StgCnt;
  switch (stt) {
    case kSeqStart:
      if (g.StkSeq_Tmr >= kStartWait && start == 2) {
        stt = kSeqSync;
      } else if (start == 0) {
        off();
      } else {
        if (stg < 65535) ++stg;
        // A missing stack moves the counter on by one interval.
        if (in_mask(m, 0))
          request(0);
        else if (stg <= kStagger)
          stg = static_cast<uint16_t>(stg + kStagger);
        if (in_mask(m, 1)) {
          if (stg >= kStagger) request(1);
        } else if (stg <= kStagger) {
          stg = static_cast<uint16_t>(stg + kStagger);
        }
        if (in_mask(m, 2) && stg >= 2 * kStagger) request(2);
      }
      break;
    case kSeqSync: {
      bool ready = true;
      for (int k = 0; k < 3; ++k)
        if (in_mask(m, k) && g.StkBatFlg[k] == 0) ready = false;
      if (ready) {
        stt = kSeqReady;
        for (int k = 0; k < 3; ++k) {
          if (!in_mask(m, k)) continue;
          g.StkSeq_Code[k] = 2;
          g.StkSeq_Rls[k] = 1;
        }
      } else if (start > 1) {
        for (int k = 0; k < 3; ++k) QTX_StkSeqSel(k, &cfg, sta, dcvol, &m, t);
      } else {
        restart();
      }
      break;
    }
    case kSeqReady:
      if (start <= 1) restart();
      break;
    case kSeqOff:
      if (start != 0) restart();
      break;
    default:  // SeqErr, and a state it does not know
      if (g.StkSeq_Tmr < kErrShow) {
        if (start == 0)
          for (uint16_t& r : g.StkSeq_Req) r = 0;
      } else if (start != 0) {
        restart();
      } else {
        off();
      }
      break;
  }
}

}  // namespace korva
