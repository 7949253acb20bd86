// The per-step sparse solution with the copied factors gives bit for bit what
// KLU's own solution gives with the same factorisation: on ladders and grids
// (one diagonal block, diagonal pivots), and on nonsymmetric matrices whose
// analysis finds several diagonal blocks with off-diagonal entries between
// them and whose factorisation takes pivots off the diagonal; after a
// refactorisation in the kept pivot order and after a new factorisation too;
// after new values of the later rows the solution solves the new matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "network/sparse_lu.hpp"

namespace korva::test {
namespace {

struct Dense {
  int32 n = 0;
  RtArray<f64> m;
  RtArray<blogical> s;
  explicit Dense(int32 size) : n(size) {
    m.allocate_cleared(n, n);
    s.allocate_cleared(n, n);
  }
  void add(int32 r, int32 c, f64 v) {
    m(r, c) += v;
    s(r, c) = static_cast<blogical>(-1);
  }
};

// Nodal matrix of a chain of n nodes, conductance g between neighbours and
// gg to ground at every node.
void ladder(Dense& d, f64 g, f64 gg) {
  for (int32 k = 1; k <= d.n; ++k) {
    d.add(k, k, gg + 0.001 * (k % 7));
    if (k < d.n) {
      d.add(k, k, g);
      d.add(k + 1, k + 1, g);
      d.add(k, k + 1, -g);
      d.add(k + 1, k, -g);
    }
  }
}

// Nodal matrix of a rows x cols grid, varied conductances.
void grid(Dense& d, int32 rows, int32 cols) {
  auto id = [cols](int32 a, int32 b) { return a * cols + b + 1; };
  auto link = [&](int32 i, int32 j, f64 g) {
    d.add(i, i, g);
    d.add(j, j, g);
    d.add(i, j, -g);
    d.add(j, i, -g);
  };
  for (int32 a = 0; a < rows; ++a)
    for (int32 b = 0; b < cols; ++b) {
      const int32 k = id(a, b);
      d.add(k, k, 1e-3 * (1 + (a + b) % 4));
      if (b + 1 < cols) link(k, id(a, b + 1), 1.0 + 0.1 * ((a * 7 + b) % 5));
      if (a + 1 < rows) link(k, id(a + 1, b), 0.5 + 0.05 * ((a + 3 * b) % 9));
    }
}

// Nonsymmetric matrix that is block upper triangular under a hidden
// permutation: each block strongly connected (a cycle plus random entries),
// entries from every block to later ones, and small diagonals in some columns
// so that partial pivoting leaves the diagonal.
void blocky(Dense& d, const std::vector<int32>& sizes, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<f64> val(-2.0, 2.0);
  std::vector<int32> perm(static_cast<std::size_t>(d.n));
  std::iota(perm.begin(), perm.end(), 1);
  std::shuffle(perm.begin(), perm.end(), rng);
  auto P = [&](int32 k) { return perm[static_cast<std::size_t>(k)]; };
  std::vector<int32> first;
  int32 at = 0;
  for (int32 sz : sizes) {
    first.push_back(at);
    at += sz;
  }
  ASSERT_EQ(at, d.n);
  for (std::size_t b = 0; b < sizes.size(); ++b) {
    const int32 k1 = first[b], sz = sizes[b];
    for (int32 k = k1; k < k1 + sz; ++k) {
      const f64 diag = (k % 3 == 0) ? 1e-4 * val(rng) : 3.0 + val(rng);
      d.add(P(k), P(k), diag);
      if (sz > 1) d.add(P(k), P(k1 + (k - k1 + 1) % sz), val(rng));
      for (int32 r = 0; r < 2 && sz > 2; ++r) d.add(P(k1 + static_cast<int32>(rng() % sz)), P(k), val(rng));
      // Couplings into later blocks' columns (block upper triangular).
      if (b + 1 < sizes.size() && rng() % 2 == 0) {
        const int32 later = first[b + 1] + static_cast<int32>(rng() % static_cast<unsigned>(d.n - first[b + 1]));
        d.add(P(k), P(later), val(rng));
      }
    }
  }
}

std::vector<f64> rhs(int32 n, int32 variant) {
  std::vector<f64> b(static_cast<std::size_t>(n));
  for (int32 k = 0; k < n; ++k)
    b[static_cast<std::size_t>(k)] = (k + variant) % 11 == 0 ? 0.0 : std::sin(0.7 * k + variant) * std::pow(10.0, (k % 5) - 2);
  return b;
}

// Own solution (from another array and in place) against KLU's in place.
void expect_same_as_klu(int32 n, const std::string& what) {
  ASSERT_TRUE(sparse_own_solve(1)) << what;
  RtArray<f64> none;
  RtArray<blogical> nopat;
  for (int32 variant = 0; variant < 3; ++variant) {
    const std::vector<f64> b = rhs(n, variant);
    std::vector<f64> ref = b, out(static_cast<std::size_t>(n), -7.0), inplace = b;
    ASSERT_EQ(sparse_klu_solve(1, n, ref.data()), kSparseOk);
    ASSERT_EQ(sparse_solve(false, false, 0, 1, n, n + 1, none, nopat, b.data(), out.data()), kSparseOk);
    ASSERT_EQ(sparse_solve(false, false, 0, 1, n, n + 1, none, nopat, inplace.data(), inplace.data()), kSparseOk);
    for (int32 k = 0; k < n; ++k) {
      const std::size_t u = static_cast<std::size_t>(k);
      ASSERT_EQ(out[u], ref[u]) << what << " variant " << variant << " entry " << k;
      ASSERT_EQ(inplace[u], ref[u]) << what << " in place, variant " << variant << " entry " << k;
    }
  }
}

// x solves the matrix of the set entries of d for b (an independent check of
// the values the rebuild gave the stored matrix), to rounding.
void expect_solves(const Dense& d, const std::vector<f64>& b, const std::vector<f64>& x, const std::string& what) {
  for (int32 r = 1; r <= d.n; ++r) {
    f64 sum = 0.0, mag = std::fabs(b[static_cast<std::size_t>(r - 1)]);
    for (int32 c = 1; c <= d.n; ++c)
      if (d.s(r, c) != 0) {
        const f64 t = d.m(r, c) * x[static_cast<std::size_t>(c - 1)];
        sum += t;
        mag += std::fabs(t);
      }
    ASSERT_LE(std::fabs(sum - b[static_cast<std::size_t>(r - 1)]), 1e-10 * mag) << what << " row " << r;
  }
}

// The matrix of a case: a ladder (conductances a, b), a grid (rows a x
// columns b) or random blocks of the given sizes (seed a).
enum class Shape { Ladder, Grid, Blocks };

struct Case {
  const char* name;
  int32 n;
  Shape shape;
  f64 a, b;
  std::vector<int32> sizes;
  bool several_blocks;  // the analysis must find more than one block
  bool offdiag;         // the factorisation must take pivots off the diagonal
};

void fill(const Case& c, Dense& d) {
  switch (c.shape) {
    case Shape::Ladder:
      ladder(d, c.a, c.b);
      break;
    case Shape::Grid:
      grid(d, static_cast<int32>(c.a), static_cast<int32>(c.b));
      break;
    case Shape::Blocks:
      blocky(d, c.sizes, static_cast<unsigned>(c.a));
      break;
  }
}

const Case kCases[] = {
    {"ladder 1000", 1000, Shape::Ladder, 10.0, 1e-4, {}, false, false},
    {"ladder 7", 7, Shape::Ladder, 1.0, 0.5, {}, false, false},
    {"grid 25x30", 750, Shape::Grid, 25, 30, {}, false, false},
    {"blocks of 1..40", 103, Shape::Blocks, 11, 0, {1, 5, 1, 20, 3, 40, 1, 30, 1, 1}, true, true},
    {"blocks of 2..60", 150, Shape::Blocks, 23, 0, {60, 2, 1, 1, 50, 36}, true, true},
    {"one block", 80, Shape::Blocks, 5, 0, {80}, false, true},
    {"singletons only", 12, Shape::Blocks, 3, 0, std::vector<int32>(12, 1), true, false},
};

class SparseSolve : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { sparse_free(); }
  void TearDown() override { sparse_free(); }
};

TEST_P(SparseSolve, CopiedFactorsGiveTheBitsOfKluSolve) {
  const Case& c = GetParam();
  Dense d(c.n);
  fill(c, d);
  std::vector<f64> b = rhs(c.n, 0), x(static_cast<std::size_t>(c.n));
  ASSERT_EQ(sparse_solve(true, false, 0, 1, c.n, 1, d.m, d.s, b.data(), x.data()), kSparseOk);
  if (c.several_blocks) {
    EXPECT_GT(sparse_block_count(1), 1);
  } else {
    EXPECT_EQ(sparse_block_count(1), 1);
  }
  EXPECT_EQ(sparse_offdiag_pivots(1), c.offdiag ? 1 : 0);
  EXPECT_TRUE(sparse_direct_values(1));
  expect_same_as_klu(c.n, c.name);

  // New values in the rows from the middle on, the pattern kept: a
  // refactorisation (or, off the diagonal, a new factorisation) updates the
  // copied factors.
  const int32 lo = c.n / 2 + 1;
  for (int32 col = 1; col <= c.n; ++col)
    for (int32 r = lo; r <= c.n; ++r)
      if (d.s(r, col) != 0) d.m(r, col) *= (r == col) ? 1.01 : 0.98 + 0.001 * (col % 9);
  const int32 factors = sparse_factor_count(1), refactors = sparse_refactor_count(1);
  ASSERT_EQ(sparse_solve(false, false, 2, 1, c.n, lo, d.m, d.s, b.data(), x.data()), kSparseOk);
  expect_solves(d, b, x, std::string(c.name) + " after new values");
  EXPECT_EQ(sparse_factor_count(1) + sparse_refactor_count(1), factors + refactors + 1);
  if (!c.offdiag) {
    EXPECT_EQ(sparse_refactor_count(1), refactors + 1);
  }
  EXPECT_TRUE(sparse_direct_values(1));
  expect_same_as_klu(c.n, std::string(c.name) + " after new values");

  // A stored position dropped from the pattern (kept as an explicit zero).
  for (int32 col = 1; col < c.n; ++col)
    if (d.s(c.n, col) != 0) {
      d.s(c.n, col) = 0;
      break;
    }
  ASSERT_EQ(sparse_solve(false, false, 2, 1, c.n, c.n, d.m, d.s, b.data(), x.data()), kSparseOk);
  expect_solves(d, b, x, std::string(c.name) + " after a dropped entry");
  expect_same_as_klu(c.n, std::string(c.name) + " after a dropped entry");
}

INSTANTIATE_TEST_SUITE_P(Networks, SparseSolve, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<Case>& tp) {
  std::string s = tp.param.name;
  for (char& ch : s)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return s;
});

