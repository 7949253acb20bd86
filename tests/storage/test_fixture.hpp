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
  // FREE_SSARRAYS releases the layout in force only: the records too.
  g_ssmat.SubsysRecords.release();
  FREE_INTW();
  FREE_IVEC();
  FREE_LMAT();
  FREE_CWDG();
  g_dims = Dimensions{};
  g_params = SolverParameters{};
  g_mna.MnaDim = 0;
  g_run.RunIndex = 1;
  g_rtmem.MaxBlockBytes = RtMemory{}.MaxBlockBytes;
}

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override { release_everything(); }
  void TearDown() override { release_everything(); }
};

}  // namespace korva

#include <string>
#include <vector>

namespace korva {

// Extents of the array called name in block b (empty when there is none or
// it is not allocated).
template <typename Block>
std::vector<int32> shape_of(Block& b, const std::string& name) {
  std::vector<int32> out;
  b.for_each_array([&](const char* n, auto& a) {
    if (name != n || !a.allocated()) return;
    for (int k = 1; k <= a.rank(); ++k) out.push_back(a.extent(k));
  });
  return out;
}

template <typename Block>
int count_allocated(Block& b) {
  int n = 0;
  b.for_each_array([&](const char*, auto& a) { n += a.allocated() ? 1 : 0; });
  return n;
}

template <typename Block>
int count_arrays(Block& b) {
  int n = 0;
  b.for_each_array([&](const char*, auto&) { ++n; });
  return n;
}

// A small dimension set with distinct values where extents could be mixed up.
inline void set_small_dimensions() {
  auto& u = g_dims.NDUSED;
  u[1] = 3;  u[2] = 2;  u[3] = 4;  u[4] = 5;  u[5] = 3;  u[6] = 2;  u[7] = 3;  u[8] = 4;
  u[10] = 7; u[11] = 8; u[12] = 9; u[13] = 12; u[14] = 3; u[15] = 6; u[16] = 5; u[17] = 4;
  u[18] = 3; u[19] = 4; u[20] = 2; u[21] = 9; u[22] = 5;
  for (int n = 23; n <= 30; ++n) u[static_cast<std::size_t>(n)] = n - 12;  // 11 .. 18
  u[31] = 20; u[36] = 7; u[41] = 2; u[43] = 6; u[49] = 3; u[53] = 2; u[55] = 3; u[56] = 2;
  u[57] = 4; u[58] = 4; u[69] = 2; u[70] = 3;
}

}  // namespace korva
