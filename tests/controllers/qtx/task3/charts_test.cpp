// The eight-channel delays and edge detectors, the pulse chart and the
// DC/DC system chart of the QTX task 3, call by call.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "controllers/qtx/task3/task3.hpp"

namespace {

using namespace korva;

constexpr double kEps = 2.220446049250313e-16;
constexpr double kRise[2] = {1.0, 0.0};
constexpr double kFall[2] = {0.0, 1.0};

QtxDelay8State fresh(uint8_t prev) {
  QtxDelay8State s;
  std::memset(&s, 0, sizeof s);
  std::memset(s.PrevIn, prev, 8);
  return s;
}

// The first call (1-based) from which a delay's channel-0 output is out_after,
// the input held at held from call 1 on after an edge there.
int first_call(bool on, double time, uint8_t prev, uint8_t held, uint8_t out_after) {
  QtxDelay8State s = fresh(prev);
  uint8_t in[8], out[8] = {};
  std::memset(in, held, 8);
  for (int call = 1; call <= 1000; ++call) {
    if (on)
      QTX_OnDelay8(1, in, time, out, kRise, &s, 0.1);
    else
      QTX_OffDelay8(1, in, time, out, kFall, &s, 0.1);
    if (out[0] == out_after) return call;
  }
  return -1;
}

TEST(QtxDelay8, CallsUntilTheOutputChanges) {
  struct Case {
    bool on;
    double time;
    int first;
  };
  const Case cases[] = {
      {true, 2.0 - kEps, 21}, {true, 5.0, 52},        {true, 5.0 - kEps, 52},  {true, 3.0 - kEps, 31},
      {true, 30.0 - kEps, 301}, {true, 0.5 - kEps, 6}, {false, 2.0 - kEps, 21}, {false, 5.0 - kEps, 52},
  };
  for (const Case& c : cases) {
    // A turn-on delay sees 0 -> 1 and passes on call `first`; a turn-off
    // delay sees 1 -> 0 and drops on call `first`.
    const int got = c.on ? first_call(true, c.time, 0, 1, 1) : first_call(false, c.time, 1, 0, 0);
    EXPECT_EQ(got, c.first) << (c.on ? "on " : "off ") << c.time;
  }
}

TEST(QtxDelay8, StartValueOneOfATurnOnDelayPassesAtOnce) {
  QtxDelay8State s = fresh(1);
  uint8_t in[8] = {1, 1, 1, 1, 1, 1, 1, 1}, out[8] = {};
  QTX_OnDelay8(1, in, 2.0 - kEps, out, kRise, &s, 0.1);
  EXPECT_EQ(out[0], 1);
  // A dropped input drops the output on that call; raised again it waits.
  in[3] = 0;
  QTX_OnDelay8(1, in, 2.0 - kEps, out, kRise, &s, 0.1);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(out[2], 1);
  in[3] = 1;
  QTX_OnDelay8(1, in, 2.0 - kEps, out, kRise, &s, 0.1);
  EXPECT_EQ(out[3], 0);
}

TEST(QtxDelay8, DisabledDelaysAndDetectorsLeaveEverythingAsItWas) {
  QtxDelay8State s = fresh(0);
  uint8_t in[8] = {1, 0, 1, 0, 1, 0, 1, 0}, out[8] = {};
  QTX_OnDelay8(1, in, 2.0, out, kRise, &s, 0.1);
  const QtxDelay8State before = s;
  uint8_t out_before[8];
  std::memcpy(out_before, out, 8);
  uint8_t other[8] = {0, 1, 0, 1, 0, 1, 0, 1};
  QTX_OnDelay8(0, other, 2.0, out, kRise, &s, 0.1);
  QTX_OffDelay8(0, other, 2.0, out, kFall, &s, 0.1);
  EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
  EXPECT_EQ(std::memcmp(out_before, out, 8), 0);
  uint8_t e[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  QTX_RiseEdge8(0.0, other, in, e);
  QTX_FallEdge8(-1.0, other, in, e);
  for (uint8_t v : e) EXPECT_EQ(v, 9);
  // Any non-zero byte is higher than zero.
  const uint8_t now[8] = {7, 0, 255, 1, 0, 0, 0, 0}, prev[8] = {0, 3, 1, 0, 0, 0, 0, 0};
  QTX_RiseEdge8(1.0, now, prev, e);
  EXPECT_EQ(e[0], 1);
  EXPECT_EQ(e[2], 1);
  EXPECT_EQ(e[1], 0);
  QTX_FallEdge8(1.0, now, prev, e);
  EXPECT_EQ(e[1], 1);
  EXPECT_EQ(e[0], 0);
}

TEST(QtxDelay8, AToggledInputKeepsReloadingTheTimer) {
  QtxDelay8State s = fresh(0);
  uint8_t in[8] = {}, out[8] = {};
  const double both[2] = {1.0, 1.0};
  for (int call = 1; call <= 100; ++call) {
    std::memset(in, call % 2, 8);
    QTX_OnDelay8(1, in, 0.5 - kEps, out, both, &s, 0.1);
    EXPECT_EQ(out[0], 0) << call;
  }
}

// ----------------------------------------------------------- pulse chart ---
std::vector<int> pulses(const std::vector<int>& inputs) {
  QtxPulseChartState st{};
  std::vector<int> out;
  for (int in : inputs) {
    uint8_t o = 9;
    QTX_PulseChart(static_cast<uint8_t>(in), &o, &st);
    out.push_back(o);
    EXPECT_LE(st.Cnt, 63);
  }
  return out;
}

TEST(QtxPulseChart, TenOnFiftyOneOffFromTheSecondCall) {
  const std::vector<int> out = pulses(std::vector<int>(1 + 61 * 2, 1));
  EXPECT_EQ(out[0], 0);  // only entered
  for (int i = 1; i < static_cast<int>(out.size()); ++i) {
    const int phase = (i - 1) % 61;
    EXPECT_EQ(out[i], phase < 10 ? 1 : 0) << i;
  }
}

TEST(QtxPulseChart, ADroppedInputEndsAPulseOrAPause) {
  // A drop during a pulse ends it; raised again a full pulse starts at once.
  std::vector<int> in = {1, 1, 1, 1, 0, 1};
  in.resize(in.size() + 12, 1);
  std::vector<int> out = pulses(in);
  EXPECT_EQ(out[3], 1);
  EXPECT_EQ(out[4], 0);
  for (int i = 5; i < 15; ++i) EXPECT_EQ(out[i], 1) << i;
  EXPECT_EQ(out[15], 0);
  // A drop during the pause returns to Idle: the next pulse on the next step.
  in.assign(1 + 10 + 5, 1);
  in.push_back(0);
  in.push_back(1);
  out = pulses(in);
  EXPECT_EQ(out[16], 0);
  EXPECT_EQ(out[17], 1);
  // Long in Idle: the counter holds at 63.
  QtxPulseChartState st{};
  uint8_t o = 0;
  for (int i = 0; i < 500; ++i) QTX_PulseChart(0, &o, &st);
  EXPECT_EQ(st.Cnt, 63);
  QTX_PulseChart_Init(&st);
  EXPECT_EQ(st.Cnt, 0);
  EXPECT_EQ(st.StateWord & 7u, 0u);
}

// ---------------------------------------------------- DC/DC system chart ---
struct SysRun {
  QtxDcDcSysChartState ch{};
  QtxDcDcSysCodes codes{0, 0};
  // One task-3 run as the step makes it: entry on the first, then a step.
  void run(int32_t op, int32_t flt, int32_t dcok = 1) {
    if (ch.Entered == 0) {
      ch.Entered = 1;
      ch.Main = 1;
      codes = {1, 2};
      return;
    }
    if (ch.StepCnt != 4294967295u) ++ch.StepCnt;
    const QtxDcDcSysIn in{op, flt, dcok};
    QTX_DcDcSysChart(&in, &ch, &codes);
  }
};

TEST(QtxDcDcSysChart, StartSequenceWaitingRunning) {
  for (int32_t op : {0, 1}) {
    SysRun r;
    std::vector<int> C, S;
    for (int i = 0; i < 21; ++i) {
      r.run(op, 0);
      C.push_back(r.codes.C);
      S.push_back(r.codes.S);
    }
    const std::vector<int> wantC = {1, 3, 4, 19, 14, 14, 15, 15, 16, 16, 16, 6, 17, 21, 21, 8, 8, 10, 11, 11, 11};
    std::vector<int> wantS = {2, 2};
    wantS.insert(wantS.end(), 14, 4);
    for (int s : {5, 5, 1, 1, 1}) wantS.push_back(s);
    EXPECT_EQ(C, wantC) << "op " << op;
    EXPECT_EQ(S, wantS) << "op " << op;
  }
}

TEST(QtxDcDcSysChart, SystemStateByOperatingCode) {
  const struct {
    int32_t op, c, s;
  } cases[] = {{29, 10, 31}, {10, 1, 14}, {11, 21, 16}, {7, 8, 13}, {3, 0, 9},  {24, 0, 29}, {27, 0, 10},
               {25, 0, 11},  {26, 0, 12}, {8, 0, 20},   {9, 0, 21}, {12, 0, 18}, {13, 0, 17}, {14, 0, 15},
               {16, 0, 22},  {17, 0, 23}, {18, 0, 24},  {20, 0, 26}, {21, 0, 27}, {22, 0, 19}, {28, 0, 30},
               {15, 1, 6},   {0, 12, 6},  {0, 19, 4},   {30, 1, 2},  {30, 0, 32}, {2, 0, 5},   {0, 8, 5},
               {0, 10, 1}};
  for (const auto& c : cases) EXPECT_EQ(QTX_DcDcSysState(c.op, c.c), c.s) << c.op << " " << c.c;
}

TEST(QtxDcDcSysChart, FaultStopAndRelease) {
  SysRun r;
  for (int i = 0; i < 8; ++i) r.run(1, 0);
  // A fault during the start sequence does not interrupt it.
  for (int i = 8; i < 15; ++i) r.run(1, 1);
  EXPECT_EQ(r.codes.C, 21);
  r.run(1, 1);  // run 16: Waiting
  EXPECT_EQ(r.codes.C, 8);
  r.run(1, 1);  // the fault takes effect in Waiting
  EXPECT_EQ(r.codes.C, 12);
  EXPECT_EQ(r.ch.Main, 3);
  for (int i = 0; i < 20; ++i) r.run(1, 0);  // Stopped holds until op 15 or 2
  EXPECT_EQ(r.ch.Main, 3);
  r.run(15, 1);  // Release
  r.run(15, 1);  // the fault still there
  EXPECT_EQ(r.ch.Main, 3);
  r.run(1, 0);  // cleared: to Waiting
  EXPECT_EQ(r.codes.C, 8);
  EXPECT_EQ(r.ch.Main, 8);
  // A fault in Running: the run request, then Stopped on the next run.
  r.run(1, 0);
  r.run(1, 0);
  EXPECT_EQ(r.codes.C, 10);
  r.run(1, 1);
  r.run(1, 1);
  EXPECT_EQ(r.codes.C, 12);
}

TEST(QtxDcDcSysChart, OpThirtyAndTheDcStatusHoldWaiting) {
  for (int variant = 0; variant < 2; ++variant) {
    SysRun r;
    for (int i = 0; i < 19; ++i) r.run(1, 0);
    ASSERT_EQ(r.codes.C, 11);
    const int32_t op = variant == 0 ? 30 : 1;
    const int32_t dcok = variant == 0 ? 1 : 0;
    for (int i = 0; i < 30; ++i) r.run(op, 0, dcok);
    EXPECT_EQ(r.ch.Main, 8) << variant;
    EXPECT_EQ(r.codes.C, 8) << variant;
  }
  // The step counter holds at its largest value.
  SysRun r;
  r.run(1, 0);
  r.ch.StepCnt = 4294967294u;
  r.run(1, 0);
  r.run(1, 0);
  EXPECT_EQ(r.ch.StepCnt, 4294967295u);
}

// ------------------------------------------------ unit command decode ---
TEST(QtxUntCmdDecode, PulseCodesAndTheLatch) {
  const struct {
    uint16_t word;
    uint32_t mod;
  } codes[] = {{0x8000, 3}, {0x8003, 3}, {0x0003, 2}, {0x0002, 2}, {0x0001, 1}, {0x000C, 0}, {0x0000, 0}};
  for (const auto& c : codes) {
    uint32_t out = 9, flags = 0;
    QTX_StaDecode(c.word, &out, &flags);
    EXPECT_EQ(out, c.mod) << c.word;
    EXPECT_EQ(flags, 1u);
  }
  // The latch: entered to Off on its first run whatever the word; then 4
  // (tested first) Off, 8 Hold3, 16 Hold7, otherwise it stays.
  uint32_t st = 0;
  const struct {
    uint16_t word;
    uint32_t code;
  } seq[] = {{8, 0}, {8, 3}, {12, 0}, {16, 7}, {0, 7}, {1, 7}, {8, 3}, {0, 3}, {4, 0}, {0, 0}};
  for (const auto& c : seq) EXPECT_EQ(QTX_UntCmdLatch(c.word, &st), c.code) << c.word;
}

}  // namespace
