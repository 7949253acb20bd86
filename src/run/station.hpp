// The case's entry table.
//
// The solver calls the case's own module code only through these four
// entries of the top module Station, handed to the solver at program start,
// so that tests can run the solver with small cases of their own.
#pragma once

namespace korva {

struct StationEntries {
  void (*DSDYN)() = nullptr;        // dynamics code of one step
  void (*DSOUT)() = nullptr;        // output code of one step
  void (*DSDYN_BEGIN)() = nullptr;  // dynamics-begin chain (read-data pass only)
  void (*DSOUT_BEGIN)() = nullptr;  // output-begin chain (read-data pass only)
};

// The table in force; set by the program start before the solver runs.
inline StationEntries g_station;

}  // namespace korva
