// Lines between two projects: two probe-case processes, started together
// over loopback with the ports answered on the console, hold the two ends
// of Bergeron lines (tests/cases/probe_xpl). The server project models the
// line; the client project sees its end nodes only. Every printed row of
// both must equal the one-project case with the same lines between two
// subsystems, which the line tests check against the lattice diagram.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "../link/free_port.hpp"
#include "probe_support.hpp"

namespace {

using namespace korva::e2e;

constexpr int kFatalExit = 2000 % 256;

std::string xpl_dir() { return std::string(KORVA_TEST_CASES_DIR) + "/probe_xpl"; }

struct Project {
  int status = -1;
  std::string console;
  std::vector<std::vector<double>> rows;
};

// Writes the answers of the set-up dialogue and the line ports.
void write_answers(const std::string& dir, const std::string& map, const std::string& base,
                   const std::vector<int>& ports) {
  std::ofstream a(dir + "/answers");
  a << "0\n0\n" << map << "\n1\n1\n" << base << "\n0\n0\n";
  for (int p : ports) a << p << "\n";
}

Project run_one(const std::string& map, const std::string& tag) {
  Scratch s("probe_xpl_" + tag);
  s.copy_in(xpl_dir() + "/*");
  write_answers(s.dir, map, "ref", {});
  Project r;
  r.status = run_alone(KORVA_PROBE_CASE, s.dir, "answers", r.console);
  r.rows = read_out_files(s.dir + "/ref", 1);
  return r;
}

// Runs two projects at the same time, each in a folder of its own, and
// waits for both (each is stopped after a minute). `edit` may change the
// second project's map file.
struct Pair {
  Project a, b;
};

Pair run_pair(const std::string& map_a, const std::vector<int>& ports_a, const std::string& map_b,
              const std::vector<int>& ports_b, const std::string& tag, const std::string& from = "",
              const std::string& to = "") {
  Scratch sa("probe_xpl_" + tag + "_a");
  Scratch sb("probe_xpl_" + tag + "_b");
  sa.copy_in(xpl_dir() + "/*");
  sb.copy_in(xpl_dir() + "/*");
  if (!from.empty()) {
    std::string text = slurp(sb.dir + "/" + map_b);
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    std::ofstream(sb.dir + "/" + map_b) << text;
  }
  write_answers(sa.dir, map_a, "pa", ports_a);
  write_answers(sb.dir, map_b, "pb", ports_b);
  auto one = [](const std::string& dir) {
    return "(cd '" + dir + "' && timeout -k 5 60 '" + std::string(KORVA_PROBE_CASE) +
           "' -startup:alone < answers > console.txt 2>&1; echo $? > status)";
  };
  const std::string cmd = one(sa.dir) + " & " + one(sb.dir) + " & wait";
  std::system(cmd.c_str());
  Pair p;
  for (auto [pr, s, base] : {std::tuple{&p.a, &sa, "pa"}, std::tuple{&p.b, &sb, "pb"}}) {
    pr->console = slurp(s->dir + "/console.txt");
    const std::string st = slurp(s->dir + "/status");
    pr->status = st.empty() ? -1 : std::stoi(st);
    pr->rows = read_out_files(s->dir + "/" + base, 1);
  }
  return p;
}

// A port picked by the system may be taken by someone else before the
// server binds it: a run whose server could not bind is tried again with
// fresh ports.
bool port_was_taken(const Pair& p) {
  return p.a.console.find("cannot be bound") != std::string::npos ||
         p.b.console.find("cannot be bound") != std::string::npos;
}

template <class Run>
Pair with_fresh_ports(Run run) {
  Pair p;
  for (int attempt = 0; attempt < 3; ++attempt) {
    p = run(korva::test::free_port(), korva::test::free_port());
    if (!port_was_taken(p)) break;
  }
  return p;
}

// Columns [first, first + n) of the reference against the project's
// channels, row by row (time included).
void expect_same_rows(const Project& ref, std::size_t first, const Project& got, const char* what) {
  ASSERT_EQ(got.rows.size(), ref.rows.size()) << what;
  ASSERT_GT(ref.rows.size(), 100u);
  for (std::size_t r = 0; r < ref.rows.size(); ++r) {
    const auto& want = ref.rows[r];
    const auto& have = got.rows[r];
    ASSERT_EQ(have.size(), 3u) << what << " row " << r;
    EXPECT_EQ(have[0], want[0]) << what << " row " << r;
    for (std::size_t c = 1; c < have.size(); ++c) {
      const double w = want[first + c - 1];
      EXPECT_NEAR(have[c], w, 1e-12 * std::max(1.0, std::fabs(w))) << what << " row " << r << " channel " << c;
    }
  }
}

TEST(ProbeXpl, ServerAndClientProjectsEqualTheOneProjectCase) {
  const Project ref = run_one("one.map", "one");
  ASSERT_EQ(ref.status, 0) << ref.console;
  // The wave reaches the far end after 10 steps.
  ASSERT_GT(ref.rows.size(), 12u);
  EXPECT_EQ(ref.rows[9][3], 0.0);
  EXPECT_GT(ref.rows[10][3], 0.1);

  const Pair p = with_fresh_ports([](int port, int) { return run_pair("srv.map", {port}, "cli.map", {port}, "sc"); });
  ASSERT_EQ(p.a.status, 0) << p.a.console;
  ASSERT_EQ(p.b.status, 0) << p.b.console;
  EXPECT_NE(p.a.console.find("Enter port number for XPL server xl"), std::string::npos);
  EXPECT_NE(p.b.console.find("Enter port number for XPL client xl"), std::string::npos);
  expect_same_rows(ref, 1, p.a, "server project");
  expect_same_rows(ref, 3, p.b, "client project");
}

TEST(ProbeXpl, EachProjectServerOfOneLineAndClientOfTheOther) {
  const Project ref = run_one("two.map", "two");
  ASSERT_EQ(ref.status, 0) << ref.console;
  const Pair p =
      with_fresh_ports([](int px, int py) { return run_pair("a.map", {px, py}, "b.map", {px, py}, "ab"); });
  ASSERT_EQ(p.a.status, 0) << p.a.console;
  ASSERT_EQ(p.b.status, 0) << p.b.console;
  expect_same_rows(ref, 1, p.a, "project a");
  expect_same_rows(ref, 3, p.b, "project b");
}

TEST(ProbeXpl, AnotherTimeStepEndsTheServerAndTheClientEndsWithTheChannel) {
  const Pair p = with_fresh_ports([](int port, int) {
    return run_pair("srv.map", {port}, "cli.map", {port}, "dt", "TIME_STEP = 50e-6", "TIME_STEP = 25e-6");
  });
  EXPECT_EQ(p.a.status, kFatalExit) << p.a.console;
  EXPECT_NE(p.a.console.find("Projects linked with XPL lines have different"), std::string::npos) << p.a.console;
  EXPECT_NE(p.a.console.find(" startup times, time steps or finish times."), std::string::npos);
  // The client ends by itself (not by the time limit) once the server's
  // channel closes, naming the line and its port.
  EXPECT_NE(p.b.status, 124) << p.b.console;
  EXPECT_EQ(p.b.status, kFatalExit) << p.b.console;
  EXPECT_NE(p.b.console.find("XPL line xl: the channel on port"), std::string::npos) << p.b.console;
}

}  // namespace
