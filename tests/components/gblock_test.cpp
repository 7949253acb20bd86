// Conductance-block addition to GM.
#include <gtest/gtest.h>

#include "../network/net_fixture.hpp"
#include "components/gblock.hpp"

namespace korva::test {
namespace {

TEST(GBlock, TwoNodeBlockAtTimeZeroAndAfter) {
  const f64 g = 0.25;
  const f64 P[3] = {2 * g, -g, 2 * g};
  const int32 nodes[2] = {3, 7};
  net_allocate(8, 1, 4);
  g_nodes.BusCount(1) = 8;
  g_nodes.MXINV(1) = 9;
  KORVA_ADD_GM(3, 2, 1, nodes, P);
  EXPECT_DOUBLE_EQ(g_ssmat.GM(3, 7, 1), g);
  EXPECT_DOUBLE_EQ(g_ssmat.GM(7, 3, 1), g);
  EXPECT_DOUBLE_EQ(g_ssmat.GM(3, 3, 1), g);
  EXPECT_DOUBLE_EQ(g_ssmat.GM(7, 7, 1), g);
  EXPECT_TRUE(g_ssmat.SparsityMatrix(3, 7, 1) != 0);
  // After time zero: the plain form does nothing, the update form adds in
  // the converted form and lowers MXINV.
  g_run.ReadDataPass = false;
  KORVA_ADD_GM(5, 2, 1, nodes, P);  // not even the length check
  EXPECT_DOUBLE_EQ(g_ssmat.GM(3, 3, 1), g);
  KORVA_UPD_GM(3, 2, 1, nodes, P);
  EXPECT_DOUBLE_EQ(g_ssmat.GM(3, 7, 1), 2 * g);
  EXPECT_DOUBLE_EQ(g_ssmat.GM(3, 3, 1), 3 * g);
  EXPECT_EQ(g_nodes.MXINV(1), 3);
}

TEST(GBlock, GroundMappedNodeCountsOnceAndMismatchEndsTheRun) {
  // Local node 2 on ground: g between node 4 and ground plus g from node 4
  // to the local ground: node 4 has 2g to ground.
  const f64 g = 0.5;
  const f64 P[3] = {2 * g, -g, 2 * g};
  const int32 nodes[2] = {4, 0};
  net_allocate(8, 1, 4);
  KORVA_ADD_GM(3, 2, 1, nodes, P);
  EXPECT_DOUBLE_EQ(g_ssmat.GM(4, 4, 1), 2 * g);
  net_allocate(8, 1, 4);
  ConsoleCapture cap;
  const f64 Q[5] = {};
  const int32 n3[3] = {1, 2, 3};
  EXPECT_THROW(KORVA_ADD_GM(5, 3, 1, n3, Q), RunAbort);
  EXPECT_NE(cap.text.find("dimension mismatch"), std::string::npos);
}

}  // namespace
}  // namespace korva::test
