// Snapshot files: names and recycling, the listing, the header layout, a
// state written, cleared and read back, a snapshot of a restored run, the
// reader's checks and a write that fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "../link/link_fixture.hpp"
#include "input/map_state.hpp"
#include "input/snapshot_files.hpp"
#include "input_test_util.hpp"
#include "network/mna_tables.hpp"
#include "network/net_arrays.hpp"
#include "network/net_state.hpp"
#include "textio/textio.hpp"

namespace korva {
namespace {

using testing::aborts;
using testing::ConsoleCapture;
using testing::ScratchDir;

// Runs the snapshot writer and reader against real files: naming, listing, layout, round trips,
// damaged files, failed writes and map updates. build_state fills the global run state with
// repeatable values, write_as saves it through WRITESNP, and restore clears the state and loads a
// file through READSNP. The text helpers bring a file back as records, so that two snapshots can
// be compared or one record replaced before a restore. Everything passes through shared globals:
// build_state and restore reset them first, and write_as saves whatever state they left.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Blank records inside the text are kept, but the newline that ends the file adds no empty record.
// The last element is therefore the last real record, which the layout checks count back from.
std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

class SnapshotNames : public ::testing::Test {
 protected:
  // A fresh RunSetup clears the snapshot counters and flags, so the numbering in one test does not
  // carry over into the next. The slot is set afterwards because the file names live in g_setup.
  void SetUp() override {
    g_setup = RunSetup{};
    set_file_slot(kSlotTimedSnap, "snap.snp");
  }
};

// ---------------------------------------------------------------- names ---

TEST_F(SnapshotNames, BaseNameRules) {
  // The name is cut at its first dot or blank and .snp is added, so "my run.snp" becomes my.snp. A
  // name that starts with input_snap and has no dot is kept as given; input_snap.x has a dot and
  // gets the usual ending.
  struct Case {
    const char* given;
    int32 mode;
    const char* name;
  } cases[] = {
      {"case", 1, "case.snp"},
      {"case.out", 1, "case.snp"},
      {"my run.snp", 1, "my.snp"},
      {"case.snapshot", 1, "case.snp"},
      {"input_snap(12)", 1, "input_snap(12)"},
      {"input_snap", 1, "input_snap"},
      {"input_snap.x", 1, "input_snap.snp"},
      {"case.out", 3, "case.snp"},
  };
  for (const Case& c : cases) {
    // Mode 1 takes the name from the start-file slot and mode 3 from the timed-snapshot slot, so
    // the slot has to match the mode.
    set_file_slot(c.mode == 1 ? kSlotStartFile : kSlotTimedSnap, c.given);
    EXPECT_EQ(textio::rtrim(snap::snapshot_name(c.mode)), c.name) << c.given;
  }
}

TEST_F(SnapshotNames, IncrementalNamesRecycleAfterTen) {
  g_setup.IncrementalSnapshots = true;
  ConsoleCapture cap;
  for (int k = 1; k <= 10; ++k) {
    char want[32];
    std::snprintf(want, sizeof want, "snap_%02d.snp", k);
    EXPECT_EQ(textio::rtrim(snap::snapshot_name(3)), want);
  }
  EXPECT_FALSE(cap.has("recycled"));
  // The eleventh call wraps. TimedSnapCount goes on to 11 and is not set back, while the number in
  // the name returns to 01 after the limit of 10. The notice was absent after ten names and is
  // present now.
  EXPECT_EQ(textio::rtrim(snap::snapshot_name(3)), "snap_01.snp");
  EXPECT_TRUE(cap.has(" Maximum # of incremental snapshot files reached.\n Snapshot file names will be recycled.\n"));
  EXPECT_EQ(g_setup.TimedSnapCount, 11);
  EXPECT_EQ(g_setup.SnapNameLimit, 10);
}

TEST_F(SnapshotNames, LongBaseNameIsCutAt34) {
  g_setup.IncrementalSnapshots = true;
  // Twenty-eight letters and "_01.snp" make 35 characters, one more than the limit of 34, so the
  // final p is lost. The result is compared untrimmed to check the exact length too.
  set_file_slot(kSlotTimedSnap, std::string(28, 'a'));
  const std::string n = snap::snapshot_name(3);
  EXPECT_EQ(n, std::string(28, 'a') + "_01.sn");
}

TEST_F(SnapshotNames, ManualSnapshotTakesItsOwnCounter) {
  g_setup.IncrementalSnapshots = true;
  set_file_slot(kSlotManualSnap, "man.snp");
  // The flag switches mode 3 to the manual slot and its own counter, which leaves the timed
  // numbering undisturbed.
  g_setup.ManualSnapshot = true;
  EXPECT_EQ(textio::rtrim(snap::snapshot_name(3)), "man_01.snp");
  g_setup.ManualSnapshot = false;
  EXPECT_EQ(g_setup.ManualSnapCount, 1);
  EXPECT_EQ(g_setup.TimedSnapCount, 0);
}

TEST_F(SnapshotNames, ListingAfterThirteenIncrementalSnapshots) {
  g_setup.IncrementalSnapshots = true;
  // Of 13 snapshots the last ten still exist, numbers 4 to 13. Numbers 11 to 13 reused the names
  // 01 to 03, so the list runs from 04 to 10 and then 01 to 03, oldest first.
  g_setup.TimedSnapCount = 13;
  g_setup.ManualSnapCount = 1;
  ConsoleCapture cap;
  SNAPFILE(0);
  std::string want;
  for (int k : {4, 5, 6, 7, 8, 9, 10, 1, 2, 3}) {
    char l[64];
    std::snprintf(l, sizeof l, "\n           Snapshot: snap_%02d.snp         \n", k);
    want += l;
  }
  want += "\n Manual snapshot(s): Taken\n";
  EXPECT_EQ(cap.text(), want);
}

TEST_F(SnapshotNames, ListingWithoutIncrementalNames) {
  ConsoleCapture cap;
  SNAPFILE(0);
  EXPECT_EQ(cap.text(), "");  // nothing taken, nothing listed
  // Without incremental names the three snapshots share one file, so it is listed once.
  g_setup.TimedSnapCount = 3;
  SNAPFILE(0);
  EXPECT_EQ(cap.text(), "\n           Snapshot: snap.snp            \n");
}

// ------------------------------------------------------------ round trip ---

// Deterministic values that need all 16 digits and a range of exponents.
f64 real_value(unsigned h) {
  // The numerator runs from -1000 to 1000 and the exponent from -4 to 4. For h = 12 this gives
  // -988 / 7 * 10^-1, about -14.114; dividing by 7 is what produces the long fractions.
  const int m = static_cast<int>(h % 2001) - 1000;
  return m / 7.0 * std::pow(10.0, static_cast<int>(h % 9) - 4);
}

// Derives each element from the array's seed and its own index, so that values restored to a wrong
// slot or array show up as differences. Element types without a branch here keep what they had.
template <typename T>
void fill(RtArray<T>& a, unsigned seed) {
  if (!a.allocated()) return;
  for (std::size_t k = 0; k < a.size(); ++k) {
    // Unsigned arithmetic wraps around by definition, so the products may overflow and still give
    // the same value in each run.
    const unsigned h = seed * 2654435761u + static_cast<unsigned>(k) * 40503u + 17u;
    T& e = a.data()[k];
    if constexpr (std::is_same_v<T, f64>) {
      e = real_value(h);
    } else if constexpr (std::is_same_v<T, int32>) {
      // Integers stay between 0 and 4. Many of them serve as counts or indices, and build_state
      // overwrites those that must describe a consistent network.
      e = static_cast<int32>(h % 5);
    } else if constexpr (std::is_same_v<T, c64>) {
      e = c64(real_value(h), real_value(h * 3u + 1u));
    } else if constexpr (std::is_same_v<T, Text200>) {
      e.set("line " + std::to_string(seed) + ":" + std::to_string(k));
    } else if constexpr (std::is_same_v<T, ChannelRecord>) {
      e.set_default();
    }
  }
}

// Visitor for for_each_array. The seed advances for each array visited, even an unallocated one
// that fill skips, so the arrays of a group get different values.
struct Filler {
  unsigned seed = 1;
  template <typename A>
  void operator()(const char*, A& a) {
    fill(a, seed++);
  }
};

// Sets the used sizes as pairs of index and size. Later expectations rest on them: 4 nodes, 5
// branches, 3 channels, and storage of 81 logicals, 4 integers, 9 reals and 3 complex values. A
// change here has to be repeated in update_map and in the range messages of the reader checks.
void set_dims() {
  auto& U = g_dims.NDUSED;
  const std::pair<int, int> v[] = {
      {1, 4},  {2, 2},  {3, 3},  {4, 1},  {5, 2},  {6, 1},  {7, 2},  {8, 2},  {10, 6}, {11, 3}, {12, 3},
      {13, 3}, {14, 2}, {15, 5}, {16, 2}, {17, 2}, {18, 2}, {19, 7}, {20, 1}, {21, 0}, {22, 2}, {23, 81},
      {24, 4}, {25, 9}, {26, 3}, {27, 2}, {28, 2}, {29, 2}, {30, 2}, {31, 6}, {32, 4}, {33, 2}, {34, 2},
      {35, 2}, {36, 2}, {37, 0}, {38, 2}, {41, 1}, {42, 2}, {43, 2}, {44, 4}, {45, 8}, {46, 8}, {47, 4},
      {48, 4}, {49, 2}, {51, 1}, {52, 1}, {53, 1}, {54, 2}, {55, 2}, {56, 2}, {57, 2}, {58, 3}, {59, 1},
      {60, 1}, {61, 1}, {62, 1}, {63, 1}, {64, 1}, {69, 1}, {70, 1}};
  for (auto [n, x] : v) U[static_cast<std::size_t>(n)] = x;
}

// A small case state: two subsystems (the second without nodes), switched
// branches, Norton buses, a transformer, one line of each model with XPL
// ends, harmonic rows, storage, DSX and channels.
void build_state(bool mana = false) {
  testing::reset_reading_state();
  g_setup = RunSetup{};
  set_dims();
  // This size has to be in place before ALLOC_DIMS, like those from set_dims.
  if (mana) g_dims.NDUSED[72] = 2;
  int32 status = 0;
  // The order matters: set_dims gave only the used sizes, and the steps below work from ND.
  // ALLOC_SSDIM then has to come before the loop that fills SubsysDim, which ALLOCATION takes as
  // input.
  ALLOC_DIMS(status);
  ALLOC_SSDIM(g_dims.ND[2], status);
  for (int32 ss = 1; ss <= g_dims.ND[2]; ++ss) g_ssmat.SubsysDim(ss) = g_dims.ND[1];
  ALLOCATION(g_dims.ND[2], g_ssmat.SubsysDim, status);
  SPARS_ALLOC(g_dims.ND[2], g_dims.ND[1], g_dims.ND[19]);
  g_case.DSX.allocate(2);

  // Filling comes after the allocation, since fill skips unallocated arrays, and before the
  // assignments below, which replace generated numbers with a consistent small network.
  Filler f;
  g_nodes.for_each_array(f);
  g_solve.for_each_array(f);
  g_switch.for_each_array(f);
  g_branch.for_each_array(f);
  g_spars.for_each_array(f);
  g_xfmr.for_each_array(f);
  g_case.for_each_array(f);
  g_stor.for_each_array(f);
  g_lines.for_each_array(f);
  g_taps.SparsityRowWork.fill(0);
  // A branch's component record is a slot of STORI (0: none).
  for (int32 ss = 1; ss <= g_branch.THISBR.extent(2); ++ss)
    for (int32 br = 1; br <= g_branch.THISBR.extent(1); ++br)
      g_branch.THISBR(br, ss) %= g_stor.STORI.extent(1) + 1;

  g_map.NumSubsystems = 2;
  g_nodes.BusCount(1) = 4;
  g_nodes.BusCount(2) = 0;
  g_solve.NortonBusCount(1) = 2;
  // The two Norton buses are listed out of order, 3 before 1, so the file has to keep the list
  // order and not just the set of nodes.
  g_solve.NortonBusList(1, 1) = 3;
  g_solve.NortonBusList(2, 1) = 1;
  g_solve.NortonBusCount(2) = 0;
  g_solve.BranchCount(1) = 5;
  g_solve.BranchCount(2) = 0;
  g_branch.SwitchCount(1) = 2;
  g_branch.SwitchList(1, 1) = 2;
  g_branch.SwitchList(2, 1) = 5;
  g_branch.SwitchCount(2) = 0;
  g_branch.SWITCH(2, 1) = kTrue;
  g_branch.SWITCH(5, 1) = kTrue;
  g_solve.SsChatterLevel(1) = 0.001;
  g_params.USE_MANA = mana;
  if (mana) {
    g_mna.for_each_array(f);
    for (int32 ss = 1; ss <= 2; ++ss) g_mna.MnaOrder(ss) = 6;
    g_mnactl.NMANA = 2;
    g_mna.MnaDim = 6;
    g_mna.SparsityLength = 16;
    for (int32 r = 1; r <= 2; ++r) {
      IdealBrRow& b = g_mna.IdealBrTable(r);
      b = IdealBrRow{};
      b.Kind = r;
      b.Subsystem = 1;
      b.Nodes[0] = r;
      b.Param1 = real_value(static_cast<unsigned>(r));
      b.SwBranch = 3;
      // The rows are crossed, record 1 to row 2 and record 2 to row 1, so a row number that was
      // rebuilt from the record number would be noticed.
      g_mna.ManaRecords(r).Row = 3 - r;
    }
  }
  g_solve.SsSolution(1) = 0;
  g_solve.UseKlu(1) = kFalse;
  g_solve.UseKlu(2) = kFalse;
  g_spars.LowerLast(4, 1) = 3;
  g_spars.UpperLast(4, 1) = 2;
  GmView gm;
  SpView sp;
  SSV_GM(1, gm);
  SSV_SPARS(1, sp);
  for (int32 i = 1; i <= 4; ++i)
    for (int32 j = 1; j <= 4; ++j) {
      // The pattern holds the diagonal and the pairs whose sum is a multiple of 3. The matrix gets
      // a value for every pair: (1,2) is in the pattern and survives a snapshot, while (1,3) has
      // the sum 4, stays out of the file and comes back as 0.0.
      sp.set(i, j, (i == j || (i + j) % 3 == 0) ? kByteTrue : kByteFalse);
      gm(i, j) = real_value(static_cast<unsigned>(i * 10 + j));
    }

  g_map.NumTransformers = 1;
  g_nodes.TrfWindingCount(1) = 3;

  LineCableCounters& c = g_linecount;
  c.ModalLineCount = 1;
  c.TravWaveFill = 6;
  c.TiFill = 4;
  c.TiPoleFill = 2;
  c.SurgePoleFill = 2;
  c.PropPoleFill = 2;
  c.ModeFill = 2;
  LineGroup& l = g_lines;
  // The fill counts agree with the per-line counts: one line with two conductors gives PhCondFill
  // 2, and each of its two groups has a single pole.
  c.PhLineCount = 1;
  c.PhCondFill = 2;
  l.PhGroupCount(1) = 2;
  l.PhCondCount(1) = 2;
  l.PhMaxDelaySteps(1) = 1;
  for (int32 g = 1; g <= 2; ++g) {
    l.PhGroupPoleCount(g, 1) = 1;
    l.PhYcPoleCount(g, 1) = 1;
  }
  c.MfdtdLineCount = 1;
  c.MfdtdCondFill = 2;
  for (int32 j = 1; j <= 3; ++j) {
    l.LineTable(j, 4) = j == 1 ? 1 : j == 2 ? 2 : 0;
    l.LineTable(j, 5) = 2;
    l.LineName(j).set(j == 2 ? "client line" : "server line");
  }
  c.XplServerCount = 1;
  c.XplClientCount = 1;
  l.XplClientSS(1) = 2;  // the client end's subsystem (not the channel type)
  l.XplCliKey(1) = 4;
  l.XplClientNode(1, 1) = 3;
  l.XplClientNode(2, 1) = 1;

  g_netctl.HarmCount = 3;
  for (int32 k = 0; k < 3; ++k) {
    HarmonicTables[static_cast<std::size_t>(k)].HarmKind = 9;
    // The table is indexed from 0 but the stored index from 1, so entry 2 holds the 3 that the
    // round trip looks for.
    HarmonicTables[static_cast<std::size_t>(k)].HarmIndex[0] = k + 1;
    HarmonicTables[static_cast<std::size_t>(k)].HarmValue[4] = real_value(static_cast<unsigned>(k));
  }

  g_run.NumPgbNames = 3;
  g_nodes.PGBNAME(1).name.set("Ia");
  g_nodes.PGBNAME(2).name.blank();  // an all-blank record
  // This name starts like a comment record and contains a colon like a key. It has to come back as
  // a plain name, as does the blank one before it, or the names after it would shift.
  g_nodes.PGBNAME(3).name.set("!looks like: a comment");
  g_run.NumMpgbs = 2;
  g_map.NumIPGBS = 3;

  g_run.CaseTitle = textio::pad("Snapshot round trip", 72);
  g_run.DELT = 5.0e-5;
  g_run.PRINT = 2.5e-4;
  g_run.TIME = 0.05;
  g_run.StepCount = 1000;
  g_run.LinkActive = true;  // no console prompts for the XPL ports
  g_setup.SnapshotEnabled = true;
  // A successful write moves this time on by the interval, from 0.05 to 0.06. A failed write
  // leaves it at 0.05.
  g_setup.SnapshotTime = 0.05;
  g_setup.SnapshotInterval = 0.01;
}

// A restore or a write runs as a linked run (no console prompts for the XPL
// ports), so component messages travel on the link: while one of these
// lives, the program is linked to a fake design environment; at its end the
// texts of the component messages (code 14) that the peer received are put
// on the console, where the checks look for them.
class LinkTextsToConsole {
 public:
  LinkTextsToConsole() = default;
  LinkTextsToConsole(const LinkTextsToConsole&) = delete;
  LinkTextsToConsole& operator=(const LinkTextsToConsole&) = delete;
  ~LinkTextsToConsole() {
    // The flag is remembered across the release of the link and put back, so that closing the fake
    // connection does not alter the run state a test goes on to use.
    const bool linked = g_run.LinkActive;
    // Drains the frames until none arrives within the wait. Reading the code consumes it, so for
    // code 14 the four integers that follow must be read off before the strings begin.
    while (auto frame = link_->peer.recv(50)) {
      if (frame->i() != 14) continue;
      for (int k = 0; k < 4; ++k) frame->i();  // identity, severity, lines
      while (!frame->at_end()) {
        textio::console_write(frame->s());
        textio::console_write("\n");
      }
    }
    link_.reset();
    g_run.LinkActive = linked;
  }