// The backward pass's quotient is the division's, bit for bit: for a table of
// hard cases (signed zeros, exact and power-of-two quotients, results that are
// subnormal, tiny or overflow, infinities and NaNs, pivots near the ends of
// the range), for random pairs over the whole range of doubles and over that
// of a network's values, and also when the rest term it is given is poor, so
// that only its check can keep the result right.
TEST(SparseQuotient, BitForBitTheDivision) {
  auto bits = [](f64 v) { return std::bit_cast<std::uint64_t>(v); };
  auto expect_division = [&](f64 a, f64 d, f64 c, const char* what) {
    const f64 want = a / d, got = sparse_pivot_quotient(a, c, d);
    if (std::isnan(want))
      ASSERT_TRUE(std::isnan(got)) << what << ": " << a << " / " << d;
    else
      ASSERT_EQ(bits(got), bits(want)) << what << ": " << a << " / " << d << " gave " << got;
  };
  auto all_rests = [&](f64 a, f64 d) {
    const f64 rest = a * sparse_reciprocal_rest(d);
    expect_division(a, d, rest, "its rest");
    expect_division(a, d, 0.0, "no rest");
    expect_division(a, d, -rest, "the rest negated");
    expect_division(a, d, rest + a / d * 0x1p-50, "a rest some ulps off");
  };
  const f64 inf = std::numeric_limits<f64>::infinity(), nan = std::numeric_limits<f64>::quiet_NaN();
  const f64 tiny = std::numeric_limits<f64>::denorm_min(), big = std::numeric_limits<f64>::max();
  const f64 hard[] = {0.0, -0.0, 1.0, -1.0, 3.0, 0.1, 1.0 / 3.0, 2.0 / 3.0, 0x1p-1022, 0x1p-1000, 0x1.fffffffffffffp-1,
                      0x1.0000000000001p0, 1e-300, 1e300, 0x1p1023, big, tiny, 5e-320, inf, -inf, nan, 7.0, 49.0,
                      1e-12, 1e12, 1e6 + 1.0};
  for (const f64 a : hard)
    for (const f64 d : hard) {
      all_rests(a, d);
      all_rests(-a, d);
    }
  // Exact quotients, powers of two among them: a = q d.
  for (const f64 q : {1.0, 0.5, 2.0, 3.0, 0x1p-60, 0x1.8p10, 0x1.fffffffffffffp0})
    for (const f64 d : {3.0, 0.7, 1e-5, 123456.789, 0x1.fffffffffffffp-1})
      if (const f64 a = q * d; a / d == q) all_rests(a, d);
  std::mt19937_64 rng(20261218);
  for (int32 k = 0; k < 200000; ++k) {
    // Any two doubles.
    all_rests(std::bit_cast<f64>(rng()), std::bit_cast<f64>(rng()));
    // Values as a network has them: mantissas at random, exponents within 2^-60..2^60.
    auto value = [&] {
      const std::uint64_t m = rng() & 0x800fffffffffffffULL;
      const std::uint64_t e = static_cast<std::uint64_t>(1023 - 60 + static_cast<std::int64_t>(rng() % 121));
      return std::bit_cast<f64>(m | e << 52);
    };
    all_rests(value(), value());
  }
}

