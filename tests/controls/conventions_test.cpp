// Conventions every block keeps: no crossing in the read-data step whatever
// the inputs and slots, and only times of 0 with interpolation off.
#include <functional>

#include "block_fixture.hpp"
#include "controls/comparators.hpp"
#include "controls/logic_gates.hpp"
#include "controls/ramps.hpp"
#include "controls/timers.hpp"

namespace korva::test {
namespace {

// Fills every slot of every pool with v.
void fill_pools(f64 v) {
  g_nodes.STOR.fill(v);
  g_stor.STORF.fill(v);
  // The cast cuts v to a whole number: -1.0 fills the integer pool with -1, and 0.5 would fill it
  // with 0.
  g_stor.STORI.fill(static_cast<int32>(v));
}

TEST_F(BlockTest, NoCrossingIsReportedInTheReadDataStep) {
  const std::function<void(f64*)> detectors[] = {
      [](f64* o) { ZERO_CROSS(5.0, o); },
      [](f64* o) { COMPARATOR(1, 1, 5.0, 0.0, 1, 2, 3, o); },
      [](f64* o) { CROSS_EXTRAP(5.0, 0.0, 1.0, -1.0, o); },
      [](f64* o) { CROSS_PULSE(1, 1.0, 1.0, -1.0, 5.0, 0.0, o); },
  };
  for (const auto& call : detectors) {
    allocate_pools();
    fill_pools(-1.0);  // a stored difference below zero: a rise if it were read
    at_step(0);
    f64 out[2] = {-9, -9};
    call(out);
    EXPECT_EQ(out[1], 0.0);
    // Taken as a rise from -1 to 5, the stored value would make ZERO_CROSS give 1.0 with a time of
    // 5/6 DELT. 1.0 is also V1 of the COMPARATOR call, its pulse for a rise.
    EXPECT_NE(out[0], 1.0);
  }
}

TEST_F(BlockTest, InterpolationFlagsOtherThanOneGiveOnlyTimesOfZero) {
  for (const int32 flag : {0, 2}) {
    allocate_pools();
    for (int32 k = 0; k < 12; ++k) {
      at_step(k);
      const f64 x = (k % 4) < 2 ? -1.0 : 1.0;
      // The input carries a time other than 0, so a block that passed it on to its output would
      // fail here.
      const f64 in[2] = {x > 0 ? 1.0 : 0.0, 0.3 * DELT()};
      f64 o[2];
      // The calls keep one order in every step, since a block finds its stored values by how far
      // the calls before it moved the pool pointers.
      COMPARATOR(flag, k % 2, x, 0.0, 1, 2, 3, o);
      EXPECT_EQ(o[1], 0.0) << "COMPARATOR " << flag << " " << k;
      HYST_COMP(0, flag, x, 0.5, -0.5, o);
      EXPECT_EQ(o[1], 0.0) << "HYST_COMP " << flag << " " << k;
      ON_DELAY(flag, 0.0, in, o);
      EXPECT_EQ(o[1], 0.0) << "ON_DELAY " << flag << " " << k;
      MONOSTABLE(flag, 1.5 * DELT(), in, o);
      EXPECT_EQ(o[1], 0.0) << "MONOSTABLE " << flag << " " << k;
      const f64 S[2] = {1, 0.2 * DELT()}, R[2] = {0, 0}, C[2] = {in[0], 0.1 * DELT()};
      FLIP_FLOP(0, 1, 3, flag, S, R, C, o);
      EXPECT_EQ(o[1], 0.0) << "FLIP_FLOP " << flag << " " << k;
      SHIFT_REG(2, 1, flag, 1, C, S, o);
      EXPECT_EQ(o[1], 0.0) << "SHIFT_REG " << flag << " " << k;
    }
  }
}

TEST_F(BlockTest, SawtoothWithANegativeFrequencyStaysNearTheLimitItReaches) {
  g_run.DELT = 0.1;
  f64 out = 0;
  for (int32 k = 0; k < 40; ++k) {
    at_step(k);
    if (k == 0) {
      SAWTOOTH(1.0, -1.0);
      g_ptrs = StoragePointers{};
    }
    SAWTOOTH_STEP(-1.0, out);
    if (k >= 1 && k <= 2) {
      EXPECT_NEAR(out, -0.4 * k, 1e-12);  // against the rising direction
    }
    if (k >= 5) {
      // One step moves the output by 2 * (1 + 1) * 0.1 = 0.4, so it has to stay within one step of
      // the lower limit, from -1 to -0.6.
      EXPECT_LE(out, -1.0 + 0.4 + 1e-12) << k;
      EXPECT_GE(out, -1.0 - 1e-12) << k;
    }
  }
}

}  // namespace
}  // namespace korva::test
