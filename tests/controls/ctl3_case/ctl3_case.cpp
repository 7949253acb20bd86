// The third control case: a module whose dynamics code reads its data
// section and chains the file-driven and transfer-function blocks that the
// plant's modules call every step. Its network is one resistive source and
// a load (the blocks do not read it).
//
// Dynamics code, every step (in the first step of a run from data files the
// module opens its page file ctl3_ss1.dta at its "DATADSD:" section, and the
// two X-Y transfer functions read their points from it):
//   FILEREAD     two signals streamed from ../ctl3_signal.txt at 2048 Hz,
//                looping at the end of the data
//   TFUNC_BLOCK  the plant's fourth-order filter of signal 1 (input mode 1)
//   FILTER_BLOCK a first-order 100 Hz Butterworth low-pass of signal 2
//   XYTABLE      signal 1 through the table file ../ctl3_table.txt
//   XYFUNC       a profile over TIME given inline in the section
//   XYFUNC       signal 2 through the points file the section includes
// The output code writes the channels: 1, 2 the signals; 3 the filter of
// order 4; 4 the low-pass; 5 the table; 6 the profile; 7 the characteristic;
// 8 the data-file unit level DataUnit. In the last step of a run it prints
// the level, so that a multiple run shows it after every run.
#include <string>

#include "controls/file_blocks.hpp"
#include "controls/transfer_function.hpp"
#include "input/data_files.hpp"
#include "run/component_messages.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "run/station.hpp"
#include "storage/dimensions.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;

constexpr f64 kNum[11] = {25190000.0, 269.7, 0.08435, 7.428e-07, 3.042e-11};
constexpr f64 kDen[11] = {25190000.0, 4524.0, 0.4916, 3.124e-05, 1e-09};
constexpr f64 kZeroState[10] = {};

// The step's values, from the dynamics code to the output code.
struct Values {
  f64 sig[2], tfunc, filter, table[10], profile, gain;
};
Values g_values;

void advance_module_pointers() {
  g_ptrs.NNODE += g_dims.NDUSED[21];
  g_ptrs.NSUBS += g_dims.NDUSED[7];
  g_ptrs.NTXFR += g_dims.NDUSED[22];
}

void ctl3_dsdyn() {
  advance_module_pointers();
  Values& v = g_values;
  if (g_run.ReadDataPass) {
    set_key(g_datafile.DataFileName, "ctl3_ss1.dta");
    OPENFILE();
    set_key(g_datafile.DataSectionKey, "DATADSD:");
    GOTOSECTION();
  }
  SET_COMP_ID(1, 1);
  FILEREAD("ctl3_signal.txt", 0, 2, 1, 1, 2048.0, v.sig);
  SET_COMP_ID(1, 2);
  TFUNC_BLOCK(4, kNum, kDen, kZeroState, 1, 1.0, v.sig[0], v.tfunc);
  SET_COMP_ID(1, 3);
  FILTER_BLOCK(1, 100.0, 0.0, 0.0, 1, 1, 0, v.sig[1], v.filter);
  SET_COMP_ID(1, 4);
  XYTABLE("ctl3_table.txt", 0, 1, 0, v.sig[0], v.table);
  SET_COMP_ID(1, 5);
  v.profile = XYFUNC(1, g_run.TIME, 0, 0.0, 0.0, 1.0, 1.0, 0);
  SET_COMP_ID(1, 6);
  v.gain = XYFUNC(0, v.sig[1], 0, 0.0, 0.0, 1.0, 1.0, 0);
  if (g_run.ReadDataPass) CLOSEFILE();
}

void ctl3_dsout() {
  advance_module_pointers();
  const Values& v = g_values;
  RtArray<f64>& pgb = g_nodes.PGB;
  const f64 ch[8] = {v.sig[0], v.sig[1], v.tfunc, v.filter, v.table[0], v.profile, v.gain,
                     static_cast<f64>(g_datafile.DataUnit)};
  const int32 room = static_cast<int32>(pgb.size());
  for (int32 k = 0; k < 8 && k < room; ++k) pgb(k + 1) = ch[k];
  if (g_run.LastStep)
    textio::FreeLine().text("Control case III: DataUnit at the end of the run").integer(g_datafile.DataUnit).write();
}

void ctl3_nothing() {}

}  // namespace

int main(int argc, char** argv) {
  return korva_start(argc, argv, StationEntries{ctl3_dsdyn, ctl3_dsout, ctl3_nothing, ctl3_nothing});
}
