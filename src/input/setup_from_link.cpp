/*
 * Turns numbered messages from the design environment into the settings of one run, spread over
 * g_setup, g_run, g_dims, g_case and the meter tables in g_gui. GUIDIALOG starts from defaults,
 * then dispatches on the code at the head of each message until 19 arrives, and finally tests the
 * start file. Each handler reads its values in a fixed sequence and ends the run when a message is
 * too short for them. The meter messages depend on order: 17 allocates the tables, 18 fills
 * voltage meter rows, and 20 needs those rows to know how many phases to read. The row counters in
 * g_link_setup later tell check_meter_rows how far to look.
 */
#include "input/setup_from_link.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "input/console_setup.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "lines/lines.hpp"
#include "link/gui_messages.hpp"
#include "link/primitives.hpp"
#include "run/abort_report.hpp"
#include "run/catalogue.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"
#include "storage/case_arrays.hpp"
#include "storage/dimensions.hpp"
#include "storage/gui_arrays.hpp"
#include "storage/node_arrays.hpp"
#include "storage/solve_arrays.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {

// True when the named file can be opened for reading.
bool file_readable(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "r");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

// Does not return, so callers can go straight on after a failed test without a fallback value.
[[noreturn]] void fail(const std::string& text) {
  COMP_MESSAGE(0, 0, 2, 1, text);
  ABNORMAL_END("GUIDIALOG", 0);
}

// Belongs after the fixed reads of a message and before their values are used as counts or
// settings; an overrun in any of those reads then ends the run.
void check_complete(int32 code) {
  if (link_read_overrun(0)) fail("Incomplete set-up message " + std::to_string(code) + " from the design environment");
}

// A count of values that the rest of the message must hold.
// A file name of a set-up message (34 characters at most).
std::string recv_name() {
  std::string name;
  link_recv_string(0, 34, name);
  return name;
}

// The product is formed in 64 bits, so a huge count cannot wrap round and pass. Five reals need 40
// bytes, for example, and fail when 32 are left. Zero and negative counts pass, because the loops
// that follow then read nothing.
void check_count(int32 code, int32 n, int32 bytes_each) {
  if (n > 0 && static_cast<int64_t>(n) * bytes_each > link_bytes_left(0)) {
    fail("Count " + std::to_string(n) + " of set-up message " + std::to_string(code) +
         " exceeds the values the message holds");
  }
}

void read_reals(int32 code, RtArray<f64>& a, int32& n) {
  link_recv_int(0, n);
  check_complete(code);
  // The count is tested before the allocation, so a damaged count ends the run instead of
  // requesting a huge array.
  check_count(code, n, 8);
  a.allocate(n > 0 ? n : 0);
  for (int32 k = 1; k <= n; ++k) link_recv_real(0, a(k));
}

// Gives known values to options that no message mentions. The padding brings each name to the 34
// characters of a slot, for example 8 + 26 for "datafile" and 3 + 31 for "out". Slots 1, 2 and 7
// are left as they are.
void set_defaults() {
  g_setup.StartMode = "DATA";
  g_setup.FileNameTable[0] = std::string("datafile").append(26, ' ');
  g_setup.FileNameTable[3] = std::string("out").append(31, ' ');
  g_setup.FileNameTable[4] = std::string("snap.snp").append(26, ' ');
  g_setup.FileNameTable[5] = std::string("runtime.snp").append(23, ' ');
  g_setup.FileNameTable[6] = std::string("mrun").append(30, ' ');
  g_run.FINTIM = 0.5;
  g_run.SnapRelativeTime = false;
  g_run.NumPgbNames = 10;
  g_run.OutputEnabled = false;
  g_setup.ShowProgress = false;
  g_setup.SnapshotEnabled = false;
  g_setup.SnapshotTime = 1.0e6;
  g_setup.SnapshotInterval = 1.0e6;
  g_setup.IncrementalSnapshots = false;
  g_run.MultiRunFlag = false;
  g_setup.ExtendRuns = false;
  g_run.NumRuns = 1;
  g_setup.ProjectRole = 0;
  g_setup.DisplaysOff = false;
  g_setup.RunInstance = 0;
  g_setup.RunInstanceCount = 0;
}