// A grown pattern (an entry outside the analysed one) makes a new analysis;
// the solution follows the new factors.
TEST(SparseSolveGrowth, ANewAnalysisRebuildsTheCopiedFactors) {
  sparse_free();
  Dense d(60);
  ladder(d, 3.0, 0.2);
  std::vector<f64> b = rhs(60, 1), x(60);
  ASSERT_EQ(sparse_solve(true, false, 0, 1, 60, 1, d.m, d.s, b.data(), x.data()), kSparseOk);
  d.add(40, 55, -0.7);
  d.add(55, 40, -0.7);
  d.add(40, 40, 0.7);
  d.add(55, 55, 0.7);
  ASSERT_EQ(sparse_solve(false, false, 2, 1, 60, 40, d.m, d.s, b.data(), x.data()), kSparseOk);
  EXPECT_EQ(sparse_analysis_count(1), 2);
  expect_same_as_klu(60, "grown ladder");
  // And the solution solves the grown matrix.
  for (int32 r = 1; r <= 60; ++r) {
    f64 s = 0.0;
    for (int32 c = 1; c <= 60; ++c) s += d.m(r, c) * x[static_cast<std::size_t>(c - 1)];
    EXPECT_NEAR(s, b[static_cast<std::size_t>(r - 1)], 1e-12) << r;
  }
  sparse_free();
}

