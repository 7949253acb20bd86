#include <cmath>
#include <cstdint>

#include "run/random.hpp"
#include "runframe_support.hpp"

namespace korva {
namespace {

using rftest::RunframeTest;

// The generator's definition in 64-bit arithmetic: seed := 16807 * seed mod (2^31 - 1).
int32 lehmer(int32 seed) { return static_cast<int32>((16807LL * seed) % 2147483647LL); }

TEST(RunframeRandom, UniformFollowsTheMinimalStandardSequence) {
  int32 seed = 1;
  EXPECT_DOUBLE_EQ(RAND_UNIF(seed), 16807.0 / 2147483647.0);
  EXPECT_EQ(seed, 16807);
  RAND_UNIF(seed);
  EXPECT_EQ(seed, 282475249);
  seed = 1;
  int32 ref = 1;
  for (int k = 0; k < 10000; ++k) {
    const f64 u = RAND_UNIF(seed);
    ref = lehmer(ref);
    ASSERT_EQ(seed, ref) << "after " << k + 1 << " draws";
    ASSERT_EQ(u, static_cast<f64>(ref) / 2147483647.0);
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
  EXPECT_EQ(seed, 1043618065);
}

TEST(RunframeRandom, SeedsOutsideTheValidRange) {
  struct Case {
    int32 seed, after;
    f64 u;
  };
  const Case cases[] = {{0, 2147483647, 1.0}, {2147483647, 2147483647, 1.0}, {-1, 2147466840, 2147466840.0 / 2147483647.0}};
  for (const Case& c : cases) {
    int32 s = c.seed;
    EXPECT_EQ(RAND_UNIF(s), c.u) << c.seed;
    EXPECT_EQ(s, c.after) << c.seed;
  }
}

TEST(RunframeRandom, ClockSeedFromDateAndTime) {
  const platform::LocalDateTime t{2026, 3, 7, 0, 12, 34, 56, 789};
  EXPECT_EQ(clock_seed_from(t, 1), 1999514320);
  EXPECT_EQ(clock_seed_from(t, 2), 1999514322);
  // An even value is made odd first: 788 ms gives 1999514318, made 1999514317, then + 2 * 1 - 1.
  platform::LocalDateTime even = t;
  even.millisecond = 788;
  EXPECT_EQ(clock_seed_from(even, 1), 1999514318 - 1 + 1);
}

// The polar method written out from its definition on the reference generator.
f64 reference_norm(int32& seed, f64 spread) {
  const f64 s = spread < 1.0 ? 1.0 : spread > 10.0 ? 10.0 : spread;
  for (;;) {
    seed = lehmer(seed);
    const f64 u1 = seed / 2147483647.0;
    seed = lehmer(seed);
    const f64 u2 = seed / 2147483647.0;
    const f64 x1 = (u1 - 1.0) + u1, x2 = (u2 - 1.0) + u2;  // 2u - 1 in the order the generator defines
    const f64 w = x1 * x1 + x2 * x2;
    if (w >= 1.0 || w <= 0.0) continue;
    const f64 z = x2 * std::sqrt(-2.0 * std::log(w) / w);
    if (std::fabs(z) > s) continue;
    return z / s;
  }
}

TEST(RunframeRandom, BoundedNormalMatchesThePolarMethod) {
  for (f64 spread : {0.5, 1.0, 2.5, 10.0, 50.0}) {
    int32 a = 12345, b = 12345;
    for (int k = 0; k < 2000; ++k) {
      const f64 x = RAND_NORM(a, spread);
      const f64 y = reference_norm(b, spread);
      ASSERT_EQ(x, y) << "spread " << spread << " draw " << k;
      ASSERT_EQ(a, b);
      ASSERT_LE(std::fabs(x), 1.0);
    }
  }
  // Spread 0.5 is used as 1 and 50 as 10.
  int32 a = 777, b = 777;
  for (int k = 0; k < 100; ++k) ASSERT_EQ(RAND_NORM(a, 0.5), RAND_NORM(b, 1.0));
  a = b = 777;
  for (int k = 0; k < 100; ++k) ASSERT_EQ(RAND_NORM(a, 50.0), RAND_NORM(b, 10.0));
}

TEST(RunframeRandom, BoundedNormalWithAFixedPointSeedReturns) {
  for (int32 seed : {0, 2147483647}) {
    int32 s = seed;
    EXPECT_EQ(RAND_NORM(s, 3.0), 0.0);
    EXPECT_EQ(s, 2147483647);
  }
}

class RunframeRandomValue : public RunframeTest {};

TEST_F(RunframeRandomValue, KindsRangesAndTheZeroSeed) {
  g_setup.RunInstance = 1;
  // low = high gives low for both kinds.
  for (int32 kind : {0, 1}) {
    int32 s = 99;
    f64 r = -1.0;
    RANDOM_VALUE(s, kind, 3.5, 3.5, 2.0, r);
    EXPECT_EQ(r, 3.5) << kind;
  }
  // Kind 0: low + (high - low) * u.
  int32 s = 1;
  f64 r = 0.0;
  RANDOM_VALUE(s, 0, 10.0, 20.0, 1.0, r);
  EXPECT_DOUBLE_EQ(r, 10.0 + 10.0 * (16807.0 / 2147483647.0));
  // Kind 1: halfway mean, within [low, high].
  s = 4242;
  int32 ref = 4242;
  RANDOM_VALUE(s, 1, -2.0, 6.0, 3.0, r);
  EXPECT_NEAR(r, -2.0 + 8.0 * 0.5 * (1.0 + reference_norm(ref, 3.0)), 1e-14);
  // Kind 2 leaves the result but still replaces a zero seed with a clock
  // seed (even in the first instance: made odd, then 2 * 1 - 1 added).
  s = 0;
  r = 123.0;
  RANDOM_VALUE(s, 2, 0.0, 1.0, 1.0, r);
  EXPECT_EQ(r, 123.0);
  EXPECT_NE(s, 0);
  EXPECT_EQ(s & 1, 0);
  // A zero seed draws from the clock seed.
  s = 0;
  RANDOM_VALUE(s, 0, 0.0, 1.0, 1.0, r);
  EXPECT_NE(s, 0);
  EXPECT_EQ(r, static_cast<f64>(s) / 2147483647.0);
}

}  // namespace
}  // namespace korva
