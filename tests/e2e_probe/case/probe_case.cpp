// The network probe case: a case with no model code of its own. Its output
// code writes, in order, every node voltage of every subsystem and then every
// branch current of every subsystem into the output channels, so that any
// network given wholly by a map file and its page files (R, L, C and E
// branches) runs and its solution lands in the ".out" files.
//
// Channel order: for subsystem 1, 2, ...: node 1 .. BusCount(ss); then for
// subsystem 1, 2, ...: branch 1 .. BranchCount(ss) (current from IEF to IET).
// Channels beyond the room of PGB are dropped; channels left over stay zero.
//
// Like every case, it keeps the module-call footprint: its dynamics and output
// entries stand for the modules that own the whole node map, the subsystem
// list and the transfer table, so each advances NNODE, NSUBS and NTXFR by the
// map's NNODES, SUBSYSPAGE and NPAGES. Those are the values that a snapshot
// start restores and the storage-pointer check compares with at the end of
// every step.
#include <algorithm>
#include <cstring>

#include "network/net_arrays.hpp"
#include "storage/pointers.hpp"
#include "run/start.hpp"
#include "run/station.hpp"
#include "storage/dimensions.hpp"

namespace {

using namespace korva;

void advance_footprint() {
  g_ptrs.NNODE += g_dims.NDUSED[21];
  g_ptrs.NSUBS += g_dims.NDUSED[7];
  g_ptrs.NTXFR += g_dims.NDUSED[22];
}

void probe_dsdyn() { advance_footprint(); }

// to[1..n] := from[1..n]: one block copy a column.
void put_channels(f64* to, const f64* from, int32 n) {
  std::memcpy(to + 1, from + 1, static_cast<std::size_t>(n) * sizeof(f64));
}

void probe_dsout() {
  advance_footprint();
  RtArray<f64>& pgb = g_nodes.PGB;
  if (!pgb.allocated()) return;
  const int32 room = static_cast<int32>(pgb.size());
  f64* out = pgb.data() - 1;  // out[k] is channel k
  int32 k = 0;
  for (int32 ss = 1; ss <= g_map.NumSubsystems; ++ss) {
    const int32 n = std::min(g_nodes.BusCount(ss), room - k);
    if (n <= 0) continue;
    put_channels(out + k, &g_nodes.NodeVoltage(1, ss) - 1, n);
    k += n;
  }
  for (int32 ss = 1; ss <= g_map.NumSubsystems; ++ss) {
    const int32 n = std::min(g_solve.BranchCount(ss), room - k);
    if (n <= 0) continue;
    put_channels(out + k, &g_branch.CBR(1, ss) - 1, n);
    k += n;
  }
}

void probe_nothing() {}

}  // namespace

int main(int argc, char** argv) {
  return korva_start(argc, argv, StationEntries{probe_dsdyn, probe_dsout, probe_nothing, probe_nothing});
}