// A subsystem's GM and pattern in either form the program keeps them:
// square arrays, or the store of a subsystem that may be solved sparse.
struct NodeForm {
  Dense sq;
  NodeMatrixStore st;
  GmView gm;
  SpView sp;
  NodeForm(int32 n, bool store) : sq(n) {
    st.reset(n);
    gm.bind(store ? nullptr : &sq.m, store ? &st : nullptr);
    sp.bind(store ? nullptr : &sq.s, store ? &st : nullptr);
  }
  void add(int32 r, int32 c, f64 v) {
    gm(r, c) += v;
    sp.set(r, c);
  }
};

// A matrix kept in the sparse structure alone, made from node conductances
// G (couplings positive, as GM holds them) and their pattern: entry (r, c)
// of the pattern holds -G(r, c), the diagonal G(r, r) plus the added
// diagonal, no other entry is stored; a refill from a row on leaves the rows
// above as they were; a stored entry that left the pattern holds zero (the
// analysis kept); an entry outside the stored ones makes a new analysis. The
// solution solves the assembled matrix every time. Both forms of GM.
TEST(SparseStored, TheStoredMatrixIsTheAssembledOneThroughRefillsAndGrowth) {
  for (const bool store : {false, true}) {
    SCOPED_TRACE(store ? "GM in a store" : "GM in square arrays");
    sparse_free();
    constexpr int32 n = 30;
    NodeForm G(n, store);
    auto couple = [&](int32 a, int32 b, f64 g) {
      G.add(a, b, g);
      G.add(b, a, g);
      G.add(a, a, g);
      G.add(b, b, g);
    };
    for (int32 k = 1; k < n; ++k) couple(k, k + 1, 2.0 + 0.01 * k);
    for (int32 k = 1; k <= n; ++k) G.add(k, k, 0.1);
    std::vector<f64> diag(n + 1, 0.0);
    diag[7] = 0.25;
    // What the stored matrix must hold: rows from `from` on as G gives them now,
    // rows above as `was` gave them.
    std::vector<f64> was(static_cast<std::size_t>(n) * n, 0.0);
    auto at = [](int32 r, int32 c) { return static_cast<std::size_t>(r - 1) * n + static_cast<std::size_t>(c - 1); };
    auto expect_rows = [&](int32 from, const char* what) {
      SCOPED_TRACE(what);
      for (int32 r = 1; r <= n; ++r)
        for (int32 c = 1; c <= n; ++c) {
          const f64 now = G.sp(r, c) == 0 ? 0.0 : r == c ? G.gm(r, r) + diag[static_cast<std::size_t>(r)] : -G.gm(r, c);
          if (r >= from) was[at(r, c)] = now;
          const f64* v = sparse_stored_value(1, r, c);
          if (G.sp(r, c) == 0 && was[at(r, c)] == 0.0) {
            if (v != nullptr) {
              EXPECT_EQ(*v, 0.0) << r << "," << c;
            }
            continue;
          }
          ASSERT_NE(v, nullptr) << r << "," << c;
          EXPECT_EQ(*v, was[at(r, c)]) << r << "," << c;
        }
      std::vector<f64> b(n), x(n);
      for (int32 k = 0; k < n; ++k) b[static_cast<std::size_t>(k)] = 1.0 + 0.1 * k;
      ASSERT_EQ(sparse_solve_stored(false, 2, 1, n, b.data(), x.data()), kSparseOk);
      for (int32 r = 1; r <= n; ++r) {
        f64 sum = 0.0;
        for (int32 c = 1; c <= n; ++c) sum += was[at(r, c)] * x[static_cast<std::size_t>(c - 1)];
        EXPECT_NEAR(sum, b[static_cast<std::size_t>(r - 1)], 1e-12) << r;
      }
    };
    ASSERT_EQ(sparse_assemble(1, n, 1, false, G.gm, G.sp, diag.data()), kSparseOk);
    EXPECT_EQ(sparse_stored_nonzeros(1), 3 * n - 2);
    expect_rows(1, "new matrix");
    EXPECT_EQ(sparse_analysis_count(1), 1);

    // New values in rows 10 and 20: a refill from row 15 takes row 20's only.
    G.gm(10, 10) += 1.0;
    G.gm(20, 21) += 0.5;
    G.gm(20, 20) += 0.5;
    ASSERT_EQ(sparse_assemble(1, n, 15, false, G.gm, G.sp, diag.data()), kSparseOk);
    expect_rows(15, "refill from row 15");
    // A coupling that leaves the pattern: its stored entries hold zero.
    G.sp.set(25, 26, 0);
    G.sp.set(26, 25, 0);
    ASSERT_EQ(sparse_assemble(1, n, 1, false, G.gm, G.sp, diag.data()), kSparseOk);
    expect_rows(1, "a coupling gone");
    EXPECT_EQ(sparse_analysis_count(1), 1);
    EXPECT_EQ(sparse_stored_nonzeros(1), 3 * n - 2);
    // A coupling outside the stored entries: a new matrix and a new analysis.
    couple(12, 27, 0.7);
    ASSERT_EQ(sparse_assemble(1, n, 12, false, G.gm, G.sp, diag.data()), kSparseOk);
    expect_rows(12, "a coupling added");
    EXPECT_EQ(sparse_analysis_count(1), 2);
    EXPECT_EQ(sparse_stored_sum(1), [&] {
      f64 sum = 0.0;
      for (int32 c = 1; c <= n; ++c)
        for (int32 r = 1; r <= n; ++r)
          if (const f64* v = sparse_stored_value(1, r, c)) sum += *v;
      return sum;
    }());
    sparse_free();
  }
}


