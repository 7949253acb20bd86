// Services that the program start, the solver's main routine and the run
// loop call in other subsystems.
//
// Each service is one entry of the table `g_seams_runframe`; its default does
// the least that keeps a run going (or ends it cleanly) until the subsystem
// that owns the service takes the entry over. Tests replace entries to fake a
// subsystem (a snapshot reader, a run set-up) or to record calls.
//
// State that belongs to other subsystems and that these routines read or
// write is reached through the references of namespace `rf`: to the owner's
// state block, or, while the owner has not declared it, to a field of the
// stand-in block `g_runframe_standin`.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "storage/rt_array.hpp"
#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "network/net_arrays.hpp"
#include "run/run_abort.hpp"
#include "storage/storage.hpp"

namespace korva {

// ------------------------------------------------------------- options ---

// The "-v5" options that the program start reads.
struct StartOptions {
  bool has_plexum = false;  // "-plexum" given
  std::string plexum;       // transport library path
  bool has_host = false;
  std::string host;
  bool has_locale = false;
  std::string locale;
  int32 port = -1;
  int32 id = 1;
  bool standalone = false;
};

namespace rf {
// Case input and run set-up.
inline std::string& StartMode = g_setup.StartMode;
inline int32& DataUnit = g_datafile.DataUnit;
inline std::string& DataLineText = g_datafile.DataLineText;
inline std::string& MapFileName = g_setup.FileNameTable[kSlotMapFile];
inline std::string& OutputName = g_setup.FileNameTable[kSlotOutput];
inline std::string& MrunFileName = g_setup.FileNameTable[kSlotMultiRun];
inline int32& ProjectRole = g_setup.ProjectRole;
inline int32& RunInstance = g_setup.RunInstance;
inline int32& RunInstanceCount = g_setup.RunInstanceCount;
inline bool& ShowProgress = g_setup.ShowProgress;
inline bool& SnapshotEnabled = g_setup.SnapshotEnabled;
inline bool& IncrementalSnaps = g_setup.IncrementalSnapshots;
inline f64& SnapInterval = g_setup.SnapshotInterval;
inline bool& ExtendRuns = g_setup.ExtendRuns;
inline bool& DisplaysOff = g_setup.DisplaysOff;
inline bool& PRINT_DIMENSIONS = g_params.PRINT_DIMENSIONS;
// Snapshot bookkeeping of the run.
inline f64& SnapTime = g_setup.SnapshotTime;           // time of the next snapshot by time
inline int32& TimedSnapCount = g_setup.TimedSnapCount;   // snapshots by time taken in the run
inline int32& ManualSnapCount = g_setup.ManualSnapCount; // manual snapshots taken in the run
inline bool& ManualSnapshot = g_setup.ManualSnapshot;    // a manual snapshot is being written
inline int32& NumSubsystems = g_map.NumSubsystems;
inline int32& NumTransformers = g_map.NumTransformers;
inline int32& HarmCount = g_netctl.HarmCount;

// Storage pointers.
inline int32& NEXC = g_ptrs.NEXC;
inline int32& NSTORL = g_ptrs.NSTORL;
inline int32& NSTORI = g_ptrs.NSTORI;
inline int32& NSTORF = g_ptrs.NSTORF;
inline int32& NSTORC = g_ptrs.NSTORC;
inline int32& NSTOL = g_ptrs.NSTOL;
inline int32& NSTOI = g_ptrs.NSTOI;
inline int32& NSTOF = g_ptrs.NSTOF;
inline int32& NSTOC = g_ptrs.NSTOC;
inline int32& NVAR = g_ptrs.NVAR;
inline int32& NNODE = g_ptrs.NNODE;
inline int32& NSUBS = g_ptrs.NSUBS;
inline int32& NTXFR = g_ptrs.NTXFR;
inline int32& NTRF = g_ptrs.NTRF;
inline int32& NCX = g_ptrs.NCX;
inline int32& NPGB = g_ptrs.NPGB;
inline int32& NRTCL = g_ptrs.NRTCL;
inline int32& NRTCI = g_ptrs.NRTCI;
inline int32& NRTCF = g_ptrs.NRTCF;
inline int32& NRTCC = g_ptrs.NRTCC;
inline int32& NSTXFRL = g_ptrs.NSTXFRL;
inline int32& NSTXFRI = g_ptrs.NSTXFRI;
inline int32& NSTXFRF = g_ptrs.NSTXFRF;
inline int32& NSTXFRC = g_ptrs.NSTXFRC;
inline int32& CaseCallCount = g_ptrs.CaseCallCount;
inline int32& CurCompRec = g_netctl.CurCompRec;

// Dimension values: NDUSED(n) required/used, ND(n) available, n = 1..80.
inline int32& NDUSED(int n) { return g_dims.NDUSED[static_cast<std::size_t>(n)]; }
inline int32& ND(int n) { return g_dims.ND[static_cast<std::size_t>(n)]; }

inline RtArray<int32>& BusCount = g_nodes.BusCount;
inline RtArray<int32>& BranchCount = g_solve.BranchCount;
inline RtArray<int32>& TrfWdgCount = g_nodes.TrfWindingCount;
inline RtArray<int32>& TriangCount = g_solve.TriangCount;
inline RtArray<int32>& MXINV = g_nodes.MXINV;
inline RtArray<int32>& NodeChatterCount = g_chatter.NodeChatterCount;
inline RtArray<int32>& BranchChatterCount = g_chatter.BranchChatterCount;
inline RtArray<logical>& NodeChatterReport = g_chatter.NodeChatterMsg;
inline RtArray<logical>& BranchChatterReport = g_chatter.BranchChatterMsg;
inline RtArray<int32>& NBRANCH = g_case.NBRANCH;
inline RtArray<int32>& SsPassCounter = g_case.SsPassCounter;
inline RtArray<f64>& NortonI = g_nodes.NortonI;
inline RtArray<f64>& NortonG = g_nodes.NortonG;
inline RtArray<f64>& GmDiagonal = g_switch.GmDiagonal;
inline RtArray<f64>& SolVoltage = g_solvec.SolVoltage;
inline RtArray<f64>& NodeVoltage = g_nodes.NodeVoltage;
inline RtArray<int32>& IEF = g_branch.IEF;
inline RtArray<int32>& IET = g_branch.IET;
inline RtArray<int32>& THISBR = g_branch.THISBR;
inline RtArray<f64>& GEQ = g_branch.GEQ;
inline RtArray<logical>& SOURCE = g_branch.SOURCE;
inline RtArray<int32>& STORI = g_stor.STORI;
}  // namespace rf

// ------------------------------------------------------------- services ---

// Local date and time: year, month, day, offset from universal time in
// minutes, hour, minute, second, millisecond.
using DateTime8 = std::array<int32, 8>;

// The abort entry: a function that does not return. A function pointer
// cannot carry that attribute, so the entry is a small callable that ends the
// run through the abort point should the installed function ever return.
struct AbortEntry {
  using Fn = void (*)(const std::string& name, int32 mode);
  Fn fn = nullptr;
  AbortEntry() = default;
  AbortEntry(Fn f) : fn(f) {}  // NOLINT: assigned from plain functions
  [[noreturn]] void operator()(const std::string& name, int32 mode) const {
    if (fn != nullptr) fn(name, mode);
    end_run_through_abort_point(2000);
  }
};

struct RunframeSeams {
  // Platform.
  void (*local_time)(DateTime8& v);
  // Sets the whole run-time locale by name; on success `current` receives the
  // name of the locale now in force.
  bool (*set_locale)(const std::string& name, std::string& current);

