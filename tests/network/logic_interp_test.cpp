// Logic, timer and crossing functions: crossing instants by linear
// interpolation, step sequences checked by hand, storage pointer advances and
// the notices of the obsolete forms.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "network/logic_interp.hpp"
#include "network/net_arrays.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {
namespace {

constexpr f64 kDelt = 1e-3;
constexpr f64 kTol = 1e-12 * kDelt;

class Logic : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nodes.STOR.allocate_cleared(40);
    g_stor.STORF.allocate_cleared(40);
    g_stor.STORI.allocate_cleared(40);
    g_ptrs = StoragePointers{};
    g_run = RunControl{};
    g_run.DELT = kDelt;
  }
  void TearDown() override { textio::set_console_capture(nullptr); }
  // Start of step k (0: the set-up step) as the run loop makes it.
  static void step(int k) {
    g_run.TIME = k * kDelt;
    g_run.ReadDataPass = k == 0;
    g_ptrs = StoragePointers{};
  }
};

// ---- crossing test (through KORVA_ZCD, which gives flag and event time)

TEST_F(Logic, CrossingTestFlagsAndInterpolatedTimes) {
  struct Case {
    f64 p, x;
    bool setup;
    f64 flag, t;  // t in steps
  };
  const Case cases[] = {
      {-1.0, 3.0, false, 1, 0.75},    // crossing a quarter step after the previous sample
      {-2.0, 0.0, false, 1, 0.0},     // reaches zero exactly at the present sample
      {0.0, 5.0, false, 0, 0.0},      // previous sample must be strictly negative
      {2.0, 0.0, false, -1, 0.0},     // downward onto zero
      {4.0, -1.0, false, -1, 0.2},    // downward, 0.8 of the step after the previous sample
      {-1e-31, 0.0, false, 1, 0.5},   // coincident samples: half a step
      {1.0, 2.0, false, 0, 0.0},      // no sign change
      {-1.0, 3.0, true, 0, 0.0},      // set-up step reports nothing
  };
  for (const Case& c : cases) {
    step(c.setup ? 0 : 5);
    g_nodes.STOR(1) = c.p;
    f64 out[2] = {99.0, 99.0};
    KORVA_ZCD(c.x, out);
    EXPECT_EQ(out[0], c.flag) << c.p << " -> " << c.x;
    EXPECT_NEAR(out[1], c.t * kDelt, kTol) << c.p << " -> " << c.x;
    EXPECT_EQ(g_nodes.STOR(1), c.x) << "the present sample is kept for the next step";
    EXPECT_EQ(g_ptrs.NEXC, 1);
  }
  step(5);
  g_nodes.STOR(1) = -1.0;
  EXPECT_EQ(ZCD_FLAG(3.0), 1);
  step(6);
  EXPECT_EQ(ZCD_FLAG(-3.0), -1);
}

// ---- step sequences of the pulse and latch forms

struct SignalStep {
  f64 x1, x2;     // inputs (meaning per form)
  int32 enable;
  f64 value, t;   // expected value and event time in steps
};

void run_sequence(const char* name, const std::vector<SignalStep>& seq,
                  const std::function<void(const SignalStep&, f64*)>& call) {
  for (size_t k = 0; k < seq.size(); ++k) {
    g_run.TIME = static_cast<f64>(k) * kDelt;
    g_run.ReadDataPass = k == 0;
    g_ptrs = StoragePointers{};
    f64 out[2] = {-9.0, -9.0};
    call(seq[k], out);
    EXPECT_EQ(out[0], seq[k].value) << name << " step " << k;
    EXPECT_NEAR(out[1], seq[k].t * kDelt, kTol) << name << " step " << k;
  }
}

