// The per-step line models: before the subsystems are solved, every line
// turns the voltages of the last solution and its stored waves into history
// current injections at its end nodes (NodeLineCur); after the last
// subsystem, the end currents are completed with the end conductance
// products.
#include <algorithm>

#include "input/map_state.hpp"
#include "lines/lines.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {

int32 ext(const auto& a, int dim = 1) { return a.allocated() ? a.extent(dim) : 0; }

}  // namespace

void reset_line_counters() { g_linecount.ShortestTravelUs = 1e99; }

int32 tlines_total() { return g_dims.NDUSED[58]; }

void build_line_step_plan() {
  LineStepPlan& p = g_linplan;
  const LineGroup& g = g_lines;
  const LineCableCounters& c = g_linecount;
  const int32 nmodal = std::max(ext(g.ModalSendSS), 1);
  const int32 nmodes = std::max(g_dims.ND[5], 1);
  if (ext(p.ModalRow) != nmodal) {
    p.ModalRow.allocate_cleared(nmodal);
    p.ModalServer.allocate_cleared(nmodal);
  }
  if (ext(p.ModalVoltA) != nmodes) {
    p.ModalVoltA.allocate_cleared(nmodes);
    p.ModalVoltB.allocate_cleared(nmodes);
  }
  p.ModalRow.fill(0);
  p.ModalServer.fill(0);
  const int32 rows = std::min(c.TotalLineCount, ext(g.LineTable));
  int32 l = 0, server = 0;
  for (int32 j = 1; j <= rows; ++j) {
    const int32 model = g.LineTable(j, 1);
    if (g.LineTable(j, 4) == 1) ++server;
    if ((model == 0 || model == 1) && l < nmodal) {
      ++l;
      p.ModalRow(l) = j;
      p.ModalServer(l) = g.LineTable(j, 4) == 1 ? server : 0;
    }
  }
  p.Built = true;
}

void LINE_CS_PASS() {
  const LineGroup& g = g_lines;
  RtArray<f64>& sent = g_case.XplSendSignals;
  RtArray<f64>& recv = g_case.XplRecvSignals;
  const int32 rows = std::min(g_linecount.TotalLineCount, ext(g.LineTable));
  for (int32 j = 1; j <= rows; ++j) {
    if (g.LineTable(j, 4) != 0) continue;
    const int32 n1 = g.LineTable(j, 9);
    const int32 n2 = g.LineTable(j, 13);
    // The reader has checked every slot range against the two arrays.
    for (int32 i = 0; i < n1; ++i) recv(g.LineTable(j, 8) + i) = sent(g.LineTable(j, 10) + i);
    for (int32 i = 0; i < n2; ++i) recv(g.LineTable(j, 12) + i) = sent(g.LineTable(j, 6) + i);
  }
}

