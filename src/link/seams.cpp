// Default definitions of the link's seams: own storage for the values and
// arrays, and the least sensible action for the routines, until their owners
// wire them.
#include "link/seams.hpp"

#include <array>
#include <cstdio>

#include "link/primitives.hpp"
#include "run/abort_report.hpp"
#include "run/catalogue.hpp"
#include "run/component_messages.hpp"
#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "input/run_setup.hpp"
#include "input/snapshot_files.hpp"
#include "storage/case_arrays.hpp"
#include "storage/dimensions.hpp"
#include "storage/gui_arrays.hpp"
#include "storage/node_arrays.hpp"
#include "storage/solve_arrays.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {
// Storage for the few seams that have no counterpart in the run's global tables.
struct SeamDefaults {
  XplSettings Xpl;
  RtArray<f64> WindingCurrent;
  RtArray<int32> WindingFromNode, WindingToNode;
};
SeamDefaults& d() {
  // Built on first use, so a seam can be called even while other global objects are still being
  // set up.
  static SeamDefaults s;
  return s;
}
}  // namespace

void link_seam_stdout(const char* text) { textio::console_write(text); }
void link_seam_console_flush() { textio::console_flush(); }

// The accessors return references to the global state itself, so a write through one is seen at
// once by the rest of the program.
bool& seam_DisplayRefresh() { return g_run.DisplayRefresh; }
bool& seam_ManualSnapshotFlag() { return g_setup.ManualSnapshot; }
int32& seam_SNAP_IIISNP() { return g_run.SNAP_IIISNP; }
int32& seam_SnapChannelCount() { return g_run.SnapChannelCount; }
int32& seam_NumPgbNames() { return g_run.NumPgbNames; }

std::string& seam_StartMode() { return g_setup.StartMode; }
// The slot counts from 0, and at() throws std::out_of_range for a slot outside the table, negative
// ones included, since the cast makes them very large.
std::string& seam_FileNameTable(int slot) { return g_setup.FileNameTable.at(static_cast<std::size_t>(slot)); }
bool& seam_RelabelTime() { return g_run.SnapRelativeTime; }
// The same storage as seam_NumPgbNames: setting either one changes both.
int32& seam_NumChannels() { return g_run.NumPgbNames; }
bool& seam_ShowProgress() { return g_setup.ShowProgress; }
bool& seam_SnapshotEnabled() { return g_setup.SnapshotEnabled; }
f64& seam_SnapshotTime() { return g_setup.SnapshotTime; }
f64& seam_SnapshotInterval() { return g_setup.SnapshotInterval; }
bool& seam_IncrementalSnapshots() { return g_setup.IncrementalSnapshots; }
bool& seam_MultipleRun() { return g_run.MultiRunFlag; }
bool& seam_ExtendRuns() { return g_setup.ExtendRuns; }
int32& seam_ProjectRole() { return g_setup.ProjectRole; }
bool& seam_DisplaysOff() { return g_setup.DisplaysOff; }
int32& seam_RunInstance() { return g_setup.RunInstance; }
int32& seam_RunInstanceCount() { return g_setup.RunInstanceCount; }
// The default settings live in this module and last until the program ends.
XplSettings& seam_XplLinkState() { return d().Xpl; }

// The index is used as it stands, with no shift from 1 to 0, and an index outside the table
// throws; the same holds for NDUSED.
int32& seam_ND(int n) { return g_dims.ND.at(static_cast<std::size_t>(n)); }
int32& seam_NDUSED(int n) { return g_dims.NDUSED.at(static_cast<std::size_t>(n)); }
// The arrays come from several owners: TX from g_stor, node values from g_nodes, branch values
// from g_branch, most others from g_case.
RtArray<f64>& seam_CX() { return g_case.CX; }
RtArray<f64>& seam_TX() { return g_stor.TX; }
RtArray<logical>& seam_STOL() { return g_case.STOL; }
RtArray<int32>& seam_STOI() { return g_case.STOI; }
RtArray<f64>& seam_STOF() { return g_case.STOF; }
RtArray<std::complex<f64>>& seam_STOC() { return g_case.STOC; }
RtArray<f64>& seam_PGB() { return g_nodes.PGB; }
RtArray<f64>& seam_VAR() { return g_nodes.VAR; }
RtArray<f64>& seam_CON() { return g_nodes.CON; }
RtArray<f64>& seam_DSX() { return g_case.DSX; }
RtArray<f64>& seam_GlobalSubstVars() { return g_setup.GlobalSubstVars; }
RtArray<f64>& seam_NodeVoltage() { return g_nodes.NodeVoltage; }
RtArray<f64>& seam_CBR() { return g_branch.CBR; }
RtArray<int32>& seam_IEF() { return g_branch.IEF; }
RtArray<int32>& seam_IET() { return g_branch.IET; }
// The three winding arrays are default-constructed here and nothing in this module allocates them,
// so a caller must check or allocate them before use.
RtArray<int32>& seam_WindingFromNode() { return d().WindingFromNode; }
RtArray<int32>& seam_WindingToNode() { return d().WindingToNode; }
RtArray<f64>& seam_WindingCurrent() { return d().WindingCurrent; }
// False reports that no line current was found; the output argument is not written, so the caller
// must not read it then.
bool seam_line_current_out(int32, int32, int32, int32, f64&) { return false; }