void meter_counts() {
  int32 a[5] = {0, 0, 0, 0, 0};
  for (int32& v : a) link_recv_int(0, v);
  check_complete(17);
  // Counts below 1 enter the size estimate as 1, so one zero count cannot hide a large one. Counts
  // 10, 4, 20, 2, 3 give 30, 240, 48 and 72 elements, and the 240 is compared with the limit.
  auto n = [](int32 v) -> int64_t { return v < 1 ? 1 : v; };
  const int64_t largest = std::max({n(a[0]) * 3, n(a[1]) * 3 * n(a[2]), n(a[1]) * 3 * n(a[3]) * 2,
                                    n(a[1]) * 3 * n(a[4]) * 2});
  if (largest > kMaxMeterTableElements) {
    fail("Meter counts of set-up message 17 are too large: " + std::to_string(a[0]) + " " + std::to_string(a[1]) +
         " " + std::to_string(a[2]) + " " + std::to_string(a[3]) + " " + std::to_string(a[4]));
  }
  // A second message 17 gets fresh tables.
  if (g_gui.MeterValues.allocated()) FREE_GUIARR();
  // The tables are cleared directly after allocation because check_meter_rows takes zeros as a row
  // without a definition.
  ALLOC_GUIARR(a[0], a[1], a[2], a[3], a[4]);
  clear_meter_tables();
}

void voltage_meter() {
  int32 s = 0, n = 0;
  link_recv_int(0, s);
  link_recv_int(0, n);
  check_complete(18);
  check_count(18, n, 4);
  // A negative count only draws a warning: the loop below reads no nodes, hold stays zero, and
  // check_meter_rows later treats the count as 0.
  if (n < 0)
    COMP_WARNING(0, 0, 1,
                 "Voltage meter " + std::to_string(g_link_setup.MeterDefCount + 1) + " of the set-up has a node count of " +
                     std::to_string(n) + ": the meter reads 0");
  int32 hold[3] = {0, 0, 0};
  // All n node numbers are consumed but only three slots exist, so later ones wrap round. With n =
  // 5, nodes 4 and 5 replace nodes 1 and 2, leaving 4, 5, 3.
  for (int32 j = 1; j <= n; ++j) link_recv_int(0, hold[(j - 1) % 3]);
  const int32 r = ++g_link_setup.MeterDefCount;
  RtArray<int32>& def = g_gui.MeterDef;
  RtArray<int32>& nodes = g_gui.MeterInputs;
  // The counter has already moved on, so a meter that finds no row still uses up its number and
  // later meters keep theirs.
  if (r <= g_dims.ND[50] && def.allocated() && r <= def.extent(1)) {
    def(r, 1) = s;
    def(r, 2) = n;
    for (int32 k = 1; k <= 3; ++k) nodes(r, k) = hold[k - 1];
  }
}

