// Ideal voltage sources (zero-impedance branches) by node merging.
//
// An ideal branch cannot enter the conductance matrix. Each one replaces one
// node equation by its voltage relation instead: for a branch between two
// non-ground nodes the equation of the merged node is added to that of its
// partner (the two form one supernode for Kirchhoff's current law) and then
// becomes V(merged) - V(partner) = rhs; for a branch to ground the equation of
// its node becomes V(node) = rhs. IDLSRC rewrites the matrix rows (called by
// the triangularisation), IDLSRC_RHS the right-hand side of every solution.
#include <cstddef>
#include <cstdlib>
#include <string>

#include "components/source_records.hpp"
#include "network/idlsrc_sctest.hpp"
#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

// Replaces node `from` by node `to` in the entries k0..count of IdlSrcNodes.
void renumber(int32 k0, int32 count, int32 from, int32 to) {
  for (int32 j = k0; j <= count; ++j) {
    if (g_switch.IdlSrcNodes(j, 1) == from) g_switch.IdlSrcNodes(j, 1) = to;
    if (g_switch.IdlSrcNodes(j, 2) == from) g_switch.IdlSrcNodes(j, 2) = to;
  }
}

[[noreturn]] void straddling_branch(int32 br, int32 ss) {
  COMP_MESSAGE(0, 0, 2, 2, "Internal problem in IDLSRC processing");
  COMP_MESSAGE(0, 0, 2, -1, " branch " + std::to_string(br) + " of subsystem " + std::to_string(ss));
  ABNORMAL_END("IDLSRC", 0);
}

}  // namespace

// Loops of ideal branches: the graph of the subsystem's ideal branches is
// reduced by dropping every branch with an end that no other remaining branch
// touches. What is left lies on loops; a source voltage there has no solution.
void SCTEST(int32 ss) {
  RtArray<int32>& P = g_switch.ScTestPairs;
  RtArray<logical>& src = g_switch.ScTestWork;
  const int32 cap = src.extent(1);
  int32 n = 0;
  const int32 nb = g_solve.BranchCount(ss);
  for (int32 br = 1; br <= nb; ++br) {
    if (!is_true(g_branch.IDEALBR(br, ss))) continue;
    if (++n > cap) {
      COMP_MESSAGE(0, 0, 2, 1, "Problem in SCTEST, Temporary dimensions exceed");
      ABNORMAL_END("SCTEST", 0);
    }
    P(n, 1) = g_branch.IEF(br, ss);
    P(n, 2) = g_branch.IET(br, ss);
    src(n) = g_branch.SOURCE(br, ss);
  }
  auto touched = [&](int32 node, int32 upto) {
    for (int32 k = 1; k <= upto; ++k)
      if (P(k, 1) == node || P(k, 2) == node) return true;
    return false;
  };
  int32 last = n;
  int32 sweeps = 0;
  for (;;) {
    if (n - 1 < 1) return;
    const int32 a = P(n, 1);
    const int32 b = P(n, 2);
    if (!touched(a, n - 1) || !touched(b, n - 1)) {
      --n;
      continue;
    }
    // Move branch n to the front with its two nodes exchanged.
    const logical s = src(n);
    for (int32 k = n; k >= 2; --k) {
      P(k, 1) = P(k - 1, 1);
      P(k, 2) = P(k - 1, 2);
      src(k) = src(k - 1);
    }
    P(1, 1) = b;
    P(1, 2) = a;
    src(1) = s;
    if (n == last) {
      ++sweeps;
      if (sweeps >= n) {
        for (int32 k = 1; k <= n; ++k) {
          if (!is_true(src(k))) continue;
          const int32 n1 = P(k, 1) == P(k, 2) ? 0 : P(k, 1);
          COMP_MESSAGE(0, 0, 2, 2, "Short circuited or parallel ideal voltage source between nodes ");
          COMP_MESSAGE(0, 0, 2, -1,
                       std::to_string(n1) + " and " + std::to_string(P(k, 2)) + " of subsystem " + std::to_string(ss));
          ABNORMAL_END("SCTEST", 0);
        }
        return;
      }
    } else {
      last = n;
      sweeps = 0;
    }
  }
}

