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
void set_num_subsystems(int32 n) {
  g_map.NumSubsystems = n;
  g_netctl.NumSubsystems = n;
}

int32 num_transformers() { return std::max(g_map.NumTransformers, g_netctl.NumTransformers); }
void set_num_transformers(int32 n) {
  g_map.NumTransformers = n;
  g_netctl.NumTransformers = n;
}

int32 harm_count() { return g_netctl.HarmCount; }
void set_harm_count(int32 n) {
  g_netctl.HarmCount = n;
  g_map.HarmCount = n;
}

int32& ideal_row_count() { return g_ideal_rows; }

// The SUBSYSDIM: block: its key line, then m and m dimensions in one group.
void READSSDIM() {
  DataFileState& d = g_datafile;
  auto stop = [](const char* text) {
    textio::FreeLine().text(text).write();
    seam::ABNORMAL_END("READSSDIM", 2);
  };
  RDCMNT();
  if (!key_is(d.DataSectionKey, "SUBSYSDIM:")) stop("Unexpected end of subsystem mapping");
  textio::ListReader r(d.DataUnit);
  int32 m = 0;
  textio::IoResult res = r.read(m);
  if (res == textio::IoResult::Ok && (m < 0 || m > g_dims.ND[2])) {
    textio::FreeLine().text("Invalid number of subsystems specified: ").integer(m).write();
    seam::ABNORMAL_END("READSSDIM", 2);
  }
  bool bad = false;
  for (int32 k = 1; k <= m && res == textio::IoResult::Ok; ++k) {
    int32 v = 0;
    res = r.read(v);
    if (res != textio::IoResult::Ok) break;
    if (v < 0 || v > g_dims.ND[1]) {
      textio::FreeLine().text("Subsystem dimension size is out of range: ").integer(v).write();
      bad = true;
    }
    g_ssmat.SubsysDim(k) = v;
  }
  if (res == textio::IoResult::Ok) res = r.finish();
  if (res == textio::IoResult::End) stop("Unexpected End_Of_File");
  if (res == textio::IoResult::Error) stop("Error reading SUBSYSDIM information in map file");
  if (bad) stop("Errors occurred in SUBSYSDIM section of map file");
  for (int32 k = 1; k <= g_dims.ND[2]; ++k) g_nodes.BusCount(k) = g_ssmat.SubsysDim(k);
  RDCMNT();
}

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
