#include "network/net_state.hpp"

#include "run/abort_report.hpp"
#include "run/component_messages.hpp"

namespace korva {

void SPARS_ALLOC(int32 nsub, int32 order, int32 length) {
  if (order < 1) order = 1;
  if (length < 1) length = 1;
  g_mna.MnaDim = order;
  g_mna.SparsityLength = length;
  g_spars.UpperFirst.allocate_cleared(order, nsub);
  g_spars.UpperLast.allocate_cleared(order, nsub);
  g_spars.LowerFirst.allocate_cleared(order, nsub);
  g_spars.LowerLast.allocate_cleared(order, nsub);
  g_spars.UpperCols.allocate_cleared(length, nsub);
  g_spars.LowerCols.allocate_cleared(length, nsub);
  g_packed.UpperVal.allocate_cleared(length, nsub);
  g_packed.LowerVal.allocate_cleared(length, nsub);
  g_packed.DiagInv.allocate_cleared(order, nsub);
  g_mna.MnaRhs.allocate_cleared(order);
  g_mna.MnaSol.allocate_cleared(order);
}

HarmonicRow& HARM_APPEND(const char* name, int32 kind) {
  if (g_netctl.HarmCount >= kHarmRows) {
    COMP_MESSAGE(0, 0, 2, 2, "The harmonic solution table is full (10000 rows). ");
    COMP_MESSAGE(0, 0, 2, -1, "Too many components append rows to it.");
    ABNORMAL_END(name, 0);
  }
  HarmonicRow& row = HarmonicTables[static_cast<std::size_t>(g_netctl.HarmCount)];
  g_netctl.HarmCount += 1;
  row = HarmonicRow{};
  row.HarmKind = kind;
  return row;
}

}  // namespace korva
