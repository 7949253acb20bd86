// Snapshot start of the network probe cases: a run from the map file writes a
// snapshot and runs on to its finish; a second run starts from that snapshot
// and must go on with the same waveforms, row by row, as the uninterrupted
// run. The restart also writes a snapshot of its own, and a third run from
// that one must go on the same way.
//
// The snapshot holds the matrices but not their factors: the first solution
// of a restart rebuilds them and goes on as the uninterrupted run's step, so
// with chatter removal off or on, near a steady state or in a transient,
// the rows agree to the 14 digits of the ".out" files (the snapshot's 16
// digits are lost in the damped networks of these cases).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "probe_support.hpp"

namespace {

using namespace korva::e2e;

constexpr double kDelt = 50e-6;

// The rows of base_01.out, base_02.out, ... (nfiles of them) keyed by their
// step number.
std::map<long, std::vector<double>> rows_by_step(const std::string& base, int nfiles = 2) {
  std::map<long, std::vector<double>> out;
  for (auto& r : read_out_files(base, nfiles))
    out[std::lround(r[0] / kDelt)] = std::vector<double>(r.begin() + 1, r.end());
  return out;
}

// Start from data, one snapshot at snap_time named snap, output base.
std::string data_answers(const std::string& map, double snap_time, const std::string& snap, const std::string& base) {
  return "0\n1\n" + std::to_string(snap_time) + "\n" + snap + "\n" + map + "\n1\n1\n" + base + "\n0\n0\n";
}

// Start from the snapshot file from, run for duration; after > 0 takes one
// more snapshot named snap, after that time from the snapshot's.
std::string snap_answers(const std::string& from, double duration, const std::string& base, double after,
                         const std::string& snap) {
  const std::string snaps = after > 0.0 ? "1\n" + std::to_string(after) + "\n" + snap + "\n" : "0\n";
  return "1\n" + snaps + "0\n1\n1\n" + base + "\n0\n" + from + "\n" + std::to_string(duration) + "\n0\n";
}

struct Runs {
  std::map<long, std::vector<double>> full, cont, cont2;
  std::string cont_console;
};

// Runs the three runs in a scratch folder: full (0 to 0.02 s, snapshot at
// snap_at), cont (from it to 0.02 s, snapshot 0.005 s after its start) and
// cont2 (from that for 0.005 s); pages are the paths of the page files that
// the map names, copied in beside it.
void run_three(const std::string& map_dir, const std::string& map, const std::string& pages, Runs& out,
               double snap_at = 0.01, int nfiles = 2) {
  Scratch s("probe_snapshot_" + map + "_" + std::to_string(std::lround(snap_at / kDelt)));
  s.copy_in(map_dir + "/" + map + " " + pages);
  std::ofstream(s.dir + "/a_full") << data_answers(map, snap_at, "snap", "full");
  std::ofstream(s.dir + "/a_cont") << snap_answers("snap.snp", 0.02 - snap_at, "cont", 0.005, "snap2");
  std::ofstream(s.dir + "/a_cont2") << snap_answers("snap2.snp", 0.005, "cont2", 0.0, "");
  std::string console;
  ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "a_full", console), 0) << console;
  ASSERT_TRUE(std::filesystem::exists(s.dir + "/snap.snp")) << console;
  ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "a_cont", console), 0) << console;
  ASSERT_TRUE(std::filesystem::exists(s.dir + "/snap2.snp")) << console;
  out.cont_console = console;
  ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "a_cont2", console), 0) << console;
  out.full = rows_by_step(s.dir + "/full", nfiles);
  out.cont = rows_by_step(s.dir + "/cont", nfiles);
  out.cont2 = rows_by_step(s.dir + "/cont2", nfiles);
}

// Every row of part (channels values each) lies in full with the same
// channels, within tol(value of full).
template <class Tol>
void expect_continues(const std::map<long, std::vector<double>>& full, const std::map<long, std::vector<double>>& part,
                      long first, long last, std::size_t channels, Tol tol) {
  ASSERT_FALSE(part.empty());
  EXPECT_EQ(part.begin()->first, first);
  EXPECT_EQ(part.rbegin()->first, last);
  EXPECT_EQ(static_cast<long>(part.size()), last - first + 1);
  for (const auto& [step, row] : part) {
    const auto it = full.find(step);
    ASSERT_NE(it, full.end()) << "step " << step;
    ASSERT_EQ(row.size(), channels);
    ASSERT_EQ(it->second.size(), row.size());
    for (std::size_t k = 0; k < row.size(); ++k)
      ASSERT_NEAR(row[k], it->second[k], tol(it->second[k])) << "step " << step << ", channel " << k + 1;
  }
}