void power_meter() {
  const int32 r = g_link_setup.PowerMeterNext;
  int32 m = 0;
  link_recv_int(0, m);
  check_complete(20);
  RtArray<int32>& src = g_gui.Meter3Source;
  // Without a row the message is still read to its end and checked; only the storing is skipped.
  // The same holds for phases and elements beyond the table limits.
  const bool row = r <= g_dims.ND[65] && src.allocated() && r <= src.extent(1);
  if (row) src(r) = m;
  RtArray<int32>& def = g_gui.MeterDef;
  // A voltage meter number without a row (above the meters, or below 1)
  // gives three phases.
  const int32 k = (m > g_dims.ND[50] || m < 1 || !def.allocated() || m > def.extent(1)) ? 3 : def(m, 2);
  // The phase count k comes from the voltage meter's node count, so it may exceed 3; the extra
  // phases are read and dropped by the j <= 3 tests. A count of 0 or less reads no phase at all.
  RtArray<int32>& br = g_gui.Meter3Inputs;
  RtArray<int32>& wd = g_gui.Meter3PairsA;
  RtArray<int32>& ln = g_gui.Meter3PairsB;
  for (int32 j = 1; j <= k; ++j) {
    int32 c = 0;
    link_recv_int(0, c);
    check_complete(20);
    check_count(20, c, 4);
    if (c < 0)
      COMP_WARNING(0, 0, 1,
                   "Power meter " + std::to_string(r) + " of the set-up has a branch count of " + std::to_string(c) +
                       " in phase " + std::to_string(j) + ": the phase has no branches");
    for (int32 i = 1; i <= c; ++i) {
      int32 v = 0;
      link_recv_int(0, v);
      if (row && j <= 3 && i <= g_dims.ND[66] && br.allocated() && i <= br.extent(3)) br(r, j, i) = v;
    }
    RtArray<int32>* pairs[2] = {&wd, &ln};
    // Positions in g_dims.ND of the element limits, in step with pairs: 67 bounds Meter3PairsA and
    // 68 bounds Meter3PairsB.
    const int nd[2] = {67, 68};
    for (int t = 0; t < 2; ++t) {
      link_recv_int(0, c);
      check_complete(20);
      // Eight bytes per element, since each one is a pair of 4-byte integers.
      check_count(20, c, 8);
      RtArray<int32>& a = *pairs[t];
      for (int32 i = 1; i <= c; ++i) {
        int32 v1 = 0, v2 = 0;
        link_recv_int(0, v1);
        link_recv_int(0, v2);
        if (row && j <= 3 && i <= g_dims.ND[nd[t]] && a.allocated() && i <= a.extent(3)) {
          a(r, j, i, 1) = v1;
          a(r, j, i, 2) = v2;
        }
      }
    }
  }
  ++g_link_setup.PowerMeterNext;
}

}  // namespace

// Zero doubles as the mark for an unused row or slot, so these fills must come before any
// definition is stored.
void clear_meter_tables() {
  g_gui.MeterValues.fill(0.0);
  g_gui.MeterDef.fill(0);
  g_gui.MeterInputs.fill(0);
  g_gui.Meter3Source.fill(0);
  g_gui.Meter3Inputs.fill(0);
  g_gui.Meter3PairsA.fill(0);
  g_gui.Meter3PairsB.fill(0);
  // The power meters' values start at 0 too: they are smoothed from step to
  // step and would otherwise start from whatever the memory held.
  g_gui.Meter3Values.fill(0.0);
}

