// Currents of the ideal branches of a subsystem from Kirchhoff's current law:
// a node where exactly one unresolved ideal branch ends gives that branch's
// current as the sum of every other current at the node; the branches are
// peeled off like the leaves of a tree. One relaxation of the rule is allowed
// for a group of ideal branches that closes a loop.
#include <string>
#include <vector>

#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"

namespace korva {

namespace {

std::vector<int32> g_idl_list;  // IdlCurList (one-based; grown, never shrunk)
GmView g_idl_gm;                // view of the subsystem's GM

inline f64 sol_v(int32 n) { return n != 0 ? g_solvec.SolVoltage(n) : 0.0; }

f64 node_sum(int32 ss, int32 p, int32 m, int32 n) {
  const int32 NN = g_nodes.BusCount(ss);
  const GmView& gm = g_idl_gm;
  f64 S = g_nodes.RhsCurrent(p) - (g_nodes.NortonG(p, ss) + gm.at(p, p)) * g_solvec.SolVoltage(p);
  if (NN >= 1) {
    const int32 lim = p - 1 < NN ? p - 1 : NN;
    for (int32 k = 1; k <= lim; ++k) S += gm.at(p, k) * g_solvec.SolVoltage(k);
    for (int32 k = p + 1; k <= NN; ++k) S += gm.at(p, k) * g_solvec.SolVoltage(k);
  }
  const int32 nsw = g_branch.SwitchCount(ss);
  for (int32 i = 1; i <= nsw; ++i) {
    const int32 s = g_branch.SwitchList(i, ss);
    if (is_true(g_branch.IDEALBR(s, ss))) continue;
    const int32 a = g_branch.IEF(s, ss);
    const int32 b = g_branch.IET(s, ss);
    if (a == p)
      S -= g_branch.GEQ(s, ss) * (sol_v(a) - sol_v(b));
    else if (b == p)
      S -= g_branch.GEQ(s, ss) * (sol_v(b) - sol_v(a));
  }
  if (g_mna.IdealBrCount(ss) > 0) S += IDLBR_LOOKUP(p, ss);
  for (int32 q = m + 1; q <= n; ++q) {
    const int32 j = g_idl_list[q];
    if (g_branch.IEF(j, ss) == p)
      S -= g_solvec.SolBranchCur(j);
    else if (g_branch.IET(j, ss) == p)
      S += g_solvec.SolBranchCur(j);
  }
  return S;
}

bool is_leaf(int32 ss, int32 node, int32 m, int32 limit) {
  int32 count = 0;
  for (int32 q = 1; q <= m; ++q) {
    const int32 j = g_idl_list[q];
    if (g_branch.IEF(j, ss) == node || g_branch.IET(j, ss) == node) ++count;
  }
  return count <= limit;
}

[[noreturn]] void loop_failure(int32 ss, int32 br) {
  COMP_MESSAGE(0, 0, 2, 3, "More than 1 loops entirely ");
  COMP_MESSAGE(0, 0, 2, 0, "consisting of ideal branches. ");
  COMP_MESSAGE(0, 0, 2, -1, "Check branch " + std::to_string(br) + " in subsystem " + std::to_string(ss) + ".");
  ABNORMAL_END("IDLCUR", 0);
}

}  // namespace

void IDLCUR(int32 ss, f64 F, int32 br_req, f64& current, bool /*flag*/, bool InstantSolve) {
  if (!is_true(g_nodes.IdealSubsystem(ss))) return;
  SSV_GM(ss, g_idl_gm);
  const int32 NB = g_solve.BranchCount(ss);
  if (NB < 1) return;
  if (static_cast<int32>(g_idl_list.size()) < NB + 1) g_idl_list.resize(NB + 1);
  int32 n = 0;
  for (int32 br = 1; br <= NB; ++br) {
    if (!is_true(g_branch.IDEALBR(br, ss))) continue;
    g_idl_list[++n] = br;
    g_solvec.SolBranchCur(br) = 0.0;
  }
  if (n == 0) return;

  int32 m = n;
  int32 limit = 1;
  int32 relaxations = 0;
  int32 failures = 0;
  int32 last = n;
  while (m >= 1) {
    const int32 br = g_idl_list[m];
    const int32 a = g_branch.IEF(br, ss);
    const int32 b = g_branch.IET(br, ss);
    if (a == 0 && b == 0) {
      // Both ends at ground: no node of the subsystem to sum at, and
      // nothing flows through it.
      g_solvec.SolBranchCur(br) = 0.0;
      limit = 1;
      --m;
      continue;
    }
    int32 node = a != 0 ? a : b;
    f64 sign = a != 0 ? 1.0 : -1.0;
    bool leaf = is_leaf(ss, node, m, limit);
    if (a != 0 && !leaf && b != 0) {
      node = b;
      sign = -1.0;
      leaf = is_leaf(ss, node, m, limit);
    }
    if (leaf) {
      g_solvec.SolBranchCur(br) = sign * node_sum(ss, node, m, n);
      limit = 1;
      --m;
      continue;
    }
    for (int32 q = m; q >= 2; --q) g_idl_list[q] = g_idl_list[q - 1];
    g_idl_list[1] = br;
    if (m == last) {
      ++failures;
      if (failures >= m) {
        ++relaxations;
        ++limit;
        if (relaxations > 1) loop_failure(ss, br);
        failures = 0;
      }
    } else {
      last = m;
      failures = 0;
    }
  }
  if (relaxations == 1 && last >= 3) {
    COMP_MESSAGE(0, 0, 2, 1, "Ideal loop processing is incomplete");
    ABNORMAL_END("IDLCUR", 0);
  }
  if (br_req > 0) {
    current = g_solvec.SolBranchCur(br_req);
    return;
  }
  for (int32 q = 1; q <= n; ++q) {
    const int32 b = g_idl_list[q];
    g_branch.CBR(b, ss) = g_branch.CBR(b, ss) + (g_solvec.SolBranchCur(b) - g_branch.CBR(b, ss)) * F;
    if (!is_true(g_branch.DEFRDBR(b, ss)) && !InstantSolve)
      g_branch.CCBR(b, ss) = g_branch.CCBRD(b, ss) + (g_branch.CCBR(b, ss) - g_branch.CCBRD(b, ss)) * F;
  }
}

}  // namespace korva