 private:
  std::unique_ptr<test::Linked> link_ = std::make_unique<test::Linked>();
};

// Reads the snapshot `name` into a state released and allocated afresh.
void restore(const std::string& name) {
  testing::reset_reading_state();
  g_setup = RunSetup{};
  g_setup.StartMode = "SNAP";
  // The slot must be set after g_setup is replaced, because the file names are stored in it. The
  // map-file slot stays cleared, so a map name found after the restore came from the snapshot
  // itself.
  set_file_slot(kSlotStartFile, name);
  g_run.LinkActive = true;
  // Lives until the end of restore, so the message texts are on the console before the caller
  // looks at its capture.
  LinkTextsToConsole link_texts;
  READSNP();
}

// Sets the time and step anew on each call, so that a snapshot of a restored run can match the
// first one record by record. LinkActive is not set here; it comes from build_state or restore.
void write_as(const std::string& name) {
  set_file_slot(kSlotTimedSnap, name);
  g_run.TIME = 0.05;
  g_run.StepCount = 1000;
  LinkTextsToConsole link_texts;
  WRITESNP();
}

class SnapshotRoundTrip : public ::testing::Test {
 protected:
  void TearDown() override { testing::reset_reading_state(); }
};

TEST_F(SnapshotRoundTrip, StateWrittenClearedAndReadBack) {
  ScratchDir dir("snap_roundtrip");
  ConsoleCapture cap;
  build_state();
  // The samples are taken before the write, since restore releases the arrays they are read from.
  const f64 v = g_nodes.NodeVoltage(2, 1);
  const f64 g12 = [] {
    GmView gm;
    SSV_GM(1, gm);
    return gm(1, 2);
  }();
  const c64 stoc = g_case.STOC(3);
  const f64 wmat = g_nodes.TrfHistVMat(3, 2, 1);
  const c64 psi = g_lines.MfHistPsi(2, 2, 2, 1);
  const f64 dsx = g_case.DSX(2);
  ASSERT_FALSE(aborts([] { write_as("first.snp"); })) << cap.text();
  EXPECT_DOUBLE_EQ(g_setup.SnapshotTime, 0.06);  // the next timed snapshot
  EXPECT_TRUE(cap.has("Snapshot: Time:  0.50000000E-01  File: first.snp"));
  EXPECT_FALSE(std::filesystem::exists("first.snp.tmp"));

  ASSERT_FALSE(aborts([] { restore("first.snp"); })) << cap.text();
  // Sixteen decimal digits may not bring back the last bit, so a relative difference of 1e-15 is
  // allowed. When the expected value is 0, only an exact 0 passes.
  auto near = [](f64 a, f64 b) { return std::fabs(a - b) <= 1e-15 * std::fabs(b); };
  EXPECT_TRUE(near(g_nodes.NodeVoltage(2, 1), v));
  GmView gm;
  SpView sp;
  SSV_GM(1, gm);
  SSV_SPARS(1, sp);
  EXPECT_TRUE(near(gm(1, 2), g12));
  EXPECT_EQ(sp(1, 2) != 0, true);   // 1 + 2 is a multiple of 3
  EXPECT_EQ(sp(1, 3) != 0, false);
  EXPECT_EQ(gm(1, 3), 0.0);         // outside the pattern: not in the file
  EXPECT_EQ(g_nodes.BusCount(1), 4);
  EXPECT_EQ(g_branch.SwitchList(2, 1), 5);
  EXPECT_EQ(g_branch.SWITCH(2, 1), kTrue);
  EXPECT_EQ(g_solve.NortonBusList(1, 1), 3);
  EXPECT_TRUE(near(g_case.STOC(3).imag(), stoc.imag()));
  EXPECT_TRUE(near(g_nodes.TrfHistVMat(3, 2, 1), wmat));
  EXPECT_TRUE(near(g_lines.MfHistPsi(2, 2, 2, 1).real(), psi.real()));
  EXPECT_TRUE(near(g_case.DSX(2), dsx));
  EXPECT_EQ(g_linecount.XplClientCount, 1);
  EXPECT_EQ(g_lines.XplClientSS(1), 2);
  EXPECT_EQ(g_lines.XplClientNode(1, 1), 3);
  EXPECT_EQ(g_lines.XplClientNode(2, 1), 1);
  EXPECT_EQ(textio::rtrim(g_lines.LineName(2).view()), "client line");
  EXPECT_EQ(textio::rtrim(g_nodes.PGBNAME(3).name.view()), "!looks like: a comment");
  EXPECT_EQ(textio::rtrim(g_nodes.PGBNAME(2).name.view()), "");
  EXPECT_EQ(g_netctl.HarmCount, 3);
  EXPECT_EQ(HarmonicTables[2].HarmIndex[0], 3);
  EXPECT_EQ(g_run.SNAP_IIISNP, 1000);
  EXPECT_EQ(g_ptrs.NSTOL, 81);
  EXPECT_EQ(g_ptrs.NSTORL, 3);
  EXPECT_EQ(g_run.SnapChannelCount, 3);
  // No map slot was set, so the restore reports a missing map file but still completes.
  EXPECT_TRUE(cap.has("Specified Mapfile not found: "));
  EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit);