// The cases: the two subsystems of tests/cases/probe with chatter removal
// off and with the defaults, each restarted near its steady state and in
// its charging transient, and a lightly damped ring restarted while it
// rings (whose restart, treated as a new run's first step with a re-solution
// and a chatter-removal half step, departed from the waveform by 1e-3), the
// same ring solved by sparse LU, the two subsystems with ideal branches
// of tests/cases/probe_ideal, one of them solved by sparse LU, and a ladder
// of 1052 branches listed section by section, whose inductor and capacitor
// entries are kept in slots by kind (the snapshot holds them by branch; the
// second restart reads what a run with its slots ordered wrote). The
// ladder's restart, with its re-solution of 701 nodes, departs from the
// uninterrupted run by about 1e-11 of its voltages: 10 digits there. The
// same ladder printing all its 701 nodes keeps 71 output files open while
// its snapshots are written, more than the 64 nested data files that the
// readers allow.
TEST(ProbeSnapshot, RestartGoesOnWithTheWaveformsOfTheUninterruptedRun) {
  const std::string cases = KORVA_TEST_CASES_DIR;
  const std::string two = cases + "/probe/probe_ss1.dta " + cases + "/probe/probe_ss2.dta";
  const struct {
    std::string dir, map, pages;
    double snap_at;
    std::size_t channels;
    double digits = 1e-12;
  } table[] = {
      {cases + "/probe_snapshot", "probe_snap.map", two, 0.01, 12},
      {cases + "/probe_snapshot", "probe_snap.map", two, 0.001, 12},
      {cases + "/probe", "probe.map", two, 0.01, 12},
      {cases + "/probe", "probe.map", two, 0.001, 12},
      {cases + "/probe_snapshot", "probe_ring.map", cases + "/probe_snapshot/probe_ring.dta", 0.005, 6},
      {cases + "/probe_snapshot", "probe_ring_sparse.map", cases + "/probe_snapshot/probe_ring.dta", 0.005, 6},
      {cases + "/probe_ideal", "probe_ideal.map",
       cases + "/probe_ideal/probe_ideal_ss1.dta " + cases + "/probe_ideal/probe_ideal_ss2.dta", 0.005, 20},
      {cases + "/probe_snapshot", "probe_ladder.map", cases + "/probe_snapshot/probe_ladder.dta", 0.005, 100, 1e-10},
      {cases + "/probe_snapshot", "probe_ladder_wide.map", cases + "/probe_snapshot/probe_ladder.dta", 0.005, 701,
       1e-10},
  };
  for (const auto& t : table) {
    // The 14 significant digits of the ".out" files (or fewer).
    auto digits = [&t](double x) { return t.digits * (1.0 + std::fabs(x)); };
    SCOPED_TRACE(t.map + " restarted at " + std::to_string(t.snap_at));
    Runs r;
    run_three(t.dir, t.map, t.pages, r, t.snap_at, static_cast<int>((t.channels + 9) / 10));
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(r.full.size(), 401u);  // steps 0 to 400
    const long first = std::lround(t.snap_at / kDelt) + 1;
    expect_continues(r.full, r.cont, first, 400, t.channels, digits);
    expect_continues(r.full, r.cont2, first + 100, first + 199, t.channels, digits);
    // The closing report names the snapshot the run started from.
    EXPECT_NE(r.cont_console.find("Input file: snap.snp"), std::string::npos) << r.cont_console;
  }
}

