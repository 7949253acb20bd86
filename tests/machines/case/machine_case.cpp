// The machine test case: module code with a three-phase source on branches
// 1-3 of subsystem 1 (nodes 1-3) and one data-file induction machine at
// nodes 1-3 (star point at ground, no rotor terminals). The module data file
// machine.dta holds the branches and, in its "DATADSD:" section, the source
// data (peak phase voltage in kV, frequency in Hz) followed by the machine's
// six records.
//
// The case storage STOF (from the map file) selects the machine's mode
// (STOF(1)), load torque (STOF(2)), further rotor circuits N (STOF(3)) and
// speed input (STOF(4)).
//
// Output channels: 1 the speed (per unit), 2 the electrical torque (per
// unit), 3 the current of source branch 1 (kA).
#include "components/voltage_sources.hpp"
#include "input/data_files.hpp"
#include "machines/inducmc.hpp"
#include "network/net_arrays.hpp"
#include "run/abort_report.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "run/station.hpp"
#include "storage/dimensions.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;

constexpr int32 kStofSlots = 4;
constexpr f64 kTwoPi = 6.283185307179586;

// The machine's STOR record: found at the same NEXC in every step.
int32 g_machine_nexc = 0;
// Source data, read in the first step of a run from the data files; kept in
// the case storage STOR so that a snapshot run has them too.
constexpr int32 kSourceSlots = 2;

// The page's share of the node map, subsystem table and transfer table,
// taken by every entry of the module.
void advance_footprint() {
  g_ptrs.NNODE += g_dims.NDUSED[21];
  g_ptrs.NSUBS += g_dims.NDUSED[7];
  g_ptrs.NTXFR += g_dims.NDUSED[22];
}

f64 stof(int32 k) { return g_case.STOF(g_ptrs.NSTOF + k); }

[[noreturn]] void data_error(const char* text) {
  textio::FreeLine().text(text).write();
  ABNORMAL_END("MACHINE", 1);
}

void read_source(f64* v) {
  RDCMNT();
  if (!g_datafile.DataLinePending) data_error("Machine: missing source data in section DATADSD:");
  textio::ListReader r(g_datafile.DataUnit);
  for (int32 k = 0; k < 2; ++k)
    if (r.read(v[k]) != textio::IoResult::Ok) data_error("Machine: bad source data");
  r.finish();
}

void case_dynamics() {
  advance_footprint();
  const bool first = g_run.ReadDataPass;
  const int32 src = g_ptrs.NEXC;
  g_ptrs.NEXC += kSourceSlots;
  if (first) {
    set_key(g_datafile.DataFileName, "machine.dta");
    OPENFILE();
    set_key(g_datafile.DataSectionKey, "DATADSD:");
    GOTOSECTION();
    f64 v[2];
    read_source(v);
    g_nodes.STOR(src + 1) = v[0];
    g_nodes.STOR(src + 2) = v[1];
  }
  ESYS1(1, 1, 2, 3, g_nodes.STOR(src + 1), kTwoPi * g_nodes.STOR(src + 2), 0.0);
  g_machine_nexc = g_ptrs.NEXC;
  INDUCMC(1, 1, 2, 3, 0, 0, 0, 0, stof(4), static_cast<int32>(stof(1)), stof(2), static_cast<int32>(stof(3)));
  if (first) CLOSEFILE();
  g_ptrs.NSTOF += kStofSlots;
}

void case_output() {
  advance_footprint();
  RtArray<f64>& pgb = g_nodes.PGB;
  const int32 e = g_machine_nexc;
  pgb(1) = g_nodes.STOR(e + 137);
  pgb(2) = g_nodes.STOR(e + 81);
  pgb(3) = g_branch.CBR(1, 1);
}

void nothing() {}

}  // namespace

int main(int argc, char** argv) {
  return korva_start(argc, argv, StationEntries{case_dynamics, case_output, nothing, nothing});
}
