// The restored-state check of the QTX operating chart: its top level and
// sub-chart states and the operating state are held to their ranges after
// a snapshot start.
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {
// One sub-chart state packed into the 32-bit state word OpChartStt. The field descriptor gives its
// shift and width, so a single loop can decode every row of kSubs.
struct SubRange {
  const char* name;
  QtxOpField f;
  // Largest value accepted, itself included: ShutSub passes at 17 and is logged at 18.
  uint32_t max;
};
constexpr SubRange kSubs[] = {
    {"ShutSub", kOpFldShut, 17},
    {"InitSub", kOpFldInit, 4},
    {"FltSub", kOpFldFlt, 2},
    {"SpcModStt", kOpFldSpc, 11},
    {"StbySub", kOpFldStby, 8},
};
// The sub-chart states kept beside the state word.
struct SubByte {
  const char* name;
  // Pointer to member, so the loop reads each byte as sub.*s.f and a new state needs just a new
  // row.
  uint8_t QtxOpChartSub::*f;
  uint8_t max;
};
constexpr SubByte kSubBytes[] = {
    {"FeedModStt", &QtxOpChartSub::FeedModStt, 6},
    {"Dir17Stt", &QtxOpChartSub::Dir17Stt, 3},
    {"Dir19Stt", &QtxOpChartSub::Dir19Stt, 3},
    {"HoldSub", &QtxOpChartSub::HoldSub, 3},
    {"StartChkStt", &QtxOpChartSub::StartChkStt, 5},
    {"CnctStt", &QtxOpChartSub::CnctStt, 5},
    {"CnctPreChaStt", &QtxOpChartSub::CnctPreChaStt, 3},
    {"ConnectedStt", &QtxOpChartSub::ConnStt, 3},
    {"FeedAltVar", &QtxOpChartSub::FeedAltVar, 3},
    {"AltStdStt", &QtxOpChartSub::AltStdStt, 4},
    {"AltLimStt", &QtxOpChartSub::AltLimStt, 5},
    {"AltBatStt", &QtxOpChartSub::AltBatStt, 4},
    {"StkOffStt", &QtxOpChartSub::StkOffStt, 4},
    {"StkOffTstStt", &QtxOpChartSub::StkOffTstStt, 6},
    {"StkOffChkStt", &QtxOpChartSub::StkOffChkStt, 4},
    {"StkOffRstStt", &QtxOpChartSub::StkOffRstStt, 2},
    {"CtlStt", &QtxOpChartSub::CtlStt, 6},
    {"CwgStt", &QtxOpChartSub::CwgStt, 8},
    {"CwgMppStt", &QtxOpChartSub::CwgMppStt, 11},
    {"MppStopStt", &QtxOpChartSub::MppStopStt, 3},
    {"DcSrcStt", &QtxOpChartSub::DcSrcStt, 6},
    {"DcSrcStartStt", &QtxOpChartSub::DcSrcStartStt, 7},
    {"DcSrcPreChaStt", &QtxOpChartSub::DcSrcPreChaStt, 2},
    {"Spc18Stt", &QtxOpChartSub::Spc18Stt, 6},
};
}  // namespace

// Any field out of range is logged; then the chart starts afresh from its
// first entry with every sub-state 0 but Init's.
void QTX_RestoreCheckOpChart(QtxInstanceBlock* b) {
  QtxOpChartWork w = qtx_rec_get<QtxOpChartWork>(b);
  // The top-level state takes the lowest five bits, which can hold 0 to 31; 20 to 31 name no state
  // and force a reset.
  const uint32_t top = w.OpChartStt & 31u;
  bool reset = false;
  if (top > 19) {
    QTX_RestoreResetLog(b, "OpChartTop", static_cast<long long>(top));
    reset = true;
  }
  // The loop does not stop at the first bad field, so the log names each one before the single
  // reset below.
  for (const SubRange& s : kSubs) {
    // Shift the field down, then mask it to its width: a width of 5 gives (1 << 5) - 1 = 31. The
    // width must stay below 32 for the shift to be defined.
    const uint32_t v = (w.OpChartStt >> s.f.shift) & ((1u << s.f.width) - 1u);
    if (v > s.max) {
      QTX_RestoreResetLog(b, s.name, static_cast<long long>(v));
      reset = true;
    }
  }
  const QtxOpChartSub sub = qtx_rec_get<QtxOpChartSub>(b);
  for (const SubByte& s : kSubBytes) {
    if (sub.*s.f > s.max) {
      QTX_RestoreResetLog(b, s.name, static_cast<long long>(sub.*s.f));
      reset = true;
    }
  }
  QtxOpChartExt x = qtx_rec_get<QtxOpChartExt>(b);
  if (x.DcStartPrepStt > 4) {
    QTX_RestoreResetLog(b, "DcStartPrepStt", static_cast<long long>(x.DcStartPrepStt));
    reset = true;
  }
  if (x.DcStartRunStt > 3) {
    QTX_RestoreResetLog(b, "DcStartRunStt", static_cast<long long>(x.DcStartRunStt));
    reset = true;
  }
  // OpStt is tested at both ends, since a negative value would pass the upper test alone.
  if (w.OpOut.OpStt < 0 || w.OpOut.OpStt > 30) {
    QTX_RestoreResetLog(b, "OpStt", static_cast<long long>(w.OpOut.OpStt));
    reset = true;
  }
  if (w.Spc19Stt > kSpc19ErrWait) {
    QTX_RestoreResetLog(b, "Spc19Stt", static_cast<long long>(w.Spc19Stt));
    reset = true;
  }
  // Up to here only local copies were read, so a chart that passes is left untouched.
  if (!reset) return;
  // Works on the local copy w; nothing reaches the block until qtx_rec_put below.
  QTX_OpFirstEntry(w);
  w.Spc19Stt = 0;
  qtx_rec_put(b, w);
  // Just these two states are cleared; the other fields of x go back as they were read.
  x.DcStartPrepStt = 0;
  x.DcStartRunStt = 0;
  qtx_rec_put(b, x);
  // A fresh record replaces all the sub-state bytes, those that passed their check included, so no
  // old sub-state outlives the restart of the chart.
  qtx_rec_put(b, QtxOpChartSub{});
}

}  // namespace korva
