#include "run/random.hpp"

#include <cmath>
#include <cstdint>

#include "input/run_setup.hpp"

namespace korva {
namespace {

constexpr int32 kA = 16807;
constexpr int32 kM = 2147483647;
constexpr int32 kQ = 127773;  // kM / kA
constexpr int32 kR = 2836;    // kM % kA

struct AutoSeed {
  int32 seed = 0;
  bool set = false;
};
AutoSeed g_auto_seed;

// Seeds 0 and 2^31 - 1 are fixed points of the generator (every draw is
// exactly 1.0), so the polar method would never accept a pair from them.
bool degenerate(int32 seed) { return seed == 0 || seed == kM; }

// Steps 2 to 6 of the polar method. A degenerate seed gives the mean (0)
// after advancing the seed as one pair of draws would, instead of looping
// for ever.
f64 bounded_normal(int32& seed, f64 spread) {
  f64 s = spread;
  if (s < 1.0) s = 1.0;
  if (s > 10.0) s = 10.0;
  if (degenerate(seed)) {
    RAND_UNIF(seed);
    RAND_UNIF(seed);
    return 0.0;
  }
  for (;;) {
    const f64 u1 = RAND_UNIF(seed);
    const f64 u2 = RAND_UNIF(seed);
    const f64 x1 = (u1 - 1.0) + u1;
    const f64 x2 = (u2 - 1.0) + u2;
    const f64 w = x1 * x1 + x2 * x2;
    if (w >= 1.0 || w <= 0.0) continue;
    const f64 z = x2 * std::sqrt(-2.0 * std::log(w) / w);
    if (std::fabs(z) > s) continue;
    return z / s;
  }
}

void draw(int32& seed, int32 kind, f64 low, f64 high, f64 spread, f64& result) {
  if (kind == 0) {
    const f64 u = RAND_UNIF(seed);
    result = low + (high - low) * u;
  } else if (kind == 1) {
    const f64 y = bounded_normal(seed, spread);
    result = low + (high - low) * 0.5 * (1.0 + y);
  }
}

}  // namespace

f64 RAND_UNIF(int32& seed) {
  const int32 k = seed / kQ;
  const int32 t = seed - kQ * k;
  int32 s = kA * t - kR * k;  // |kA * t| and |kR * k| stay below 2^31
  if (s <= 0) s += kM;
  seed = s;
  return static_cast<f64>(s) / static_cast<f64>(kM);
}

int32 clock_seed_from(const platform::LocalDateTime& t, int32 run_instance) {
  // 32-bit arithmetic that wraps on overflow, done in unsigned to stay defined.
  const uint32_t month = static_cast<uint32_t>(t.month), day = static_cast<uint32_t>(t.day);
  const uint32_t hour = static_cast<uint32_t>(t.hour), minute = static_cast<uint32_t>(t.minute);
  const uint32_t second = static_cast<uint32_t>(t.second), ms = static_cast<uint32_t>(t.millisecond);
  uint32_t s = ((((second * 59u + minute) * 23u + hour) * 31u + day) * 12u + month) * 70u + ms;
  if ((s & 1u) == 0) s -= 1u;
  s += 2u * static_cast<uint32_t>(run_instance) - 1u;
  return static_cast<int32>(s);
}

void CLOCK_SEED(int32& seed) {
  seed = clock_seed_from(platform::local_date_time(), g_setup.RunInstance);
}

f64 RAND_NORM(int32& seed, f64 spread) { return bounded_normal(seed, spread); }

void RANDOM_VALUE(int32& seed, int32 kind, f64 low, f64 high, f64 spread, f64& result) {
  if (seed == 0) CLOCK_SEED(seed);
  draw(seed, kind, low, high, spread, result);
}

void RANDOM_VALUE_AUTO(int32 kind, f64 low, f64 high, f64 spread, f64& result) {
  if (!g_auto_seed.set) {
    CLOCK_SEED(g_auto_seed.seed);
    g_auto_seed.set = true;
  }
  draw(g_auto_seed.seed, kind, low, high, spread, result);
}

}  // namespace korva
