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

// An unallocated array counts as length 0, so callers can use the result in std::min loop bounds
// and a run without that line group simply makes no passes.
int32 ext(const auto& a, int dim = 1) { return a.allocated() ? a.extent(dim) : 0; }

// The Bergeron modes of line l: delayed, filtered waves and smoothed
// history currents.
void bergeron_modes(int32 l, int32 n, int32 mode_base, int32& buf_base, const f64* va, const f64* vb, f64* bufA,
                    f64* bufB, bool inf) {
  LineGroup& g = g_lines;
  const f64 r = g.BergFilterCoef(l);
  for (int32 m = 1; m <= n; ++m) {
    const int32 q = mode_base + m;
    // The mode owns a ring of L slots starting after buf_base. The slot before pos takes this
    // step's wave and pos is read. With L = 3 and pos = 1, slot 3 is written now and read two
    // steps later, when pos has reached 3.
    const int32 L = g.ModeDelaySteps(q);
    int32& pos = g.ModeBufPos(q);
    f64& histA = g.BergEndState1(q);
    f64& histB = g.BergEndState2(q);
    // An infinitely long line returns nothing from its far end, so both history currents are zero.
    // The position and buf_base below still advance, which keeps the following modes on their own
    // stretch of the buffers.
    if (inf) {
      histA = 0.0;
      histB = 0.0;
    } else {
      const f64 Y = g.ModeCondEq(q);
      const f64 c1 = g.BergLossFactors1(q, 1), c2 = g.BergLossFactors1(q, 2);
      const f64 d1 = g.BergLossFactors2(q, 1), d2 = g.BergLossFactors2(q, 2);
      const f64 s = g.BergEndFilterCoef(m == 1 ? 1 : 2, l);
      const f64 f = g.ModeDelayFrac(q);
      // With c1 = 1 the factor h is 1 and the stored wave becomes 2 Y v - hist, with no loss
      // applied. A smaller c1 lowers both the voltage share 2 c1 and the share of the old history
      // current.
      const f64 h = 2.0 * c1 - 1.0;
      const int32 prev = buf_base + (pos - 1 < 1 ? L : pos - 1);
      const int32 read = buf_base + pos;
      // The slot about to be overwritten holds the oldest wave, L steps old, and it is the second
      // interpolation point. It must be saved before the two writes below.
      const f64 oA = bufA[prev];
      const f64 oB = bufB[prev];
      // Uses the history current that was in force for the last solution, so this has to run
      // before histA and histB are updated at the end of the branch. Writing before reading also
      // matters: with L = 1 the written slot is the one read.
      bufB[prev] = (1.0 + h) * Y * vb[m] - h * histB;
      bufA[prev] = (1.0 + h) * Y * va[m] - h * histA;
      // Interpolates between the waves of L - 1 and L steps ago: f = 0 takes the newer one, f =
      // 0.25 with values 8 and 4 gives 8 + 0.25 * (4 - 8) = 7.
      const f64 wA = bufA[read] + f * (oA - bufA[read]);
      const f64 wB = bufB[read] + f * (oB - bufB[read]);
      f64& filtA = g.BergFiltState1(q);
      f64& filtB = g.BergFiltState2(q);
      // First-order filter that splits the wave into a slow part, the filter state, and a fast
      // remainder w - F. The c factors weight the slow part and the d factors the fast one; with r
      // = 1 the remainder is zero and the d factors drop out.
      filtB = filtB + r * (wB - filtB);
      filtA = filtA + r * (wA - filtA);
      const f64 FA = filtA, FB = filtB;
      // The history current at an end mixes the wave from the far end (c1, d1) with the one from
      // its own end (c2, d2). XB is the mirror image with the same factors.
      const f64 XA = c1 * FB + c2 * FA + d1 * (wB - FB) + d2 * (wA - FA);
      const f64 XB = c2 * FB + c1 * FA + d2 * (wB - FB) + d1 * (wA - FA);
      histB = histB + s * (XB - histB);
      histA = histA + s * (XA - histA);
    }
    pos = pos + 1 > L ? 1 : pos + 1;
    buf_base += L;
  }
}

}  // namespace

void reset_line_counters() { g_linecount.ShortestTravelUs = 1e99; }

