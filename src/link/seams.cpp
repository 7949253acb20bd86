// Default definitions of the link's seams: own storage for the values and
// arrays, and the least sensible action for the routines, until their owners
// wire them.
#include "link/seams.hpp"

#include <array>
#include <cstdio>

#include "run/run_abort.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {
struct SeamDefaults {
  bool DisplayRefresh = false;
  bool ManualSnapshotFlag = false;
  bool StopRequested = false;
  int32 SNAP_IIISNP = 0;
  int32 SnapChannelCount = 0;
  int32 NumPgbNames = 0;
  std::string StartMode = "DATA";
  std::array<std::string, 8> FileNameTable;
  bool RelabelTime = false;
  int32 NumChannels = 10;
  bool ShowProgress = false;
  bool SnapshotEnabled = false;
  f64 SnapshotTime = 1.0e6;
  f64 SnapshotInterval = 1.0e6;
  bool IncrementalSnapshots = false;
  bool MultipleRun = false;
  bool ExtendRuns = false;
  int32 ProjectRole = 0;
  bool DisplaysOff = false;
  int32 RunInstance = 0;
  int32 RunInstanceCount = 0;
  XplSettings Xpl;
  std::array<int32, 81> ND{};
  std::array<int32, 81> NDUSED{};
  RtArray<f64> CX, TX, STOF, PGB, VAR, CON, DSX, GlobalSubstVars, NodeVoltage, CBR, WindingCurrent;
  RtArray<logical> STOL;
  RtArray<int32> STOI, IEF, IET, WindingFromNode, WindingToNode;
  RtArray<std::complex<f64>> STOC;
  int32 NumMeters = 0, NumMeters3 = 0, MeterCount3 = 0, MeterCount4 = 0, MeterCount5 = 0;
  RtArray<f64> MeterValues, Meter3Values;
  RtArray<int32> MeterDef, MeterInputs, Meter3Source, Meter3Inputs, Meter3PairsA, Meter3PairsB;
};
SeamDefaults& d() {
  static SeamDefaults s;
  return s;
}
int32 at_least_1(int32 v) { return v < 1 ? 1 : v; }
}  // namespace

void link_seam_stdout(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}
void link_seam_console_flush() { std::fflush(stdout); }

bool& seam_DisplayRefresh() { return d().DisplayRefresh; }
bool& seam_ManualSnapshotFlag() { return d().ManualSnapshotFlag; }
bool& seam_StopRequested() { return d().StopRequested; }
int32& seam_SNAP_IIISNP() { return d().SNAP_IIISNP; }
int32& seam_SnapChannelCount() { return d().SnapChannelCount; }
int32& seam_NumPgbNames() { return d().NumPgbNames; }

std::string& seam_StartMode() { return d().StartMode; }
std::string& seam_FileNameTable(int slot) { return d().FileNameTable.at(static_cast<std::size_t>(slot)); }
bool& seam_RelabelTime() { return d().RelabelTime; }
int32& seam_NumChannels() { return d().NumChannels; }
bool& seam_ShowProgress() { return d().ShowProgress; }
bool& seam_SnapshotEnabled() { return d().SnapshotEnabled; }
f64& seam_SnapshotTime() { return d().SnapshotTime; }
f64& seam_SnapshotInterval() { return d().SnapshotInterval; }
bool& seam_IncrementalSnapshots() { return d().IncrementalSnapshots; }
bool& seam_MultipleRun() { return d().MultipleRun; }
bool& seam_ExtendRuns() { return d().ExtendRuns; }
int32& seam_ProjectRole() { return d().ProjectRole; }
bool& seam_DisplaysOff() { return d().DisplaysOff; }
int32& seam_RunInstance() { return d().RunInstance; }
int32& seam_RunInstanceCount() { return d().RunInstanceCount; }
XplSettings& seam_XplLinkState() { return d().Xpl; }

int32& seam_ND(int n) { return d().ND.at(static_cast<std::size_t>(n)); }
int32& seam_NDUSED(int n) { return d().NDUSED.at(static_cast<std::size_t>(n)); }
RtArray<f64>& seam_CX() { return d().CX; }
RtArray<f64>& seam_TX() { return d().TX; }
RtArray<logical>& seam_STOL() { return d().STOL; }
RtArray<int32>& seam_STOI() { return d().STOI; }
RtArray<f64>& seam_STOF() { return d().STOF; }
RtArray<std::complex<f64>>& seam_STOC() { return d().STOC; }
RtArray<f64>& seam_PGB() { return d().PGB; }
RtArray<f64>& seam_VAR() { return d().VAR; }
RtArray<f64>& seam_CON() { return d().CON; }
RtArray<f64>& seam_DSX() { return d().DSX; }
RtArray<f64>& seam_GlobalSubstVars() { return d().GlobalSubstVars; }
RtArray<f64>& seam_NodeVoltage() { return d().NodeVoltage; }
RtArray<f64>& seam_CBR() { return d().CBR; }
RtArray<int32>& seam_IEF() { return d().IEF; }
RtArray<int32>& seam_IET() { return d().IET; }
RtArray<int32>& seam_WindingFromNode() { return d().WindingFromNode; }
RtArray<int32>& seam_WindingToNode() { return d().WindingToNode; }
RtArray<f64>& seam_WindingCurrent() { return d().WindingCurrent; }
bool seam_line_current_out(int32, int32, int32, int32, f64&) { return false; }

