// State of the map-file reading: the run options of the PARAMETERS: section,
// the page being read, the output-channel list counts.
#pragma once

#include <string>

#include "storage/rt_array.hpp"

namespace korva {

// Run options of the PARAMETERS: section. Stored logicals: true = -1.
struct RunOptions {
  int32 SNAP_IIISNP = 0;     // step number of the snapshot a run starts from
  f64 SCREEN_PMAX = 2.0;     // limits of the console screen plot
  f64 SCREEN_PMIN = -2.0;
  logical PRINT_DIMENSIONS = kFalse;
  logical PRINT_PARAMETERS = kFalse;
  logical ECHO_DATA = kFalse;
  logical USE_SUBSYSDIM = kFalse;  // not reset between runs
  logical USE_MANA = kFalse;
  logical USE_SPARSE = kFalse;
  int32 SPARSE_LIMIT = 2147483647;
};
inline RunOptions g_options;

// The page being read (set by the MAP: section of each page).
struct PageContext {
  int32 PageMapBase = 0;     // MAP(PageMapBase + k) is the page's node k
  int32 PageSubsysBase = 0;  // NSUBS when the page's MAP: section was read
  int32 PageCscsOffset = 0;  // offsets into the sent and received XPL signals
  int32 PageCscrOffset = 0;
};

struct MapReadState {
  PageContext page;
  std::string MapFormat = "   ";  // "OLD" (one subsystem per page), "NEW" (one per node)
  int32 NumSubsystems = 0;        // subsystems in use (DIMENSIONS: SUBSYS)
  int32 NumChannels = 10;         // output channels (DIMENSIONS: PGBS)
  int32 NumIPGBS = 0;             // entries of IPGBS read from IPGBS:
  int32 NumMPGBS = 0;             // entries of MPGBS read from MPGBS: (multiple-run channels)
  int32 ManaRecCount = 0;         // MANA: groups read in this run
};
inline MapReadState g_map;

}  // namespace korva