  // A snapshot of the restored run is the same file.
  write_as("second.snp");
  // Comparing record by record, after the counts agree, names the record that differs instead of
  // printing two whole files.
  const auto a = lines_of(slurp("first.snp")), b = lines_of(slurp("second.snp"));
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "record " << i + 1;
}

TEST_F(SnapshotRoundTrip, IdealBranchTablesWithModifiedNodalAnalysis) {
  ScratchDir dir("snap_mana");
  ConsoleCapture cap;
  build_state(true);
  ASSERT_FALSE(aborts([] { write_as("mana.snp"); })) << cap.text();
  EXPECT_NE(slurp("mana.snp").find("\n ! MNA: \n"), std::string::npos);
  ASSERT_FALSE(aborts([] { restore("mana.snp"); })) << cap.text();
  EXPECT_EQ(g_mnactl.NMANA, 2);
  EXPECT_EQ(g_mna.IdealBrTable(2).Kind, 2);
  EXPECT_EQ(g_mna.IdealBrTable(1).SwBranch, 3);
  EXPECT_EQ(g_mna.IdealBrTable(1).Param1, real_value(1u));  // free-format reals are exact
  EXPECT_EQ(g_mna.ManaRecords(1).Row, 2);
  EXPECT_EQ(g_mna.MnaOrder(2), 6);
  ASSERT_FALSE(aborts([] { write_as("mana2.snp"); })) << cap.text();
  EXPECT_EQ(slurp("mana.snp"), slurp("mana2.snp"));
}

TEST_F(SnapshotRoundTrip, SetUpValuesAfterTheLastStorageSection) {
  ScratchDir dir("snap_dsx");
  ConsoleCapture cap;
  build_state();
  // Only the used sizes drop to zero; the arrays stay allocated as build_state left them. This
  // takes sections out of the file around the DSX values.
  for (int n : {10, 13, 27, 28, 29, 30, 51, 52, 59, 60, 61, 62, 63, 64}) g_dims.NDUSED[static_cast<std::size_t>(n)] = 0;
  g_run.NumPgbNames = 0;
  g_branch.THISBR.fill(0);  // no integer state: no component records
  g_case.DSX(1) = 0.25;
  ASSERT_FALSE(aborts([] { write_as("dsx.snp"); })) << cap.text();
  ASSERT_FALSE(aborts([] { restore("dsx.snp"); })) << cap.text();
  EXPECT_EQ(g_dims.NDUSED[18], 2);
  // 0.25 is exact in binary and short in decimal, so plain equality is enough here.
  EXPECT_EQ(g_case.DSX(1), 0.25);
  ASSERT_FALSE(aborts([] { write_as("dsx2.snp"); })) << cap.text();
  // The same from the parameters on (the available sizes of the restored
  // run follow its used sizes).
  const std::string a = slurp("dsx.snp"), b = slurp("dsx2.snp");
  EXPECT_TRUE(a.substr(a.find("\n PARAMETERS:")) == b.substr(b.find("\n PARAMETERS:")));
}

TEST_F(SnapshotRoundTrip, FileLayout) {
  ScratchDir dir("snap_layout");
  ConsoleCapture cap;
  build_state();
  write_as("layout.snp");
  const auto L = lines_of(slurp("layout.snp"));
  ASSERT_GT(L.size(), 10u);
  EXPECT_EQ(L[0], "! KORVA SNAP-SHOT - Version, Time, Delt");
  EXPECT_EQ(L[1].substr(0, 25), "   5.000000000000000     ");
  // The heading has 62 columns: "! " and the first 60 columns of the title. The title field itself
  // is 72 long, and its 19 characters of text leave 41 blanks.
  EXPECT_EQ(L[2], "! Snapshot round trip" + std::string(41, ' '));
  EXPECT_EQ(L[3], "!" + std::string(55, '='));
  EXPECT_EQ(L.back(), " ! End of Snap-shot");
  EXPECT_EQ(L[L.size() - 2], L[3]);
  // Finds the first record that begins with the text. A missing one gives L.size(), so the result
  // has to be checked before it is used as an index.
  auto find = [&](const std::string& s) {
    for (std::size_t i = 0; i < L.size(); ++i)
      if (L[i].rfind(s, 0) == 0) return i;
    return L.size();
  };
  // 81 logicals: a record of 80 and one of 1.
  const std::size_t stol = find(" !STOL:");
  ASSERT_LT(stol + 2, L.size());
  // Each logical takes two columns, so 80 of them fill 160 and the remaining one takes 2.
  EXPECT_EQ(L[stol + 1].size(), 160u);
  EXPECT_EQ(L[stol + 2].size(), 2u);
  // Three complex values, one record each.
  const std::size_t stoc = find(" !STOC:");
  EXPECT_EQ(L[stoc + 1].substr(0, 2), " (");
  // The sum is the opening " (", a 24-column real part, a separator, a 24-column imaginary part
  // and the closing character: 52 columns.
  EXPECT_EQ(L[stoc + 1].size(), 2u + 24 + 1 + 24 + 1);
  // The fourth record below the heading is already the next heading, which shows that three values
  // took exactly three records.
  EXPECT_EQ(L[stoc + 4].rfind(" !", 0), 0u);
  // Subsystem headings.
  const std::size_t ss2 = find("!*** SUBSYSTEM:   2");
  EXPECT_LT(ss2, L.size());
  EXPECT_EQ(L[ss2 - 1], "");
  EXPECT_LT(find(" !*** TRANSFORMER DATA"), L.size());
  EXPECT_LT(find(" !*** HARMONIC SOLUTION DATA"), L.size());
}

// ------------------------------------------------------------- failures ---

TEST_F(SnapshotRoundTrip, ReaderChecksWhatItReads) {
  ScratchDir dir("snap_checks");
  {
    ConsoleCapture quiet;
    build_state();
    write_as("good.snp");
  }
  const auto L = lines_of(slurp("good.snp"));
  // Gives the position of the first record that contains the text, moved by the offset: +1 for the
  // data below a heading, -1 for a value above it. The sum is done in a signed type so that -1
  // works. A text that is not found gives L.size(), which the loop below rejects.
  auto at = [&](const std::string& part, int offset) {
    for (std::size_t i = 0; i < L.size(); ++i)
      if (L[i].find(part) != std::string::npos) return static_cast<std::size_t>(static_cast<long>(i) + offset);
    return L.size();
  };
  // Each row replaces one record of a good snapshot. The replacement may contain a newline and so
  // insert a record as well. In the IEF row the third number is 5, which gives "branch 3's IEF 5
  // is outside 1..4"; the zeros around it are accepted.
  struct Case {
    const char* file;
    std::size_t record;
    std::string repl;
    const char* message;
  } cases[] = {
      {"version.snp", 1, "   4.000000000000000    ", "Snapshot of another version of KORVA: 4.0000"},
      {"word.snp", 1, " version five", "KORVA: Error while reading snap file"},
      {"buses.snp", at(" / Busses", 0), "         999  / Busses", "BusCount 999 is outside"},
      {"harm.snp", at("!*** HARMONIC SOLUTION DATA", -1), "      10001 ", "HarmCount 10001 is outside"},
      {"lines.snp", at("!*** Dimensions:", 1), "          6           4           2           2           2          99 ",
       "tline modes 99 is outside"},
      {"stors.snp", at("!STOI:", 0), " !STOI:           5", "storage section !STOI:"},
      {"mpgbs.snp", at("! MPGBS:", 1), "         99           4           2 ", "MPGBS count 99 is outside"},
      // A value too many in a storage section, on its record or on a record
      // of its own, would shift every later value by one slot.
      {"stoi_more.snp", at("!STOI:", 1), L[at("!STOI:", 1)] + "          7 ",
       "section !STOI: holds more than its 4 values"},
      {"stoi_record.snp", at("!STOI:", 1), L[at("!STOI:", 1)] + "\n          7 ",
       "section !STOI: holds more than its 4 values"},
      {"stof_more.snp", at("!STOF:", 2), L[at("!STOF:", 2)] + " 1.5",
       "section !STOF: holds more than its 9 values"},
      {"stol_more.snp", at("!STOL:", 2), L[at("!STOL:", 2)] + " T", "section !STOL: holds more than its 81 values"},
      // A branch's nodes and component record index the network and the
      // integer state.
      {"thisbr.snp", at("!THISBR", 1), "          3           0           0           0           0 ",
       "branch 1's THISBR 3 is outside 1..2"},
      {"ief.snp", at("!IEF", 1), "          1           2           5           0           0 ",
       "branch 3's IEF 5 is outside 1..4"},
      {"iet.snp", at("!IET", 1), "          1          -2           0           0           0 ",
       "branch 2's IET -2 is outside 1..4"},
  };
  for (const Case& c : cases) {
    ASSERT_LT(c.record, L.size()) << c.file;
    // Works on a fresh copy, so each file differs from the good one in just the row's record.
    auto M = L;
    M[c.record] = c.repl;
    {
      std::ofstream o(c.file);
      for (auto& l : M) o << l << "\n";
    }
    ConsoleCapture cap;
    EXPECT_TRUE(aborts([&] { restore(c.file); })) << c.file;
    EXPECT_TRUE(cap.has(c.message)) << c.file << "\n" << cap.text();
    EXPECT_TRUE(cap.has(std::string("Data file name: ") + c.file)) << "the report names the file " << c.file;
    // A restore that ended early can leave the file open and the state half read, so both are
    // cleared before the next row.
    testing::reset_reading_state();
  }
}

TEST_F(SnapshotRoundTrip, NodeAndBranchNumbersOutOfRange) {
  ScratchDir dir("snap_numbers");
  ConsoleCapture cap;
  build_state();
  write_as("good.snp");
  auto L = lines_of(slurp("good.snp"));
  // Zero can stand for "not found" because record 0 is the version heading. The first match is
  // kept, which is the heading for subsystem 1.
  std::size_t norton = 0, sw = 0;
  for (std::size_t i = 0; i < L.size(); ++i) {
    if (L[i] == " !*** Norton buses" && norton == 0) norton = i;
    if (L[i] == " !*** SWITCHING BRANCH DATA" && sw == 0) sw = i;
  }
  ASSERT_GT(norton, 0u);
  ASSERT_GT(sw, 0u);
  auto with = [&](std::size_t at, const std::string& rec, const char* file) {
    auto M = L;
    M[at] = rec;
    std::ofstream o(file);
    for (auto& l : M) o << l << "\n";
  };
  // Both numbers are one past the end: node 5 of 4 here, and branch 6 of 5 in the next file.
  with(norton + 1, "           5", "node.snp");
  with(sw + 1, "           6", "branch.snp");
  EXPECT_TRUE(aborts([&] { restore("node.snp"); }));
  EXPECT_TRUE(cap.has("Norton bus node 5 is outside 1..4"));
  EXPECT_TRUE(aborts([&] { restore("branch.snp"); }));
  EXPECT_TRUE(cap.has("switched branch 6 is outside 1..5"));
}

TEST_F(SnapshotRoundTrip, TruncatedFiles) {
  ScratchDir dir("snap_truncated");
  ConsoleCapture cap;
  build_state();
  write_as("good.snp");
  const auto L = lines_of(slurp("good.snp"));
  // Cut inside the network state, inside the map tables, after the header.
  for (std::size_t keep : {L.size() - 40, static_cast<std::size_t>(60), static_cast<std::size_t>(1)}) {
    std::ofstream o("cut.snp");
    for (std::size_t i = 0; i < keep; ++i) o << L[i] << "\n";
    // Closing flushes the text to disk. Without it, restore could read a file that is shorter than
    // intended, as the stream is still in scope.
    o.close();
    EXPECT_TRUE(aborts([&] { restore("cut.snp"); })) << keep;
    // Which message appears depends on the reading routine that meets the end of the file, so
    // either is accepted.
    EXPECT_TRUE(cap.has("End_Of_File") || cap.has("Unexpected end of file")) << keep << cap.text();
  }
}

TEST_F(SnapshotRoundTrip, FailedWriteLeavesNoPartialFile) {
  ScratchDir dir("snap_failed_write");
  ConsoleCapture cap;
  build_state();
  write_as("whole.snp");
  // The full size is measured first, so that a limit of 100 bytes less stops the write close to
  // its end, whereas 4096 stops it in the parameter block.
  const auto whole = static_cast<rlim_t>(std::filesystem::file_size("whole.snp"));
  // The file system refuses the writes near the end of the file (the snapshot
  // writer meets it) or within the parameter block (the parameter writer
  // meets it and ends the run with its own message).
  struct Case {
    rlim_t limit;
    const char* message;
  } cases[] = {{whole - 100, "Error occurred while writing snap file"},
               {4096, "Error occurred while writing parameters to file"}};
  for (const Case& c : cases) {
    // Rebuilds the state for each limit, which also puts SnapshotTime back to 0.05 for the last
    // check.
    build_state();
    // The unnamed stream closes at the end of this statement, so the earlier snapshot is on disk
    // before the size limit applies.
    std::ofstream("keep.snp") << "an earlier snapshot\n";
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be put back
    // without special rights. With SIGXFSZ ignored, a write beyond the limit returns an error
    // instead of ending the process.
    small.rlim_cur = c.limit;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and checked later, so that the limit is lifted before any test report has
    // to be written.
    const bool aborted = aborts([] { write_as("keep.snp"); });
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(aborted) << c.limit;
    EXPECT_TRUE(cap.has(c.message)) << c.limit << cap.text();
    // The snapshot is built in a .tmp file beside the target. A failure therefore leaves the
    // earlier file intact, and the partial one must be gone.
    EXPECT_EQ(slurp("keep.snp"), "an earlier snapshot\n");
    EXPECT_FALSE(std::filesystem::exists("keep.snp.tmp"));
    EXPECT_DOUBLE_EQ(g_setup.SnapshotTime, 0.05);  // not advanced
  }
}

TEST_F(SnapshotRoundTrip, CaseWithoutSubsystems) {
  ScratchDir dir("snap_nosubsys");
  ConsoleCapture cap;
  build_state();
  // Both counts are cleared after the state was built. With no subsystem to write, the map-update
  // heading and the map-file name come right before the closing rule.
  g_dims.NDUSED[2] = 0;
  g_map.NumSubsystems = 0;
  write_as("empty.snp");
  const auto L = lines_of(slurp("empty.snp"));
  ASSERT_GE(L.size(), 4u);
  EXPECT_EQ(L[L.size() - 3], std::string(35, ' '));  // the (blank) map-file name
  EXPECT_EQ(L[L.size() - 4], " MAP_UPDATE:");
  EXPECT_EQ(L[L.size() - 2], "!" + std::string(55, '='));
}

// ------------------------------------------------------------ map update ---

std::string update_map(const std::string& nodes, const std::string& pgbs, int channels) {
  // Builds a map file that agrees with set_dims except for the node and channel counts passed in.
  // The tests give the same number for pgbs and channels, so there is one name record for each
  // channel declared.
  std::string m = "DIMENSIONS:\n NODES = " + nodes + "\n SUBSYS = 2\n PGBS = " + pgbs +
                  "\n WINDINGS = 7\n BRANCHES = 5\n NNODES = 0\n STOL = 81\n STOI = 4\n STOF = 9\n STOC = 3\n"
                  "PARAMETERS:\n TIME_STEP = 5e-5\n PRINT_STEP = 1e-5\n PRINT_DIMENSIONS = YES\n"
                  "VOLTAGES:\n 1 2 3\n"
                  "MPGBS:\n 2 7 8\n"
                  "PGBList:\n";
  for (int k = 1; k <= channels; ++k) m += "Channel " + std::to_string(k) + "\n";
  return m + "ENDCASE:\n";
}

class SnapshotMapUpdate : public ::testing::Test {
 protected:
  void TearDown() override { testing::reset_reading_state(); }
  // The snapshot is written while upd.map does not yet exist, so it can store only the name. The
  // map is read at the restore. The slot is set after build_state, which replaces g_setup.
  void write_with_map(const std::string& map_text) {
    {
      ConsoleCapture quiet;
      build_state();
      set_file_slot(kSlotSnapMap, "upd.map");
      write_as("upd.snp");
    }
    std::ofstream("upd.map") << map_text;
  }
};

TEST_F(SnapshotMapUpdate, PrintStepSwitchAndChannelsFromTheMapFile) {
  ScratchDir dir("snap_mapupdate");
  write_with_map(update_map("4", "3", 3));
  ConsoleCapture cap;
  ASSERT_FALSE(aborts([] { restore("upd.snp"); })) << cap.text();
  EXPECT_EQ(g_run.PRINT, 5.0e-5);  // PRINT_STEP below DELT gives DELT
  EXPECT_TRUE(g_params.PRINT_DIMENSIONS);
  EXPECT_EQ(g_run.NumMpgbs, 2);
  // The MPGBS record is a count followed by the numbers: "2 7 8" gives two entries, the second
  // being 8.
  EXPECT_EQ(g_nodes.MPGBS(2), 8);
  EXPECT_EQ(textio::rtrim(g_nodes.PGBNAME(3).name.view()), "Channel 3");
  EXPECT_EQ(g_nodes.PGB.extent(1), 10);  // the channel count did not change
  EXPECT_EQ(textio::rtrim(g_setup.FileNameTable[kSlotSnapMap]), "upd.map");
  EXPECT_FALSE(cap.has("Specified Mapfile not found"));
  EXPECT_EQ(g_netctl.HarmCount, 3);  // the network state was read on after the update
  EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit);
}

