// Dense forward and back substitution: every form (one row at a time, in
// scalars and in AVX2 words, and four rows at a time by the subsystem's
// schedule, where the processor has AVX2) against a plain reference that takes every row's terms
// one by one in list order, bit for bit. The rows have 0..9 lower and upper
// terms (every count of terms left over from words of four, with and
// without the row before or after among them), with values of many
// magnitudes, so that any other order of the subtractions shows.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "components/branch_setup.hpp"
#include "net_fixture.hpp"
#include "network/network.hpp"

namespace korva::test {
namespace {

constexpr int32 kSubstOrder = 60;

// Lists of subsystem ss for kSubstOrder rows, numbered without gaps as the
// triangularisation numbers them: each row gets 0..span - 1 lower and upper
// terms (as many as there are columns for them) at columns drawn at random, the
// row before last (the row after first) in two rows of three, and factor
// values of random sign and magnitude. With `wide`, the lower terms of the
// rows after the first span - 1 read only those rows, and the upper terms of
// the rows before the last span - 1 only those: the rows in between are
// independent of each other.
void fill_subsystem(int32 ss, std::mt19937& rng, int32 span = 10, bool wide = false) {
  const ElimLists el = elim_lists(ss);
  const PackedPtrs pf = packed_factors(ss);
  std::uniform_real_distribution<f64> mant(0.5, 1.0);
  std::uniform_int_distribution<int32> expo(-12, 2);
  const auto value = [&] { return std::ldexp((rng() & 1) ? mant(rng) : -mant(rng), expo(rng)); };
  // The columns of one row's terms: `n` of the columns in [lo, hi] in a
  // random order, with `near` (r - 1 or r + 1) at the list's end (`last`)
  // or start if `with_near`, else without it (then at most hi - lo of them).
  const auto columns = [&](int32 n, int32 lo, int32 hi, int32 near, bool with_near, bool last) {
    std::vector<int32> pool;
    for (int32 c = lo; c <= hi; ++c)
      if (c != near) pool.push_back(c);
    std::shuffle(pool.begin(), pool.end(), rng);
    const std::size_t others = std::min(pool.size(), static_cast<std::size_t>(with_near ? n - 1 : n));
    std::vector<int32> cols(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(others));
    if (with_near) cols.insert(last ? cols.end() : cols.begin(), near);
    return cols;
  };
  // Row r's terms at the list positions after pos: their extent in
  // first[r]..last[r], their columns and values.
  const auto place = [&](int32 r, const std::vector<int32>& cols, int32& pos, int32* first, int32* last,
                         int32* col, f64* val) {
    first[r] = pos + 1;
    for (const int32 c : cols) {
      ++pos;
      col[pos] = c;
      val[pos] = value();
    }
    last[r] = pos;
  };
  int32 lpos = 0, upos = 0;
  for (int32 r = 1; r <= kSubstOrder; ++r) {
    // Lower terms: counts 0..span - 1 in turn, the row before last in two of three rows.
    const int32 m = span - 1;
    if (wide) {
      const int32 nl = r > m ? (r * 7) % span : 0;
      place(r, columns(nl, 1, m, 0, false, true), lpos, el.lf, el.ll, el.lc, pf.lv);
      const int32 nu = r <= kSubstOrder - m ? (r * 3) % span : 0;
      place(r, columns(nu, kSubstOrder - m + 1, kSubstOrder, 0, false, false), upos, el.uf, el.ul, el.uc, pf.uv);
      pf.dv[r] = std::ldexp(mant(rng), -expo(rng) % 3);
      continue;
    }
    const int32 nl = std::min((r * 7) % span, r - 1);
    place(r, columns(nl, 1, r - 1, r - 1, nl > 0 && r % 3 != 0, true), lpos, el.lf, el.ll, el.lc, pf.lv);
    // Upper terms: counts 0..span - 1 in another order, the row after first in two of three rows.
    const int32 nu = std::min((r * 3) % span, kSubstOrder - r);
    place(r, columns(nu, r + 1, kSubstOrder, r + 1, nu > 0 && r % 3 != 1, false), upos, el.uf, el.ul, el.uc, pf.uv);
    pf.dv[r] = std::ldexp(mant(rng), -expo(rng) % 3);
  }
}

// The substitution as written out: each row's terms subtracted one by one.
std::vector<f64> reference_solution(int32 ss, const std::vector<f64>& b) {
  const ElimLists el = elim_lists(ss);
  const PackedPtrs pf = packed_factors(ss);
  std::vector<f64> w(kSubstOrder + 1), v(kSubstOrder + 1);
  for (int32 r = 1; r <= kSubstOrder; ++r) {
    f64 s = b[r];
    for (int32 p = el.lf[r]; p <= el.ll[r]; ++p) s -= pf.lv[p] * w[el.lc[p]];
    w[r] = s * pf.dv[r];
  }
  for (int32 r = kSubstOrder; r >= 1; --r) {
    f64 s = w[r];
    for (int32 p = el.uf[r]; p <= el.ul[r]; ++p) s -= pf.uv[p] * v[el.uc[p]];
    v[r] = s;
  }
  return v;
}

// Every form against the reference, bit for bit, on two subsystems whose
// rows take 0..span - 1 terms each way.
void expect_every_form_as_term_by_term(int32 span, bool wide, int32 length, std::uint32_t seed) {
  // Two subsystems: the first one's lists start at the arrays' first entry.
  SPARS_ALLOC(2, kSubstOrder, length);
  std::mt19937 rng(seed);
  for (int32 ss = 1; ss <= 2; ++ss) {
    fill_subsystem(ss, rng, span, wide);
    subst_schedule_build(ss, kSubstOrder);
    ASSERT_TRUE(subst_schedule_ready(ss, kSubstOrder));
  }
  for (int32 ss = 1; ss <= 2; ++ss) {
    std::vector<f64> b(kSubstOrder + 1);
    std::uniform_real_distribution<f64> rhs(-1e3, 1e3);
    for (int32 r = 1; r <= kSubstOrder; ++r) b[r] = rhs(rng);
    const std::vector<f64> want = reference_solution(ss, b);
    for (const int form : {0, 1, 2}) {
      if (form > 0 && !kAvx2) continue;  // the AVX2 forms only where the processor has it
      std::vector<f64> w(kSubstOrder + 1), v(kSubstOrder + 1);
      if (form == 2)
        dense_substitution_lanes(ss, kSubstOrder, b.data(), w.data(), v.data());
      else if (form == 1)
        dense_substitution_avx2(ss, kSubstOrder, b.data(), w.data(), v.data());
      else
        dense_substitution(ss, kSubstOrder, b.data(), w.data(), v.data());
      const char* name[] = {" (scalar)", " (AVX2)", " (four lanes)"};
      for (int32 r = 1; r <= kSubstOrder; ++r) {
        ASSERT_TRUE(std::isfinite(want[r]));
        ASSERT_EQ(std::bit_cast<std::uint64_t>(v[r]), std::bit_cast<std::uint64_t>(want[r]))
            << "span " << span << " subsystem " << ss << " row " << r << name[form];
      }
    }
  }
}

TEST(DenseSubstitution, EveryRowLengthBitForBitAsTermByTerm) { expect_every_form_as_term_by_term(10, false, 400, 20240611); }

// Rows of up to 25 terms, most of them independent of each other: groups of
// four rows whose longest row has every count of terms beyond a multiple of
// eight, with none, one, two and three runs of eight after them.
TEST(DenseSubstitution, LongRowsBitForBitAsTermByTerm) {
  for (const auto& [span, seed] : {std::pair{17, 7u}, std::pair{26, 11u}, std::pair{26, 12u}}) {
    SCOPED_TRACE(span);
    expect_every_form_as_term_by_term(span, true, 2000, seed);
  }
}

// A triangularised network of four meshes of four nodes each (a chain with
// a chord; mesh m holds nodes 4m + 1 .. 4m + 4), joined by a hub node 17, so
// that its factors hold zeros between their entries and its rows fall into
// groups of independent ones, then a switch between nodes 7 and 2 that
// closes: the rows from 2 on are factorised again and repacked. The
// four-lane form must solve with the new factors of those rows and the
// kept ones of the rows before, as the one-row form does, bit for bit; and
// the solution must satisfy the node equations of the closed switch.
TEST(DenseSubstitution, FourLaneFormFollowsARefactorisationOfTheLaterRows) {
  if (!kAvx2) GTEST_SKIP() << "the four-lane form needs AVX2";
  constexpr int32 n = 17;
  net_allocate(n, 1, 64);
  std::vector<std::pair<int32, int32>> links;
  for (int32 m = 0; m < 4; ++m) {
    const int32 a = 4 * m + 1;
    for (const auto& l : {std::pair{a, a + 1}, std::pair{a + 1, a + 2}, std::pair{a + 2, a + 3}, std::pair{a, a + 2},
                          std::pair{a + 3, n}})
      links.push_back(l);
  }
  std::vector<f64> g_link;
  for (std::size_t k = 0; k < links.size(); ++k) {
    const f64 g = 0.5 + 0.25 * static_cast<f64>(k % 5);
    g_link.push_back(g);
    BR_RLC_SET(add_branch(1, links[k].first, links[k].second), 1, true, false, false, 1.0 / g, 0, 0);
  }
  std::vector<f64> g_ground(n + 1);
  for (int32 k = 1; k <= n; ++k) {
    g_ground[k] = 0.1 * k;
    BR_RLC_SET(add_branch(1, k, 0), 1, true, false, false, 1.0 / g_ground[k], 0, 0);
  }
  const int32 sw = add_branch(1, 7, 2, true);
  convert_gm_diagonal();
  run_start();
  SWBR_INIT(1, sw, 0.5, 1e6, 0, 0, "TEST");
  ITRIANG(1);
  ASSERT_TRUE(subst_schedule_ready(1, n));
  g_run.FirstStep = false;
  g_run.StepCount = 1;
  SWBR_CLOSE(1, sw, 6, 0.0);
  ASSERT_EQ(g_nodes.MXINV(1), 2);
  ITRIANG(1);
  ASSERT_EQ(g_nodes.MXINV(1), n + 1);

  std::vector<f64> b(n + 1);
  for (int32 k = 1; k <= n; ++k) b[k] = std::ldexp(static_cast<f64>(3 * k % 7) - 2.5, k % 4 - 1);
  std::vector<f64> w1(n + 1), v1(n + 1), w4(n + 1), v4(n + 1);
  dense_substitution(1, n, b.data(), w1.data(), v1.data());
  dense_substitution_lanes(1, n, b.data(), w4.data(), v4.data());
  for (int32 k = 1; k <= n; ++k)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(v4[k]), std::bit_cast<std::uint64_t>(v1[k])) << "node " << k;
  // G v = b with the switch's 2 S between nodes 7 and 2.
  std::vector<f64> Gv(n + 1, 0.0);
  const auto couple = [&](int32 a, int32 c, f64 g) {
    Gv[a] += g * (v4[a] - v4[c]);
    Gv[c] += g * (v4[c] - v4[a]);
  };
  for (std::size_t k = 0; k < links.size(); ++k) couple(links[k].first, links[k].second, g_link[k]);
  couple(7, 2, 2.0);
  for (int32 k = 1; k <= n; ++k) EXPECT_NEAR(Gv[k] + g_ground[k] * v4[k], b[k], 1e-12) << "node " << k;
}

}  // namespace
}  // namespace korva::test
