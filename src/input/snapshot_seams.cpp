// Default forms of the services the snapshot needs from subsystems that are
// not built yet.
#include "input/snapshot_seams.hpp"

#include <algorithm>

#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/seams.hpp"
#include "network/net_arrays.hpp"
#include "network/net_state.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva::snapseam {

namespace {
int32 g_ideal_rows = 0;
}

int32 num_subsystems() { return g_map.NumSubsystems; }
void set_num_subsystems(int32 n) { g_map.NumSubsystems = n; }

int32 num_transformers() { return g_map.NumTransformers; }
void set_num_transformers(int32 n) { g_map.NumTransformers = n; }

int32 harm_count() { return g_netctl.HarmCount; }
void set_harm_count(int32 n) { g_netctl.HarmCount = n; }

int32& ideal_row_count() { return g_ideal_rows; }

void MNA_ALLOC_SNP() {
  if (g_run.RunIndex != 1) return;
  const int32 nsub = g_dims.ND[2];
  int32 order = g_dims.ND[1];
  int32 length = g_dims.ND[19];
  const RtArray<int32>* orders = &g_ssmat.SubsysDim;
  if (g_params.USE_MANA) {
    order = 1;
    for (int32 ss = 1; ss <= nsub; ++ss) order = std::max(order, g_mna.MnaOrder(ss));
    length = static_cast<int32>((static_cast<long long>(order) * (order - 1)) / 2 + 1);
    orders = &g_mna.MnaOrder;
  }
  // The elimination lists first: they set the order of the triangular
  // matrices (MnaDim) that ALLOC_TRIANG reads.
  SPARS_ALLOC(nsub, order, length);
  int32 status = 0;
  ALLOC_TRIANG(nsub, *orders, status);
}

}  // namespace korva::snapseam