// SCTLINE stores this sum in its pre-scan: modal, phase-domain and MFDTD lines plus client
// entries. A client entry has no model counted for it there, so it is added separately, while a
// server entry is already in its model's count.
int32 tlines_total() { return g_dims.NDUSED[58]; }

// Builds the lookup from a line's position within its model group to its row in LineTable, so that
// the step routines can walk group by group and still reach the row's role and its column of
// LineEndCurrent. It must be rebuilt when the table changes.
void build_line_step_plan() {
  LineStepPlan& p = g_linplan;
  const LineGroup& g = g_lines;
  const LineCableCounters& c = g_linecount;
  const int32 nmodal = std::max(ext(g.ModalSendSS), 1);
  const int32 nph = std::max(ext(g.PhSendSS), 1);
  const int32 nmf = std::max(ext(g.MfdtdSendSS), 1);
  const int32 nmodes = std::max(g_dims.ND[5], 1);
  // Storage is replaced only when the extent differs, but the contents are zeroed on every call,
  // so no row number of an earlier plan survives.
  auto size = [](RtArray<int32>& a, int32 n) {
    if (ext(a) != n) a.allocate_cleared(n);
    a.fill(0);
  };
  size(p.ModalRow, nmodal);
  size(p.ModalServer, nmodal);
  size(p.PhRow, nph);
  size(p.PhServer, nph);
  size(p.MfRow, nmf);
  size(p.MfServer, nmf);
  if (ext(p.ModalVoltA) != nmodes) {
    p.ModalVoltA.allocate_cleared(nmodes);
    p.ModalVoltB.allocate_cleared(nmodes);
  }
  const int32 npoles = std::max(ext(g.Alpha, 1), 1);
  if (ext(p.MfPoleExp, 1) != npoles || ext(p.MfPoleExp, 2) != nmf) p.MfPoleExp.allocate_cleared(npoles, nmf);
  for (int32 k = 1; k <= std::min(c.MfdtdLineCount, nmf); ++k) mfdtd_pole_factors(k);
  const int32 rows = std::min(c.TotalLineCount, ext(g.LineTable));
  int32 l = 0, lp = 0, lm = 0, server = 0;
  for (int32 j = 1; j <= rows; ++j) {
    const int32 model = g.LineTable(j, 1);
    // Server rows are numbered across all models in table order, before the group is looked at,
    // because XplSrvValues is indexed by that number. Rows of models 2, 0, 0 with column 4 holding
    // 0, 1, 0 give PhRow(1) = 1, ModalRow(1) = 2 with server 1, and ModalRow(2) = 3 with server 0.
    if (g.LineTable(j, 4) == 1) ++server;
    const int32 srv = g.LineTable(j, 4) == 1 ? server : 0;
    if ((model == 0 || model == 1) && l < nmodal) {
      ++l;
      p.ModalRow(l) = j;
      p.ModalServer(l) = srv;
    } else if (model == 2 && lp < nph) {
      ++lp;
      p.PhRow(lp) = j;
      p.PhServer(lp) = srv;
    } else if (model == 3 && lm < nmf) {
      ++lm;
      p.MfRow(lm) = j;
      p.MfServer(lm) = srv;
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
    // Only rows with both ends in this run are copied here; server and client rows are passed
    // over.
    if (g.LineTable(j, 4) != 0) continue;
    const int32 n1 = g.LineTable(j, 9);
    // Columns 8 and 12 are first receive slots, 10 and 6 first send slots, 9 and 13 the counts.
    // With 9 = 2, 8 = 5 and 10 = 20, slots 5 and 6 receive 20 and 21. A count of zero copies
    // nothing.
    const int32 n2 = g.LineTable(j, 13);
    // The reader has checked every slot range against the two arrays.
    for (int32 i = 0; i < n1; ++i) recv(g.LineTable(j, 8) + i) = sent(g.LineTable(j, 10) + i);
    for (int32 i = 0; i < n2; ++i) recv(g.LineTable(j, 12) + i) = sent(g.LineTable(j, 6) + i);
  }
}

namespace {

// The phase-domain group: every line in conductor quantities, delay groups
// and characteristic admittance by recursive convolution.
void phase_domain_lines() {
  LineGroup& g = g_lines;
  const LineStepPlan& plan = g_linplan;
  const RtArray<f64>& volt = g_nodes.NodeVoltage;
  RtArray<f64>& inj = g_nodes.NodeLineCur;
  RtArray<f64>& end_cur = g_nodes.LineEndCurrent;
  // Subtracting 1 from the data pointer makes the flat arrays one-based, matching the running
  // bases below. Those bases carry over from line to line, so the loop nesting must follow the
  // order in which the coefficients are stored.
  f64* work_a = g.PhStepVec1.data() - 1;
  f64* work_b = g.PhStepVec2.data() - 1;
  f64* buf_a_all = g.PhTravBuf1.data() - 1;
  f64* buf_b_all = g.PhTravBuf2.data() - 1;
  const f64* direct = g.PhPropConst.data() - 1;
  const c64* res = g.PhPropResidue.data() - 1;
  c64* xa = g.PhXhk1.data() - 1;
  c64* xb = g.PhXhk2.data() - 1;
  const c64* ycres = g.PhYcHistCoef.data() - 1;
  int32 node_base = 0, buf_base = 0, direct_base = 0, res_base = 0, state_base = 0, yc_base = 0;
  const int32 nlines = std::min(g_linecount.PhLineCount, ext(plan.PhRow));
  for (int32 l = 1; l <= nlines; ++l) {
    const int32 n = g.PhCondCount(l);
    if (n < 1) continue;
    const int32 j = plan.PhRow(l);
    const int32 server = plan.PhServer(l);
    const int32 ssa = g.PhSendSS(l), ssb = g.PhRecvSS(l);
    const int32 NG = g.PhGroupCount(l);
    const int32 L = g.PhMaxDelaySteps(l);
    const int32* nodeA = g.PhCondSendNode.data() - 1 + node_base;
    const int32* nodeB = g.PhCondRecvNode.data() - 1 + node_base;
    auto VA = [&](int32 i) { return volt(nodeA[i], ssa); };
    // For a server line the far-end voltages come from XplSrvValues, which is why
    // XPL_VOLT_EXCHANGE has to run before this routine.
    auto VB = [&](int32 i) { return server > 0 ? g.XplSrvValues(i, server) : volt(nodeB[i], ssb); };

    // Write and read positions.
    int32& pos = g.PhHistPos(l);
    // The ring has L + 1 slots, one more than the longest delay, so the older interpolation point
    // of that delay is still intact after this step's write.
    pos = pos + 1 > L + 1 ? 1 : pos + 1;
    const int32 p = pos;
    for (int32 m = 1; m <= NG; ++m) {
      // The previous read position is kept as the older interpolation point, one slot behind the
      // new one. With L = 4, p = 2 and a delay of 4, r is -1, wrapped to 4: that slot was written
      // three steps ago and the kept one four.
      g.PhStepInt(m, l) = g.PhGroupPos(m, l);
      int32 r = p - g.PhDelaySteps(l, m) + 1;
      if (r < 1) r += L + 1;
      g.PhGroupPos(m, l) = r;
    }
    // Outgoing quantities into the buffers.
    for (int32 k = 1; k <= n; ++k) {
      f64 sa = 0.0, sb = 0.0;
      for (int32 i = 1; i <= n; ++i) {
        const f64 G = g.PhYcCondEq(k, i, l);
        sa += G * VA(i);
        sb += G * VB(i);
      }
      // The history injection of the last step is still in PhModephReal3 and 4, so this gives the
      // end current of the last solution. They are cleared only afterwards, to serve as the sums
      // for the new step.
      work_a[k] = sa - g.PhModephReal3(k, l);
      work_b[k] = sb - g.PhModephReal4(k, l);
      g.PhModephReal3(k, l) = 0.0;
      g.PhModephReal4(k, l) = 0.0;
    }
    for (int32 k = 1; k <= n; ++k) {
      const int32 slot = buf_base + (k - 1) * (L + 1) + p;
      // The outgoing wave is the end current plus the wave that arrived in the last step, still
      // held in PhModephReal1 and 2. The buffers must be filled before the groups are read, since
      // a delay of one step reads the slot just written.
      buf_a_all[slot] = work_a[k] + g.PhModephReal1(k, l);
      buf_b_all[slot] = work_b[k] + g.PhModephReal2(k, l);
      g.PhModephReal1(k, l) = 0.0;
      g.PhModephReal2(k, l) = 0.0;
    }
    // Propagation of every delay group.
    for (int32 m = 1; m <= NG; ++m) {
      const f64 f = g.PhDelayFrac(l, m);
      const int32 cur = g.PhGroupPos(m, l), prv = g.PhStepInt(m, l);
      const int32 np = g.PhGroupPoleCount(m, l);
      for (int32 i = 1; i <= n; ++i) {
        const f64* bA = buf_a_all + buf_base + (i - 1) * (L + 1);
        const f64* bB = buf_b_all + buf_base + (i - 1) * (L + 1);
        const f64 uB = bB[cur] + f * (bB[prv] - bB[cur]);
        const f64 uA = bA[cur] + f * (bA[prv] - bA[cur]);
        g.PhStepMat2(i, m, l) = uB;
        g.PhStepMat1(i, m, l) = uA;
        f64& prevB = g.PhNgMat2(i, m, l);
        f64& prevA = g.PhNgMat1(i, m, l);
        for (int32 r = 1; r <= np; ++r) {
          const c64 a = g.PhPropExp(r, m, l), b = g.PhPropCoefA(r, m, l), cc = g.PhPropCoefB(r, m, l);
          c64& sA = xa[state_base + r];
          c64& sB = xb[state_base + r];
          // The states of end A are driven by waves from end B and the reverse. The recursion
          // needs last step's interpolated value, so prevA and prevB are replaced only after the
          // pole loop.
          sA = a * sA + b * bB[prv] + cc * prevB;
          sB = a * sB + b * bA[prv] + cc * prevA;
        }
        prevB = uB;
        prevA = uA;
        // The convolution states depend only on the source conductor i and are shared by every
        // receiving conductor k; just the direct term and the residues differ. The order is group,
        // source, receiver, pole.
        for (int32 k = 1; k <= n; ++k) {
          const f64 D = direct[++direct_base];
          f64 incA = D * uB, incB = D * uA;
          for (int32 r = 1; r <= np; ++r) {
            const c64 R = res[++res_base];
            incA += (R * xa[state_base + r]).real();
            incB += (R * xb[state_base + r]).real();
          }
          g.PhModephReal1(k, l) += incA;
          g.PhModephReal2(k, l) += incB;
        }
        state_base += np;
      }
    }
    // An infinite line receives nothing, but the arriving waves are cleared only here. The loops
    // above must still run so that direct_base, res_base and state_base end at the next line's
    // first entry.
    if (g.PhInfLength(l) != 0)
      for (int32 k = 1; k <= n; ++k) {
        g.PhModephReal1(k, l) = 0.0;
        g.PhModephReal2(k, l) = 0.0;
      }
    // Characteristic admittance.
    for (int32 i = 1; i <= n; ++i)
      for (int32 r = 1; r <= g.PhYcPoleCount(i, l); ++r) {
        const c64 E = g.PhYcExp(r, i, l);
        // The states are advanced in a loop of their own, once per step and source conductor.
        // Doing it inside the residue loop below would advance them n times.
        g.PhModephConv2(r, i, l) = E * g.PhModephConv2(r, i, l) + VA(i);
        g.PhModephConv3(r, i, l) = E * g.PhModephConv3(r, i, l) + VB(i);
      }
    for (int32 i = 1; i <= n; ++i)
      for (int32 k = 1; k <= n; ++k)
        for (int32 r = 1; r <= g.PhYcPoleCount(i, l); ++r) {
          const c64 R = ycres[++yc_base];
          g.PhModephReal3(k, l) -= (R * g.PhModephConv2(r, i, l)).real();
          g.PhModephReal4(k, l) -= (R * g.PhModephConv3(r, i, l)).real();
        }
    for (int32 k = 1; k <= n; ++k) {
      // The history injection is twice the arriving wave less the admittance convolution. It stays
      // here until the next step subtracts it from G V to recover the end current.
      g.PhModephReal3(k, l) += 2.0 * g.PhModephReal1(k, l);
      g.PhModephReal4(k, l) += 2.0 * g.PhModephReal2(k, l);
      const f64 hA = g.PhModephReal3(k, l), hB = g.PhModephReal4(k, l);
      // Only the history part is stored, with its sign turned; TLINE_ENDSTEP adds the conductance
      // product once the new voltages are known.
      end_cur(k, 1, j) = -hA;
      end_cur(k, 2, j) = -hB;
      inj(nodeA[k], ssa) += hA;
      if (g.LineTable(j, 4) == 0) inj(nodeB[k], ssb) += hB;
    }
    node_base += n;
    buf_base += n * (L + 1);
  }
}

// The MFDTD group: every line by finite differences over its segments.
// Point 1 of the grid lies at the receiving-end nodes, point N + 1 at the
// sending-end nodes.
void mfdtd_lines() {
  LineGroup& g = g_lines;
  const LineStepPlan& plan = g_linplan;
  const RtArray<f64>& volt = g_nodes.NodeVoltage;
  RtArray<f64>& inj = g_nodes.NodeLineCur;
  RtArray<f64>& end_cur = g_nodes.LineEndCurrent;
  RtArray<f64>& cur1 = g.MfStepVec1;
  RtArray<f64>& cur2 = g.MfStepVec2;
  RtArray<f64>& cur3 = g.MfStepVec3;
  const RtArray<f64>& conv = g.MfStepVec4;
  RtArray<f64>& endA = g.MfStepVec5;
  RtArray<f64>& endB = g.MfStepVec6;
  RtArray<f64>& rhs = g.MfStepVec9;
  RtArray<f64>& sol = g.MfStepVec10;
  RtArray<c64>& psi = g.MfStepCMat;
  RtArray<f64>& newv = g.MfStepMat;
  f64 delt = g_run.DELT;
  int32 node_base = 0;
  const int32 nlines = std::min(g_linecount.MfdtdLineCount, ext(plan.MfRow));
  for (int32 l = 1; l <= nlines; ++l) {
    int32 n = g.MfdtdCondCount(l);
    if (n < 1) continue;
    const int32 j = plan.MfRow(l);
    const int32 ssa = g.MfdtdSendSS(l), ssb = g.MfdtdRecvSS(l);
    const int32 N = g.MfdtdSegCount(l);
    int32 NP = g.MfdtdPoleCount(l);
    const f64 dx = g.MfdtdSegLength(l);
    const int32* nodeA = g.MfdtdCondSendNode.data() - 1 + node_base;
    const int32* nodeB = g.MfdtdCondRecvNode.data() - 1 + node_base;
    // End terms.
    for (int32 k = 1; k <= n; ++k) {
      f64 sb = 0.0, sa = 0.0;
      for (int32 i = 1; i <= n; ++i) {
        sb += g.Yp(k, i, l) * volt(nodeB[i], ssb);
        sa += g.Yp(k, i, l) * volt(nodeA[i], ssa);
      }
      // The end currents of the last solution are formed from the old ISH and ILH, so this must
      // come before those are recomputed at the end of the line's pass.
      endB(k) = sb + g.ISH(k, l);
      endA(k) = sa + g.ILH(k, l);
    }
    for (int32 k = 1; k <= n; ++k) {
      // The two end points of the grid take the solved node voltages; the interior points still
      // hold the values computed in the previous step.
      g.MfHistV(k, 1, l) = volt(nodeB[k], ssb);
      g.MfHistV(k, N + 1, l) = volt(nodeA[k], ssa);
    }
    // Segment currents.
    int32 kk = l;
    for (int32 s = 1; s <= N; ++s) {
      // psi and conv are scratch arrays of the line group that MFDTD_CONV does not receive as
      // arguments. The segment's states are therefore loaded before the call and copied back after
      // it.
      for (int32 p = 1; p <= NP; ++p)
        for (int32 i = 1; i <= n; ++i) psi(i, p) = g.MfHistPsi(i, s, p, l);
      for (int32 i = 1; i <= n; ++i) {
        cur1(i) = g.MfHistI1(i, s, l);
        cur2(i) = g.MfHistI2(i, s, l);
        cur3(i) = g.MfHistI3(i, s, l);
      }
      MFDTD_CONV(NP, n, cur1, cur2, cur3, delt, kk);
      for (int32 p = 1; p <= NP; ++p)
        for (int32 i = 1; i <= n; ++i) g.MfHistPsi(i, s, p, l) = psi(i, p);
      for (int32 k = 1; k <= n; ++k) {
        // Segment s lies between points s and s + 1, and its current counts as positive towards
        // point s + 1, that is from the receiving towards the sending end. A voltage rising along
        // the segment thus lowers the new current.
        const f64 dv = g.MfHistV(k, s + 1, l) - g.MfHistV(k, s, l);
        f64 zsum = 0.0, zm = 0.0;
        for (int32 i = 1; i <= n; ++i) {
          zsum += (g.Zeta1(k, i, l) + g.Xhi1(k, i, l)) * g.MfHistI2(i, s, l);
          zm += g.Zm(k, i, l) * g.MfHistI1(i, s, l);
        }
        rhs(k) = zm - dv + dx * (zsum - conv(k));
      }
      for (int32 k = 1; k <= n; ++k) {
        f64 v = 0.0;
        for (int32 i = 1; i <= n; ++i) v += g.ZpInv(k, i, l) * rhs(i);
        sol(k) = v;
      }
      for (int32 k = 1; k <= n; ++k) g.MfCurrent(k, s, l) = sol(k);
    }
    // Current history.
    for (int32 s = 1; s <= N; ++s)
      for (int32 k = 1; k <= n; ++k) {
        // Shifted from the oldest level down, since the reverse order would put the new current in
        // all three levels. Afterwards MfHistI1 holds the new currents, which the voltage update
        // below relies on.
        g.MfHistI3(k, s, l) = g.MfHistI2(k, s, l);
        g.MfHistI2(k, s, l) = g.MfHistI1(k, s, l);
        g.MfHistI1(k, s, l) = g.MfCurrent(k, s, l);
      }
    // Interior voltages from their old values and the new currents.
    for (int32 q = 2; q <= N; ++q) {
      for (int32 k = 1; k <= n; ++k) {
        f64 ym = 0.0;
        for (int32 i = 1; i <= n; ++i) ym += g.Ym(k, i, l) * g.MfHistV(i, q, l);
        rhs(k) = ym - (g.MfHistI1(k, q, l) - g.MfHistI1(k, q - 1, l));
      }
      for (int32 k = 1; k <= n; ++k) {
        f64 v = 0.0;
        for (int32 i = 1; i <= n; ++i) v += g.YpInv(k, i, l) * rhs(i);
        newv(k, q) = v;
      }
    }
    for (int32 q = 2; q <= N; ++q)
      for (int32 k = 1; k <= n; ++k) g.MfHistV(k, q, l) = newv(k, q);
    // End history currents and their injection.
    for (int32 k = 1; k <= n; ++k) {
      f64 hb = 0.0, ha = 0.0;
      for (int32 i = 1; i <= n; ++i) {
        hb += g.Yh(k, i, l) * g.MfHistV(i, 1, l);
        ha += g.Yh(k, i, l) * g.MfHistV(i, N + 1, l);
      }
      // The signs differ because a positive segment current leaves the receiving end and enters
      // the sending end. With a first segment current of 3, endB = 1 and hb = 0.5, ISH becomes 6 -
      // 1 + 0.5 = 5.5.
      g.ISH(k, l) = 2.0 * g.MfCurrent(k, 1, l) - endB(k) + hb;
      g.ILH(k, l) = -2.0 * g.MfCurrent(k, N, l) - endA(k) + ha;
    }
    for (int32 k = 1; k <= n; ++k) {
      // These history currents count as flowing out of the node into the line, hence the
      // subtraction here and the unchanged sign in end_cur.
      inj(nodeB[k], ssb) -= g.ISH(k, l);
      inj(nodeA[k], ssa) -= g.ILH(k, l);
      end_cur(k, 1, j) = g.ILH(k, l);
      end_cur(k, 2, j) = g.ISH(k, l);
    }
    node_base += n;
  }
}

}  // namespace

// Control runs from the exchange of end voltages through the three model groups to the exchange of
// currents. The order is fixed: server lines read the received far-end voltages, and the currents
// can go out only after the groups have computed them.
void TLINE_STEP() {
  LineGroup& g = g_lines;
  const LineCableCounters& c = g_linecount;
  LineStepPlan& plan = g_linplan;
  if (!plan.Built || g_run.FirstStep) build_line_step_plan();

  // Client end voltages out, server far-end voltages in.
  XPL_VOLT_EXCHANGE();
  LINE_CS_PASS();

  RtArray<f64>& inj = g_nodes.NodeLineCur;
  // Every line adds its share to the node sums, so they must start from zero in each step.
  inj.fill(0.0);
  const RtArray<f64>& volt = g_nodes.NodeVoltage;
  RtArray<f64>& end_cur = g_nodes.LineEndCurrent;
  f64* va = plan.ModalVoltA.data() - 1;
  f64* vb = plan.ModalVoltB.data() - 1;
  const f64* ti_all = g.TiConst.data() - 1;
  f64* bufA = g.TlSendWaveBuf.data() - 1;
  f64* bufB = g.TlRecvWaveBuf.data() - 1;
  f64* vbufA = g.TlSendVBuf.data() - 1;
  f64* vbufB = g.TlRecvVBuf.data() - 1;
  const c64* propA = g.PropAlpha.data() - 1;
  const c64* propB = g.PropMu.data() - 1;
  const c64* propC = g.PropLambda.data() - 1;
  c64* stA = g.TlPropConv4.data() - 1;
  c64* stB = g.TlPropConv5.data() - 1;
  const c64* surgeP = g.SurgeCoef.data() - 1;
  const c64* surgeQ = g.SurgeExpRatio.data() - 1;
  c64* ssA = g.TlSurgeConv3.data() - 1;
  c64* ssB = g.TlSurgeConv4.data() - 1;

  int32 mode_base = 0, ti_base = 0, buf_base = 0, prop_base = 0, surge_base = 0;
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
        // TI is stored column by column: with n = 2, TI(1, 2) is ti[3]. The same entries turn
        // modal currents back into conductor currents further down, with the roles of row and
        // column exchanged.
        const f64 t = ti[(k - 1) * n + m];
        sa += t * volt(nodeA[k], ssa);
        sb += t * (server > 0 ? g.XplSrvValues(k, server) : volt(nodeB[k], ssb));
      }
      va[m] = sa;
      vb[m] = sb;
    }

    const bool inf = g.LineInfLength(l) != 0;
    if (g.ModalFreqDep(l) == 1) {
      // Frequency-dependent modes: recursive convolution of the fitted
      // propagation function and characteristic impedance.
      for (int32 m = 1; m <= n; ++m) {
        const int32 q = mode_base + m;
        const int32 L = g.ModeDelaySteps(q);
        int32& pos = g.ModeBufPos(q);
        const int32 prev = buf_base + (pos - 1 < 1 ? L : pos - 1);
        const int32 read = buf_base + pos;
        const f64 f = g.ModeDelayFrac(q);
        const f64 Y = g.ModeCondEq(q);
        // The voltage ring is written one slot behind the read position, as in the Bergeron
        // branch. The displaced value is saved first as the older interpolation point.
        const f64 oVA = vbufA[prev], oVB = vbufB[prev];
        vbufA[prev] = va[m];
        vbufB[prev] = vb[m];
        f64 bA = 0.0, bB = 0.0;
        if (!inf) {
          // In a frequency-dependent line these loss-factor slots serve as memory: column 1 keeps
          // the arriving wave last displaced from the ring, column 2 the last interpolated
          // outgoing wave.
          f64& oldA = g.BergLossFactors1(q, 1);
          f64& lastA = g.BergLossFactors1(q, 2);
          f64& oldB = g.BergLossFactors2(q, 1);
          f64& lastB = g.BergLossFactors2(q, 2);
          const f64 xA = vbufA[read] + f * (oVA - vbufA[read]);
          const f64 xB = vbufB[read] + f * (oVB - vbufB[read]);
          // The outgoing wave is twice the delayed voltage less the delayed arriving wave. The
          // voltages belong to the last solution but the arriving waves to the coming one, so the
          // latter are stored in the read slot itself, one slot ahead, and both samples refer to
          // the same instant.
          const f64 uA = 2.0 * xA - (bufA[read] + f * (oldA - bufA[read]));
          const f64 uB = 2.0 * xB - (bufB[read] + f * (oldB - bufB[read]));
          const f64 direct = g.ModePropConst(q);
          bA = direct * uB;
          bB = direct * uA;
          const int32 np = g.ModePropPoleCount(q);
          for (int32 k = prop_base + 1; k <= prop_base + np; ++k) {
            const c64 a = propA[k], b = propB[k], cc = propC[k];
            stA[k] = a * stA[k] + b * uB + cc * lastB;
            bA += stA[k].real();
            stB[k] = a * stB[k] + b * uA + cc * lastA;
            bB += stB[k].real();
          }
          // The old wave is saved before its slot is overwritten, and lastA and lastB change only
          // after the pole loop has used the previous values.
          oldA = bufA[read];
          bufA[read] = bA;
          oldB = bufB[read];
          bufB[read] = bB;
          lastA = uA;
          lastB = uB;
        }
        f64& histA = g.BergEndState1(q);
        f64& histB = g.BergEndState2(q);
        // This is the negative of the modal end current of the last solution, so it needs the old
        // history currents and must precede their replacement below.
        const f64 eA = histA - Y * va[m];
        const f64 eB = histB - Y * vb[m];
        // The impedance convolution also runs for an infinite line: only the arriving wave is zero
        // there, while the line's own response to its end current remains.
        f64 sA = bA, sB = bB;
        const int32 ns = g.ModeSurgePoleCount(q);
        for (int32 k = surge_base + 1; k <= surge_base + ns; ++k) {
          const c64 P = surgeP[k], Q = surgeQ[k];
          ssA[k] = (ssA[k] - eA) * P * Q;
          sA += (ssA[k] * P).real();
          ssB[k] = (ssB[k] - eB) * P * Q;
          sB += (ssB[k] * P).real();
        }
        histA = Y * sA;
        histB = Y * sB;
        // The pole bases move on even when the propagation part was skipped, so the next mode
        // finds its own coefficients.
        prop_base += g.ModePropPoleCount(q);
        surge_base += ns;
        pos = pos + 1 > L ? 1 : pos + 1;
        buf_base += L;
      }
    } else {
      bergeron_modes(l, n, mode_base, buf_base, va, vb, bufA, bufB, inf);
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
    if (g.ModalFreqDep(l) == 1)
      for (int32 k = 1; k <= n; ++k) {
        const int32 q = mode_base + k;
        // In these lines the Bergeron filter states are not used as filters; they take a copy of
        // the new modal history currents.
        g.BergFiltState1(q) = g.BergEndState1(q);
        g.BergFiltState2(q) = g.BergEndState2(q);
        g.TlSendV(q) = volt(nodeA[k], ssa);
        g.TlRecvV(q) = server > 0 ? g.XplSrvValues(k, server) : volt(nodeB[k], ssb);
      }
    // A line takes n slots in the mode and node lists and n * n in TI. After a line of 3
    // conductors the next one starts at bases 3 and 9.
    mode_base += n;
    ti_base += n * n;
  }

  phase_domain_lines();
  mfdtd_lines();

  // Server end currents out, client end injections in.
  XPL_CUR_EXCHANGE();

  // Copied after the current exchange, so the kept values include what that call adds to the node
  // sums.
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
  // Column 2 is the line's index within its model group, and column 3 the number of node slots
  // ahead of it: with f = 3, nodeA[1] is the fourth entry of the list.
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

