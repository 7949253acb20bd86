// State of multiple runs.
//
// `MultiRunState` is the bookkeeping that outlives the runs and that the
// solver's main routine clears before the first run: what the last of several
// parallel instances must merge after its last run, and the table of the
// recording files of extra runs. `MultiRunWork` is the working state of the
// multiple-run component's routines: the seed, the per-run values of the
// input variables, the recorders' accumulators, the open multiple-run output
// file with its line and titles, the optimum run, and the statistics.
#pragma once

#include <array>
#include <complex>
#include <map>
#include <string>
#include <vector>

#include "storage/rt_array.hpp"

namespace korva {

// Most input or output variables of one multiple-run component.
inline constexpr int kMrunMaxVars = 6;
// Columns of a run line: inputs and outputs.
inline constexpr int kMrunMaxColumns = 2 * kMrunMaxVars;
// Most probability-density divisions.
inline constexpr int kMrunMaxDivisions = 100;
// Width of the run line and title buffers.
inline constexpr int kMrunLineWidth = 360;
// Records of the table of recording files to merge.
inline constexpr int kExtraFileRecords = 100;
// Most values of one extra-run recorder.
inline constexpr int kExtraMaxValues = 10;
// Width of the recording title.
inline constexpr int kExtraTitleWidth = 176;
// Highest run count a multiple-run component may ask for.
inline constexpr int32 kMrunMaxRuns = 10001;
// Units of the multiple-run output file and of the merge.
inline constexpr int kMrunUnit = 44;
inline constexpr int kMrunMergeUnit = 45;
inline constexpr int kMrunInstanceUnit = 46;

// One recording file of an extra-run recorder that the last instance merges.
struct ExtraFileRecord {
  bool used = false;
  std::string name = std::string(30, ' ');  // the recorder's name, 30 characters
  int32 page = -1;                          // component identity of the recorder
  int32 instance = -1;
  int32 unit = -1;   // recording unit
  int32 count = -1;  // values per run line
};

struct MultiRunState {
  bool MrunMergePending = false;    // the instances' multiple-run output files are to be merged
  bool MrunMergeStatsDone = false;  // the merged multiple-run output file has its statistics
  bool ExtraMergePending = false;   // recording files are to be merged
  int32 SavedVarCount = 0;          // input variables of the multiple-run component
  int32 SavedColumnCount = 0;       // its columns (inputs and outputs)
  int32 SavedDivisions = 0;         // its density divisions
  int32 ExtraOptimum = 0;           // 1: the last run of each instance repeats an optimum
  std::string MrunBaseName = std::string(72, ' ');
  int32 ExtraFileCount = 0;
  std::array<ExtraFileRecord, kExtraFileRecords> ExtraFileTable{};
};

inline MultiRunState g_multirun;

// The run lines written so far to one recording file, so that a file deleted
// between runs is recreated whole.
struct MultiRunWork {
  // Seeds and component checks.
  int32 MrunSeed = 0;
  int32 MrunInitialSeed = 0;
  bool MrunComponentSeen = false;  // never cleared while the process lives

  // Input variables: the value of each for the current run, by number 0..6.
  std::array<f64, kMrunMaxVars + 1> RealStore{};
  std::array<int32, kMrunMaxVars + 1> IntStore{};
  // Input values of the optimum run so far.
  std::array<f64, kMrunMaxVars + 1> OptRealValues{};
  std::array<int32, kMrunMaxVars + 1> OptIntValues{};

  // Recorders' accumulators by output variable number 0..6.
  std::array<int32, kMrunMaxVars + 1> LogAcc{};
  std::array<int32, kMrunMaxVars + 1> IntAcc{};
  std::array<f64, kMrunMaxVars + 1> RealAcc{};
  std::array<c64, kMrunMaxVars + 1> CplxAcc{};
  std::array<f64, kMrunMaxVars + 1> CplxMagAcc{};

  // The multiple-run output file and its lines.
  std::string MrunFileName;
  std::string RunLine = std::string(kMrunLineWidth, ' ');
  int P = 0;  // fill position of the run line
  std::string RunTitle = std::string(kMrunLineWidth, ' ');
  int P1 = 0;
  std::string StatTitle = std::string(kMrunLineWidth, ' ');
  int P2 = 0;
  std::array<std::string, kMrunMaxColumns + 1> VarNames{};  // slot k input k, NVARS + j output j
  std::array<int32, kMrunMaxColumns + 1> ColumnType{};      // type of each column, in call order
  int ColumnCount = 0;                                      // columns of the run line so far

  // Optimum search.
  std::array<f64, kMrunMaxVars + 1> CurReal{};
  std::array<int32, kMrunMaxVars + 1> CurInt{};
  f64 BestObjective = 0.0;
  int32 OptimumRun = 0;

  // Recording title shared by all extra-run recorders.
  std::string ExtraTitle = std::string(kExtraTitleWidth, ' ');
};

inline MultiRunWork g_mrun;

}  // namespace korva
