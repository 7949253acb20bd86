// The data-file form of the compensator: its data lines, the framed
// warnings, its Norton-bus interface and footprint, and refused data files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "input/data_files.hpp"
#include "run/run_loop.hpp"
#include "svc_fixture.hpp"

namespace korva::test {
namespace {

const std::string kDir = std::string(KORVA_TEST_CASES_DIR) + "/svc/";

// Holds the arguments of SVC_FILE as variables that outlive the call, because the routine writes
// results such as ordered back into them. Using the same object for a second call imitates the
// next time step of a run.
struct FileArgs {
  int32 ss = 1, na = 1, nb = 2, nc = 3;
  f64 alpha = 0.5;
  int32 request = 0, deblock = 1, direction = 0, ordered = 0, mode = 1;
  f64 Kp = 50.0, Ki = 500.0;
  int32 NSUB = 2, NPASS = 2;
  f64 S = 100.0, V = 230.0, f = 60.0, Xac = 0.3, knee = 1.2, G0 = 1e-4, tau = 1.0, k = 2.0;
  void call() {
    SVC_FILE(ss, na, nb, nc, alpha, request, deblock, direction, ordered, mode, Kp, Ki, NSUB, NPASS, S, V, f, Xac,
             knee, G0, tau, k);
  }
};

// OPENFILE takes no argument and finds the name in g_datafile. The whole state is reset first so
// that nothing from an earlier test's file carries over.
void open_data(const std::string& name) {
  g_datafile = DataFileState{};
  set_key(g_datafile.DataFileName, kDir + name);
  OPENFILE();
}

// The first step: opens the data file, calls SVC_FILE once (after the
// step start's clear of the Norton rows, as in the run loop).
Outcome first_step(FileArgs& a, const std::string& file) {
  svc_setup_pass();
  clear_norton_rows();
  open_data(file);
  // Has to follow svc_setup_pass, which sets NEXC to 0. A start other than zero shows that the
  // storage is addressed relative to the pointer.
  g_ptrs.NEXC = 7;
  const Outcome o = capture([&] { a.call(); });
  // Reached after an aborted call as well, since capture catches RunAbort, so the next case does
  // not start with the file still open.
  CLOSEFILE();
  return o;
}

TEST(SvcFile, ReadsItsDataAndSetsUpTheNortonBuses) {
  FileArgs a;
  const Outcome o = first_step(a, "file_ok.dta");
  ASSERT_FALSE(o.aborted) << o.console;
  EXPECT_EQ(o.console, "");
  EXPECT_EQ(g_ptrs.NEXC, 7 + 389);
  EXPECT_EQ(a.ordered, 2);
  for (int32 p = 1; p <= 3; ++p) {
    EXPECT_TRUE(is_true(g_nodes.NortonFlag(p, 1)));
    // No voltage yet: only the conductance. Damping branch of 7 Zb with
    // RC = 10 DELT: 20 / (147 Zb).
    const f64 Zb = a.V * a.V / a.S;
    // The 3.14 must match the routine's constant: with a tolerance of 1e-15, a more exact pi would
    // fail.
    const f64 Gi = (g_run.DELT / ((a.V * 0.5 * a.V / 3.14) / a.f / a.S * 0.1)) * 0.5;
    // A series R-C has the conductance 1 / (R + DELT / (2 C)). With RC = 10 DELT the second term
    // is R / 20, which gives 20 / (21 R), and R = 7 Zb makes it 20 / (147 Zb). The factor k scales
    // only the other two terms.
    EXPECT_NEAR(g_nodes.NortonG(p, 1), (Gi + a.G0) * a.k + 20.0 / (147.0 * Zb), 1e-15);
    EXPECT_EQ(g_nodes.NortonI(p, 1), 0.0);
  }
  ASSERT_EQ(g_netctl.HarmCount, 1);
  const HarmonicRow& r = HarmonicTables[0];
  EXPECT_EQ(r.HarmKind, 6);
  EXPECT_EQ(r.HarmIndex[0], 1);
  EXPECT_EQ(r.HarmIndex[2], 3);
  // With G0 = 1e-4 and k = 2 this is 1 / 2e-4 = 5000.
  EXPECT_NEAR(r.HarmValue[1], 1.0 / (a.G0 * a.k), 1e-9);
  // Stages in service from line 11 (NC0 = 2), capacitance 2 Cst in farad.
  const int32 base = 7 + 2;
  // One slot per delta branch, two groups of three. With base 9 the stage counts lie in STOR 149
  // to 154 and the capacitances, 50e-6 F each, in 143 to 148.
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(g_nodes.STOR(base + 140 + k), 2.0);
    EXPECT_NEAR(g_nodes.STOR(base + 134 + k), 2 * 25.0e-6, 1e-18);
  }
  // A later step reads nothing and keeps the footprint.
  g_run.ReadDataPass = false;
  // The first call moved the pointer to 396. Without the reset the second would work on slots that
  // were never set up.
  g_ptrs.NEXC = 7;
  // Makes the conductance checked below a product of this step rather than a leftover of the
  // first.
  clear_norton_rows();
  const Outcome o2 = capture([&] { a.call(); });
  ASSERT_FALSE(o2.aborted) << o2.console;
  EXPECT_EQ(g_ptrs.NEXC, 7 + 389);
  EXPECT_GT(g_nodes.NortonG(1, 1), 0.0);
  // NSUB < 1: no sub-step, the footprint stays.
  a.NSUB = 0;
  // The pointer must move on by 389 even when no sub-step runs, or whatever follows in the case
  // would use the wrong slots.
  g_ptrs.NEXC = 7;
  a.call();
  EXPECT_EQ(g_ptrs.NEXC, 7 + 389);
}

TEST(SvcFile, StageLimitsGiveTheFramedWarnings) {
  FileArgs a;
  const Outcome o = first_step(a, "file_limits.dta");
  ASSERT_FALSE(o.aborted) << o.console;
  const std::string frame = " ***************************************************\n"
                            " * WARNING   WARNING   WARNING   WARNING   WARNING *\n"
                            " * ------------------------------------------------*\n";
  // The order matters: NCAP is cut to 10 first and NC0 is then compared with the reduced value, so
  // both end at 10. The whole console text is compared, so any extra output or changed spacing
  // fails.
  const std::string want = frame +
                           " * The maximum number of capacitor stages entered  *\n"
                           " * in the eleventh line of SVC data in DATAFILE    *\n"
                           " * cannot be greater then 10. Thus, NCAP=10 is set.*\n"
                           " ***************************************************\n" +
                           frame +
                           " * The initial number of capacitor stages entered  *\n"
                           " * in the eleventh line of SVC data in DATAFILE    *\n"
                           " * can not be greater then the number of capacitor *\n"
                           " * stages NCAP, thus NC0=NCAP is set.              *\n"
                           " ***************************************************\n";
  EXPECT_EQ(o.console, want);
  EXPECT_EQ(a.ordered, 10);
  // C0 of line 11 is raised to 0.05 Cst.
  const int32 base = 7 + 2;
  EXPECT_EQ(g_nodes.STOR(base + 140), 10.0);
}

// Separates two kinds of refusal: lines that cannot be read, whose report also shows the line and
// the file name, and values that were read but cannot be used, whose report must not show a data
// line.
TEST(SvcFile, BadDataFilesStopTheRun) {
  struct Case {
    const char* file;
    const char* text;
    bool data_line;  // the report shows the data line and the file
  } cases[] = {
      {"file_short.dta", "Data line 10 of the compensator data is short or cannot be read", true},
      {"file_bad.dta", "Data line 11 of the compensator data is short or cannot be read", true},
      {"file_singular.dta", "The winding inductance matrix read for the compensator is singular", false},
      {"file_c0.dta", "The capacitance with no stage in service C0 must not be zero", false},
      {"file_rd0.dta", "The discharge resistance Rd must not be zero", false},
  };
  for (const Case& c : cases) {
    // Built anew for each case, as first_step resets the network and pointers but not the
    // arguments.
    FileArgs a;
    const Outcome o = first_step(a, c.file);
    EXPECT_TRUE(o.aborted) << c.file;
    EXPECT_TRUE(o.has("***ERROR** " + std::string(c.text))) << c.file << ": " << o.console;
    EXPECT_TRUE(o.has("ERROR: Abnormal termination of KORVA by SVC_FILE")) << o.console;
    EXPECT_EQ(o.has("Following is the last read data line:"), c.data_line) << o.console;
    if (c.data_line) {
      EXPECT_TRUE(o.has("Data file name:")) << o.console;
    }
  }
}

// Each case zeroes a single argument and keeps a readable data file, so the message can only come
// from the check on that argument. The lambdas capture nothing, which lets them convert to the
// plain function pointer in Case.
TEST(SvcFile, ZeroRatingsAreRefused) {
  struct Case {
    const char* what;
    void (*set)(FileArgs&);
    const char* text;
  } cases[] = {
      {"S", [](FileArgs& a) { a.S = 0; }, "The transformer rating S must not be zero"},
      {"V", [](FileArgs& a) { a.V = 0; }, "The voltage V must not be zero"},
      {"f", [](FileArgs& a) { a.f = 0; }, "The frequency f must not be zero"},
      {"Xac", [](FileArgs& a) { a.Xac = 0; }, "The air-core reactance Xac must not be zero"},
      {"tau", [](FileArgs& a) { a.tau = 0; }, "The flux leak time constant must not be zero"},
  };
  for (const Case& c : cases) {
    FileArgs a;
    c.set(a);
    const Outcome o = first_step(a, "file_ok.dta");
    EXPECT_TRUE(o.aborted) << c.what;
    EXPECT_TRUE(o.has("***ERROR** " + std::string(c.text))) << o.console;
  }
}

}  // namespace
}  // namespace korva::test