// A matrix that cannot be factorised is refused, never solved: a node with
// no entries (structurally singular), a pair of nodes with no path to ground
// (a zero pivot), a conductance that is not a number or infinite. Both
// interfaces: the matrix handed over with its pattern, and the one
// assembled in the stored structure. A matrix that turns singular in a
// refactorisation is refused too, and its old factors are not used again.
struct Refusal {
  const char* name;
  int32 kind;  // 0 an empty node, 1 an ungrounded pair, 2 a NaN entry, 3 an infinite entry
  int32 status;
};

const Refusal kRefusals[] = {
    {"a node with no entries", 0, kSparseSingular},
    {"an ungrounded pair", 1, kSparseSingular},
    {"a conductance that is not a number", 2, kSparseNonFinite},
    {"an infinite conductance", 3, kSparseNonFinite},
};

// Nodes 1..4 and 7..n in two grounded chains and nodes 5 and 6 on their
// own, spoilt as r.kind says (add(r, c, g) adds the conductance g between r
// and c, or to ground when they are the same node).
template <class Add>
void spoilt_chain(int32 n, const Refusal& r, Add add) {
  for (int32 k = 1; k <= n; ++k) {
    if (k == 5 && r.kind == 0) continue;
    if ((k == 5 || k == 6) && r.kind == 1) continue;
    add(k, k, 0.5 + 0.01 * k);
    if (k < n && (k < 4 || k > 6)) add(k, k + 1, 2.0);
  }
  if (r.kind == 1) add(5, 6, 1.0);
  if (r.kind == 2) add(3, 3, std::nan(""));
  if (r.kind == 3) add(3, 4, INFINITY);
}

