// The restored-state check of the QTX task 2: its ring indices, chart
// states and value-pair indices are held to their ranges after a snapshot
// start.
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task2/seq_chart.hpp"
#include "controllers/qtx/task2/task2.hpp"

namespace korva {

namespace {

// A ring index outside 0..60 restarts at 0.
bool check_ring(QtxInstanceBlock* b, QtxT2MovMean& m, const char* field) {
  if (m.Idx <= 60) return false;
  QTX_RestoreResetLog(b, field, static_cast<long long>(m.Idx));
  m.Idx = 0;
  return true;
}

// An active chart outside its state codes runs its first activation again.
bool check_chart(QtxInstanceBlock* b, uint32_t& chart, uint32_t bit, uint8_t state, uint8_t last,
                 const char* field) {
  if ((chart & bit) == 0 || (state >= 1 && state <= last)) return false;
  QTX_RestoreResetLog(b, field, static_cast<long long>(state));
  chart &= ~bit;
  return true;
}

template <class T>
bool check_pair(QtxInstanceBlock* b, QtxSlot2<T>& p, const char* field) {
  if (p.Idx <= 1) return false;
  QTX_RestoreResetLog(b, field, static_cast<long long>(p.Idx));
  p.Idx = 0;
  return true;
}

// The sequence chart: a top-level state or a region outside its codes sends
// the chart back to its first activation.
bool check_seq(QtxInstanceBlock* b, QtxSeqChart& c) {
  struct Field {
    const char* name;
    uint8_t value;
    uint8_t last;
  };
  const Field fields[] = {{"SeqState", c.State, kSeqMode10}, {"SeqSubState", c.Sub, kSqLast},
                          {"SeqRunState", c.Run, kRunLast},  {"SeqPulseTmr", c.PTmr, kPtPulse},
                          {"SeqPulseWatch", c.PWatch, kMonOn}, {"SeqHandshake", c.Spt, kHsCheck}};
  bool bad = false;
  for (const Field& f : fields) {
    if (f.value <= f.last) continue;
    QTX_RestoreResetLog(b, f.name, static_cast<long long>(f.value));
    bad = true;
  }
  for (uint8_t m : c.Mon) {
    if (m <= kMonOn) continue;
    QTX_RestoreResetLog(b, "SeqMonitor", static_cast<long long>(m));
    bad = true;
  }
  if (!bad) return false;
  c.State = 0;
  return true;
}

}  // namespace

void QTX_RestoreCheckTask2(QtxInstanceBlock* b) {
  QtxTask2Ext e = qtx_t2ext_get(b);
  bool changed = false;
  changed |= check_ring(b, e.DcPwrAvg, "DcPwrAvgIdx");
  changed |= check_ring(b, e.AcPwrAvg, "AcPwrAvgIdx");
  changed |= check_chart(b, e.ChartWord, kT2ActDcVolLo, e.Mon.DcVolLoSt, 3, "DcVolLoChart");
  changed |= check_chart(b, e.ChartWord, kT2ActDcVolNeg, e.Mon.DcVolNegSt, 3, "DcVolNegChart");
  changed |= check_chart(b, e.ChartWord, kT2ActTgl, e.Mon.TglSt, 5, "TglChart");
  changed |= check_chart(b, e.ChartWord, kT2ActSptAlt, e.Mon.SptAltSt, 2, "SptAltChart");
  QtxT2FrameToT1& o = e.ToT1;
  changed |= check_pair(b, o.Snap, "T2SnapPair");
  changed |= check_pair(b, o.GriAmpRmsPub, "GriAmpRmsPub");
  changed |= check_pair(b, o.BrFbAuxState, "BrFbAuxState");
  changed |= check_pair(b, o.DcDevFlag8State, "DcDevFlag8State");
  changed |= check_pair(b, o.DcDevFlag9State, "DcDevFlag9State");
  changed |= check_pair(b, o.MppModOut, "MppModOut");
  changed |= check_pair(b, o.LvlAHi, "LvlAHi");
  changed |= check_pair(b, o.DcDevLvlHi, "DcDevLvlHi");
  changed |= check_pair(b, o.TglEvt, "TglEvt");
  changed |= check_pair(b, o.VecHi, "VecHi");
  changed |= check_pair(b, o.DcVolLo, "DcVolLo");
  changed |= check_pair(b, o.DcVolNeg, "DcVolNeg");
  for (auto& p : e.ToT0.DcInWordPair) changed |= check_pair(b, p, "DcInWordPair");
  if (changed) qtx_t2ext_put(b, e);

  QtxSeqChart c = qtx_rec_get<QtxSeqChart>(b);
  bool seq_changed = check_seq(b, c);
  seq_changed |= check_pair(b, c.Seq_ReqPub, "Seq_ReqPub");
  seq_changed |= check_pair(b, c.Seq_CmdBitsPub, "Seq_CmdBitsPub");
  seq_changed |= check_pair(b, c.Seq_SptSendPub, "Seq_SptSendPub");
  seq_changed |= check_pair(b, c.Seq_Spt1Pub, "Seq_Spt1Pub");
  seq_changed |= check_pair(b, c.Seq_Spt2Pub, "Seq_Spt2Pub");
  seq_changed |= check_pair(b, c.Seq_WarnPub, "Seq_WarnPub");
  if (seq_changed) qtx_rec_put(b, c);
}

}  // namespace korva
