// Solver options of the map file's PARAMETERS: section that are not kept per
// subsystem. RESET_RUN gives them their defaults at every run start; the
// PARAMETERS: reader then overwrites them key by key. (The per-subsystem
// options SsChatterLevel .. SsDetectChatter are arrays of g_solve and
// g_switch.)
#pragma once

#include <limits>

#include "storage/rt_array.hpp"

namespace korva {

struct SolverParameters {
  bool PRINT_DIMENSIONS = false;  // write the dimension report
  bool PRINT_PARAMETERS = false;  // write the parameter report
  bool ECHO_DATA = false;         // echo the data read
  bool USE_MANA = false;          // solve subsystems with ideal branches as extended equations
  bool USE_SPARSE = false;        // allow the sparse LU solution
  int32 SPARSE_LIMIT = std::numeric_limits<int32>::max();  // node count from which a subsystem is solved sparse
  bool USE_SUBSYSDIM = false;     // per-subsystem matrices in records (no default set by the reset)
};
inline SolverParameters g_params;

}  // namespace korva
