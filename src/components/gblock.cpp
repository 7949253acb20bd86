#include "components/gblock.hpp"

#include <vector>

#include "network/net_arrays.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

// Local nodes mapped to ground (node 0): at time zero the conductance between
// such a node q and a listed node b becomes part of b's conductance to ground
// and is added once to GM(b, b) (B(q, c) with nodes(c) = b); after time zero
// the nodal diagonal P(c, c) already holds it, so the ground rows and columns
// add nothing. MXINV is lowered only to the smallest non-ground node.
void add_block(int32 npacked, int32 n, int32 ss, const int32* nodes, const f64* P, bool update) {
  if (n < 0 || (n * (n + 1)) / 2 != npacked) {
    COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, "dimension mismatch");
    ABNORMAL_END("KORVA_ADD_GM", 0);
  }
  if (n == 0) return;
  GmView gm;
  SpView sp;
  SSV_GM(ss, gm);
  SSV_SPARS(ss, sp);
  const f64 w = g_run.ReadDataPass ? 1.0 : 0.0;
  std::vector<f64> B(static_cast<std::size_t>(n) * n, 0.0), s(static_cast<std::size_t>(n), 0.0);
  auto b = [&](int32 i, int32 j) -> f64& { return B[static_cast<std::size_t>(i - 1) * n + (j - 1)]; };
  auto pk = [&](int32 i, int32 j) { return P[i * (i - 1) / 2 + j - 1]; };
  for (int32 i = 1; i <= n; ++i)
    for (int32 j = 1; j < i; ++j) {
      b(i, j) = b(j, i) = -pk(i, j);
      s[i - 1] += pk(i, j);
      s[j - 1] += pk(i, j);
    }
  for (int32 i = 1; i <= n; ++i) b(i, i) = pk(i, i) + w * s[i - 1];
  if (update && !g_run.ReadDataPass) {
    int32 lo = 0;
    for (int32 k = 0; k < n; ++k)
      if (nodes[k] > 0 && (lo == 0 || nodes[k] < lo)) lo = nodes[k];
    if (lo > 0 && lo < g_nodes.MXINV(ss)) g_nodes.MXINV(ss) = lo;
  }
  for (int32 r = 1; r <= n; ++r) {
    const int32 a = nodes[r - 1];
    if (a <= 0) continue;
    for (int32 c = 1; c <= n; ++c) {
      const int32 bn = nodes[c - 1];
      if (bn <= 0) continue;
      gm(a, bn) += b(r, c);
      sp.set(a, bn);
    }
  }
  if (g_run.ReadDataPass)
    for (int32 q = 1; q <= n; ++q) {
      if (nodes[q - 1] > 0) continue;
      for (int32 c = 1; c <= n; ++c) {
        const int32 bn = nodes[c - 1];
        if (bn > 0) gm(bn, bn) += b(q, c);
      }
    }
}

}  // namespace

void KORVA_ADD_GM(int32 npacked, int32 n, int32 ss, const int32* nodes, const f64* P) {
  if (!g_run.ReadDataPass) return;
  add_block(npacked, n, ss, nodes, P, false);
}

void KORVA_UPD_GM(int32 npacked, int32 n, int32 ss, const int32* nodes, const f64* P) {
  add_block(npacked, n, ss, nodes, P, true);
}

}  // namespace korva