// Adds the product of end conductance and new voltage to the history part left by TLINE_STEP: a
// history injection of 3 and a product of 5 give -3 + 5 = 2. It may run only once per step, as a
// second call would add the products again.
void TLINE_ENDSTEP() {
  const LineGroup& g = g_lines;
  const RtArray<f64>& volt = g_nodes.NodeVoltage;
  RtArray<f64>& end_cur = g_nodes.LineEndCurrent;
  const int32 rows = std::min(g_linecount.TotalLineCount, ext(g.LineTable));
  int32 client = 0;
  for (int32 j = 1; j <= rows; ++j) {
    RowEnds e;
    // Clients are numbered in table order, so the counter moves before the test below can skip the
    // row.
    if (g.LineTable(j, 4) == 2) xpl_client_end_current(j, ++client);
    if (!row_ends(j, e)) continue;
    const int32 role = g.LineTable(j, 4);
    for (int32 k = 1; k <= e.n; ++k) {
      f64 sa = 0.0, sb = 0.0;
      for (int32 i = 1; i <= e.n; ++i) {
        const f64 G = g.LineTermG(k, i, j);
        sa += G * volt(e.nodeA[i], e.ssa);
        // The far end of a server row has no voltage in this run's node arrays, so only its own
        // end is completed.
        if (role == 0) sb += G * volt(e.nodeB[i], e.ssb);
      }
      end_cur(k, 1, j) += sa;
      if (role == 0) end_cur(k, 2, j) += sb;
    }
  }
}

// Returns false and leaves current untouched when the row or conductor is out of range or the node
// is at neither end. The sending end is tested first, so it wins if both ends share a node. The
// value is complete only after TLINE_ENDSTEP.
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