// Only warns and changes no table. It needs the subsystem, node and branch counts of the case, so
// it gives meaningful results only after those are set.
void check_meter_rows() {
  const GuiArrays& g = g_gui;
  const int32 nss = g_map.NumSubsystems;
  auto warn = [](const std::string& text) { COMP_WARNING(0, 0, 1, text); };
  auto in_case = [&](int32 ss) { return ss >= 1 && ss <= nss; };
  const RtArray<int32>& def = g.MeterDef;
  const RtArray<int32>& nodes = g.MeterInputs;
  // The counter may exceed the rows that exist, hence the smaller of the two. Without tables vm is
  // 0, and any power meter naming a voltage meter is then reported as undefined.
  const int32 vm = def.allocated() && nodes.allocated() ? std::min(g_link_setup.MeterDefCount, def.extent(1)) : 0;
  for (int32 m = 1; m <= vm; ++m) {
    const int32 ss = def(m, 1);
    if (ss == 0 && def(m, 2) == 0) continue;  // no definition in this row
    const std::string who = "Voltage meter " + std::to_string(m) + " of the set-up";
    if (!in_case(ss)) {
      warn(who + " names subsystem " + std::to_string(ss) + "; the case has subsystems 1 to " + std::to_string(nss) +
           ": the meter reads 0");
      continue;
    }
    // The stored count can be negative or above the three node columns. A count of 5 checks three
    // nodes and a count of -2 checks none.
    for (int32 k = 1; k <= std::min(3, std::max(def(m, 2), 0)); ++k) {
      // Node 0 draws no warning; BR_VOLTAGE likewise counts it as ground at 0 V.
      const int32 n = nodes(m, k);
      if (n < 0 || n > g_nodes.BusCount(ss))
        warn(who + " names node " + std::to_string(n) + " of subsystem " + std::to_string(ss) + ", which has nodes 1 to " +
             std::to_string(g_nodes.BusCount(ss)) + ": it reads 0 V there");
    }
  }
  const RtArray<int32>& src = g.Meter3Source;
  const RtArray<int32>& br = g.Meter3Inputs;
  // PowerMeterNext starts at 1 and names the next free row, so one less is the number of messages
  // 20 received.
  const int32 pm = src.allocated() ? std::min(g_link_setup.PowerMeterNext - 1, src.extent(1)) : 0;
  for (int32 p = 1; p <= pm; ++p) {
    const int32 m = src(p);
    if (m == 0) continue;  // no definition in this row
    const std::string who = "Power meter " + std::to_string(p) + " of the set-up";
    // This test also keeps m within the rows of def, which is indexed with it below.
    if (m < 1 || m > vm) {
      warn(who + " names voltage meter " + std::to_string(m) + ", which the set-up does not define: the meter reads 0");
      continue;
    }
    const int32 ss = def(m, 1);
    if (!in_case(ss) || !br.allocated()) continue;  // warned above
    const int32 nb = g_solve.BranchCount(ss);
    // The branch count of a phase is not stored, so every slot is scanned and zeros are passed
    // over as unused.
    for (int32 j = 1; j <= 3; ++j)
      for (int32 i = 1; i <= std::min(g.MeterCount3, br.extent(3)); ++i) {
        const int32 b = br(p, j, i);
        if (b != 0 && (b < 1 || b > nb))
          warn(who + " names branch " + std::to_string(b) + " of subsystem " + std::to_string(ss) +
               ", which has branches 1 to " + std::to_string(nb) + ": its current is left out");
      }
  }
}

