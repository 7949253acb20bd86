// Multiple runs: the library entries of a case's multiple-run component
// (set-up check, input-variable generators, output-variable recorders, the
// multiple-run output file with its statistics), the extra-run recorder with
// its recording files, and the merge of parallel instances' files after the
// last run.
//
// The component's entries are called from the case's dynamics code in every
// time step of every run: they compute or reset in the first step, keep or
// accumulate in every step, and report in the last step.
#pragma once

#include <string>
#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

// ---------------------------------------------------- set-up and inputs ---

// Checks the component, sets the seed and the number of runs (first step of
// the first run); keeps MultiRunFlag set. Acts only when ACTIVE = 1.
void MRUNVINI(int32 NRUNS, int32 ACTIVE, int32 SEED);

// Input-variable generators. KIND 0 sequential, 1 uniform random, 3 normal
// random, any other value leaves VALUE as passed. START/LOW and INC/HIGH
// share their arguments. In the last run of an optimum search (OPT = 1) the
// optimum run's value is returned.
void MRUNV_REAL(int32 OPT, int32 OBJIDX, int32 SENSE, int32 IDX, int32 NVARS, int32 NOUTS, int32 NDIV,
                int32 COUNT, int32 PERIOD, int32 KIND, f64 START, f64 INC, f64 SPREAD, f64& VALUE,
                std::string_view NAME);
void MRUNV_INT(int32 OPT, int32 OBJIDX, int32 SENSE, int32 IDX, int32 NVARS, int32 NOUTS, int32 NDIV,
               int32 COUNT, int32 PERIOD, int32 KIND, int32 START, int32 INC, f64 SPREAD, int32& VALUE,
               std::string_view NAME);

// Position 1..COUNT of the current run in a list that advances every PERIOD runs.
int32 MRUN_SEQIDX(int32 COUNT, int32 PERIOD);

// ------------------------------------------------------------- outputs ---

// Output-variable recorders. MODE 0 last value, 1 minimum, 2 maximum,
// 3 maximum of the absolute value, 4 integral of the square; the value is
// recorded in steps with ENABLE = 1.
void MRUNO_LOG(int32 OPT, int32 OBJIDX, int32 SENSE, int32 IDX, int32 NVARS, int32 NOUTS, int32 NDIV,
               int32 MODE, int32 ENABLE, bool VALUE, std::string_view NAME);
void MRUNO_INT(int32 OPT, int32 OBJIDX, int32 SENSE, int32 IDX, int32 NVARS, int32 NOUTS, int32 NDIV,
               int32 MODE, int32 ENABLE, int32 VALUE, std::string_view NAME);
void MRUNO_REAL(int32 OPT, int32 OBJIDX, int32 SENSE, int32 IDX, int32 NVARS, int32 NOUTS, int32 NDIV,
                int32 MODE, int32 ENABLE, f64 VALUE, std::string_view NAME);
void MRUNO_CPLX(int32 OPT, int32 OBJIDX, int32 SENSE, int32 IDX, int32 NVARS, int32 NOUTS, int32 NDIV,
                int32 MODE, int32 ENABLE, c64 VALUE, std::string_view NAME);

// ------------------------------------------- multiple-run output file ---

// Checks the sizes and opens the multiple-run output file (first step of
// the first run).
void MRUNOINI(int32 NVARS, int32 NOUTS, int32 NDIV, std::string_view NAME);

// Collects one column of the run line (last step of a run): IDX = -k input
// k, +j output j; TYPE 0 logical, 1 integer, 2 real, 3 complex. Writes the
// line when it is complete and, after the last run, the statistics.
void MRUNO(int32 OPT, int32 OBJIDX, int32 SENSE, int32 IDX, int32 TYPE, int32 NVARS, int32 NOUTS, int32 NDIV,
           bool L, int32 I, f64 R, c64 C, std::string_view NAME);

// ------------------------------------------------------------ extra runs ---

// Extra-run recorder: N values (1..10) recorded by MODES into a recording
// file of unit UNIT (0..99), one line per run.
void MRUNXTRA(int32 N, int32 UNIT, int32 ENABLE, const int32* MODES, const f64* VALUES, std::string_view NAME);
// Recording title: K = 0 resets it, K = 1..10 places name K from column 17K.
void MRUNX_TITLE(int32 K, std::string_view NAME);

// -------------------------------------------- merge and their statistics ---

// Merges the instances' multiple-run output files into one.
void MRUN_FILEFIN();
// Merges the instances' recording files of one recorder.
void XTRA_FILEFIN(int32 UNIT, std::string_view NAME);
// Appends statistics to a file: MODE 0 the merged multiple-run output file,
// -1 a merged recording file, 1 this instance's own recording file.
void RUNFILE_STATS(int32 COUNTALL, int32 NVARS, int32 NCOLS, int32 UNIT, int32 NDIV, int32 MODE,
                   std::string_view NAME);
// ExtraOptimum := FLAG.
void XTRA_OPTSET(int32 FLAG);
// Statistics of this instance's own recording file (case code, last step of
// the last run).
void XTRA_STATS(int32 NVARS, int32 NCOLS, int32 UNIT, int32 NDIV, std::string_view NAME);

// ---------------------------------------- entries of the main routine ---

// Clears the multiple-run bookkeeping before the first run.
void MRUN_RESET_STATE();
// After the last run, once the design environment gave leave: merges the
// instances' multiple-run output files and recording files and appends
// their statistics.
void MRUN_MERGE_AFTER_RUNS();

// ------------------------------------------------------------ file names ---

// Four-character instance number (a thousands value above 9 as "A").
std::string mrun_inst4(int32 instance);
// Two-character recording unit (a tens value above 9 as "A").
std::string mrun_unit2(int32 unit);
// Base name: the text up to its first blank or point.
std::string mrun_base_name(std::string_view name);
// The multiple-run output file of this instance (or of an unsplit run).
std::string mrun_output_file_name(std::string_view name, int32 instance);
// The recording file of this instance (or of an unsplit run).
std::string mrun_recording_file_name(std::string_view name, int32 unit, int32 instance);
// The merged recording file.
std::string mrun_merged_recording_file_name(std::string_view name, int32 unit);

}  // namespace korva
