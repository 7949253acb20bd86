#include <gtest/gtest.h>

#include "test_fixture.hpp"

namespace korva {
namespace {

using AllocDims = StorageTest;

TEST_F(AllocDims, OnlyNodesGivesOnesAndTheSpecialFloors) {
  g_dims.NDUSED[1] = 7;
  int32 st = -5;
  ALLOC_DIMS(st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(g_dims.ND1(), 7);
  EXPECT_EQ(g_dims.ND9(), 10);
  EXPECT_EQ(g_dims.ND13(), 10);
  for (int n : {2, 3, 4, 15, 19, 58, 64, 69, 72, 73}) EXPECT_EQ(g_dims.ND[static_cast<std::size_t>(n)], 1) << n;
  EXPECT_EQ(g_dims.ND50(), 0);
  for (int n = 65; n <= 68; ++n) EXPECT_EQ(g_dims.ND[static_cast<std::size_t>(n)], 0) << n;
  EXPECT_EQ(g_nodes.NortonI.extent(1), 7);
  EXPECT_EQ(g_nodes.NortonI.extent(2), 1);
}

}  // namespace
}  // namespace korva
