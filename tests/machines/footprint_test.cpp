// Every machine step advances its storage pointers by its whole footprint,
// whatever path the call takes, and a footprint that does not fit its array
// ends the run instead of writing past it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "machine_fixture.hpp"
#include "machines/imc_deferred.hpp"
#include "machines/inducmc.hpp"
#include "machines/pm_machine.hpp"

namespace korva::test {
namespace {

constexpr f64 kWb = 314.1592653589793;
const f64 kR[5] = {0.02, 0.05, 0.1, 0, 0};
const f64 kX[12] = {3.0, 0.1, 0.1, 0.15, 0, 0, 0.04, 0, 0, 0, 0, 0};
const f64 kCx[10] = {0, 10, -1, 0, 0, 0, 0, 0, 0, 0}, kCy[10] = {0, 10, 0, 0, 0, 0, 0, 0, 0, 0};
const std::string kInducmcData =
    " 0.02 0.05 0.1 0 0\n 3.0 0.1 0.1 0.15 0 0 0.04 0 0 0 0 0\n 1 1 314.1592653589793\n 0.5 0.1 1\n"
    " 0 0 10 10 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n 0 0 10 10 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
const std::string kPmData = " 1.0 0.5773502691896258 314.1592653589793\n 1.0 0.6 0.9 0.5 1.1 0.7 0.1\n"
                            " 0.01 0.05 0.05\n 1.4142135623730951\n 20\n 100 10\n";

// Snapshot of the five storage pointers. The test subtracts one snapshot from another, so a
// footprint is a difference and does not depend on where the pointers began.
struct Pointers {
  int32 nexc, nstorf, nrtcf, nrtci, nrtcl;
};
Pointers now() {
  return {g_ptrs.NEXC, g_ptrs.NSTORF, g_ptrs.NRTCF, g_ptrs.NRTCI, g_ptrs.NRTCL};
}
void start_at(const Pointers& p) {
  g_ptrs.NEXC = p.nexc;
  g_ptrs.NSTORF = p.nstorf;
  g_ptrs.NRTCF = p.nrtcf;
  g_ptrs.NRTCI = p.nrtci;
  g_ptrs.NRTCL = p.nrtcl;
}

struct Model {
  const char* name;
  // Slots claimed by one step; a 0 demands that the pointer stay where it was.
  Pointers footprint;  // NEXC, NSTORF, NRTCF, NRTCI, NRTCL
  std::function<void()> setup;  // begin chain (constants), or empty
  std::function<void(int32 mode)> step;
  // Null for the models that get their constants from setup; the others read them from this text
  // in the read-data pass.
  const std::string* data;
};

TEST(MachineFootprints, EveryPathAdvancesTheWholeFootprint) {
  MachineNet net;
  f64 Te = 0.0;
  const int32 nodes[3] = {1, 2, 3};
  const Model models[] = {
      {"INDUCMC", {140, 11, 0, 0, 0}, nullptr,
       [](int32 mode) { INDUCMC(1, 1, 2, 3, 4, 5, 6, 0, 0.98, mode, 0.2, 1); }, &kInducmcData},
      {"IMC_STEP_LL", {77, 0, 67, 1, 0},
       [] { IMC_SETUP_LL(1, 1.0, 1.0, kWb, 0.5, 0.1, 1.0, 20.0, 10.0, kR, kX, kCx, kCy, kCx, kCy); },
       [](int32 mode) { IMC_STEP_LL(1, 1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 0.98, mode, 0.2); }, nullptr},
      {"IMC_STEP_PH", {78, 0, 67, 1, 1},
       [] { IMC_SETUP_PH(1, 2, 1.0, 0.577, kWb, 0.5, 0.1, 1.0, 20.0, 10.0, kR, kX, kCx, kCy, kCx, kCy); },
       [](int32 mode) { IMC_STEP_PH(1, 1, 2, 3, 4, 5, 6, 7, 8, 0, 10, 11, 12, 0.98, mode, 0.2, 1); }, nullptr},
      {"PM_MACHINE", {0, 30, 0, 0, 0}, nullptr,
       [&](int32) { PM_MACHINE(1, nodes, 7, 8, 9, 0.98, Te); }, &kPmData},
      {"PM_STEP", {0, 10, 37, 0, 0},
       [] { PM_SETUP(1.0, 1.0, 50.0, 1.0, 0.6, 1.1, 0.7, 0.1, 0.01, 0.05, 0.05, 1.0, 20.0, 100.0, 10.0); },
       [&](int32) { PM_STEP(1, 1, 2, 3, 4, 5, 6, 0.98, Te); }, nullptr},
      {"PM_MSTEP", {0, 13, 39, 0, 0},
       [] { PM_MSETUP(1.0, 1.0, 50.0, 1.0, 0.6, 1.1, 0.7, 0.1, 0.01, 0.05, 0.05, 1.0, 20.0, 100.0, 10.0, 0.1, 0.5); },
       [](int32 mode) { PM_MSTEP(1, 1, 2, 3, 4, 5, 6, mode, 0.98, 0.2); }, nullptr},
  };
  // The five starts all differ and none is 0 or 1, so a step that resets a pointer, or advances
  // the wrong one, gives a wrong difference.
  const Pointers at = {5, 3, 2, 4, 6};
  for (const Model& m : models) {
    net.build(6, 12, 0.0, 0.0, "footprint");
    // Twelve branches share six nodes: branch 7 gives (7 - 1) % 6 + 1 = 1, so it starts at node 1
    // again.
    for (int32 b = 1; b <= 12; ++b) add_branch(1, (b - 1) % 6 + 1, 0, true);
    for (int32 n = 1; n <= 6; ++n) g_nodes.NodeVoltage(n, 1) = 0.1 * n;
    if (m.data) net.open_data(*m.data);
    if (m.setup) {
      // Set-up stores its constants at these pointers and moves them on. The loop below rewinds to
      // the same place before each step, because the step finds its constants through the same
      // pointers.
      start_at(at);
      m.setup();
    }
    // Read-data pass (mode 1), then later steps in modes 0, 1 and 2.
    for (int32 step = 0; step < 4; ++step) {
      g_run.ReadDataPass = step == 0;
      g_run.TIME = step * g_run.DELT;
      start_at(at);
      // Steps 0, 1, 2, 3 run in modes 1, 0, 1, 2, so mode 1 is seen both in the read-data pass and
      // after it.
      const int32 mode = step == 0 ? 1 : step - 1;
      m.step(mode);
      const Pointers p = now();
      EXPECT_EQ(p.nexc - at.nexc, m.footprint.nexc) << m.name << " step " << step;
      EXPECT_EQ(p.nstorf - at.nstorf, m.footprint.nstorf) << m.name << " step " << step;
      EXPECT_EQ(p.nrtcf - at.nrtcf, m.footprint.nrtcf) << m.name << " step " << step;
      EXPECT_EQ(p.nrtci - at.nrtci, m.footprint.nrtci) << m.name << " step " << step;
      EXPECT_EQ(p.nrtcl - at.nrtcl, m.footprint.nrtcl) << m.name << " step " << step;
    }
    MachineNet::close_data();
  }
}

TEST(MachineFootprints, AFootprintPastItsArrayEndsTheRun) {
  MachineNet net;
  f64 Te = 0.0;
  const int32 nodes[3] = {1, 2, 3};
  // Each row puts one pointer so near the end of its array that the claimed slots run past it.
  // INDUCMC claims 11 STORF slots from 392, so 392 to 402; IMC_STEP_PH claims 78 STOR slots after
  // 1930, so 1931 to 2008.
  struct Row {
    const char* array;
    std::function<void()> place;
    std::function<void()> call;
  } rows[] = {
      {"STORF", [] { g_ptrs.NSTORF = 395; }, [&] { PM_MACHINE(1, nodes, 4, 5, 6, 1.0, Te); }},
      {"RTCF", [] { g_ptrs.NRTCF = 380; },
       [] { PM_SETUP(1.0, 1.0, 50.0, 1.0, 0.6, 1.1, 0.7, 0.1, 0.01, 0.05, 0.05, 1.0, 20.0, 100.0, 10.0); }},
      {"RTCF", [] { g_ptrs.NRTCF = 340; },
       [] { IMC_SETUP_LL(0, 1.0, 1.0, kWb, 0.5, 0.1, 1.0, 20.0, 10.0, kR, kX, kCx, kCy, kCx, kCy); }},
      {"STOR", [] { g_ptrs.NEXC = 1930; },
       [] { IMC_STEP_PH(1, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 1.0, 1, 0.0, 0); }},
      {"RTCL", [] { g_ptrs.NRTCL = 21; }, [] { IMC_STEP_PH(1, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 1.0, 1, 0.0, 0); }},
      {"STORF", [] { g_ptrs.NSTORF = 392; }, [] { INDUCMC(1, 1, 2, 3, 0, 0, 0, 0, 1.0, 1, 0.0, 0); }},
  };
  for (const Row& r : rows) {
    // The row before ended the run, so each row starts from a new network.
    net.build(6, 12, 0.0, 0.0, "footprint_over");
    for (int32 b = 1; b <= 12; ++b) add_branch(1, (b - 1) % 6 + 1, 0, true);
    // STOR slots are counted from NEXC + 1, those of the other arrays from the pointer itself,
    // hence 0 here and 1 below.
    g_ptrs.NEXC = 0;
    g_ptrs.NSTORF = g_ptrs.NRTCF = g_ptrs.NRTCI = g_ptrs.NRTCL = 1;
    g_run.ReadDataPass = true;
    r.place();
    korva::testing::ConsoleCapture cap;
    EXPECT_TRUE(korva::testing::aborts(r.call)) << r.array;
    // The array name in the message shows that the range check ended the run, and not some other
    // refusal of the call.
    EXPECT_TRUE(cap.has(std::string("lie outside ") + r.array)) << cap.text();
  }
}

}  // namespace
}  // namespace korva::test