  // Command options ("-v5" form).
  void (*parse_options)(int argc, char** argv, StartOptions& opts);

  // Design-environment link.
  bool (*plexum_load)(const std::string& path);
  void (*plexum_initialize)(int count, const char* const* args);
  void (*plexum_finalize)();
  void (*make_plexum_link)();  // GuiLink := a transport-library link; channels via transport
  // A TCP link to host:port; true and GuiLink set on success.
  bool (*tcp_connect)(const std::string& host, int32 port);
  // The system's text for why the last connection failed.
  std::string (*connect_error_text)();
  bool (*gui_link_exists)();
  void (*destroy_gui_link)();
  void (*destroy_output_writer)();
  void (*link_send_int)(int32 v);
  void (*link_send_message)();
  bool (*link_recv_message)(bool wait);
  int32 (*link_recv_int)();
  bool (*link_ready)();
  void (*build_stamp)(std::string& text, int length);
  void (*cpu_time_hms)(int32& h, int32& m, int32& s, int32& ms);
  void (*outfile_finish)(int32& run_index);
  void (*reset_pushbutton_queue)();

  // Run-loop link exchange.
  // Run header; print_interval: the print interval in steps at the run's start.
  void (*link_run_header)(int32 print_interval);
  // Step-start exchange; message_waiting: the print-step poll found a message.
  void (*link_step_start)(bool message_waiting, bool& stop_requested);
  void (*link_step_end)(bool print_step);
  void (*link_end_of_run)(bool& stop_requested);

  // Messages.
  void (*create_catalogue)();
  void (*destroy_catalogue)();
  void (*catalogue_real)(int32 group, int32 number, f64 value);
  void (*catalogue_ints)(int32 group, int32 number, int32 n, const int32* values);
  void (*outmsg)(int32 n, int32 i1, int32 i2, int32 i3, f64 r1, f64 r2, const std::string& text);
  void (*comp_message)(int32 id1, int32 id2, int32 severity, int32 line_count, const std::string& text);
  AbortEntry abnormal_end;

  // Case input and snapshots.
  void (*gui_dialog)();
  void (*dialog)();
  void (*read_data)();
  void (*read_snapshot)();
  void (*snapfile)(int32 mode);
  void (*write_snapshot)();
  void (*write_dims)(int32 unit);

  // Lines.
  void (*xpl_reset)();
  void (*reset_line_counters)();
  void (*xpl_init)();

  // Network solution.
  void (*set_useklu)();
  void (*finishup)();
  // The view of subsystem ss's GM matrix (order BusCount(ss) at least).
  void (*gm_view)(int32 ss, RtArray<f64>& view);
  f64 (*br_srcvolt)(int32 br, int32 ss, logical interp, logical driven, logical between, logical recompute,
                    logical changed, f64 frac);
  f64 (*br_histcur)(int32 br, int32 ss, logical interp, logical between, logical changed, f64 frac);

  // Control blocks.
  void (*meter_update)();

  // Output-channel files and progress.
  void (*outputfile)(int32 mode);
  void (*outputfile_rec)(int32 mode);
  void (*progress_tick)(bool linked);
  void (*progress_ruler)();

  // Multiple runs.
  void (*reset_multirun_state)();
  void (*merge_multirun_files)();

  // Storage.
  void (*free_all_arrays)();
};

// The defaults.
RunframeSeams default_runframe_seams();

inline RunframeSeams g_seams_runframe = default_runframe_seams();

}  // namespace korva
