// Program start and exit: the command line in its two forms, the locale, the
// design-environment link around the solver's main routine, the run's abort
// point, the exit line and the exit status.
#pragma once

#include <string>

#include "run/station.hpp"
#include "storage/rt_array.hpp"

namespace korva {

// What the case executable's main calls with its Station entries. Returns
// the process exit status.
int korva_start(int argc, char** argv, const StationEntries& entries);

// Start-up state of the process.
struct StartupState {
  std::string ProgramPath;
  bool VerboseStart = false;
  bool GuiConnected = false;
  int32 GuiId = 1;
  bool StartupAlone = false;
  bool TransportInUse = false;
};
inline StartupState g_startup;

// Sets the run-time locale by name (nothing when the name is empty), telling
// what was asked for and what is now in force.
void ApplyLocale(const std::string& name);

}  // namespace korva
