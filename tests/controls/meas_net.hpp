// A small network state for the measurement-block tests: one subsystem of
// six nodes and six branches (branch b from node b to ground), with node
// voltages and branch currents set by the test.
#pragma once

#include <cmath>

#include "network/net_arrays.hpp"
#include "storage/storage.hpp"

namespace korva::test {

inline constexpr int32 kSS = 1;

inline void meas_net(int32 nodes = 6, int32 branches = 6) {
  g_nodes.NodeVoltage.allocate_cleared(nodes, 1);
  g_nodes.BusCount.allocate_cleared(1);
  g_solve.BranchCount.allocate_cleared(1);
  g_branch.IEF.allocate_cleared(branches, 1);
  g_branch.IET.allocate_cleared(branches, 1);
  g_branch.CBR.allocate_cleared(branches, 1);
  g_map.NumSubsystems = 1;
  g_nodes.BusCount(1) = nodes;
  g_solve.BranchCount(1) = branches;
  for (int32 b = 1; b <= branches; ++b) {
    g_branch.IEF(b, 1) = (b - 1) % nodes + 1;
    g_branch.IET(b, 1) = 0;
  }
}

inline void set_v(int32 n, f64 v) { g_nodes.NodeVoltage(n, kSS) = v; }
inline void set_i(int32 b, f64 i) { g_branch.CBR(b, kSS) = i; }

// A balanced set V cos(a), V cos(a - 120 deg), V cos(a + 120 deg) on nodes
// n0..n0+2 (and the currents I cos(a - phi) ... on branches b0..b0+2).
inline void balanced_v(int32 n0, f64 V, f64 a) {
  for (int32 k = 0; k < 3; ++k) set_v(n0 + k, V * std::cos(a - k * 2.0943951023931953));
}
inline void balanced_i(int32 b0, f64 I, f64 a) {
  for (int32 k = 0; k < 3; ++k) set_i(b0 + k, I * std::cos(a - k * 2.0943951023931953));
}

}  // namespace korva::test