TEST_F(SnapshotMapUpdate, NewChannelCountResizesTheChannelValues) {
  ScratchDir dir("snap_mapupdate_pgbs");
  write_with_map(update_map("4", "25", 25));
  ConsoleCapture cap;
  ASSERT_FALSE(aborts([] { restore("upd.snp"); })) << cap.text();
  EXPECT_EQ(g_run.NumPgbNames, 25);
  EXPECT_EQ(g_dims.NDUSED[13], 25);
  // The array has room beyond the channels in use: 10 for 3 channels and 30 for 25. Channel 25 has
  // no value in the snapshot and starts at 0.0.
  EXPECT_EQ(g_nodes.PGB.extent(1), 30);
  EXPECT_EQ(g_nodes.PGB(25), 0.0);
  EXPECT_EQ(textio::rtrim(g_nodes.PGBNAME(25).name.view()), "Channel 25");
  EXPECT_EQ(g_run.SnapChannelCount, 3);  // the snapshot's own count
}

TEST_F(SnapshotMapUpdate, ChangedNodeCountIsIncompatible) {
  ScratchDir dir("snap_mapupdate_nodes");
  // Unlike the channel count, the node count may not change: the stored network state was written
  // for 4 nodes and the map now declares 5.
  write_with_map(update_map("5", "3", 3));
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] { restore("upd.snp"); }));
  EXPECT_TRUE(cap.has("Snapshot file is incompatible. "));
  EXPECT_TRUE(cap.has(" of a component in the project after the Snapshot file created."));
  EXPECT_TRUE(cap.has("UPDATE_MAP"));
}