TEST_F(Logic, SwitchOnPulseSequences) {
  struct Seq {
    const char* name;
    f64 width;  // in steps
    std::vector<SignalStep> steps;
  };
  const Seq seqs[] = {
      // width 0: 1 in the step of the crossing, 0 in the next one
      {"width 0", 0.0, {{-1, 0, 1, 0, 0}, {3, 0, 1, 1, 0.75}, {4, 0, 1, 0, 0}}},
      // width 2.5 steps from the crossing in step 1: ends after step 3
      {"width 2.5",
       2.5,
       {{-1, 0, 1, 0, 0}, {3, 0, 1, 1, 0.75}, {4, 0, 1, 1, 0}, {-4, 0, 1, 1, 0}, {-4, 0, 1, 0, 0}}},
      // a crossing onto zero exactly is raised to 1e-5 of a step
      {"onto zero", 0.0, {{-2, 0, 1, 0, 0}, {0, 0, 1, 1, 1e-5}}},
      // the enable gates new starts only; a running pulse goes on
      {"enable",
       1.5,
       {{-1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {-1, 0, 1, 0, 0}, {1, 0, 1, 1, 0.5}, {1, 0, 0, 1, 0}, {1, 0, 0, 0, 0}}},
      // a crossing while the pulse runs starts it again
      {"restart",
       1.5,
       {{-1, 0, 1, 0, 0}, {1, 0, 1, 1, 0.5}, {-1, 0, 1, 1, 0}, {1, 0, 1, 1, 0.5}, {1, 0, 1, 1, 0}, {1, 0, 1, 0, 0}}},
      // the set-up step starts nothing
      {"set-up", 0.0, {{3, 0, 1, 0, 0}, {4, 0, 1, 0, 0}}},
  };
  for (const Seq& s : seqs) {
    SetUp();
    run_sequence(s.name, s.steps, [&](const SignalStep& in, f64* out) {
      // x = a - b: the difference is what is tested
      KORVA_SONON(in.x1 + 10.0, 10.0, s.width * kDelt, in.enable, out);
      EXPECT_EQ(g_ptrs.NEXC, 1);
      EXPECT_EQ(g_ptrs.NSTORF, 3);
    });
  }
}

TEST_F(Logic, OnAndBlockingLatchSequences) {
  struct Seq {
    const char* name;
    std::vector<SignalStep> steps;  // x1 = xon, x2 = xoff
  };
  const Seq seqs[] = {
      {"on then off",
       {{-1, -1, 1, 0, 0}, {3, -1, 1, 1, 0.75}, {4, -1, 1, 1, 0}, {5, 1, 1, 0, 0.5}, {-1, 2, 1, 0, 0}}},
      // both cross upward in one step: turn-off wins, with its own event time
      {"together", {{-1, -4, 1, 0, 0}, {1, 1, 1, 0, 0.2}}},
      // onto zero exactly: event time raised to 1e-5 of a step
      {"onto zero", {{-2, -1, 1, 0, 0}, {0, -1, 1, 1, 1e-5}}},
      // enable 0 clears the latch at once
      {"enable", {{-1, -1, 1, 0, 0}, {1, -1, 1, 1, 0.5}, {2, -1, 0, 0, 0}, {3, -1, 1, 0, 0}}},
  };
  for (const Seq& s : seqs) {
    SetUp();
    run_sequence(s.name, s.steps, [&](const SignalStep& in, f64* out) {
      KORVA_BINON(in.x1, 0.0, 1.0, 1.0 - in.x2, in.enable, out);
      EXPECT_EQ(g_ptrs.NEXC, 2);
      EXPECT_EQ(g_ptrs.NSTORF, 2);
    });
  }
}

// ---- obsolete forms

TEST_F(Logic, ObsoleteFormsComputeAndPrintTheirNoticeAtEveryCall) {
  struct Case {
    const char* name;
    std::function<f64(f64, f64&)> call;  // (x, t) -> result
    const char* notice;
  };
  const Case cases[] = {
      {"SONON3", [](f64 x, f64& t) { return SONON3(x, 0.0, 1, t); },
       " Obsolete Function: SONON3\n   Use Subroutine KORVA_SONON instead.\n"},
      {"BINON3", [](f64 x, f64& t) { return BINON3(x, -1.0, 1, t); },
       " Obsolete Function: BINON3\n   Use Subroutine KORVA_BINON instead.\n"},
      {"IZCD1", [](f64 x, f64& t) { return static_cast<f64>(IZCD1(x, t)); },
       " Obsolete Function: IZCD1\n   Use Subroutine KORVA_ZCD instead.\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    std::string console;
    textio::set_console_capture(&console);
    f64 t = 5.0;
    step(0);
    EXPECT_EQ(c.call(-1.0, t), 0.0) << c.name;
    EXPECT_EQ(t, 0.0) << c.name;
    EXPECT_EQ(console, c.notice) << c.name << ": the set-up step prints too";
    console.clear();
    step(1);
    EXPECT_EQ(c.call(3.0, t), 1.0) << c.name;
    EXPECT_NEAR(t, 0.75 * kDelt, kTol) << c.name;
    EXPECT_EQ(console, c.notice) << c.name;
    textio::set_console_capture(nullptr);
  }
}

// ---- total harmonic distortion

TEST_F(Logic, HarmonicDistortion) {
  struct Case {
    std::vector<f64> h;
    int32 percent;
    f64 result;
    std::vector<f64> p;
  };
  const Case cases[] = {
      {{2, 1, 0, 0}, 1, 50.0, {100, 50, 0, 0}},
      {{4, 1, 2, 2}, 0, 0.75, {1, 0.25, 0.5, 0.5}},
      {{-4, 1, 2, 2}, 0, 0.75, {1, -0.25, -0.5, -0.5}},
      {{5}, 1, 0.0, {100}},
      {{0, 1, 2}, 1, 0.0, {7, 7, 7}},  // no fundamental: 0 and p untouched
  };
  for (const Case& c : cases) {
    std::vector<f64> p(c.h.size(), 7.0);
    EXPECT_NEAR(HARM_THD(static_cast<int32>(c.h.size()), c.percent, c.h.data(), p.data()), c.result, 1e-12);
    for (size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(p[i], c.p[i], 1e-12) << i;
  }
}

// ---- integer-valued members: one table row per step

struct IntStep {
  std::vector<int32> in;
  std::vector<int32> out;
};

void run_int_sequence(const char* name, const std::vector<IntStep>& seq,
                      const std::function<std::vector<int32>(const std::vector<int32>&)>& call) {
  for (size_t k = 0; k < seq.size(); ++k) {
    g_run.TIME = static_cast<f64>(k) * kDelt;
    g_run.ReadDataPass = k == 0;
    g_ptrs = StoragePointers{};
    EXPECT_EQ(call(seq[k].in), seq[k].out) << name << " step " << k;
  }
}

TEST_F(Logic, PulsesTimersAndDelays) {
  struct Seq {
    const char* name;
    std::function<std::vector<int32>(const std::vector<int32>&)> call;
    std::vector<IntStep> steps;
  };
  const Seq seqs[] = {
      // pulse of 2.5 steps from the last call with the trigger on
      {"PULSE_LEVEL 2.5",
       [](const std::vector<int32>& in) { return std::vector<int32>{PULSE_LEVEL(in[0], 2.5 * kDelt)}; },
       {{{0}, {0}}, {{1}, {1}}, {{0}, {1}}, {{0}, {1}}, {{0}, {0}}, {{1}, {1}}, {{1}, {1}}, {{1}, {1}}}},
      // width 0: nothing even while the trigger is on
      {"PULSE_LEVEL 0", [](const std::vector<int32>& in) { return std::vector<int32>{PULSE_LEVEL(in[0], 0.0)}; },
       {{{1}, {0}}, {{1}, {0}}, {{1}, {0}}}},
      // rising edges only: a held trigger does not extend the pulse
      {"PULSE_EDGE 2.5",
       [](const std::vector<int32>& in) { return std::vector<int32>{PULSE_EDGE(in[0], 2.5 * kDelt)}; },
       {{{0}, {0}}, {{1}, {1}}, {{1}, {1}}, {{1}, {1}}, {{1}, {0}}, {{1}, {0}}, {{0}, {0}}, {{2}, {1}}}},
      // a trigger already on in the set-up step is no edge
      {"PULSE_EDGE set-up",
       [](const std::vector<int32>& in) { return std::vector<int32>{PULSE_EDGE(in[0], 2.5 * kDelt)}; },
       {{{1}, {0}}, {{1}, {0}}, {{0}, {0}}, {{1}, {1}}}},
      // on after 2.5 steps of enable; restarts when the enable drops
      {"ON_TIMER", [](const std::vector<int32>& in) { return std::vector<int32>{ON_TIMER(in[0], 2.5 * kDelt)}; },
       {{{1}, {0}}, {{1}, {0}}, {{1}, {1}}, {{1}, {1}}, {{0}, {0}}, {{1}, {0}}, {{1}, {0}}, {{1}, {1}}}},
      // on: 2.4 steps (on in the second step after the command), off: 1.4 steps;
      // a started delay runs to its end whatever the inputs do
      {"DELAY_SWITCH init 0",
       [](const std::vector<int32>& in) {
         int32 out = -1;
         DELAY_SWITCH(in[0], in[1], 2.4 * kDelt, 1.4 * kDelt, 0, out);
         return std::vector<int32>{out};
       },
       {{{0, 0}, {0}},
        {{1, 0}, {0}},
        {{0, 1}, {0}},
        {{0, 1}, {1}},
        {{0, 1}, {1}},
        {{1, 0}, {0}},
        {{0, 0}, {0}},
        {{0, 0}, {0}}}},
      {"DELAY_SWITCH init 1",
       [](const std::vector<int32>& in) {
         int32 out = -1;
         DELAY_SWITCH(in[0], in[1], 2.4 * kDelt, 0.0, 1, out);
         return std::vector<int32>{out};
       },
       {{{0, 0}, {1}}, {{0, 1}, {1}}, {{0, 0}, {0}}}},
  };
  for (const Seq& s : seqs) {
    SetUp();
    run_int_sequence(s.name, s.steps, s.call);
  }
}

TEST_F(Logic, DelaySwitchWithOtherInitKeepsTheStoredState) {
  step(0);
  g_stor.STORI(1) = 2;
  int32 out = -1;
  DELAY_SWITCH(0, 0, kDelt, kDelt, 7, out);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(g_stor.STORI(1), 2);
}

TEST_F(Logic, SetResetFlipFlop) {
  // inputs S, R, PRE, CLR, CLK; outputs Q, QN
  const std::vector<IntStep> steps = {
      {{0, 0, 0, 0, 0}, {0, 1}},  // set-up, fresh storage
      {{1, 0, 0, 0, 1}, {1, 0}},  // clock edge with S: set
      {{0, 1, 0, 0, 1}, {1, 0}},  // R without a clock edge: no change
      {{0, 1, 0, 0, 0}, {1, 0}},
      {{0, 1, 0, 0, 1}, {0, 1}},  // clock edge with R: reset
      {{1, 1, 0, 0, 0}, {0, 1}},
      {{1, 1, 0, 0, 1}, {0, 1}},  // S and R together: hold
      {{0, 0, 1, 0, 0}, {1, 0}},  // asynchronous preset
      {{0, 0, 0, 1, 0}, {0, 1}},  // asynchronous clear
      {{0, 0, 1, 0, 0}, {1, 0}},
      {{0, 1, 1, 1, 1}, {1, 0}},  // preset and clear together hold, clock edge or not
      {{0, 1, 1, 1, 0}, {1, 0}},
      {{0, 1, 0, 0, 1}, {0, 1}},  // clock edge with R after that
      {{1, 0, 0, 0, 0}, {0, 1}},
      {{1, 0, 0, 2, 1}, {0, 1}},  // clear (>= 1 counts as asserted) wins over a clocked set
      {{1, 0, 0, 0, 0}, {0, 1}},
      {{1, 0, -1, -1, 1}, {0, 1}},  // the hold rule is PRE x CLR >= 1
      {{1, 0, 0, 0, 0}, {0, 1}},
      {{1, 0, 0, 0, 1}, {1, 0}},
  };
  run_int_sequence("FLIPFLOP_SR", steps, [](const std::vector<int32>& in) {
    int32 Q = -1, QN = -1;
    FLIPFLOP_SR(in[0], in[1], in[2], in[3], in[4], Q, QN);
    EXPECT_EQ(g_ptrs.NEXC, 2);
    return std::vector<int32>{Q, QN};
  });
}

TEST_F(Logic, ExclusiveOrSignedByTheInputThatOpenedIt) {
  // inputs a, b (as 0/1 reals); output as an integer
  const std::vector<IntStep> steps = {
      {{0, 0}, {0}},
      {{1, 0}, {1}},   // a opened it
      {{1, 1}, {0}},
      {{0, 1}, {1}},   // rose with a falling: a counts in either direction
      {{0, 0}, {0}},
      {{0, 1}, {-1}},  // b opened it
      {{0, 1}, {-1}},
      {{1, 0}, {-1}},  // both changed but X stayed 1: no rise, the sign is kept
  };
  run_int_sequence("XOR_INTERP", steps, [](const std::vector<int32>& in) {
    f64 out = 9.0;
    XOR_INTERP(in[0], in[1], out);
    EXPECT_EQ(g_ptrs.NEXC, 3);
    return std::vector<int32>{static_cast<int32>(out)};
  });
}

TEST_F(Logic, ExclusiveOrIsZeroUntilItFirstRises) {
  // fresh storage: the stored sign is 0 until the exclusive-or rises
  const std::vector<IntStep> steps = {{{1, 0}, {0}}, {{1, 0}, {0}}, {{0, 0}, {0}}, {{0, 1}, {-1}}};
  run_int_sequence("XOR_INTERP fresh", steps, [](const std::vector<int32>& in) {
    f64 out = 9.0;
    XOR_INTERP(in[0] > 0 ? 0.3 : -0.3, in[1] > 0 ? 2.0 : 0.0, out);
    return std::vector<int32>{static_cast<int32>(out)};
  });
}

TEST_F(Logic, LimitedLag) {
  // T = 1.5 steps: y = ((x0 + x) / 2 + y0) / 2 with x0 the previous input
  struct Seq {
    f64 lo, hi;
    std::vector<f64> y;
  };
  const Seq seqs[] = {
      {-10.0, 10.0, {0.25, 0.625, 0.8125, 0.90625}},
      {-10.0, 0.7, {0.25, 0.625, 0.7, 0.7}},
      {0.5, 0.2, {0.5, 0.5, 0.5, 0.5}},  // lo > hi: lo wins
  };
  for (const Seq& s : seqs) {
    SetUp();
    for (size_t k = 0; k < s.y.size(); ++k) {
      step(static_cast<int>(k) + 1);
      EXPECT_NEAR(LAG_LIMITED(1.0, 1.5 * kDelt, s.lo, s.hi), s.y[k], 1e-12) << k;
      EXPECT_EQ(g_ptrs.NEXC, 2);
    }
  }
}

TEST_F(Logic, EquivalenceAndMaximumProduct) {
  struct Eqv {
    int32 a, b, r;
  };
  for (const Eqv& c : {Eqv{0, 0, 1}, Eqv{1, 1, 1}, Eqv{2, 5, 1}, Eqv{0, 1, 0}, Eqv{1, 0, 0}, Eqv{-1, 0, 0},
                       Eqv{-1, -1, 0}})
    EXPECT_EQ(LOGIC_EQV(c.a, c.b), c.r) << c.a << "," << c.b;
  struct Prod {
    int32 a, b, c, d, r;
  };
  for (const Prod& c : {Prod{2, 3, 1, 5, 6}, Prod{-2, 3, -1, -1, 1}, Prod{0, 7, -3, 2, 0},
                        Prod{65536, 65536, 0, 0, INT_MAX}, Prod{-65536, 65536, -65536, 65536, INT_MIN}})
    EXPECT_EQ(MAX_PRODUCT(c.a, c.b, c.c, c.d), c.r);
}

// ---- fixed storage use: successive members find their own slots

TEST_F(Logic, EveryMemberAdvancesThePointersByItsFixedCount) {
  struct Case {
    const char* name;
    std::function<void()> call;
    int32 stor, storf, stori;
  };
  f64 out[2];
  f64 t = 0.0;
  f64 r = 0.0;
  int32 q = 0, qn = 0;
  f64 h[2] = {1.0, 0.5};
  f64 p[2];
  const Case cases[] = {
      {"SONON3", [&] { SONON3(1.0, 0.0, 1, t); }, 1, 2, 0},
      {"KORVA_SONON", [&] { KORVA_SONON(1.0, 0.0, 0.0, 1, out); }, 1, 2, 0},
      {"BINON3", [&] { BINON3(1.0, 0.0, 1, t); }, 2, 1, 0},
      {"KORVA_BINON", [&] { KORVA_BINON(1.0, 0.0, 0.0, 0.0, 1, out); }, 2, 1, 0},
      {"HARM_THD", [&] { HARM_THD(2, 1, h, p); }, 0, 0, 0},
      {"ZCD_FLAG", [&] { ZCD_FLAG(1.0); }, 1, 0, 0},
      {"KORVA_ZCD", [&] { KORVA_ZCD(1.0, out); }, 1, 0, 0},
      {"IZCD1", [&] { IZCD1(1.0, t); }, 1, 0, 0},
      {"PULSE_LEVEL", [&] { PULSE_LEVEL(1, 1.0); }, 2, 0, 0},
      {"LOGIC_EQV", [&] { LOGIC_EQV(1, 1); }, 0, 0, 0},
      {"PULSE_EDGE", [&] { PULSE_EDGE(1, 1.0); }, 3, 0, 0},
      {"FLIPFLOP_SR", [&] { FLIPFLOP_SR(1, 0, 0, 0, 1, q, qn); }, 2, 0, 0},
      {"ON_TIMER", [&] { ON_TIMER(0, 1.0); }, 1, 0, 0},
      {"MAX_PRODUCT", [&] { MAX_PRODUCT(1, 2, 3, 4); }, 0, 0, 0},
      {"LAG_LIMITED", [&] { LAG_LIMITED(1.0, 1.0, 0.0, 1.0); }, 2, 0, 0},
      {"DELAY_SWITCH", [&] { DELAY_SWITCH(1, 0, 1.0, 1.0, 0, q); }, 0, 1, 1},
      {"XOR_INTERP", [&] { XOR_INTERP(1.0, 0.0, r); }, 3, 0, 0},
  };
  std::string console;
  textio::set_console_capture(&console);
  for (int k = 0; k < 2; ++k) {  // the set-up step and a regular step take the same slots
    step(k);
    g_ptrs.NEXC = 4;
    g_ptrs.NSTORF = 3;
    g_ptrs.NSTORI = 2;
    for (const Case& c : cases) {
      const StoragePointers before = g_ptrs;
      c.call();
      EXPECT_EQ(g_ptrs.NEXC - before.NEXC, c.stor) << c.name;
      EXPECT_EQ(g_ptrs.NSTORF - before.NSTORF, c.storf) << c.name;
      EXPECT_EQ(g_ptrs.NSTORI - before.NSTORI, c.stori) << c.name;
    }
  }
  // the slots in front of the starting pointers are left alone
  for (int32 i = 1; i <= 4; ++i) EXPECT_EQ(g_nodes.STOR(i), 0.0) << i;
  for (int32 i = 1; i <= 2; ++i) EXPECT_EQ(g_stor.STORF(i), 0.0) << i;
  EXPECT_EQ(g_stor.STORI(1), 0);
}

}  // namespace
}  // namespace korva
