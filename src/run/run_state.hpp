// Run control: the time variables, run flags, step counters and run counters
// that the run loop and the solver's main routine keep and every subsystem
// reads. One block, one global instance.
#pragma once

#include <string>

#include "storage/rt_array.hpp"

namespace korva {

struct RunControl {
  // Time variables, seconds. During a run only the run loop writes TIME
  // (step number times DELT).
  f64 TIME = 0.0;
  f64 DELT = 0.0;
  f64 PRINT = 0.0;
  f64 FINTIM = 0.0;

  // Run flags.
  bool ReadDataPass = false;  // first step of a run started from data files
  bool FirstStep = false;
  bool LastStep = false;

  // Step counters: TIME = StepCount * DELT.
  int32 StepCount = 0;  // current step number
  int32 RunSteps = 0;   // number of steps of the run
  int32 FinalStep = 0;  // step number of the last step
  f64 RunDelt = 0.0;    // the run's copy of DELT

  // Runs of a multiple run.
  int32 RunIndex = 1;  // from 1
  int32 NumRuns = 1;   // may grow in an open-ended multiple run
  bool FirstRun = true;
  bool LastRun = true;
  bool MultiRunFlag = false;

  // Link state kept by the solver.
  bool LinkActive = false;
  int32 ClientId = 1;
  int32 GrantedSteps = 0;

  // Output.
  std::string CaseTitle;
  bool OutputEnabled = true;
  int32 OutputType = 0;   // 0 text files, 1 record output file
  int32 OutUnitBase = 0;  // first unit of the open text output files, 0 when none
  int32 MsgUnit = 6;      // message output unit (standard output)
  int32 RetryCount = 0;   // invalid console answers of the set-up dialogue

  // Channel counts.
  int32 NumMpgbs = 0;  // multiple-run channels (entries of the MPGBS: list)

  // Runs loop and snapshot start.
  int32 SNAP_IIISNP = 0;       // step number of the snapshot the run started from (0: from data files)
  int32 SnapChannelCount = 0;  // output-channel count noted by the snapshot reader
  int32 NumPgbNames = 0;       // number of output channels
  bool SnapRelativeTime = false;  // output time measured from the snapshot's step
  f64 InterpTime = 0.0;        // time at the start of the step, (StepCount - 1) * DELT
  bool DisplayRefresh = false; // display values are sent in this step

  // Identity of the solver.
  f64 LibraryVersion = 5.0;
  std::string BuildStamp;      // "Build# yyyymmdd", 32 characters blank-padded
};

// The one instance. Every state block is a global like this one: an inline
// variable named g_<block>, so that the per-step loops reach it directly.
inline RunControl g_run;

}  // namespace korva
