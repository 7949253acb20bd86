// Counter, rate limiter, ramp, sawtooth, transfer characteristic and the
// relational test: their edge values, and every set-up check's message and
// end of the run.
#include <cmath>
#include <functional>
#include <vector>

#include "block_fixture.hpp"
#include "controls/counters.hpp"
#include "controls/ramps.hpp"
#include "controls/transfer_char.hpp"
#include "run/run_abort.hpp"

namespace korva::test {
namespace {

// Runs one counter from fresh pools and returns its output of each step. Set-up runs in step 0
// only, and setting the pointers back lets COUNTER_STEP start at the constants just stored. A -99
// in the result means that a step wrote no output.
std::vector<int32> count(int32 lo, int32 hi, int32 wrap, const std::vector<int32>& input, int32 reset = 0,
                         int32 reset_value = 0) {
  allocate_pools();
  std::vector<int32> r;
  for (int32 k = 0; k < static_cast<int32>(input.size()); ++k) {
    at_step(k);
    if (k == 0) {
      COUNTER(lo, hi, wrap);
      g_ptrs = StoragePointers{};
    }
    int32 out = -99;
    COUNTER_STEP(input[k], reset, reset_value, out);
    r.push_back(out);
  }
  return r;
}

TEST_F(BlockTest, CounterEdges) {
  EXPECT_EQ(count(0, 3, 0, {1, 1, 1, 1, 1}), (std::vector<int32>{1, 2, 3, 3, 3}));
  // With wrap 1 a count past one limit goes to the other: 3 + 1 gives 0, and 0 - 1 gives 3 in the
  // next check.
  EXPECT_EQ(count(0, 3, 1, {1, 1, 1, 1, 1}), (std::vector<int32>{1, 2, 3, 0, 1}));
  EXPECT_EQ(count(0, 3, 1, {-1, -1}), (std::vector<int32>{3, 2}));
  EXPECT_EQ(count(0, 3, 0, {-1, -1}), (std::vector<int32>{0, 0}));
  // The sign of the input counts, not its size: 2 adds one, and -5 takes one off.
  EXPECT_EQ(count(0, 3, 0, {2, -5, 0}), (std::vector<int32>{1, 0, 0}));
  // With reset on, the input has no effect and the reset value 10 is limited to 3, in the first
  // step too.
  EXPECT_EQ(count(0, 3, 0, {1, -1, 1}, 1, 10), (std::vector<int32>{3, 3, 3}));
  // The read-data step starts from the reset value unlimited.
  EXPECT_EQ(count(0, 3, 0, {0, 0}, 0, 10), (std::vector<int32>{10, 10}));
}

TEST_F(BlockTest, RateLimitRisesAndFallsByTheRates) {
  g_run.DELT = 0.01;
  std::vector<f64> y;
  f64 out = 0;
  for (int32 k = 0; k < 16; ++k) {
    at_step(k);
    // With DELT = 0.01 the output may rise by 10 * 0.01 = 0.1 and fall by 20 * 0.01 = 0.2 in a
    // step.
    RATE_LIMIT(10.0, -20.0, k == 0 ? 0.0 : k < 12 ? 1.0 : 0.0, out);
    y.push_back(out);
  }
  for (int32 k = 1; k <= 10; ++k) EXPECT_NEAR(y[k], 0.1 * k, 1e-12) << k;
  // This check is exact: once the remaining change is within 0.1 the output takes the input
  // itself, without the rounding of the summed steps.
  EXPECT_EQ(y[11], 1.0);
  EXPECT_NEAR(y[12], 0.8, 1e-12);
  EXPECT_NEAR(y[15], 0.2, 1e-12);
  // A change exactly equal to the allowed amount reaches the input.
  allocate_pools();
  at_step(0);
  RATE_LIMIT(50.0, 50.0, 0.0, out);
  at_step(1);
  RATE_LIMIT(50.0, 50.0, 0.5, out);
  EXPECT_EQ(out, 0.5);
}

TEST_F(BlockTest, RampCharacteristic) {
  RAMP(0.0, 2.0, 1.0, 5.0);
  // The slope is (5 - 1) / (2 - 0) = 2, so input 1 gives 1 + 2 * 1 = 3; beyond 0..2 the end
  // outputs hold.
  const f64 in[] = {-1, 0, 1, 2, 3}, want[] = {1, 1, 3, 5, 5};
  for (int j = 0; j < 5; ++j) {
    g_ptrs = StoragePointers{};
    f64 out;
    RAMP_STEP(in[j], out);
    EXPECT_EQ(out, want[j]) << in[j];
  }
  // Falling ramp.
  g_ptrs = StoragePointers{};
  RAMP(0.0, 2.0, 5.0, 1.0);
  g_ptrs = StoragePointers{};
  f64 out;
  RAMP_STEP(1.5, out);
  EXPECT_EQ(out, 2.0);
}

TEST_F(BlockTest, RampWithEqualOutputsWarnsAndGoesOn) {
  ConsoleCapture cap;
  RAMP(0.0, 2.0, 3.0, 3.0);
  EXPECT_NE(cap.text.find("Outputs at the begining and at the end of ramp are the same."), std::string::npos);
  EXPECT_EQ(cap.text.find("Abnormal termination"), std::string::npos);
  g_ptrs = StoragePointers{};
  f64 out;
  RAMP_STEP(1.0, out);
  EXPECT_EQ(out, 3.0);
}

TEST_F(BlockTest, SawtoothRunsBetweenItsLimits) {
  g_run.DELT = 0.1;
  std::vector<f64> y;
  for (int32 k = 0; k < 8; ++k) {
    at_step(k);
    if (k == 0) {
      SAWTOOTH(1.0, -1.0);
      g_ptrs = StoragePointers{};
    }
    f64 out;
    SAWTOOTH_STEP(1.0, out);
    y.push_back(out);
  }
  // Each step moves 0.4. From 0.8 the next value would be 1.2, which is folded back at the maximum
  // to 2 - 1.2 = 0.8.
  const f64 want[] = {0.0, 0.4, 0.8, 0.8, 0.4, 0.0, -0.4, -0.8};
  for (int32 k = 0; k < 8; ++k) EXPECT_NEAR(y[k], want[k], 1e-12) << k;
  // The first integer place keeps the direction, -1 while falling. It has to last between steps,
  // since a value such as 0.4 occurs on both the rising and the falling side.
  EXPECT_EQ(g_stor.STORI(1), -1);
  // A frequency of 0 holds the output.
  at_step(8);
  f64 out;
  SAWTOOTH_STEP(0.0, out);
  EXPECT_NEAR(out, -0.8, 1e-12);
}

TEST_F(BlockTest, TransferCharacteristic) {
  TXFER_FUNC(0.0, 0.0, 1.0, 2.0, 0.5, 0.0);
  // Below X1 the slope is 0.5, so -2 gives -1; between the thresholds it is 2, so 0.5 gives 1;
  // above X2 it is 0 and 3 gives Y2 = 2.
  const f64 in[] = {-2, 0, 0.5, 1, 3}, want[] = {-1, 0, 1, 2, 2};
  for (int j = 0; j < 5; ++j) {
    g_ptrs = StoragePointers{};
    f64 out;
    TXFER_STEP(in[j], out);
    EXPECT_EQ(out, want[j]) << in[j];
  }
  // X1 = X2: a jump from Y1 to Y2 at the threshold.
  g_ptrs = StoragePointers{};
  TXFER_FUNC(1.0, 0.0, 1.0, 5.0, 0.0, 2.0);
  // With X1 = X2 the slope (Y2 - Y1) / (X2 - X1) would divide by zero; the seventh constant is 0
  // here.
  EXPECT_EQ(g_stor.RTCF(7), 0.0);
  f64 out;
  g_ptrs = StoragePointers{};
  TXFER_STEP(1.0, out);
  EXPECT_EQ(out, 0.0);
  g_ptrs = StoragePointers{};
  TXFER_STEP(1.5, out);
  // Just at the threshold the lower side holds and gives 0; beyond it the upper slope applies, 5 +
  // 2 * (1.5 - 1) = 6.
  EXPECT_EQ(out, 6.0);
}

TEST(RelCompare, EqualValuesByMode) {
  // The index is the mode. Modes 2 and 4 accept equal values; mode 1 refuses them but accepts 1.0
  // against 2.0.
  const int32 want[] = {0, 0, 1, 0, 1, 0};
  for (int32 mode = 0; mode <= 5; ++mode) {
    int32 r = -1;
    REL_COMPARE(mode, 2.0, 2.0, r);
    EXPECT_EQ(r, want[mode]) << mode;
  }
  int32 r = -1;
  REL_COMPARE(1, 1.0, 2.0, r);
  EXPECT_EQ(r, 1);
  REL_COMPARE(3, 1.0, 2.0, r);
  EXPECT_EQ(r, 0);
}

// Every set-up check: its text, then one abnormal end naming the routine.
TEST_F(BlockTest, SetUpChecksReportTheirTextAndEndTheRun) {
  struct Case {
    const char* routine;
    std::function<void()> call;
    std::vector<const char*> texts;
  };
  // The RAMP case breaks two rules at once and expects both texts, so its set-up must finish its
  // checks before it ends the run.
  const Case cases[] = {
      {"COUNTER", [] { COUNTER(3, 3, 0); }, {"Lower value must be less than upper value."}},
      {"RAMP", [] { RAMP(2.0, 1.0, 4.0, 4.0); },
       {"Start of ramp should be less than saturating input",
        "Outputs at the begining and at the end of ramp are the same."}},
      {"SAWTOOTH", [] { SAWTOOTH(1.0, 1.0); }, {"Maximum must be greater than minimum"}},
      {"TXFER_FUNC", [] { TXFER_FUNC(2.0, 0.0, 1.0, 1.0, 0.0, 0.0); },
       {"Upper threshold cannot be less than lower threshold."}},
  };
  for (const Case& c : cases) {
    allocate_pools();
    at_step(0);
    g_msg.MsgArgs = {4, 17};
    ConsoleCapture cap;
    EXPECT_THROW(c.call(), RunAbort) << c.routine;
    for (const char* t : c.texts) EXPECT_NE(cap.text.find(t), std::string::npos) << c.routine << ": " << cap.text;
    const std::size_t end = cap.text.find("Abnormal termination of KORVA by ");
    ASSERT_NE(end, std::string::npos) << cap.text;
    // The first and the last match are the same place only if the report is written once.
    EXPECT_EQ(end, cap.text.rfind("Abnormal termination")) << "one abnormal end";
    EXPECT_NE(cap.text.find(c.routine, end), std::string::npos);
    // The messages come before the report.
    for (const char* t : c.texts) EXPECT_LT(cap.text.find(t), end);
  }
}

}  // namespace
}  // namespace korva::test
