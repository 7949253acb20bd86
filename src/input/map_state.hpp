// State of the map-file reading: the run options of the PARAMETERS: section,
// the page being read, the output-channel list counts.
#pragma once

#include <string>
#include <vector>

#include "storage/rt_array.hpp"

namespace korva {

// Run options of the PARAMETERS: section kept here (the solver options are
// g_params of the storage subsystem, SNAP_IIISNP is g_run's).
struct RunOptions {
  f64 SCREEN_PMAX = 2.0;  // limits of the console screen plot
  f64 SCREEN_PMIN = -2.0;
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
  int32 NumIPGBS = 0;             // entries of IPGBS read from IPGBS:
  int32 NumTransformers = 0;      // transformers read
  // Branches read from each page of the map (page k at k - 1), in the order
  // of its MAP: lines: the module of page k must take as many.
  std::vector<int32> PageBranchCount;
  // The output-channel count is g_run.NumPgbNames, the multiple-run channel
  // count g_run.NumMpgbs, the MANA: record count g_mna.NumManaRecords, the
  // rows of the harmonic tables in use g_netctl.HarmCount.
};
inline MapReadState g_map;

}  // namespace korva