// The meter counts and tables below all live in g_gui, which seam_ALLOC_GUIARR sets up.
int32& seam_NumMeters() { return g_gui.NumMeters; }
int32& seam_NumMeters3() { return g_gui.NumMeters3; }
int32& seam_MeterCount3() { return g_gui.MeterCount3; }
int32& seam_MeterCount4() { return g_gui.MeterCount4; }
int32& seam_MeterCount5() { return g_gui.MeterCount5; }
RtArray<f64>& seam_MeterValues() { return g_gui.MeterValues; }
RtArray<int32>& seam_MeterDef() { return g_gui.MeterDef; }
RtArray<int32>& seam_MeterInputs() { return g_gui.MeterInputs; }
RtArray<int32>& seam_Meter3Source() { return g_gui.Meter3Source; }
RtArray<int32>& seam_Meter3Inputs() { return g_gui.Meter3Inputs; }
RtArray<int32>& seam_Meter3PairsA() { return g_gui.Meter3PairsA; }
RtArray<int32>& seam_Meter3PairsB() { return g_gui.Meter3PairsB; }
RtArray<f64>& seam_Meter3Values() { return g_gui.Meter3Values; }

void seam_ALLOC_GUIARR(int32 meters, int32 meters3, int32 inputs3, int32 pairsA, int32 pairsB) {
  // Meant for one call per program: a second message 17 gets fresh tables.
  if (g_gui.MeterValues.allocated()) FREE_GUIARR();
  // The old tables are freed first, so references to their elements taken before this call are no
  // longer valid.
  ALLOC_GUIARR(meters, meters3, inputs3, pairsA, pairsB);
}

void seam_COMP_MESSAGE(int32 id1, int32 id2, int32 severity, int32 line_code, const std::string& text) {
  COMP_MESSAGE(id1, id2, severity, line_code, text);
}

void seam_ABNORMAL_END(const std::string& routine, int32 mode) { ABNORMAL_END(routine, mode); }

void seam_USER_END_RUN(int32 mode) { USER_END_RUN(mode); }

// Only stores the mode; no output is opened or closed by this call.
void seam_SET_OUTTYPE(int32 mode) { g_run.OutputType = mode; }

void seam_WRITESNP() { WRITESNP(); }

void seam_SNAP_OK(bool& ok, f64& time) {
  // The default answer is that no snapshot is due; both outputs are set, so the caller never sees
  // old values.
  ok = false;
  time = 0.0;
}

void seam_catalogue_message(int32 group, int32 number, const std::string& text) {
  // The text is passed as the message's single argument; the view refers to the caller's string,
  // which lives until the call returns.
  catalogue_message(group, number, {CatArg(std::string_view(text))});
}

bool seam_file_readable(const std::string& name) {
  // Tests by really opening the file, so one that exists but may not be read gives false. Nothing
  // is read or changed.
  std::FILE* f = std::fopen(name.c_str(), "r");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

void seam_REC_XPL_PORT() {}
// Without MFDTD lines in the case the message carries two zero counts.
void seam_MFDTD_DXMSG() {
  // The order matters, since the values carry no names: the message number 19 comes first, then
  // the two counts, and the last call sends them. Without a link all four calls do nothing.
  link_send_int(0, 19);
  link_send_int(0, 0);
  link_send_int(0, 0);
  link_send_message(0);
}
// The default drops the display value.
void seam_outfile_add_graph(int32, int32, f64, f64, std::string_view) {}

}  // namespace korva