void IDLSRC(int32 ss) {
  RtArray<f64> A;
  RtArray<blogical> P;
  SSV_TRIANG(ss, A);
  SSV_FILL(ss, P);
  const int32 mx = g_nodes.MXINV(ss);
  const int32 nbus = g_nodes.BusCount(ss);
  // Row operations run over the columns of the ideal-branch currents too.
  const int32 nn = g_params.USE_MANA && g_mna.MnaOrder(ss) > nbus ? g_mna.MnaOrder(ss) : nbus;
  const int32 nb = g_solve.BranchCount(ss);
  const bool klu = is_true(g_solve.UseKlu(ss));
  RtArray<logical>& merged = g_taps.NodeMerged;

  for (int32 n = mx < 1 ? 1 : mx; n <= nbus; ++n) merged(n) = kFalse;

  // Floating list: ideal branches between two non-ground nodes.
  int32 k = 0;
  for (int32 br = 1; br <= nb; ++br) {
    if (!is_true(g_branch.IDEALBR(br, ss))) continue;
    const int32 f = g_branch.IEF(br, ss);
    const int32 t = g_branch.IET(br, ss);
    if (f == 0 || t == 0) continue;
    if (!(f < mx && t < mx)) {
      if (f < mx || t < mx) straddling_branch(br, ss);
      // The lower end is merged into the higher one, unless the to-node has
      // no conductance apart from the one to the from-node.
      g_branch.FLIPIDLBR(br, ss) = to_logical(A(t, t) + A(f, t) == 0.0 || t < f);
    }
    ++k;
    if (is_true(g_branch.FLIPIDLBR(br, ss))) {
      g_switch.IdlSrcNodes(k, 1) = t;
      g_switch.IdlSrcNodes(k, 2) = f;
      g_switch.IdlSrcList(k, ss) = -br;
    } else {
      g_switch.IdlSrcNodes(k, 1) = f;
      g_switch.IdlSrcNodes(k, 2) = t;
      g_switch.IdlSrcList(k, ss) = br;
    }
  }
  const int32 nfloat = k;
  g_switch.IdlSrcFloatCount(ss) = nfloat;

  // Grounded list: ideal branches with a ground end.
  for (int32 br = 1; br <= nb; ++br) {
    if (!is_true(g_branch.IDEALBR(br, ss))) continue;
    const int32 f = g_branch.IEF(br, ss);
    const int32 t = g_branch.IET(br, ss);
    if (f == 0) {
      ++k;
      g_switch.IdlSrcList(k, ss) = -br;
      g_branch.FLIPIDLBR(br, ss) = kTrue;
    } else if (t == 0) {
      ++k;
      g_switch.IdlSrcList(k, ss) = br;
      g_branch.FLIPIDLBR(br, ss) = kFalse;
    } else {
      continue;
    }
    g_switch.IdlSrcNodes(k, 1) = f;
    g_switch.IdlSrcNodes(k, 2) = t;
  }
  const int32 count = k;
  g_switch.IdlSrcCount(ss) = count;

  const auto at = column_major(A);
  const auto pat = column_major(P);

  // Floating pass: merge each entry's first node into its second.
  for (k = 1; k <= nfloat; ++k) {
    const int32 m = g_switch.IdlSrcNodes(k, 1);
    const int32 r = g_switch.IdlSrcNodes(k, 2);
    if (m < mx || r < mx) {
      // Rows below MXINV keep what the pass that built them made of them.
      // The bookkeeping of that pass is repeated so that the right-hand side
      // sees the same entries: a loop entry is set aside, and a merged node
      // is renamed in the later entries.
      if (m == r)
        g_switch.IdlSrcList(k, ss) = 0;
      else
        renumber(k + 1, count, m, r);
      continue;
    }
    if (m == r) {
      g_switch.IdlSrcList(k, ss) = 0;
      SCTEST(ss);
      continue;
    }
    for (int32 j = 1; j <= nn; ++j)
      if (pat(m, j) != 0) pat(r, j) = kByteTrue;
    for (int32 j = 1; j <= nn; ++j) {
      at(r, j) += at(m, j);
      at(m, j) = 0.0;
      if (!klu) pat(m, j) = kByteFalse;
    }
    at(m, r) = -1.0;
    at(m, m) = 1.0;
    pat(m, r) = kByteTrue;
    pat(m, m) = kByteTrue;
    merged(m) = kTrue;
    renumber(k + 1, count, m, r);
  }

  // Grounded pass: the node's equation becomes V(node) = rhs.
  for (k = nfloat + 1; k <= count; ++k) {
    const int32 g = g_switch.IdlSrcNodes(k, 1) + g_switch.IdlSrcNodes(k, 2);
    if (g < mx) continue;
    if (!is_true(merged(g))) {
      for (int32 j = 1; j <= nn; ++j) {
        at(g, j) = 0.0;
        if (!klu) pat(g, j) = kByteFalse;
      }
      at(g, g) = 1.0;
      pat(g, g) = kByteTrue;
      merged(g) = kTrue;
    } else {
      g_switch.IdlSrcList(k, ss) = 0;
      SCTEST(ss);
    }
  }
}

