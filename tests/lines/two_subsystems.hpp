// The arrays of a line test case with two subsystems: every array at the
// sizes set in NDUSED, and the subsystem matrices of dim nodes each.
#pragma once

#include <gtest/gtest.h>

#include "input/map_state.hpp"
#include "storage/ss_matrices.hpp"
#include "storage/storage.hpp"

namespace korva::testing {

inline ::testing::AssertionResult allocate_two_subsystems(int32 dim) {
  int32 st = 0;
  ALLOC_DIMS(st);
  if (st != 0) return ::testing::AssertionFailure() << "ALLOC_DIMS status " << st;
  ALLOC_SSDIM(g_dims.ND[2], st);
  g_ssmat.SubsysDim(1) = dim;
  g_ssmat.SubsysDim(2) = dim;
  ALLOCATION(g_dims.ND[2], g_ssmat.SubsysDim, st);
  if (st != 0) return ::testing::AssertionFailure() << "ALLOCATION status " << st;
  g_map.NumSubsystems = 2;
  return ::testing::AssertionSuccess();
}

}  // namespace korva::testing
