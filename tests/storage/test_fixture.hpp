// Shared set-up of the storage tests: every test starts and ends with nothing
// allocated and all dimension values 0.
#pragma once

#include <gtest/gtest.h>

#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {

inline void release_everything() {
  FREE_ALL();
  FREE_GUIARR();
  int32 st = 0;
  FREE_SSARRAYS(st);
  // FREE_SSARRAYS stops at the first unallocated matrix; clear the rest too.
  g_ssmat.GM.release();
  g_ssmat.SparsityMatrix.release();
  g_ssmat.TriangMatrix.release();
  g_ssmat.FillPattern.release();
  g_ssmat.SubsysRecords.release();
  FREE_INTW();
  FREE_IVEC();
  FREE_LMAT();
  FREE_CWDG();
  g_dims = Dimensions{};
  g_params = SolverParameters{};
  g_mna.MnaDim = 0;
  g_run.RunIndex = 1;
  g_rt_array_obtain = rt_array_default_obtain;
  g_rt_array_on_release = nullptr;
}

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override { release_everything(); }
  void TearDown() override { release_everything(); }
};

}  // namespace korva
