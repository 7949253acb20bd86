/*
 * Hands out per-subsystem matrices as two-dimensional views: each routine points the caller's view
 * at section ss of a three-dimensional array and gives it the first two extents, so callers need
 * not know the layout.
 */
#include "network/net_arrays.hpp"

namespace korva {

// One layout for now: one three-dimensional array over all subsystems.
void SSV_GM(int32 ss, RtArray<f64>& view) {
  auto& a = g_netstore.GM;
  view.set_view(a.section(ss), a.extent(1), a.extent(2));
}
void SSV_SPARS(int32 ss, RtArray<byte_logical>& view) {
  auto& a = g_netstore.SparsityMatrix;
  view.set_view(a.section(ss), a.extent(1), a.extent(2));
}
void SSV_TRIANG(int32 ss, RtArray<f64>& view) {
  auto& a = g_netstore.TriangMatrix;
  view.set_view(a.section(ss), a.extent(1), a.extent(2));
}
void SSV_FILL(int32 ss, RtArray<byte_logical>& view) {
  auto& a = g_netstore.FillPattern;
  view.set_view(a.section(ss), a.extent(1), a.extent(2));
}

}  // namespace korva
