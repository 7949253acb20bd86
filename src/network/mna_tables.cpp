// Ideal-branch tables and the allocation of the matrices they size.
#include "network/mna_tables.hpp"

#include <algorithm>
#include <string>

#include "network/net_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

// Both message parts go out before the run is ended. As this never returns, callers use it as a
// guard and index their arrays straight after it.
[[noreturn]] void table_error(std::string_view routine, const std::string& first, std::string_view last) {
  COMP_MESSAGE(0, 0, 2, 2, first);
  COMP_MESSAGE(0, 0, 2, -1, last);
  ABNORMAL_END(routine, 0);
}

// Scans the whole extent of MnaOrder, not just NumSubsystems entries, and gives 0 when no order is
// positive.
int32 largest_order() {
  int32 m = 0;
  const int32 ext = g_mna.MnaOrder.extent(1);
  for (int32 ss = 1; ss <= ext; ++ss) m = std::max(m, g_mna.MnaOrder(ss));
  return m;
}

// One entry more than the pairs below the diagonal: order 4 gives 4 * 3 / 2 + 1 = 7, order 0 gives
// 1. The product is formed in 64 bits because it can overflow where the result still fits: order
// 50000 gives 2499950000 before halving.
int32 list_length(int32 dim) {
  const long long d = dim;
  return static_cast<int32>(d * (d - 1) / 2 + 1);
}

// MnaOrder(ss) := BusCount(ss) + IdealBrCount(ss) for every subsystem.
void set_orders() {
  // Needs the counts left by build_rows. A subsystem without ideal branches keeps its bus count as
  // order; 12 buses and 3 ideal branches give 15.
  const int32 ext = g_mna.IdealBrCount.extent(1);
  for (int32 ss = 1; ss <= ext; ++ss) g_mna.MnaOrder(ss) = g_nodes.BusCount(ss) + g_mna.IdealBrCount(ss);
}

// Clears the table rows in use and builds one row per record of a
// subsystem 1..NumSubsystems, subsystem after subsystem, records in file
// order within each.
void build_rows() {
  MnaGroup& m = g_mna;
  const int32 nmana = g_dims.NDUSED[72];
  // The smaller of the two tables limits the count, and an unallocated one counts as 0, so a case
  // with no records passes even without tables.
  const int32 room = std::min(m.ManaRecords.allocated() ? m.ManaRecords.extent(1) : 0,
                              m.IdealBrTable.allocated() ? m.IdealBrTable.extent(1) : 0);
  if (nmana < 0 || nmana > room)
    table_error("MNA_ALLOC", "NMANA = " + std::to_string(nmana) + " exceeds the " + std::to_string(room) +
                                 " ideal-branch rows allocated. ",
                "The ideal-branch tables cannot be built.");
  // Set before any row is filled, since row_at and row_of_record check their arguments against it.
  g_mnactl.NMANA = nmana;
  for (int32 r = 1; r <= nmana; ++r) m.IdealBrTable(r) = IdealBrRow{};

  // A record carries at most five node pairs (ten node fields).
  for (int32 k = 1; k <= nmana; ++k) {
    // Checked in a pass of its own, before any count or row range is touched. Records outside the
    // case's subsystems are skipped here as they are below, so their pair count is not looked at.
    const ManaRecord& rec = m.ManaRecords(k);
    if (rec.Subsystem < 1 || rec.Subsystem > g_map.NumSubsystems) continue;
    if (rec.PairCount < 0 || rec.PairCount > 5)
      table_error("MNA_ALLOC", "MANA: record " + std::to_string(k) + " has " + std::to_string(rec.PairCount) +
                                   " node pairs. ",
                  "A MANA: group can have at most 5 node pairs.");
  }

  const int32 ext = g_mna.IdealBrCount.extent(1);
  // A subsystem that gets no rows is left with count 0 and the range 0 to 0.
  for (int32 ss = 1; ss <= ext; ++ss) {
    g_mna.IdealBrCount(ss) = 0;
    g_mna.IdealBrFirst(ss) = 0;
    g_mna.IdealBrLast(ss) = 0;
  }
  int32 r = 0;
  // Going through all records once per subsystem makes each subsystem's rows contiguous, which
  // First and Last rely on. Records of subsystems 2, 1, 2 become rows 2, 1, 3: subsystem 1 has the
  // range 1 to 1, subsystem 2 the range 2 to 3.
  for (int32 ss = 1; ss <= g_map.NumSubsystems; ++ss) {
    const int32 before = r;
    for (int32 k = 1; k <= nmana; ++k) {
      ManaRecord& rec = m.ManaRecords(k);
      if (rec.Subsystem != ss) continue;
      ++r;
      IdealBrRow& row = m.IdealBrTable(r);
      row.Subsystem = ss;
      g_mna.IdealBrCount(ss) += 1;
      for (int32 j = 1; j <= 2 * rec.PairCount; ++j) row.node(j) = rec.node(j);
      // The link back from record to row, which row_of_record follows.
      rec.Row = r;
      g_nodes.IdealSubsystem(ss) = kTrue;
    }
    if (r > before) {
      g_mna.IdealBrFirst(ss) = before + 1;
      g_mna.IdealBrLast(ss) = r;
    }
  }
}