// A snapshot whose header does not hold together (its time is not its step
// count times its time step) is refused when it is read, with a message that
// names the file and the three values, before any output is written. The
// sound snapshots of the tests above are read as before.
TEST(ProbeSnapshot, HeaderWhoseTimeStepCountAndTimeStepDisagreeIsRefused) {
  struct Damage {
    const char* key;    // the PARAMETERS: line changed
    const char* value;  // its new value
    const char* values;  // the lines of the message that give the values
  };
  const Damage damages[] = {
      {"SNAP_IIISNP", "2000000",
       " SNAP_TIME = 0.1000000000000000E-001,\n ***ERROR**  SNAP_IIISNP = 2000000, TIME_STEP = 0.5000000000000000E-004,\n"
       " ***ERROR**  but SNAP_IIISNP x TIME_STEP = 100.0000000000000.\n"},
      {"TIME_STEP", "0.5000000000000000E-003",
       " SNAP_TIME = 0.1000000000000000E-001,\n ***ERROR**  SNAP_IIISNP = 200, TIME_STEP = 0.5000000000000000E-003,\n"
       " ***ERROR**  but SNAP_IIISNP x TIME_STEP = 0.1000000000000000.\n"},
      {"SNAP_TIME", "0.1005000000000000E-001",
       " SNAP_TIME = 0.1005000000000000E-001,\n ***ERROR**  SNAP_IIISNP = 200, TIME_STEP = 0.5000000000000000E-004,\n"
       " ***ERROR**  but SNAP_IIISNP x TIME_STEP = 0.1000000000000000E-001.\n"},
  };
  const std::string cases = KORVA_TEST_CASES_DIR;
  Scratch s("probe_snapshot_damaged");
  s.copy_in(cases + "/probe_snapshot/probe_snap.map " + cases + "/probe/probe_ss1.dta " + cases + "/probe/probe_ss2.dta");
  std::ofstream(s.dir + "/a_full") << data_answers("probe_snap.map", 0.01, "snap", "full");
  std::string console;
  ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "a_full", console), 0) << console;
  const std::string sound = slurp(s.dir + "/snap.snp");
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.key);
    // The value of the key's line replaced.
    const std::size_t line = sound.find(std::string("\n  ") + d.key + " ");
    ASSERT_NE(line, std::string::npos);
    const std::size_t from = sound.find('=', line) + 1, to = sound.find('\n', line + 1);
    std::ofstream(s.dir + "/damaged.snp") << sound.substr(0, from) << "  " << d.value << sound.substr(to);
    std::ofstream(s.dir + "/a_cont") << snap_answers("damaged.snp", 0.01, "cont", 0.0, "");
    EXPECT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "a_cont", console), 2000 % 256) << console;
    const std::string want =
        " ***ERROR** KORVA: Snapshot file damaged.snp is inconsistent:\n ***ERROR** " + std::string(d.values);
    EXPECT_NE(console.find(want), std::string::npos) << console;
    EXPECT_NE(console.find("ERROR: Abnormal termination of KORVA by READSNP"), std::string::npos) << console;
    EXPECT_FALSE(std::filesystem::exists(s.dir + "/cont_01.out"));
  }
}

// A value that cannot be read in the body of a snapshot (after the map
// update has read the map file and its page names) is reported with the
// snapshot as the file being read.
TEST(ProbeSnapshot, FaultInTheBodyNamesTheSnapshot) {
  const std::string cases = KORVA_TEST_CASES_DIR;
  Scratch s("probe_snapshot_body");
  s.copy_in(cases + "/probe_snapshot/probe_snap.map " + cases + "/probe/probe_ss1.dta " + cases + "/probe/probe_ss2.dta");
  std::ofstream(s.dir + "/a_full") << data_answers("probe_snap.map", 0.01, "snap", "full");
  std::string console;
  ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "a_full", console), 0) << console;
  std::string text = slurp(s.dir + "/snap.snp");
  const std::size_t cbr = text.find(" !CBR\n");
  ASSERT_NE(cbr, std::string::npos);
  text.insert(cbr + 6, " x");  // before the first branch current
  std::ofstream(s.dir + "/bad.snp") << text;
  std::ofstream(s.dir + "/a_bad") << snap_answers("bad.snp", 0.01, "cont", 0.0, "");
  EXPECT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "a_bad", console), 2000 % 256) << console;
  EXPECT_NE(console.find(" ***ERROR** KORVA: Error while reading snap file\n"), std::string::npos) << console;
  EXPECT_NE(console.find(" Data file name: " + padded("bad.snp", 34) + "...\n"), std::string::npos) << console;
}

}  // namespace