void GUIDIALOG() {
  set_defaults();
  bool setup_done = false;
  while (!setup_done) {
    if (!link_recv_message(0, true)) link_lost("GUIDIALOG", "during the run set-up");
    int32 code = 0;
    link_recv_int(0, code);
    switch (code) {
      case 9: {
        int32 n = 0;
        read_reals(9, g_case.DSX, n);
        g_dims.NDUSED[18] = n;
        break;
      }
      case 10: {
        const std::string name = recv_name();
        check_complete(10);
        g_setup.FileNameTable[0] = name;
        // Slot 7 is the name WRITESNP's output carries under MAP_UPDATE:, so a start from a map
        // file records that file in its snapshots.
        g_setup.FileNameTable[7] = name;
        g_setup.StartMode = "DATA";
        g_run.SnapRelativeTime = false;
        break;
      }
      case 11: {
        const std::string name = recv_name();
        int32 flag = 0;
        f64 t = 0.0;
        link_recv_int(0, flag);
        link_recv_real(0, t);
        // The values wait in locals until the message is known to be complete, so a short one
        // leaves the settings untouched.
        check_complete(11);
        g_setup.FileNameTable[0] = name;
        g_run.FINTIM = t;
        g_setup.StartMode = "SNAP";
        g_run.SnapRelativeTime = flag == 1;
        break;
      }
      case 12:
        g_run.OutputEnabled = false;
        break;
      case 13: {
        const std::string name = recv_name();
        check_complete(13);
        g_setup.FileNameTable[3] = name;
        g_run.OutputEnabled = true;
        break;
      }
      case 14:
        g_setup.SnapshotEnabled = false;
        g_setup.SnapshotTime = 1.0e6;
        g_setup.SnapshotInterval = 1.0e6;
        g_setup.IncrementalSnapshots = false;
        break;
      case 15: {
        const std::string name = recv_name();
        f64 t = 0.0;
        int32 kind = 0;
        link_recv_real(0, t);
        link_recv_int(0, kind);
        check_complete(15);
        g_setup.FileNameTable[4] = name;
        // A positive time is taken as given, zero means one time step, and a negative time lands
        // far beyond the finish time. DELT and FINTIM count as they stand when this message
        // arrives, so a message 11 that sets FINTIM has to come first to have an effect here.
        g_setup.SnapshotTime = t > 0.0 ? t : t == 0.0 ? g_run.DELT : g_run.FINTIM + 1.0e12;
        g_setup.SnapshotEnabled = true;
        if (kind > 0) {
          // WRITESNP adds the interval to SnapshotTime after each timed snapshot. A time of 0.1
          // with kind 1 or 2 thus gives 0.1, 0.2, 0.3 and so on; kind 2 also numbers the files.
          g_setup.SnapshotInterval = g_setup.SnapshotTime;
          g_setup.IncrementalSnapshots = kind == 2;
        } else {
          // The huge interval pushes the next time past the finish, so just one timed snapshot is
          // due.
          g_setup.SnapshotInterval = g_run.FINTIM + 1.0e12;
          g_setup.IncrementalSnapshots = false;
        }
        break;
      }
      case 16: {
        int32 n = 0;
        link_recv_int(0, n);
        const std::string name = recv_name();
        check_complete(16);
        g_setup.FileNameTable[6] = name;
        // A count of 5 asks for five runs. A count of 0 or less sets ExtendRuns and begins with
        // NumRuns at 2. Exactly 1 changes nothing but the file name.
        if (n > 1) {
          g_run.MultiRunFlag = true;
          g_run.NumRuns = n;
        } else if (n < 1) {
          g_run.MultiRunFlag = true;
          g_setup.ExtendRuns = true;
          g_run.NumRuns = 2;
        }
        break;
      }
      case 17:
        meter_counts();
        break;
      case 18:
        voltage_meter();
        break;
      case 19:
        setup_done = true;
        break;
      case 20:
        power_meter();
        break;
      case 24: {
        int32 r = 0;
        link_recv_int(0, r);
        check_complete(24);
        g_setup.ProjectRole = r;
        break;
      }
      case 26: {
        int32 dsp = 0, inst = 0, count = 0;
        link_recv_int(0, dsp);
        link_recv_int(0, inst);
        link_recv_int(0, count);
        check_complete(26);
        g_setup.DisplaysOff = dsp != 0;
        g_setup.RunInstance = inst;
        g_setup.RunInstanceCount = count;
        break;
      }
      case 27: {
        XplLinkState& x = g_xpl_link;
        int32 v = 0;
        link_recv_int(0, v);
        link_recv_string(0, 26, x.Name1);
        link_recv_string(0, 26, x.Name2);
        check_complete(27);
        x.Numbering = v;
        // Raised last, once the number and both names have arrived complete.
        x.SettingsReceived = true;
        break;
      }
      case 30: {
        int32 n = 0;
        read_reals(30, g_setup.GlobalSubstVars, n);
        break;
      }
      default:
        break;  // 21 to 23, 25, 28, 29 and unknown codes are skipped
    }
  }

  if (g_setup.StartMode == "DATA") {
    const std::string& name = g_setup.FileNameTable[0];
    // Slots are blank-padded, and fopen would take the trailing blanks as part of the name.
    const std::size_t end = name.find_last_not_of(' ');
    if (!file_readable(name.substr(0, end == std::string::npos ? 0 : end + 1))) {
      catalogue_message(3, 3, {CatArg(std::string_view(name))});
    }
    return;
  }
  bool ok = false;
  f64 time = 0.0;
  SNAP_OK(ok, time);
  if (ok) {
    // This 17 is an outgoing code carrying the snapshot's time; it is unrelated to the incoming
    // message 17 with the meter counts.
    link_send_int(0, 17);
    link_send_real(0, time);
    link_send_message(0);
    return;
  }
  catalogue_message(3, 3, {CatArg(std::string_view(g_setup.FileNameTable[0]))});
}

}  // namespace korva