void TLINE_STEP() {
  LineGroup& g = g_lines;
  const LineCableCounters& c = g_linecount;
  LineStepPlan& plan = g_linplan;
  if (!plan.Built || g_run.FirstStep) build_line_step_plan();

  // Client end voltages out, server far-end voltages in.
  XPL_VOLT_EXCHANGE();
  LINE_CS_PASS();

  RtArray<f64>& inj = g_nodes.NodeLineCur;
  inj.fill(0.0);
  const RtArray<f64>& volt = g_nodes.NodeVoltage;
  RtArray<f64>& end_cur = g_nodes.LineEndCurrent;
  f64* va = plan.ModalVoltA.data() - 1;
  f64* vb = plan.ModalVoltB.data() - 1;
  const f64* ti_all = g.TiConst.data() - 1;
  f64* bufA = g.TlSendWaveBuf.data() - 1;
  f64* bufB = g.TlRecvWaveBuf.data() - 1;

  int32 mode_base = 0, ti_base = 0, buf_base = 0;
  const int32 nlines = std::min(c.ModalLineCount, ext(plan.ModalRow));
  for (int32 l = 1; l <= nlines; ++l) {
    const int32 n = g.ModalCondCount(l);
    if (n < 1) continue;
    const int32 j = plan.ModalRow(l);
    const int32 server = plan.ModalServer(l);
    const int32 ssa = g.ModalSendSS(l);
    const int32 ssb = g.ModalRecvSS(l);
    const f64* ti = ti_all + ti_base;  // TI(m, k) = ti[(k - 1) n + m]
    const int32* nodeA = g.CondSendNode.data() - 1 + mode_base;
    const int32* nodeB = g.CondRecvNode.data() - 1 + mode_base;

    for (int32 m = 1; m <= n; ++m) {
      f64 sa = 0.0, sb = 0.0;
      for (int32 k = 1; k <= n; ++k) {
        const f64 t = ti[(k - 1) * n + m];
        sa += t * volt(nodeA[k], ssa);
        sb += t * (server > 0 ? g.XplSrvValues(k, server) : volt(nodeB[k], ssb));
      }
      va[m] = sa;
      vb[m] = sb;
    }

    const f64 r = g.BergFilterCoef(l);
    const bool inf = g.LineInfLength(l) != 0;
    for (int32 m = 1; m <= n; ++m) {
      const int32 q = mode_base + m;
      const int32 L = g.ModeDelaySteps(q);
      int32& pos = g.ModeBufPos(q);
      f64& histA = g.BergEndState1(q);
      f64& histB = g.BergEndState2(q);
      if (inf) {
        histA = 0.0;
        histB = 0.0;
      } else {
        const f64 Y = g.ModeCondEq(q);
        const f64 c1 = g.BergLossFactors1(q, 1), c2 = g.BergLossFactors1(q, 2);
        const f64 d1 = g.BergLossFactors2(q, 1), d2 = g.BergLossFactors2(q, 2);
        const f64 s = g.BergEndFilterCoef(m == 1 ? 1 : 2, l);
        const f64 f = g.ModeDelayFrac(q);
        const f64 h = 2.0 * c1 - 1.0;
        const int32 prev = buf_base + (pos - 1 < 1 ? L : pos - 1);
        const int32 read = buf_base + pos;
        const f64 oA = bufA[prev];
        const f64 oB = bufB[prev];
        bufB[prev] = (1.0 + h) * Y * vb[m] - h * histB;
        bufA[prev] = (1.0 + h) * Y * va[m] - h * histA;
        const f64 wA = bufA[read] + f * (oA - bufA[read]);
        const f64 wB = bufB[read] + f * (oB - bufB[read]);
        f64& filtA = g.BergFiltState1(q);
        f64& filtB = g.BergFiltState2(q);
        filtB = filtB + r * (wB - filtB);
        filtA = filtA + r * (wA - filtA);
        const f64 FA = filtA, FB = filtB;
        const f64 XA = c1 * FB + c2 * FA + d1 * (wB - FB) + d2 * (wA - FA);
        const f64 XB = c2 * FB + c1 * FA + d2 * (wB - FB) + d1 * (wA - FA);
        histB = histB + s * (XB - histB);
        histA = histA + s * (XA - histA);
      }
      pos = pos + 1 > L ? 1 : pos + 1;
      buf_base += L;
    }

    // Conductor currents from the modal history currents.
    for (int32 k = 1; k <= n; ++k) {
      f64 ia = 0.0, ib = 0.0;
      for (int32 m = 1; m <= n; ++m) {
        const f64 t = ti[(k - 1) * n + m];
        ia += t * g.BergEndState1(mode_base + m);
        ib += t * g.BergEndState2(mode_base + m);
      }
      inj(nodeA[k], ssa) += ia;
      // A server end injects only at its own end.
      if (g.LineTable(j, 4) == 0) inj(nodeB[k], ssb) += ib;
      end_cur(k, 1, j) = -ia;
      end_cur(k, 2, j) = -ib;
    }
    mode_base += n;
    ti_base += n * n;
  }

  // Server end currents out, client end injections in.
  XPL_CUR_EXCHANGE();

  if (g_run.ReadDataPass && g_map.NumSubsystems > 0) {
    RtArray<f64>& prev = g_solve.NodeLineCurPrev;
    for (int32 s = 1; s <= g_map.NumSubsystems; ++s)
      for (int32 node = 1; node <= g_nodes.BusCount(s); ++node) prev(node, s) = inj(node, s);
  }
}