int32& seam_NumMeters() { return d().NumMeters; }
int32& seam_NumMeters3() { return d().NumMeters3; }
int32& seam_MeterCount3() { return d().MeterCount3; }
int32& seam_MeterCount4() { return d().MeterCount4; }
int32& seam_MeterCount5() { return d().MeterCount5; }
RtArray<f64>& seam_MeterValues() { return d().MeterValues; }
RtArray<int32>& seam_MeterDef() { return d().MeterDef; }
RtArray<int32>& seam_MeterInputs() { return d().MeterInputs; }
RtArray<int32>& seam_Meter3Source() { return d().Meter3Source; }
RtArray<int32>& seam_Meter3Inputs() { return d().Meter3Inputs; }
RtArray<int32>& seam_Meter3PairsA() { return d().Meter3PairsA; }
RtArray<int32>& seam_Meter3PairsB() { return d().Meter3PairsB; }
RtArray<f64>& seam_Meter3Values() { return d().Meter3Values; }

void seam_ALLOC_GUIARR(int32 meters, int32 meters3, int32 inputs3, int32 pairsA, int32 pairsB) {
  SeamDefaults& s = d();
  s.NumMeters = meters;
  s.NDUSED[50] = meters;
  s.ND[50] = at_least_1(meters);
  s.MeterValues.allocate(s.ND[50]);
  s.MeterDef.allocate(s.ND[50], 2);
  s.MeterInputs.allocate(s.ND[50], 3);
  s.NumMeters3 = meters3;
  s.MeterCount3 = inputs3;
  s.MeterCount4 = pairsA;
  s.MeterCount5 = pairsB;
  s.NDUSED[65] = meters3;
  s.NDUSED[66] = inputs3;
  s.NDUSED[67] = pairsA;
  s.NDUSED[68] = pairsB;
  s.ND[65] = at_least_1(meters3);
  s.ND[66] = at_least_1(inputs3);
  s.ND[67] = at_least_1(pairsA);
  s.ND[68] = at_least_1(pairsB);
  s.Meter3Source.allocate(s.ND[65]);
  s.Meter3Inputs.allocate(s.ND[65], 3, s.ND[66], 1, false, 3);
  s.Meter3PairsA.allocate(s.ND[65], 3, s.ND[67], 2);
  s.Meter3PairsB.allocate(s.ND[65], 3, s.ND[68], 2);
  s.Meter3Values.allocate(s.ND[65], 3, 1, 1, true);
}

void seam_COMP_MESSAGE(int32 id1, int32 id2, int32 severity, int32, const std::string& text) {
  const char* tag = severity == 2 ? "***ERROR** " : severity == 1 ? "***WARN*** " : "***INFO*** ";
  std::fprintf(stdout, "%s%s[%d:%d]\n", tag, text.c_str(), id1, id2);
  std::fflush(stdout);
}

void seam_ABNORMAL_END(const std::string& routine, int32) {
  std::fprintf(stdout, "ERROR: Abnormal termination of KORVA by %s\n", routine.c_str());
  std::fflush(stdout);
  end_run_through_abort_point(2000);
}

void seam_USER_END_RUN(int32 mode) {
  if (g_run.StepCount + 1 >= g_run.FinalStep) return;
  g_run.FinalStep = g_run.StepCount + 1;
  if (mode == 1 && d().ProjectRole != 2) g_run.NumRuns = g_run.RunIndex;
}

void seam_SET_OUTTYPE(int32 mode) { g_run.OutputType = mode; }

void seam_WRITESNP() {}

void seam_SNAP_OK(bool& ok, f64& time) {
  ok = false;
  time = 0.0;
}

void seam_catalogue_message(int32 group, int32 number, const std::string& text) {
  std::fprintf(stdout, "message %d: %s\n", group * 1000 + number, text.c_str());
  std::fflush(stdout);
}

bool seam_file_readable(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "r");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

void seam_REC_XPL_PORT() {}
void seam_MFDTD_DXMSG() {}
void seam_outfile_add_graph(int32, int32, f64, f64, std::string_view) {}

}  // namespace korva