TEST(SparseRefusal, AMatrixThatCannotBeFactorisedIsRefused) {
  constexpr int32 n = 9;
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.name);
    std::vector<f64> b(n, 1.0), x(n, -7.0);
    // The matrix with its pattern.
    sparse_free();
    Dense d(n);
    spoilt_chain(n, r, [&](int32 i, int32 j, f64 g) {
      d.add(i, i, g);
      if (i == j) return;
      d.add(j, j, g);
      d.add(i, j, -g);
      d.add(j, i, -g);
    });
    EXPECT_EQ(sparse_solve(true, false, 0, 1, n, 1, d.m, d.s, b.data(), x.data()), r.status);
    for (const f64 v : x) EXPECT_EQ(v, -7.0);
    // The stored matrix.
    sparse_free();
    NodeForm G(n, true);
    spoilt_chain(n, r, [&](int32 i, int32 j, f64 g) {
      G.add(i, i, g);
      if (i == j) return;
      G.add(j, j, g);
      G.add(i, j, g);
      G.add(j, i, g);
    });
    std::vector<f64> diag(n + 1, 0.0);
    ASSERT_EQ(sparse_assemble(1, n, 1, false, G.gm, G.sp, diag.data()), kSparseOk);
    EXPECT_EQ(sparse_solve_stored(true, 0, 1, n, b.data(), x.data()), r.status);
    for (const f64 v : x) EXPECT_EQ(v, -7.0);
  }
  sparse_free();
}

TEST(SparseRefusal, AMatrixThatTurnsSingularInARefactorisationIsRefused) {
  constexpr int32 n = 9;
  std::vector<f64> b(n, 1.0), x(n, -7.0);
  // The matrix with its pattern: node 9's conductance to ground goes, and
  // with it the last path to ground.
  sparse_free();
  Dense d(n);
  for (int32 k = 1; k < n; ++k) {
    d.add(k, k, 2.0);
    d.add(k + 1, k + 1, 2.0);
    d.add(k, k + 1, -2.0);
    d.add(k + 1, k, -2.0);
  }
  d.add(n, n, 0.5);
  ASSERT_EQ(sparse_solve(true, false, 0, 1, n, 1, d.m, d.s, b.data(), x.data()), kSparseOk);
  d.m(n, n) -= 0.5;
  x.assign(n, -7.0);
  EXPECT_EQ(sparse_solve(false, false, 2, 1, n, n, d.m, d.s, b.data(), x.data()), kSparseSingular);
  for (const f64 v : x) EXPECT_EQ(v, -7.0);
  EXPECT_NE(sparse_solve(false, false, 0, 1, n, n + 1, d.m, d.s, b.data(), x.data()), kSparseOk);
  for (const f64 v : x) EXPECT_EQ(v, -7.0);
  // The stored matrix: the same through its added diagonal.
  sparse_free();
  NodeForm G(n, true);
  for (int32 k = 1; k < n; ++k) {
    G.add(k, k + 1, 2.0);
    G.add(k + 1, k, 2.0);
    G.add(k, k, 2.0);
    G.add(k + 1, k + 1, 2.0);
  }
  std::vector<f64> diag(n + 1, 0.0);
  diag[n] = 0.5;
  ASSERT_EQ(sparse_assemble(1, n, 1, false, G.gm, G.sp, diag.data()), kSparseOk);
  ASSERT_EQ(sparse_solve_stored(true, 0, 1, n, b.data(), x.data()), kSparseOk);
  diag[n] = 0.0;
  ASSERT_EQ(sparse_assemble(1, n, n, false, G.gm, G.sp, diag.data()), kSparseOk);
  x.assign(n, -7.0);
  EXPECT_EQ(sparse_solve_stored(false, 2, 1, n, b.data(), x.data()), kSparseSingular);
  for (const f64 v : x) EXPECT_EQ(v, -7.0);
  EXPECT_NE(sparse_solve_stored(false, 0, 1, n, b.data(), x.data()), kSparseOk);
  for (const f64 v : x) EXPECT_EQ(v, -7.0);
  sparse_free();
}

}  // namespace
}  // namespace korva::test