void IDLSRC_RHS(int32 ss, f64 A, bool Interpolated, bool InstantSolve, bool StartSolve) {
  const int32 count = g_switch.IdlSrcCount(ss);
  if (count <= 0) return;
  const int32 nfloat = g_switch.IdlSrcFloatCount(ss);
  f64* w = g_taps.RhsWork.data() - 1;
  f64* off = g_taps.IdlSrcOffset.data() - 1;
  const int32* list = &g_switch.IdlSrcList(1, ss) - 1;

  for (int32 k = 1; k <= count; ++k) {
    off[k] = 0.0;
    const int32 b = list[k];
    if (b == 0) continue;
    const int32 br = b < 0 ? -b : b;
    g_switch.IdlSrcNodes(k, 1) = g_branch.IEF(br, ss);
    g_switch.IdlSrcNodes(k, 2) = g_branch.IET(br, ss);
  }

  // Series source voltage E of branch br (relation V(IEF) - V(IET) + E = 0).
  auto source_voltage = [&](int32 br) {
    const int32 rec = g_branch.THISBR(br, ss);
    g_netctl.CurCompRec = rec;
    const bool from_record = rec >= 1 && g_stor.STORI(rec) == kSourceRecordAC;
    return BR_SRCVOLT(br, ss, InstantSolve, from_record, Interpolated, true, StartSolve, A);
  };

  for (int32 k = 1; k <= nfloat; ++k) {
    const int32 b = list[k];
    if (b == 0) continue;
    const f64 E = source_voltage(b < 0 ? -b : b);
    int32 m, r;
    f64 e;
    if (b > 0) {
      m = g_switch.IdlSrcNodes(k, 1);
      r = g_switch.IdlSrcNodes(k, 2);
      e = -E;
    } else {
      m = g_switch.IdlSrcNodes(k, 2);
      r = g_switch.IdlSrcNodes(k, 1);
      e = E;
    }
    w[r] += w[m];
    w[m] = e + off[k];
    for (int32 j = k + 1; j <= count; ++j) {
      const int32 s = list[j];
      if (s == 0) continue;
      int32& n1 = g_switch.IdlSrcNodes(j, 1);
      int32& n2 = g_switch.IdlSrcNodes(j, 2);
      if (n1 != m && n2 != m) continue;
      const int32 f = s > 0 ? n1 : n2;
      const int32 t = s > 0 ? n2 : n1;
      if (m == f)
        off[j] -= w[m];
      else if (m == t)
        off[j] += w[m];
      if (n1 == m) n1 = r;
      if (n2 == m) n2 = r;
    }
  }

  for (int32 k = nfloat + 1; k <= count; ++k) {
    const int32 b = list[k];
    if (b == 0) continue;
    const f64 E = source_voltage(b < 0 ? -b : b);
    const int32 node = b > 0 ? g_switch.IdlSrcNodes(k, 1) : g_switch.IdlSrcNodes(k, 2);
    // A branch with both ends at ground holds no node.
    if (node != 0) w[node] = (b > 0 ? -E : E) + off[k];
  }
}

}  // namespace korva