namespace {

using namespace korva::e2e;

// The text with its first `from` replaced by `to` (the test fails when it is
// not there).
std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at == std::string::npos) return text;
  return text.substr(0, at) + to + text.substr(at + from.size());
}

// A snapshot of another case or another time: a first record whose time or
// time step is not the parameter block's, or a map file (the one the
// snapshot names) whose network is not the snapshot's (a page's node map, a
// subsystem's size, a subsystem's branch count from its pages), is refused
// before any output is written, naming what differs; control values of the map that
// differ from the snapshot's are named in a warning, and the run goes on
// with the snapshot's.
TEST(ProbeSnapshot, SnapshotOfAnotherCaseOrTimeIsRefusedOrWarned) {
  const std::string cases = KORVA_TEST_CASES_DIR;
  Scratch s("probe_snapshot_other");
  s.copy_in(cases + "/probe/probe_ss1.dta " + cases + "/probe/probe_ss2.dta");
  // The probe map with two control values.
  const std::string map = replaced(replaced(slurp(cases + "/probe_snapshot/probe_snap.map"), " PGBS = 12\n",
                                            " PGBS = 12\n CX = 2\n CXMAP = 2\n"),
                                   "PGBList:\n", "CX:\n 1 0.4\n 2 1.0\nCXMAP:\n 2 1 2\nPGBList:\n");
  std::ofstream(s.dir + "/probe_snap.map") << map;
  std::ofstream(s.dir + "/a_full") << data_answers("probe_snap.map", 0.01, "snap", "full");
  std::string console;
  ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "a_full", console), 0) << console;
  const std::string sound = slurp(s.dir + "/snap.snp");
  // The first record: version, TIME, DELT.
  const std::size_t rec = sound.find('\n') + 1;
  const std::size_t rec_end = sound.find('\n', rec);
  ASSERT_NE(rec_end, std::string::npos);

  struct Case {
    const char* name;
    std::string first_record;  // empty: the snapshot's own
    std::string map;           // the map file at the restart
    int status;
    std::vector<std::string> lines;  // in the console, in this order
    std::string page2 = {};          // subsystem 2's page file; empty: its own
    // A value of the snapshot's map section (after its "! MAP" label)
    // replaced: the text and its replacement; empty: none.
    std::vector<std::string> map_value = {};
  };
  const std::string page2 = slurp(cases + "/probe/probe_ss2.dta");
  const std::vector<Case> cases_ = {
      {"header time",
       " 5.0 0.02 0.00005",
       map,
       2000 % 256,
       {" ***ERROR** KORVA: Snapshot file snap.snp is inconsistent:\n",
        " its first record gives TIME = 0.2000000000000000E-001,\n", "  DELT = 0.5000000000000000E-004,\n",
        " its parameters SNAP_TIME = 0.1000000000000000E-001,\n", "  TIME_STEP = 0.5000000000000000E-004.\n",
        "The first record must give the snapshot's time and time step.\n",
        "ERROR: Abnormal termination of KORVA by READSNP"}},
      {"header time step",
       " 5.0 0.01 0.0001",
       map,
       2000 % 256,
       {" its first record gives TIME = 0.1000000000000000E-001,\n", "  DELT = 0.1000000000000000E-003,\n",
        "ERROR: Abnormal termination of KORVA by READSNP"}},
      {"page on other nodes",
       "",
       replaced(map, "MAP: probe_ss2.dta\n 2 2 1 2\n", "MAP: probe_ss2.dta\n 2 2 2 1\n"),
       2000 % 256,
       {"KORVA: The network of snapshot file snap.snp\n", " is not that of its map file probe_snap.map:\n",
        " page 2 (probe_ss2.dta), its node 1:\n", "  node 2 in the map file, node 1 in the snapshot;\n",
        "A snapshot goes on only with the network it was taken with.\n",
        "ERROR: Abnormal termination of KORVA by READSNP"}},
      {"subsystem size",
       "",
       replaced(map, "SUBSYSDIM:\n 2 2 2\n", "SUBSYSDIM:\n 2 2 1\n"),
       2000 % 256,
       {" subsystem 2: 1 nodes in the map file, 2 in the snapshot;\n",
        "ERROR: Abnormal termination of KORVA by READSNP"}},
      {"branch added to a page",
       "",
       map,
       2000 % 256,
       {"KORVA: The network of snapshot file snap.snp\n", " is not that of its map file probe_snap.map:\n",
        " subsystem 2: 5 branches in the map file's pages, 4 in the snapshot;\n",
        "A snapshot goes on only with the network it was taken with.\n",
        "ERROR: Abnormal termination of KORVA by READSNP"},
       replaced(page2, " 2 0 C 50.0\n", " 2 0 C 50.0\n 1 2 R 100.0\n")},
      {"branch taken from a page, a node map changed",
       "",
       replaced(map, "MAP: probe_ss2.dta\n 2 2 1 2\n", "MAP: probe_ss2.dta\n 2 2 2 1\n"),
       2000 % 256,
       {" page 2 (probe_ss2.dta), its node 1:\n", "  node 2 in the map file, node 1 in the snapshot;\n",
        " subsystem 2: 3 branches in the map file's pages, 4 in the snapshot;\n",
        "ERROR: Abnormal termination of KORVA by READSNP"},
       replaced(page2, " 2 0 L 0.01\n", "")},
      // The map's time step is not the one the snapshot's network and
      // histories were taken with.
      {"map's time step",
       "",
       replaced(map, " TIME_STEP = 50e-6\n", " TIME_STEP = 25e-6\n"),
       2000 % 256,
       {"KORVA: The network of snapshot file snap.snp\n", " is not that of its map file probe_snap.map:\n",
        " time step: 2.5e-05 s in the map file,\n", "  5e-05 s in the snapshot;\n",
        "A snapshot goes on only with the network it was taken with.\n",
        "ERROR: Abnormal termination of KORVA by READSNP"}},
      // A control value beyond the bound that the map file's are held to.
      {"control value beyond the bound",
       "",
       map,
       2000 % 256,
       {" ***ERROR** KORVA: Snapshot file snap.snp:\n", " ***ERROR**  control value 1 is 1e+300, beyond +-1e99\n",
        "ERROR: Abnormal termination of KORVA by READMAP"},
       "",
       {"0.4000000000000000", "1e300"}},
      {"control value",
       "",
       replaced(map, "CX:\n 1 0.4\n", "CX:\n 1 0.2\n"),
       0,
       {"Control values of the snapshot differ from its map file\n", " probe_snap.map:\n",
        " control 1: 0.2 in the map file, 0.4 in the snapshot;\n", "The run goes on with the snapshot's values.\n"}},
  };
  for (const Case& c : cases_) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(s.dir + "/cont_01.out");
    std::string snap =
        c.first_record.empty() ? sound : sound.substr(0, rec) + c.first_record + sound.substr(rec_end);
    if (!c.map_value.empty()) {
      const std::size_t label = snap.find("! MAP");
      ASSERT_NE(label, std::string::npos);
      snap = snap.substr(0, label) + replaced(snap.substr(label), c.map_value[0], c.map_value[1]);
    }
    std::ofstream(s.dir + "/snap.snp") << snap;
    std::ofstream(s.dir + "/probe_snap.map") << c.map;
    std::ofstream(s.dir + "/probe_ss2.dta") << (c.page2.empty() ? page2 : c.page2);
    std::ofstream(s.dir + "/a_cont") << snap_answers("snap.snp", 0.005, "cont", 0.0, "");
    EXPECT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "a_cont", console), c.status) << console;
    std::size_t at = 0;
    for (const std::string& l : c.lines) {
      const std::size_t p = console.find(l, at);
      EXPECT_NE(p, std::string::npos) << l << "\n" << console;
      if (p != std::string::npos) at = p;
    }
    EXPECT_EQ(std::filesystem::exists(s.dir + "/cont_01.out"), c.status == 0);
  }
  // The snapshot and its own map: neither refused nor warned.
  std::ofstream(s.dir + "/snap.snp") << sound;
  std::ofstream(s.dir + "/probe_snap.map") << map;
  std::ofstream(s.dir + "/probe_ss2.dta") << page2;
  EXPECT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "a_cont", console), 0) << console;
  EXPECT_EQ(console.find("Control values of the snapshot differ"), std::string::npos) << console;
}

}  // namespace
