/*
 * Tests the numbers a component model was called with and ends the run on a bad one, so a check
 * that returns has passed. The node and branch checks call the subsystem check first, since ss
 * then indexes the count arrays; the switch check leaves most of its branch reports to the branch
 * check. CDC makes the same subsystem check before it searches the branch list for a pair of
 * nodes.
 */
#include "input/component_checks.hpp"

#include <algorithm>

#include "input/map_state.hpp"
#include "run/abort_report.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

using textio::FreeLine;

void record(std::string_view fmt, const std::vector<textio::FmtValue>& values) {
  textio::write_formatted(textio::kStdOut, fmt, values);
}

[[noreturn]] void stop(std::string_view name) { ABNORMAL_END(name, 0); }

// A branch number outside the branch arrays of its subsystem is reported as
// the branch check does, so that no array is read out of range.
bool branch_in_arrays(int32 branch, int32 ss) {
  // ss has no lower test here: CHKZEROSS calls CHKSUBSYS first, which lets through only 1 and up.
  return branch >= 1 && branch <= g_branch.SWITCH.extent(1) && ss <= g_branch.SWITCH.extent(2);
}

}  // namespace

void CHKSUBSYS(std::string_view name, int32 ss) {
  if (ss < 0) {
    record("('Negative Subsystem Number:',I3)", {ss});
    stop(name);
  }
  if (ss == 0) {
    FreeLine().text("Zero Subsystem Number").write();
    stop(name);
  }
  if (ss > g_map.NumSubsystems) {
    record("('Current SS# (',I3,' ) is greater than max SS# ',I3)", {ss, g_map.NumSubsystems});
    stop(name);
  }
}

void CHKZERONODE(std::string_view name, int32 node, int32 ss) {
  CHKSUBSYS(name, ss);
  if (node < 0) {
    record("('Negative Node Number:',I5)", {node});
    stop(name);
  }
  if (node == 0) {
    FreeLine().text("Zero Node Number").write();
    stop(name);
  }
  // An ss beyond the array counts as having no nodes, so even node 1 is refused, with 0 shown as
  // the maximum.
  const int32 max = ss <= g_nodes.BusCount.extent(1) ? g_nodes.BusCount(ss) : 0;
  if (node > max) {
    record("('Current Node# (',I5,' ) > max Node#',I5,' in SS',I3)", {node, max, ss});
    stop(name);
  }
}

void CHKZEROBR(std::string_view name, int32 branch, int32 ss) {
  CHKSUBSYS(name, ss);
  if (branch == 0) {
    FreeLine().text("Zero Branch Number").write();
    stop(name);
  }
  const int32 max = ss <= g_solve.BranchCount.extent(1) ? g_solve.BranchCount(ss) : 0;
  if (branch > max) {
    record("('Current Branch# (',I5,' ) > max Br#',I5,' in SS',I3)", {branch, max, ss});
    stop(name);
  }
  if (branch < 0) {
    record("('Negative Branch #',I5,' in SS',I3)", {branch, ss});
    stop(name);
  }
}

void CHKZEROSS(std::string_view name, int32 branch, int32 ss) {
  CHKSUBSYS(name, ss);
  // CHKZEROBR ends the run for a zero or negative branch or one above BranchCount. With a count of
  // 30 and arrays of 20, branch 25 passes it, and the second test stops the run before SWITCH is
  // read.
  if (!branch_in_arrays(branch, ss)) CHKZEROBR(name, branch, ss);
  if (!branch_in_arrays(branch, ss)) {
    // Within the branch count but beyond the arrays: the arrays are short.
    record("('Current Branch# (',I5,' ) > max Br#',I5,' in SS',I3)", {branch, g_branch.SWITCH.extent(1), ss});
    stop(name);
  }
  if (!is_true(g_branch.SWITCH(branch, ss))) {
    record("('Branch#',I5,' does not have a switch attribute.')", {branch});
    record("('FROM and TO Nodes: ',I5,1X,I5)", {g_branch.IEF(branch, ss), g_branch.IET(branch, ss)});
    stop(name);
  }
}

void DISCONTINUED(std::string_view name) {
  FreeLine().text(textio::pad(name, 12)).text(" has been discontinued and cannot be supported").write();
  FreeLine().text("See Migrating to KORVA 3.1 section in on-line help").write();
  stop(name);
}

f64 CDC(int32 node1, int32 node2, int32 ss) {
  const char name[] = "CDC         ";
  // A subsystem outside the arrays would be read out of range.
  CHKSUBSYS(name, ss);
  // Node 0 is ground: CDC(5, 5, ss) looks for a branch between 0 and 5.
  const int32 a = node1 == node2 ? 0 : node1;
  const int32 b = node2;
  const int32 count = ss <= g_solve.BranchCount.extent(1) ? g_solve.BranchCount(ss) : 0;
  // Held to the array length because joins reads IEF and IET without a check of its own.
  const int32 n = std::min(count, g_branch.IEF.extent(1));
  auto joins = [&](int32 k) -> int32 {
    const int32 f = g_branch.IEF(k, ss), t = g_branch.IET(k, ss);
    // For CDC(3, 7, ss), a branch stored from 7 to 3 gives CBR as it is, and one stored from 3 to
    // 7 gives it negated.
    if (t == a && f == b) return 1;
    if (f == a && t == b) return -1;
    return 0;
  };
  if (g_run.ReadDataPass) {
    int32 parallel = 0;
    for (int32 k = 1; k <= n; ++k)
      if (joins(k) != 0) ++parallel;
    // A warning only: the search below still returns the current of the lowest-numbered joining
    // branch.
    if (parallel >= 2) {
      FreeLine().text("Inappropriate use of obsolete function CDC").write();
      FreeLine().text("to measure current across parallel branches").write();
      FreeLine().text("between nodes: ").integer(a).integer(b).write();
      FreeLine().text("Use CBR array to measure current through a branch").write();
      FreeLine().text("See KORVA Help on Writing Your Own Model").write();
    }
  }
  for (int32 k = 1; k <= n; ++k) {
    const int32 j = joins(k);
    if (j != 0) return j * g_branch.CBR(k, ss);
  }
  FreeLine().text("No branch between nodes").integer(a).integer(b).write();
  stop(name);
}

}  // namespace korva