namespace {

// The end subsystems, conductor count and node lists of a modelled row.
struct RowEnds {
  int32 ssa = 0, ssb = 0, n = 0;
  const int32* nodeA = nullptr;  // one-based from the row's first slot
  const int32* nodeB = nullptr;
};

bool row_ends(int32 j, RowEnds& e) {
  const LineGroup& g = g_lines;
  const int32 model = g.LineTable(j, 1);
  const int32 k = g.LineTable(j, 2);
  const int32 f = g.LineTable(j, 3);
  if (model == 0 || model == 1) {
    e = {g.ModalSendSS(k), g.ModalRecvSS(k), g.ModalCondCount(k), g.CondSendNode.data() - 1 + f,
         g.CondRecvNode.data() - 1 + f};
  } else if (model == 2) {
    e = {g.PhSendSS(k), g.PhRecvSS(k), g.PhCondCount(k), g.PhCondSendNode.data() - 1 + f,
         g.PhCondRecvNode.data() - 1 + f};
  } else if (model == 3) {
    e = {g.MfdtdSendSS(k), g.MfdtdRecvSS(k), g.MfdtdCondCount(k), g.MfdtdCondSendNode.data() - 1 + f,
         g.MfdtdCondRecvNode.data() - 1 + f};
  } else {
    return false;
  }
  return e.n >= 1;
}

}  // namespace

void TLINE_ENDSTEP() {
  const LineGroup& g = g_lines;
  const RtArray<f64>& volt = g_nodes.NodeVoltage;
  RtArray<f64>& end_cur = g_nodes.LineEndCurrent;
  const int32 rows = std::min(g_linecount.TotalLineCount, ext(g.LineTable));
  int32 client = 0;
  for (int32 j = 1; j <= rows; ++j) {
    RowEnds e;
    if (g.LineTable(j, 4) == 2) xpl_client_end_current(j, ++client);
    if (!row_ends(j, e)) continue;
    const int32 role = g.LineTable(j, 4);
    for (int32 k = 1; k <= e.n; ++k) {
      f64 sa = 0.0, sb = 0.0;
      for (int32 i = 1; i <= e.n; ++i) {
        const f64 G = g.LineTermG(k, i, j);
        sa += G * volt(e.nodeA[i], e.ssa);
        if (role == 0) sb += G * volt(e.nodeB[i], e.ssb);
      }
      end_cur(k, 1, j) += sa;
      if (role == 0) end_cur(k, 2, j) += sb;
    }
  }
}

bool line_current_out(int32 line, int32 conductor, int32 ss, int32 node, f64& current) {
  const LineGroup& g = g_lines;
  if (line < 1 || line > std::min(g_linecount.TotalLineCount, ext(g.LineTable))) return false;
  if (g.LineTable(line, 4) == 2) return xpl_client_current_out(line, conductor, ss, node, current);
  RowEnds e;
  if (!row_ends(line, e) || conductor < 1 || conductor > e.n) return false;
  if (e.ssa == ss && e.nodeA[conductor] == node) {
    current = g_nodes.LineEndCurrent(conductor, 1, line);
    return true;
  }
  if (g.LineTable(line, 4) == 0 && e.ssb == ss && e.nodeB[conductor] == node) {
    current = g_nodes.LineEndCurrent(conductor, 2, line);
    return true;
  }
  return false;
}

}  // namespace korva
