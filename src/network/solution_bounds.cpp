// The bound on a subsystem's solution at the end of a step: a node voltage
// or branch current that is not a finite number, or whose magnitude reaches
// the output limit of 1e99 (a value that no physical quantity reaches, the
// limit at which the output channels are clipped), ends the run at the step
// where it appears, naming the subsystem, the node or branch and the time.
// A network that diverges passes 1e99 long before it leaves the finite
// numbers; a source of an absurd value (1e300 kV) gives finite node
// voltages that no channel could show.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

// The magnitude bits (sign cleared) of 1e99: a double's magnitude bits
// order as its magnitude does, and those of an infinity or a NaN lie above
// every finite one's.
constexpr std::uint64_t kMagnitude = 0x7FFFFFFFFFFFFFFFULL;
constexpr std::uint64_t kLimitBits = 0x547D42AEA2879F2EULL;  // 1e99
static_assert(std::bit_cast<std::uint64_t>(1e99) == kLimitBits);

// The carry test below: the magnitude bits plus (2^63 - the limit's bits)
// carry into the sign bit exactly when they reach the limit's.
constexpr std::uint64_t kOffset = (1ULL << 63) - kLimitBits;

// The first block of values of v(1..n) that holds a value out of bounds,
// tested four at a time in AVX2 words with no branch per value: the
// position of its first value, or n + 1 when no block holds one. The blocks
// are of sixteen values from v(1) on (tested two at a time); the values
// after the last whole block are taken as one more block of sixteen that
// ends at v(n) and so overlaps the block before (n >= 16), or else in words
// of four, the last of which ends at v(n) (n >= 4). The block of an overlap
// gives the first value not yet found in bounds: the values before it are.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i carry4(const f64* v, __m256i m, __m256i off) {
  return _mm256_add_epi64(_mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v)), m), off);
}

[[gnu::target("avx2"), gnu::always_inline]] inline bool block16_out(const f64* v, __m256i m, __m256i off) {
  const __m256i any = _mm256_or_si256(_mm256_or_si256(carry4(v, m, off), carry4(v + 4, m, off)),
                                      _mm256_or_si256(carry4(v + 8, m, off), carry4(v + 12, m, off)));
  return !_mm256_testz_pd(_mm256_castsi256_pd(any), _mm256_castsi256_pd(any));
}

[[gnu::target("avx2"), gnu::always_inline]] inline bool word_out(const f64* v, __m256i m, __m256i off) {
  const __m256i c = carry4(v, m, off);
  return !_mm256_testz_pd(_mm256_castsi256_pd(c), _mm256_castsi256_pd(c));
}

[[gnu::target("avx2")]] int32 first_block_out_avx2(const f64* v, int32 n) {
  const __m256i m = _mm256_set1_epi64x(static_cast<long long>(kMagnitude));
  const __m256i off = _mm256_set1_epi64x(static_cast<long long>(kOffset));
  int32 i = 1;
  if (n >= 16) {
    // Two blocks at a time: one test of the pair, then the block that holds it.
    for (; i + 31 <= n; i += 32) {
      const __m256i any = _mm256_or_si256(
          _mm256_or_si256(_mm256_or_si256(carry4(v + i, m, off), carry4(v + i + 4, m, off)),
                          _mm256_or_si256(carry4(v + i + 8, m, off), carry4(v + i + 12, m, off))),
          _mm256_or_si256(_mm256_or_si256(carry4(v + i + 16, m, off), carry4(v + i + 20, m, off)),
                          _mm256_or_si256(carry4(v + i + 24, m, off), carry4(v + i + 28, m, off))));
      if (!_mm256_testz_pd(_mm256_castsi256_pd(any), _mm256_castsi256_pd(any)))
        return block16_out(v + i, m, off) ? i : i + 16;
    }
    if (i + 15 <= n) {
      if (block16_out(v + i, m, off)) return i;
      i += 16;
    }
    return i <= n && block16_out(v + n - 15, m, off) ? i : n + 1;
  }
  if (n >= 4) {
    for (; i + 3 <= n; i += 4)
      if (word_out(v + i, m, off)) return i;
    return i <= n && word_out(v + n - 3, m, off) ? i : n + 1;
  }
  return i;
}

// The same in blocks of eight, two values at a time in SSE2 words.
int32 first_block_out_sse2(const f64* v, int32 n) {
  using u64x2 = std::uint64_t __attribute__((vector_size(16)));
  const u64x2 m = {kMagnitude, kMagnitude}, off = {kOffset, kOffset};
  auto carry2 = [v, m, off](int32 i) {
    u64x2 b;
    std::memcpy(&b, v + i, sizeof b);
    return (b & m) + off;
  };
  int32 i = 1;
  for (; i + 7 <= n; i += 8) {
    const u64x2 any = carry2(i) | carry2(i + 2) | carry2(i + 4) | carry2(i + 6);
    if ((any[0] | any[1]) >> 63) break;
  }
  return i;
}

// 1-based position of the first value of v(1..n) that is not a finite
// number or whose magnitude reaches 1e99; 0 when there is none: the search
// by value starts at the first block that holds one.
int32 first_out_of_bounds(const f64* v, int32 n) {
  for (int32 i = kAvx2 ? first_block_out_avx2(v, n) : first_block_out_sse2(v, n); i <= n; ++i) {
    std::uint64_t b;
    std::memcpy(&b, v + i, sizeof b);
    if (((b & kMagnitude) + kOffset) >> 63) return i;
  }
  return 0;
}

std::string time_text(f64 t) {
  std::string s = textio::fmt_G(t, 15, 8);
  s.erase(0, s.find_first_not_of(' '));
  return std::string(textio::rtrim(s));
}

[[noreturn]] void out_of_bounds(int32 ss, int32 node, int32 br, f64 value) {
  const bool finite = std::isfinite(value);
  const std::string what = node != 0 ? "A node voltage" : "A branch current";
  const std::string where =
      node != 0 ? " at node " + std::to_string(node)
                : " in branch " + std::to_string(br) + " (from node " + std::to_string(g_branch.IEF(br, ss)) +
                      " to node " + std::to_string(g_branch.IET(br, ss)) + ")";
  COMP_MESSAGE(0, 0, 2, 4,
               what + (finite ? " of magnitude 1e99 or more was encountered"
                              : " that is not a finite number was encountered"));
  COMP_MESSAGE(0, 0, 2, 0, " in subsystem " + std::to_string(ss) + " at time " + time_text(g_run.TIME) + " s,");
  COMP_MESSAGE(0, 0, 2, 0, where + ". ");
  COMP_MESSAGE(0, 0, 2, -1,
               finite ? "The network has diverged, or a model has set an unphysical value."
                      : "The network has diverged, or a model has set a non-finite value.");
  textio::FreeLine().text(std::string(52, '*')).write();
  ABNORMAL_END("FINISHUP", 0);
}

}  // namespace

void CHECK_SOLUTION_BOUNDS(int32 ss) {
  const int32 nn = g_nodes.BusCount(ss);
  const int32 nb = g_solve.BranchCount(ss);
  const int32 node = nn >= 1 ? first_out_of_bounds(&g_nodes.NodeVoltage(1, ss) - 1, nn) : 0;
  if (node != 0) out_of_bounds(ss, node, 0, g_nodes.NodeVoltage(node, ss));
  const int32 br = nb >= 1 ? first_out_of_bounds(column1(g_branch.CBR, ss), nb) : 0;
  if (br != 0) out_of_bounds(ss, 0, br, g_branch.CBR(br, ss));
}

}  // namespace korva