// ------------------------------------------------------ header fixtures ---

TEST(SnapshotHeader, FixturesEndTheRunWithTheirMessages) {
  struct Case {
    const char* file;
    const char* message;
    // The routine shows where the run ended. A file with nothing after its header runs out inside
    // RDCMNT, while a version that is a word or 4.0 is refused by READSNP.
    const char* routine;
  } cases[] = {
      {"header_only.snp", "End_Of_File while reading data file", "RDCMNT"},
      {"word_version.snp", "KORVA: Error while reading snap file", "READSNP"},
      {"version4.snp", "Snapshot of another version of KORVA: 4.0000", "READSNP"},
  };
  for (const Case& c : cases) {
    ScratchDir dir("snap_header");
    // The copy keeps its bare file name, which is what restore is given to open, and the shared
    // fixture itself stays untouched.
    std::filesystem::copy_file(std::filesystem::path(KORVA_TEST_CASES_DIR) / "snapshot" / c.file, c.file);
    ConsoleCapture cap;
    EXPECT_TRUE(aborts([&] { restore(c.file); })) << c.file;
    EXPECT_TRUE(cap.has(c.message)) << c.file << "\n" << cap.text();
    EXPECT_TRUE(cap.has(std::string("Abnormal termination of KORVA by ") + c.routine)) << cap.text();
    testing::reset_reading_state();
  }
}

}  // namespace
}  // namespace korva