// The matrices of the first run must hold every subsystem's equations.
void check_fit(std::string_view routine) {
  const int32 ext = g_mna.MnaOrder.extent(1);
  for (int32 ss = 1; ss <= ext; ++ss) {
    int32 have = g_mna.MnaDim;
    if (g_params.USE_SUBSYSDIM) {
      const SubsysRecord* rec = GET_SSREC(ss);
      // A subsystem without a record has room for order 0, so any equations in it end the run.
      have = rec != nullptr ? std::max(rec->TriangOrder, 0) : 0;
    }
    // The right-hand side vector limits the order too, whichever way the matrices are dimensioned.
    have = std::min(have, g_mna.MnaRhs.allocated() ? g_mna.MnaRhs.extent(1) : 0);
    if (g_mna.MnaOrder(ss) > have)
      table_error(routine,
                  "The equations of subsystem " + std::to_string(ss) + " have order " +
                      std::to_string(g_mna.MnaOrder(ss)) + ", the matrices allocated have order " +
                      std::to_string(have) + ". ",
                  "Every run of a multiple run must have the same nodes and ideal branches.");
  }
}

// MnaDim and SparsityLength must be set before this call: the triangular matrices are sized by the
// order of each subsystem, the lists by these two common values.
void alloc_matrices(const RtArray<int32>& order) {
  int32 status = 0;
  ALLOC_TRIANG(g_dims.ND[2], order, status);
  SPARS_ALLOC(g_dims.ND[2], g_mna.MnaDim, g_mna.SparsityLength);
}

// Takes a table row number, not a record number; the two differ once records are not in subsystem
// order. The reference is to the table entry itself, so the setters write in place.
IdealBrRow& row_at(std::string_view routine, int32 row) {
  if (row < 1 || row > g_mnactl.NMANA)
    table_error(routine, "Ideal-branch row " + std::to_string(row) + " does not exist. ",
                "Rows 1 to " + std::to_string(g_mnactl.NMANA) + " are in use.");
  return g_mna.IdealBrTable(row);
}

IdealBrRow& row_of_record(std::string_view routine, int32 record) {
  if (record < 1 || record > g_mnactl.NMANA)
    table_error(routine, "MANA: record " + std::to_string(record) + " does not exist. ",
                "Records 1 to " + std::to_string(g_mnactl.NMANA) + " are in use.");
  // A record within range may still lack a row, because build_rows skips those of subsystems
  // outside the case; hence the second check.
  const int32 row = g_mna.ManaRecords(record).Row;
  if (row < 1 || row > g_mnactl.NMANA)
    table_error(routine, "MANA: record " + std::to_string(record) + " has no ideal-branch row. ",
                "Its subsystem is not part of the case.");
  return g_mna.IdealBrTable(row);
}

}  // namespace

