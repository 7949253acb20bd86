// What the link needs of subsystems that are built elsewhere: the run's
// set-up values, the storage and network arrays, and a few routines of the
// run control, the messages, the snapshots and the line code. Each is
// reached through one function here; the defaults in seams.cpp hold their
// own storage or do the least sensible thing until the owner wires them.
#pragma once

#include <complex>
#include <string>
#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

// ---- console --------------------------------------------------------------
// Writes text on standard output (through the console sink once wired).
void link_seam_stdout(const char* text);
void link_seam_console_flush();

// ---- run state beyond RunControl -------------------------------------------
bool& seam_DisplayRefresh();
bool& seam_ManualSnapshotFlag();
int32& seam_SNAP_IIISNP();         // steps of the snapshot a run started from
int32& seam_SnapChannelCount();    // output channels the snapshot reader found
int32& seam_NumPgbNames();         // output channels of the case

// ---- run set-up globals (set by the console or the design environment) ----
std::string& seam_StartMode();               // "DATA" or "SNAP"
std::string& seam_FileNameTable(int slot);   // slots 0 to 7, 34 characters
bool& seam_RelabelTime();                    // TimeFromSnapshot
int32& seam_NumChannels();
bool& seam_ShowProgress();
bool& seam_SnapshotEnabled();
f64& seam_SnapshotTime();
f64& seam_SnapshotInterval();
bool& seam_IncrementalSnapshots();
bool& seam_MultipleRun();
bool& seam_ExtendRuns();
int32& seam_ProjectRole();
bool& seam_DisplaysOff();
int32& seam_RunInstance();
int32& seam_RunInstanceCount();
struct XplSettings {
  bool received = false;
  int32 setting = 0;
  std::string name1;  // 26 characters
  std::string name2;  // 26 characters
};
XplSettings& seam_XplLinkState();

// ---- dimensions and arrays --------------------------------------------------
int32& seam_ND(int n);
int32& seam_NDUSED(int n);
RtArray<f64>& seam_CX();
RtArray<f64>& seam_TX();
RtArray<logical>& seam_STOL();
RtArray<int32>& seam_STOI();
RtArray<f64>& seam_STOF();
RtArray<std::complex<f64>>& seam_STOC();
RtArray<f64>& seam_PGB();
RtArray<f64>& seam_VAR();
RtArray<f64>& seam_CON();
RtArray<f64>& seam_DSX();
RtArray<f64>& seam_GlobalSubstVars();
RtArray<f64>& seam_NodeVoltage();      // (node, ss)
RtArray<f64>& seam_CBR();              // (branch, ss)
RtArray<int32>& seam_IEF();            // (branch, ss)
RtArray<int32>& seam_IET();            // (branch, ss)
RtArray<int32>& seam_WindingFromNode();  // (winding, transformer)
RtArray<int32>& seam_WindingToNode();    // (winding, transformer)
RtArray<f64>& seam_WindingCurrent();     // (winding, transformer)
// The current that conductor c of line L carries out of node n of subsystem
// ss (end 1 first, then end 2); false when the line does not end there.
bool seam_line_current_out(int32 line, int32 conductor, int32 ss, int32 node, f64& current);

// The design-environment interaction arrays (meters): the counts as the
// set-up received them and the eight arrays that ALLOC_GUIARR allocates.
int32& seam_NumMeters();
int32& seam_NumMeters3();
int32& seam_MeterCount3();
int32& seam_MeterCount4();
int32& seam_MeterCount5();
RtArray<f64>& seam_MeterValues();     // (ND50)
RtArray<int32>& seam_MeterDef();      // (ND50, 2): subsystem, node count
RtArray<int32>& seam_MeterInputs();   // (ND50, 3): node numbers
RtArray<int32>& seam_Meter3Source();  // (ND65): the voltage meter used
RtArray<int32>& seam_Meter3Inputs();  // (ND65, 3, ND66): branches
RtArray<int32>& seam_Meter3PairsA();  // (ND65, 3, ND67, 2): windings
RtArray<int32>& seam_Meter3PairsB();  // (ND65, 3, ND68, 2): line conductors
RtArray<f64>& seam_Meter3Values();    // (ND65, 3)
void seam_ALLOC_GUIARR(int32 meters, int32 meters3, int32 inputs3, int32 pairsA, int32 pairsB);

// ---- routines of other subsystems -------------------------------------------
// One line of a component message (severity 2 error, 1 warning).
void seam_COMP_MESSAGE(int32 id1, int32 id2, int32 severity, int32 line_code, const std::string& text);
// The abort reporter: never returns.
[[noreturn]] void seam_ABNORMAL_END(const std::string& routine, int32 mode);
void seam_USER_END_RUN(int32 mode);
// The solver's output type: 0 text output files, 1 record output file.
void seam_SET_OUTTYPE(int32 mode);
void seam_WRITESNP();
// The snapshot check of a snapshot start: usable flag and its time.
void seam_SNAP_OK(bool& ok, f64& time);
void seam_catalogue_message(int32 group, int32 number, const std::string& text);
// True when the named file can be opened for reading.
bool seam_file_readable(const std::string& name);
void seam_REC_XPL_PORT();
void seam_MFDTD_DXMSG();
void seam_outfile_add_graph(int32 id1, int32 id2, f64 value, f64 time, std::string_view name);

}  // namespace korva
