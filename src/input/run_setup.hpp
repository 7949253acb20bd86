// Run set-up: what the console dialogue (or the design environment) chose
// for the run before any file is read.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "storage/rt_array.hpp"
#include "textio/textio.hpp"

namespace korva {

inline constexpr int kFileNameWidth = 34;

// Slots of the file name table.
enum FileSlot : int {
  kSlotStartFile = 0,  // map file or input snapshot
  kSlotMapFile = 1,    // MapFileName: the map or snapshot file being read
  kSlotTypedMap = 2,   // the map file name as typed at the console
  kSlotOutput = 3,     // base name of the output-channel files
  kSlotTimedSnap = 4,  // timed snapshot name
  kSlotManualSnap = 5, // manual snapshot name
  kSlotMultiRun = 6,   // base name of the multiple-run output
  kSlotSnapMap = 7,    // map file named in written snapshots (MAP_UPDATE:)
};

struct RunSetup {
  std::string StartMode = "DATA";  // "DATA" or "SNAP"
  // Eight names of 34 characters, blank-padded.
  std::array<std::string, 8> FileNameTable = {
      textio::pad("datafile", kFileNameWidth), std::string(kFileNameWidth, ' '),
      std::string(kFileNameWidth, ' '),        textio::pad("out", kFileNameWidth),
      textio::pad("snap.snp", kFileNameWidth), textio::pad("runtime.snp", kFileNameWidth),
      textio::pad("mrun", kFileNameWidth),     std::string(kFileNameWidth, ' ')};
  bool RelabelTime = false;  // output time of a snapshot start counts from the snapshot
  bool ShowProgress = false;
  bool SnapshotEnabled = false;
  f64 SnapshotTime = 1.0e6;
  f64 SnapshotInterval = 1.0e6;
  bool IncrementalSnapshots = false;
  bool ExtendRuns = false;
  int32 ProjectRole = 0;
  bool DisplaysOff = false;
  int32 RunInstance = 0;
  int32 RunInstanceCount = 0;
  // Snapshot bookkeeping of the run.
  bool ManualSnapshot = false;
  int32 TimedSnapCount = 0;
  int32 ManualSnapCount = 0;
  int32 SnapNameLimit = 10;
  f64 SolverVersion = 5.0;
  // Global substitution variables of the case.
  RtArray<f64> GlobalSubstVars;
};
inline RunSetup g_setup;

// Sets a file name slot (34 characters, blank-padded or cut).
inline void set_file_slot(int slot, std::string_view name) {
  g_setup.FileNameTable[static_cast<std::size_t>(slot)] = textio::pad(name, kFileNameWidth);
}
// MapFileName: slot 1 of the file name table.
inline const std::string& map_file_name() { return g_setup.FileNameTable[kSlotMapFile]; }

}  // namespace korva