void MNA_ALLOC() {
  MnaGroup& m = g_mna;
  if (g_run.RunIndex == 1) {
    // Without ideal branches the sizes come straight from the case dimensions and no table is
    // built.
    if (!g_params.USE_MANA) {
      m.MnaDim = g_dims.ND[1];
      m.SparsityLength = g_dims.ND[19];
      alloc_matrices(g_ssmat.SubsysDim);
      return;
    }
    m.MnaDim = 0;
    m.SparsityLength = 0;
    // The order matters: the rows give the counts, the counts the orders, the largest order the
    // matrix dimension, and that the list length.
    build_rows();
    set_orders();
    m.MnaDim = largest_order();
    m.SparsityLength = list_length(m.MnaDim);
    alloc_matrices(g_mna.MnaOrder);
    return;
  }
  // A later run: the run-start reset has cleared the counts and row ranges.
  // The rows are built again into the table of the first run; the matrices
  // and lists allocated then keep their sizes.
  if (!g_params.USE_MANA) return;
  // MnaDim is deliberately not recomputed here, so that check_fit compares the new orders with the
  // sizes of the first run.
  build_rows();
  set_orders();
  check_fit("MNA_ALLOC");
}

void MNA_ALLOC_SNP() {
  if (g_run.RunIndex != 1) return;
  MnaGroup& m = g_mna;
  if (!g_params.USE_MANA) {
    m.MnaDim = g_dims.ND[1];
    m.SparsityLength = g_dims.ND[19];
    alloc_matrices(g_ssmat.SubsysDim);
    return;
  }
  // The snapshot has restored the tables, MnaDim and SparsityLength.
  if (largest_order() > m.MnaDim)
    table_error("MNA_ALLOC_SNP", "The snapshot gives the extended equations order " + std::to_string(m.MnaDim) +
                                     " but a subsystem of order " + std::to_string(largest_order()) + ". ",
                "The snapshot file is not consistent.");
  alloc_matrices(g_mna.MnaOrder);
}

// Works from the ideal-branch counts as they stand; the rows are not built again.
void MNA_RESIZE() {
  set_orders();
  g_mna.MnaDim = largest_order();
  g_mna.SparsityLength = list_length(g_mna.MnaDim);
  int32 status = 0;
  ALLOC_TRIANG(g_dims.ND[2], g_mna.MnaOrder, status);
}

// Addressed by table row. Kind and Param2 keep what they held, unlike the setters below, which set
// the kind themselves.
void MNA_SET_SRC(f64 value, f64 resistance, int32 branch, int32 flag, int32 row) {
  IdealBrRow& r = row_at("MNA_SET_SRC", row);
  r.Value = value;
  r.Param1 = resistance;
  r.SrcBranch = branch;
  r.StoreCurrent = flag;
}

// Addressed by record number, so the caller need not know where build_rows put the row. The gain
// goes into Param1 and Value is zeroed.
void MNA_SET_VCCS(f64 gain, int32 record) {
  IdealBrRow& r = row_of_record("MNA_SET_VCCS", record);
  r.Kind = 2;
  r.Value = 0.0;
  r.Param1 = gain;
}

void MNA_SET_CCCS(f64 gain, int32 record) {
  IdealBrRow& r = row_of_record("MNA_SET_CCCS", record);
  r.Kind = 3;
  r.Value = 0.0;
  r.Param1 = gain;
}

// The one setter that fills Param2, with the impedance; the ratio takes Param1.
void MNA_SET_XFMR(f64 ratio, f64 impedance, int32 record) {
  IdealBrRow& r = row_of_record("MNA_SET_XFMR", record);
  r.Kind = 4;
  r.Value = 0.0;
  r.Param1 = ratio;
  r.Param2 = impedance;
}

// Addressed by table row like MNA_SET_SRC, but it also sets the kind.
void MNA_SET_SWBR(f64 value, f64 parameter, int32 branch, int32 aux, int32 row) {
  IdealBrRow& r = row_at("MNA_SET_SWBR", row);
  r.Kind = 9;
  r.Value = value;
  r.Param1 = parameter;
  r.SwBranch = branch;
  r.SwAux = aux;
}

// Only reads the row; a record that has none ends the run rather than returning a current.
void MNA_REC_CURR(int32 record, f64& current) { current = row_of_record("MNA_REC_CURR", record).Current; }

}  // namespace korva
