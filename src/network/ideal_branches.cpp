// Extended equations of ideal branches: every ideal-branch row of a
// subsystem adds one equation and one unknown (its current) to the node
// equations. MNA_PROCESS writes the border of the working matrix, MNA_RHS the
// right-hand side of the extra rows, MNA_STORE takes the solution apart.
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "components/source_records.hpp"
#include "network/mna_tables.hpp"
#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"

namespace korva {

namespace {

// Work lists of the parallel-branch search, kept between calls so that a
// triangularisation allocates nothing once they have reached their size.
struct ParallelWork {
  // Slot 0 of these lists stays unused, because candidates count from 1. The lists belong to the
  // whole file, so each search overwrites the results of the one before.
  std::vector<int32> row;      // table row of each candidate
  std::vector<int32> from, to;  // candidate end nodes
  std::vector<int32> status;    // 0 not reached, 1 tree branch, -1 closes a loop
  std::vector<int32> visited;   // nodes reached, in order
  // Grows the lists to n candidates and never shrinks them. The visited list needs 2n entries: at
  // most n tree branches each add a node, and at most n separate groups each add a starting node.
  void reserve(std::size_t n) {
    if (row.size() < n + 1) {
      row.resize(n + 1);
      from.resize(n + 1);
      to.resize(n + 1);
      status.resize(n + 1);
    }
    if (visited.size() < 2 * n + 1) visited.resize(2 * n + 1);
  }
};
ParallelWork g_work;

// Does not return, so code after a failed check can index the tables without a second test.
[[noreturn]] void bad_row(std::string_view routine, int32 row, int32 ss, const std::string& what) {
  COMP_MESSAGE(0, 0, 2, 2,
               "Ideal-branch row " + std::to_string(row) + " of subsystem " + std::to_string(ss) + " " + what + ". ");
  COMP_MESSAGE(0, 0, 2, -1, "The ideal-branch table is not consistent with the network.");
  ABNORMAL_END(routine, 0);
}

void check_branch(std::string_view routine, int32 row, int32 ss, int32 br) {
  if (br < 1 || br > g_solve.BranchCount(ss))
    bad_row(routine, row, ss, "names branch " + std::to_string(br) + ", which it lacks");
}

// The search over candidates 1..n (from/to/status of the work lists): the
// visited list grows from the first candidate's from-node; a candidate whose
// other end is already visited closes a loop and is reported.
void parallel_search(int32 ss, int32 n) {
  // Ground, node 0, is treated like any other node here, so two branches that both run to ground
  // can close a loop through it.
  ParallelWork& w = g_work;
  // The lists still hold the marks of the previous call, and a candidate with a nonzero status is
  // skipped.
  for (int32 c = 1; c <= n; ++c) w.status[c] = 0;
  if (n < 1) return;
  int32 len = 1;
  w.visited[1] = w.from[1];
  for (int32 p = 1; p <= 2 * n; ++p) {
    const int32 node = w.visited[static_cast<std::size_t>(p)];
    // Candidates are tried in index order for each visited node, so the one cut is not always the
    // last. With 1: 3-5, 2: 5-7 and 3: 7-3, node 3 reaches 5 through candidate 1 and 7 through
    // candidate 3; node 5 then finds 7 already visited, and candidate 2 gets -1. Of two branches
    // between the same nodes, the lower index is kept.
    for (int32 c = 1; c <= n; ++c) {
      if (w.status[c] != 0) continue;
      int32 other;
      if (w.from[c] == node)
        other = w.to[c];
      else if (w.to[c] == node)
        other = w.from[c];
      else
        continue;
      bool seen = false;
      for (int32 q = 1; q <= len; ++q)
        if (w.visited[static_cast<std::size_t>(q)] == other) {
          seen = true;
          break;
        }
      if (seen) {
        w.status[c] = -1;
        COMP_MESSAGE(0, 0, 0, 1,
                     "parallel ideal branch between nodes  " + std::to_string(node) + " ," + std::to_string(other) +
                         " in subsystem " + std::to_string(ss) + " disabled ");
      } else {
        w.visited[static_cast<std::size_t>(++len)] = other;
        w.status[c] = 1;
      }
    }
    // The current group is exhausted. The next undecided candidate starts a new group, and its
    // from-node cannot be in the list yet, or the candidate would already have been decided. The
    // search ends only when no status is 0.
    if (p == len) {
      int32 next = 0;
      for (int32 c = 1; c <= n; ++c)
        if (w.status[c] == 0) {
          next = c;
          break;
        }
      if (next == 0) break;
      w.visited[static_cast<std::size_t>(++len)] = w.from[next];
    }
  }
}

// Source voltage of a row's network branch: the branch relation of a zero-impedance
// branch is V(IEF) - V(IET) + E = 0.
f64 source_voltage(int32 br, int32 ss, f64 A, bool Interpolated, bool InstantSolve, bool StartSolve) {
  // The record number is also left in the shared control data before the voltage is evaluated. It
  // is tested for being at least 1 before it indexes the record table.
  g_netctl.CurCompRec = g_branch.THISBR(br, ss);
  const int32 rec = g_netctl.CurCompRec;
  const bool from_record = rec >= 1 && g_stor.STORI(rec) == kSourceRecordAC;
  return BR_SRCVOLT(br, ss, InstantSolve, from_record, Interpolated, true, StartSolve, A);
}

}  // namespace

void MNA_PROCESS(int32 ss) {
  if (g_mna.IdealBrCount(ss) == 0) return;
  RtArray<f64> T;
  RtArray<blogical> F;
  SSV_TRIANG(ss, T);
  SSV_FILL(ss, F);
  const int32 B = g_nodes.BusCount(ss);
  const int32 M = g_mna.MnaOrder(ss);
  if (M > T.extent(1) || M > T.extent(2))
    bad_row("MNA_PROCESS", g_mna.IdealBrFirst(ss), ss,
            "needs equations of order " + std::to_string(M) + " in a matrix of order " + std::to_string(T.extent(1)));

  const auto A = column_major(T);
  const auto P = column_major(F);
  constexpr blogical kOn = static_cast<blogical>(-1);
  constexpr blogical kOff = 0;

  // 1. Border: rows and columns B + 1 .. M.
  for (int32 j = 1; j <= M; ++j)
    for (int32 i = B + 1; i <= M; ++i) {
      // The entries below are accumulated with +=, so the border must be zero first or values of
      // an earlier call would add up. The node block 1..B is left as it stands.
      A(i, j) = 0.0;
      P(i, j) = kOff;
    }
  for (int32 j = B + 1; j <= M; ++j)
    for (int32 i = 1; i <= M; ++i) {
      A(i, j) = 0.0;
      P(i, j) = kOff;
    }

  // 2. Ideal flags of every row in use.
  const int32 nmana = g_mnactl.NMANA;
  // This covers the rows of all subsystems, so afterwards only rows of this subsystem can carry
  // the flag.
  for (int32 r = 1; r <= nmana; ++r) g_mna.IdealBrTable(r).IdealFlag = 0;

  // 3. Entries of each row.
  const int32 first = g_mna.IdealBrFirst(ss), last = g_mna.IdealBrLast(ss);
  for (int32 r = first; r <= last; ++r) {
    IdealBrRow& row = g_mna.IdealBrTable(r);
    // Equation and unknown of the row share this index. With B = 10 and first = 4, row 6 gets m =
    // 13.
    const int32 m = B + r - first + 1;
    const int32 n1 = row.node(1), n2 = row.node(2), n3 = row.node(3), n4 = row.node(4);
    // Node 0 is ground and valid; it has no row or column, so the helpers below skip it.
    for (int32 n : {n1, n2, n3, n4})
      if (n < 0 || n > B) bad_row("MNA_PROCESS", r, ss, "names node " + std::to_string(n) + ", which it lacks");
    // The pattern is marked on both sides even where a kind writes a value on only one of them.
    auto link = [&](int32 n) {
      if (n == 0) return;
      P(n, m) = kOn;
      P(m, n) = kOn;
    };
    // Adding lets the terms cancel when both ends of a branch are the same node.
    auto col = [&](int32 n, f64 v) {
      if (n != 0) A(n, m) += v;
    };
    auto rw = [&](int32 n, f64 v) {
      if (n != 0) A(m, n) += v;
    };
    const f64 p1 = row.Param1, p2 = row.Param2;
    switch (row.Kind) {
      case 0:
      case 5:
        col(n1, 1.0), rw(n1, 1.0), col(n2, -1.0), rw(n2, -1.0);
        link(n1), link(n2);
        // With practically no resistance the diagonal stays zero, and the row becomes a candidate
        // for the parallel search.
        if (std::fabs(p1) > 1e-20)
          A(m, m) += -p1;
        else
          row.IdealFlag = 1;
        break;
      case 1:
        // Voltage-controlled voltage: V(n3) - V(n4) = p1 * (V(n1) - V(n2)) + p2 * I.
        rw(n1, -p1), rw(n2, p1);
        col(n3, 1.0), rw(n3, 1.0), col(n4, -1.0), rw(n4, -1.0);
        link(n1), link(n2), link(n3), link(n4);
        A(m, m) += -p2;
        break;
      case 2:
        // Voltage-controlled current: I = p1 * (V(n1) - V(n2)), entering n3 and leaving n4.
        rw(n1, p1), rw(n2, -p1), col(n3, -1.0), col(n4, 1.0);
        link(n1), link(n2), link(n3), link(n4);
        A(m, m) += -1.0;
        break;
      case 3:
        col(n1, 1.0), rw(n1, 1.0), col(n2, -1.0), rw(n2, -1.0);
        col(n3, -p1), col(n4, p1);
        link(n1), link(n2), link(n3), link(n4);
        break;
      case 4:
        // Ideal transformer with ratio p1: V(n3) - V(n4) = p1 * (V(n1) - V(n2)) + p1 * p1 * p2 *
        // I. With p1 = 2 and p2 = 0.1 the last term is 0.4 * I.
        col(n1, -p1), rw(n1, -p1), col(n2, p1), rw(n2, p1);
        col(n3, 1.0), rw(n3, 1.0), col(n4, -1.0), rw(n4, -1.0);
        link(n1), link(n2), link(n3), link(n4);
        A(m, m) += -p1 * p1 * p2;
        break;
      case 9: {
        const int32 sb = row.SwBranch;
        check_branch("MNA_PROCESS", r, ss, sb);
        // Marked whether the switch is closed or open, so the pattern does not depend on its
        // state.
        link(n1), link(n2);
        if (is_true(g_branch.IDEALBR(sb, ss))) {
          col(n1, 1.0), rw(n1, 1.0), col(n2, -1.0), rw(n2, -1.0);
          if (g_branch.GEQ(sb, ss) < 1e-20) row.IdealFlag = 1;
        } else {
          // Open switch: the row reduces to I = 0, and the unit diagonal keeps it from being
          // empty.
          A(m, m) = 1.0;
        }
        break;
      }
      default:
        continue;  // no equation: left to the singularity handling
    }
    // Marked even when the diagonal value is zero, as for kind 3.
    P(m, m) = kOn;
  }

  // 4. Candidates of the parallel search: zero-resistance rows of kind 0 or 5.
  ParallelWork& w = g_work;
  w.reserve(static_cast<std::size_t>(last - first + 1));
  int32 n = 0;
  for (int32 r = first; r <= last; ++r) {
    const IdealBrRow& row = g_mna.IdealBrTable(r);
    // Kind 9 rows may carry the flag too, but the kind test keeps them out of the search.
    if (row.IdealFlag != 1 || (row.Kind != 0 && row.Kind != 5)) continue;
    ++n;
    w.row[n] = r;
    w.from[n] = row.node(1);
    w.to[n] = row.node(2);
  }
  if (n == 0) return;

  // 5. The search, and 6. every loop-closing branch cut out of the equations.
  parallel_search(ss, n);
  // Zero-resistance branches around a loop give linearly dependent rows, which would make the
  // matrix singular. Clearing the column takes the current out of the node equations, and the unit
  // diagonal keeps the row independent.
  for (int32 c = 1; c <= n; ++c) {
    if (w.status[c] != -1) continue;
    const int32 m = B + w.row[c] - first + 1;
    for (int32 j = 1; j <= M; ++j) {
      A(m, j) = 0.0;
      P(m, j) = kOff;
    }
    for (int32 i = 1; i <= M; ++i) {
      A(i, m) = 0.0;
      P(i, m) = kOff;
    }
    A(m, m) = 1.0;
    P(m, m) = kOn;
  }
}

void MNA_PARALL(RtArray<int32>& status, int32 ss, const RtArray<int32>& nodes, int32 count) {
  const int32 nmana = g_mnactl.NMANA;
  if (count > nmana) count = nmana;
  ParallelWork& w = g_work;
  w.reserve(static_cast<std::size_t>(count < 0 ? 0 : count));
  for (int32 c = 1; c <= count; ++c) {
    // The to-nodes start after nmana entries, not after count: with nmana = 20, candidate 3 uses
    // nodes(3) and nodes(23).
    w.from[c] = nodes(c);
    w.to[c] = nodes(nmana + c);
  }
  parallel_search(ss, count);
  for (int32 c = 1; c <= count; ++c) status(c) = w.status[c];
}

void MNA_RHS(int32 ss, f64 ReachedFraction, bool Interpolated, bool InstantSolve, bool StartSolve) {
  const int32 NN = g_nodes.BusCount(ss);
  f64* rhs = g_mna.MnaRhs.data() - 1;
  const f64* w = g_taps.RhsWork.data() - 1;
  const int32 dim = g_mna.MnaRhs.extent(1);
  // Extra rows of the kinds not handled below rely on this zero.
  for (int32 k = 1; k <= dim; ++k) rhs[k] = 0.0;
  for (int32 n = 1; n <= NN; ++n) rhs[n] = w[n];
  if (g_mna.IdealBrCount(ss) <= 0) return;
  const int32 first = g_mna.IdealBrFirst(ss), last = g_mna.IdealBrLast(ss);
  for (int32 r = first; r <= last; ++r) {
    const IdealBrRow& row = g_mna.IdealBrTable(r);
    const int32 k = r - first + 1;
    if (row.Kind == 0) {
      rhs[NN + k] = row.Value;
    } else if (row.Kind == 5) {
      const int32 b = row.SrcBranch;
      check_branch("MNA_RHS", r, ss, b);
      // Without a source the right side stays 0, which makes the branch a plain short circuit.
      // With E = 100 it becomes -100, from V(IEF) - V(IET) + E = 0.
      if (is_true(g_branch.SOURCE(b, ss)))
        rhs[NN + k] = 0.0 - source_voltage(b, ss, ReachedFraction, Interpolated, InstantSolve, StartSolve);
    }
  }
}

void MNA_STORE(int32 ss) {
  const int32 NN = g_nodes.BusCount(ss);
  const f64* sol = g_mna.MnaSol.data() - 1;
  if (is_true(g_nodes.IdealSubsystem(ss))) {
    const int32 first = g_mna.IdealBrFirst(ss);
    const int32 count = g_mna.IdealBrCount(ss);
    // The solution holds the node voltages first, then one current per row. IDLBR_CURR and
    // IDLBR_LOOKUP read these stored currents, so they depend on this step having run.
    for (int32 k = 1; k <= count; ++k) g_mna.IdealBrTable(first + k - 1).Current = sol[NN + k];
  }
  f64* v = g_solvec.SolVoltage.data() - 1;
  for (int32 n = 1; n <= NN; ++n) v[n] = sol[n];
}

void IDLBR_CURR(int32 ss) {
  if (g_mna.IdealBrCount(ss) == 0) return;
  const int32 first = g_mna.IdealBrFirst(ss), last = g_mna.IdealBrLast(ss);
  for (int32 r = first; r <= last; ++r) {
    const IdealBrRow& row = g_mna.IdealBrTable(r);
    if (row.Kind != 5 || row.StoreCurrent != 1) continue;
    check_branch("IDLBR_CURR", r, ss, row.SrcBranch);
    g_branch.CBR(row.SrcBranch, ss) = row.Current;
  }
}

f64 IDLBR_LOOKUP(int32 node, int32 ss) {
  // The sign is that of current entering the node, the opposite of the column entries in
  // MNA_PROCESS: kind 1 has +1 at n3 there and gives -I here. Kinds 0, 5 and 9 add nothing.
  f64 result = 0.0;
  if (g_mna.IdealBrCount(ss) == 0) return result;
  const int32 first = g_mna.IdealBrFirst(ss), last = g_mna.IdealBrLast(ss);
  for (int32 r = first; r <= last; ++r) {
    const IdealBrRow& row = g_mna.IdealBrTable(r);
    const f64 I = row.Current, p1 = row.Param1;
    const int32 n1 = row.node(1), n2 = row.node(2), n3 = row.node(3), n4 = row.node(4);
    switch (row.Kind) {
      case 1:
        if (node == n4) result = I;
        else if (node == n3) result = -I;
        break;
      case 2:
        if (node == n4) result = -I;
        else if (node == n3) result = I;
        break;
      case 3:
        if (node == n4) result = -I * p1;
        else if (node == n3) result = I * p1;
        else if (node == n1) result = -I;
        else if (node == n2) result = I;
        break;
      case 4:
        if (node == n4) result = I;
        else if (node == n3) result = -I;
        else if (node == n1) result = I * p1;
        else if (node == n2) result = -I * p1;
        break;
      default:
        break;
    }
  }
  return result;
}

}  // namespace korva
