#include "network/sparse_lu.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>


#include <cs.h>
#include <klu.h>

#include "network/net_arrays.hpp"



namespace korva {

namespace {

// A pivot d with y = 1/d rounded and lo, the rest of 1/d (1/d ~ y + lo),
// side by side since the backward pass reads the three together.
struct Pivot {
  f64 d = 1.0, y = 1.0, lo = 0.0;
};

Pivot make_pivot(f64 d) {
  const f64 y = 1.0 / d;
  return {d, y, std::fma(-d, y, 1.0) * y};
}

// KLU's factors copied into arrays laid out for the per-step solution. The
// solution does the floating-point operations of klu_solve in the same order,
// so its results are bitwise those of klu_solve, but row by row: every entry
// of the solution is summed in a register from entries already final,
// instead of being updated in memory once per column.
//
// klu_solve computes X(k) = B(P(k)) / Rs(k), then per block from the last to the
// first: the forward substitution with the unit lower factor (column k
// subtracts L(i, k) X(k) from every later row i), the backward one (X(k) /=
// U(k, k), then column k subtracts U(i, k) X(k) from every earlier row), and
// the off-diagonal entries of the block's columns subtracted from the rows of
// earlier blocks; finally B(Q(k)) = X(k). Row i therefore receives, in this
// order: the off-diagonal terms (blocks from the last, columns ascending in a
// block), the lower terms (columns ascending), the upper terms (columns
// descending), then the division by its pivot. The row lists below keep
// exactly that order.
struct SolveFactors {
  int32 n = 0;
  int32 nblocks = 0;
  std::vector<int32> R;      // block boundaries (nblocks + 1)
  std::vector<int32> P, Q;   // row and column permutations
  std::vector<f64> RsP;      // row scale of permuted row k (of row P(k))
  std::vector<Pivot> Piv;    // pivots, with their reciprocals for pivot_quotient
  // The rows of a pass are taken in groups of up to four consecutive rows
  // of one block. Each row's sum is still taken term by term in its own
  // order, but the sums of a group advance side by side over the leading
  // terms that only read rows final before the group (the group's common
  // part), so that several independent chains of subtractions are in flight
  // instead of one. The rest of each row (its further terms, those that read
  // rows of its own group, which come last in its order) follows row by row.
  // Per group one header, m << 3 | G (G rows, m common terms per row; for
  // rows that go one by one, G = 1, one header counts a run of them in m); per
  // row, in processing order, (remaining terms << 1) | prev, where prev says
  // that the row's last term is the row processed just before it (the usual
  // case along a chain): that value is taken from a register instead of
  // from X. A run of rows whose only term is that one (a chain) has the
  // header count << 3 | 3 and no row words. The terms (column and value)
  // are in the order they are used:
  // the common part term by term across the group's rows, then row by row
  // the remaining terms and the prev term.
  // Forward pass: blocks from the last, rows ascending.
  std::vector<int32> fgrp, finfo, fcol, fmap;
  std::vector<f64> fval;
  // Backward pass: blocks from the last, rows descending.
  std::vector<int32> bgrp, binfo, bcol, bmap;
  std::vector<f64> bval;
  std::vector<f64> X;        // work vector
  // Copy of KLU's factors as klu_extract gives them (off-diagonal entries
  // and lower factor in one buffer: fmap indexes into it, bmap into Ux).
  std::vector<int32> Lp, Li, Up, Ui, Fp, Fi, Rb;
  std::vector<f64> FLx, Ux;
  bool valid = false;        // the arrays hold the current factorisation
  // Where KLU's numeric object keeps the value of every term of the lists
  // (fsrc for fval, bsrc for bval) and of every multiplier of the lower
  // factor (lsrc), so that after a refactorisation the values are taken from
  // there without a copy of the whole factorisation. direct: the addresses
  // were found and checked against the copy at the full factorisation.
  std::vector<const f64*> fsrc, bsrc, lsrc;
  bool direct = false;
};

struct SparseEntry {
  cs_di* A = nullptr;             // stored compressed-column matrix (its pattern is the analysed one)
  klu_symbolic* Symbolic = nullptr;
  klu_numeric* Numeric = nullptr;
  int32 analyses = 0;
  // The last full factorisation took every pivot on the diagonal that the
  // analysis proposed: a refactorisation in that pivot order is the one a
  // new factorisation would make as long as no multiplier grows past 1/tol.
  bool diagonal_pivots = false;
  // The factors in the layout of the per-step solution (sized at every full
  // factorisation, so a refactorisation allocates nothing).
  SolveFactors Sf;
  // The stored positions of A row by row (row r, zero-based: RowPos and
  // RowCol from RowStart[r] to RowStart[r + 1]), so that a rebuild from a
  // later row touches only the entries of its rows. Empty when it could not
  // be made: the rebuild then goes over every column.
  std::vector<int32> RowStart, RowPos, RowCol;
  // The rebuild found the structural pattern untouched since the last one:
  // the stored positions are the whole pattern of the rows to refill.
  std::uint64_t views_seen = 0;
  bool views_known = false;
  bool pattern_kept = false;
  bool fill_current = false;  // the last rebuild left the pattern in the fill pattern
  int32 factorisations = 0;
  int32 refactorisations = 0;
};

// SparseTables: one entry per subsystem (index ss - 1).
std::vector<SparseEntry> SparseTables;
klu_common SparseCommon;

void reset_common() {
  klu_defaults(&SparseCommon);
  SparseCommon.tol = 0.1;
}

int32 map_factor_status() {
  switch (SparseCommon.status) {
    case KLU_SINGULAR:
      return kSparseSingular;
    case KLU_OUT_OF_MEMORY:
      return kSparseNoMemory;
    case KLU_TOO_LARGE:
      return kSparseTooLarge;
    default:
      return kSparseFactorFailed;
  }
}

SparseEntry* entry(int32 ss) {
  if (ss < 1 || static_cast<std::size_t>(ss) > SparseTables.size()) return nullptr;
  SparseEntry& e = SparseTables[static_cast<std::size_t>(ss - 1)];
  return e.A != nullptr ? &e : nullptr;
}

// A pivot that is not a finite number would give a solution of NaNs that
// the run would report as success.
bool factors_finite(const klu_numeric* num, int32 n) {
  const auto* ud = static_cast<const double*>(num->Udiag);
  if (ud == nullptr) return true;
  for (int32 k = 0; k < n; ++k)
    if (!std::isfinite(ud[k])) return false;
  return true;
}

template <class T>
void size_vec(std::vector<T>& v, std::size_t len) {
  // Never empty, so that data() is a real array for klu_extract.
  v.resize(len > 0 ? len : 1);
}

// Sizes the copy of KLU's factors for the current factorisation.
void size_factors(SolveFactors& f, const klu_symbolic* sym, const klu_numeric* num) {
  const std::size_t n = static_cast<std::size_t>(num->n);
  const std::size_t lnz = static_cast<std::size_t>(num->lnz);
  const std::size_t unz = static_cast<std::size_t>(num->unz);
  const std::size_t noff = static_cast<std::size_t>(num->nzoff);
  f.n = num->n;
  f.nblocks = sym->nblocks;
  size_vec(f.Lp, n + 1);
  size_vec(f.Up, n + 1);
  size_vec(f.Fp, n + 1);
  size_vec(f.Li, lnz);
  size_vec(f.Ui, unz);
  size_vec(f.Fi, noff);
  size_vec(f.FLx, noff + lnz);
  size_vec(f.Ux, unz);
  size_vec(f.P, n);
  size_vec(f.Q, n);
  size_vec(f.RsP, n);
  size_vec(f.Piv, n);
  size_vec(f.X, n);
  size_vec(f.Rb, static_cast<std::size_t>(sym->nblocks) + 1);
}

// Copies KLU's factors (sized by size_factors for this pattern).
bool extract_factors(SolveFactors& f, klu_symbolic* sym, klu_numeric* num) {
  const std::size_t noff = static_cast<std::size_t>(num->nzoff);
  return klu_extract(num, sym, f.Lp.data(), f.Li.data(), f.FLx.data() + noff, f.Up.data(), f.Ui.data(), f.Ux.data(),
                     f.Fp.data(), f.Fi.data(), f.FLx.data(), f.P.data(), f.Q.data(), nullptr, f.Rb.data(),
                     &SparseCommon) == 1;
}

// The terms of every row of one pass in klu_solve's order: row r has
// cnt[r] terms from start[r] on.
struct RowLists {
  std::vector<int32> start, cnt, col, map;
};

// Shortest common part worth a group: below it the rows go one by one.
constexpr int32 kMinCommon = 2;

// Arranges the rows of one pass into groups (see SolveFactors). backward:
// rows descending in a block, a row reads the rows above it; otherwise rows
// ascending, reading the rows below.
void arrange_pass(const SolveFactors& f, const RowLists& L, bool backward, std::vector<int32>& grp,
                  std::vector<int32>& info, std::vector<int32>& col, std::vector<int32>& map) {
  const std::size_t nt = L.col.size();
  grp.clear();
  info.clear();
  col.clear();
  map.clear();
  grp.reserve(static_cast<std::size_t>(f.n));
  info.reserve(static_cast<std::size_t>(f.n));
  col.reserve(nt);
  map.reserve(nt);
  for (int32 blk = f.nblocks - 1; blk >= 0; --blk) {
    const int32 k1 = f.Rb[static_cast<std::size_t>(blk)], k2 = f.Rb[static_cast<std::size_t>(blk) + 1];
    const int32 len = k2 - k1;
    // The row processed q-th in the block.
    auto row_at = [&](int32 q) { return backward ? k2 - 1 - q : k1 + q; };
    auto first = [&](int32 r) { return static_cast<std::size_t>(L.start[static_cast<std::size_t>(r)]); };
    // Whether row q's last term reads the row processed just before it.
    auto has_prev = [&](int32 q) {
      const int32 r = row_at(q);
      const int32 c = L.cnt[static_cast<std::size_t>(r)];
      return q > 0 && c > 0 && L.col[first(r) + static_cast<std::size_t>(c) - 1] == row_at(q - 1);
    };
    auto used = [&](int32 q) { return L.cnt[static_cast<std::size_t>(row_at(q))] - (has_prev(q) ? 1 : 0); };
    // Leading terms of row q that read no row of the group starting at q0.
    auto head = [&](int32 q0, int32 q) {
      const int32 r = row_at(q), g0 = row_at(q0);
      const int32 u = used(q);
      int32 h = 0;
      for (; h < u; ++h) {
        const int32 c = L.col[first(r) + static_cast<std::size_t>(h)];
        if (backward ? (c > r && c <= g0) : (c >= g0 && c < r)) break;
      }
      return h;
    };
    for (int32 q0 = 0; q0 < len;) {
      int32 G = 1, m = 0;
      for (const int32 g : {4, 2}) {
        if (q0 + g > len) continue;
        int32 mm = used(q0);
        for (int32 j = 1; j < g; ++j) mm = std::min(mm, head(q0, q0 + j));
        if (mm >= kMinCommon) {
          G = g;
          m = mm;
          break;
        }
      }
      // Rows that go one by one share one header: (count << 3) | 1, or
      // (count << 3) | 3 for rows whose only term is on the row processed
      // just before (a chain), which take no row word.
      const bool chain = G == 1 && L.cnt[static_cast<std::size_t>(row_at(q0))] == 1 && has_prev(q0);
      const int32 kind = chain ? 3 : 1;
      if (G == 1 && q0 > 0 && (grp.back() & 7) == kind)
        grp.back() += 1 << 3;
      else
        grp.push_back(G == 1 ? (1 << 3) | kind : (m << 3) | G);
      for (int32 t = 0; t < m; ++t)
        for (int32 j = 0; j < G; ++j) {
          const std::size_t at = first(row_at(q0 + j)) + static_cast<std::size_t>(t);
          col.push_back(L.col[at]);
          map.push_back(L.map[at]);
        }
      for (int32 j = 0; j < G; ++j) {
        const int32 q = q0 + j;
        const int32 r = row_at(q);
        const int32 cnt = L.cnt[static_cast<std::size_t>(r)];
        const int32 u = used(q);
        for (int32 t = m; t < cnt; ++t) {
          const std::size_t at = first(r) + static_cast<std::size_t>(t);
          col.push_back(L.col[at]);
          map.push_back(L.map[at]);
        }
        if (!chain) info.push_back(((u - m) << 1) | (cnt > u ? 1 : 0));
      }
      q0 += G;
    }
  }
}

// The row lists of the per-step solution from the extracted factors.
void build_rows(SolveFactors& f) {
  const int32 n = f.n;
  const int32 nb = f.nblocks;
  const std::size_t un = static_cast<std::size_t>(n);
  const int32 noff = f.Fp[un];
  RowLists fw, bw;
  fw.cnt.assign(un, 0);
  bw.cnt.assign(un, 0);
  fw.start.resize(un);
  bw.start.resize(un);
  for (int32 k = 0; k < n; ++k) {
    for (int32 p = f.Fp[k]; p < f.Fp[k + 1]; ++p) fw.cnt[static_cast<std::size_t>(f.Fi[p])] += 1;
    for (int32 p = f.Lp[k]; p < f.Lp[k + 1]; ++p)
      if (f.Li[p] != k) fw.cnt[static_cast<std::size_t>(f.Li[p])] += 1;
    for (int32 p = f.Up[k]; p < f.Up[k + 1]; ++p)
      if (f.Ui[p] != k) bw.cnt[static_cast<std::size_t>(f.Ui[p])] += 1;
  }
  int32 at = 0;
  for (int32 k = 0; k < n; ++k) {
    fw.start[static_cast<std::size_t>(k)] = at;
    at += fw.cnt[static_cast<std::size_t>(k)];
  }
  fw.col.resize(static_cast<std::size_t>(at));
  fw.map.resize(static_cast<std::size_t>(at));
  at = 0;
  for (int32 k = 0; k < n; ++k) {
    bw.start[static_cast<std::size_t>(k)] = at;
    at += bw.cnt[static_cast<std::size_t>(k)];
  }
  bw.col.resize(static_cast<std::size_t>(at));
  bw.map.resize(static_cast<std::size_t>(at));
  std::vector<int32> fill(fw.start);
  // Forward: off-diagonal terms first, in the order klu_solve subtracts them
  // (blocks from the last, columns ascending), then the lower terms, columns
  // ascending.
  for (int32 b = nb - 1; b >= 0; --b)
    for (int32 k = f.Rb[b]; k < f.Rb[b + 1]; ++k)
      for (int32 p = f.Fp[k]; p < f.Fp[k + 1]; ++p) {
        const std::size_t slot = static_cast<std::size_t>(fill[static_cast<std::size_t>(f.Fi[p])]++);
        fw.col[slot] = k;
        fw.map[slot] = p;
      }
  for (int32 k = 0; k < n; ++k)
    for (int32 p = f.Lp[k]; p < f.Lp[k + 1]; ++p) {
      if (f.Li[p] == k) continue;
      const std::size_t slot = static_cast<std::size_t>(fill[static_cast<std::size_t>(f.Li[p])]++);
      fw.col[slot] = k;
      fw.map[slot] = noff + p;
    }
  // Backward: columns descending.
  fill = bw.start;
  for (int32 k = n - 1; k >= 0; --k)
    for (int32 p = f.Up[k]; p < f.Up[k + 1]; ++p) {
      if (f.Ui[p] == k) continue;
      const std::size_t slot = static_cast<std::size_t>(fill[static_cast<std::size_t>(f.Ui[p])]++);
      bw.col[slot] = k;
      bw.map[slot] = p;
    }
  arrange_pass(f, fw, false, f.fgrp, f.finfo, f.fcol, f.fmap);
  arrange_pass(f, bw, true, f.bgrp, f.binfo, f.bcol, f.bmap);
  f.fval.resize(f.fcol.size());
  f.bval.resize(f.bcol.size());
}

// The values of the row lists from the extracted factors, or straight from
// the numeric object when their addresses are known (same pattern).
void gather_values(SolveFactors& f, const klu_numeric* num) {
  const std::size_t nf = f.fval.size();
  const std::size_t nbk = f.bval.size();
  if (f.direct) {
    for (std::size_t j = 0; j < nf; ++j) f.fval[j] = *f.fsrc[j];
    for (std::size_t j = 0; j < nbk; ++j) f.bval[j] = *f.bsrc[j];
  } else {
    for (std::size_t j = 0; j < nf; ++j) f.fval[j] = f.FLx[static_cast<std::size_t>(f.fmap[j])];
    for (std::size_t j = 0; j < nbk; ++j) f.bval[j] = f.Ux[static_cast<std::size_t>(f.bmap[j])];
  }
  // The pivots and the row scale factors as klu_solve reads them (the
  // factorisation leaves Rs in the pivot order: Rs(k) scales row P(k)).
  const auto* ud = static_cast<const double*>(num->Udiag);
  const double* rs = num->Rs;
  for (int32 k = 0; k < f.n; ++k) {
    f.Piv[static_cast<std::size_t>(k)] = make_pivot(ud[k]);
    f.RsP[static_cast<std::size_t>(k)] = rs != nullptr ? rs[k] : 1.0;
  }
}

// The addresses of the factors' values in KLU's numeric object. Its column
// k of L (U) keeps Llen[k] (Ulen[k]) row indices of the block from Lip[k]
// (Uip[k]) on, in units of a double, then, from the next whole unit, their
// values; L's unit diagonal and U's diagonal are not kept there (a block of
// one row keeps nothing there). The copy
// from klu_extract has the same entries in the same order (L with its unit
// diagonal first, U with its diagonal last): every index and value is
// checked against it, and the addresses are used only when all agree.
bool map_direct(SolveFactors& f, const klu_numeric* num) {
  const int32 n = f.n;
  const int32 noff = f.Fp[static_cast<std::size_t>(n)];
  if (num->nzoff != noff || num->Offx == nullptr) return false;
  std::vector<const f64*> fl(static_cast<std::size_t>(noff) + f.Li.size(), nullptr);
  std::vector<const f64*> u(f.Ui.size(), nullptr);
  const auto* offx = static_cast<const f64*>(num->Offx);
  for (int32 p = 0; p < noff; ++p) {
    if (num->Offi[p] != f.Fi[static_cast<std::size_t>(p)]) return false;
    fl[static_cast<std::size_t>(p)] = offx + p;
  }
  f.lsrc.clear();
  for (int32 blk = 0; blk < f.nblocks; ++blk) {
    const int32 k1 = f.Rb[static_cast<std::size_t>(blk)], k2 = f.Rb[static_cast<std::size_t>(blk) + 1];
    if (k2 - k1 == 1) {
      // A block of one row keeps only its pivot (Lip, Llen, ... are not set).
      const std::size_t uk = static_cast<std::size_t>(k1);
      if (f.Lp[uk + 1] - f.Lp[uk] != 1 || f.Up[uk + 1] - f.Up[uk] != 1) return false;
      continue;
    }
    const auto* lu = static_cast<const f64*>(num->LUbx[blk]);
    for (int32 k = k1; k < k2; ++k) {
      const std::size_t uk = static_cast<std::size_t>(k);
      const int32 nl = num->Llen[k], nu = num->Ulen[k];
      const int32 lp = f.Lp[uk], up = f.Up[uk];
      // The copy: L's diagonal, then nl entries; U's nu entries, then its diagonal.
      if (f.Lp[uk + 1] - lp != nl + 1 || f.Up[uk + 1] - up != nu + 1) return false;
      if (nl + nu == 0) continue;
      if (lu == nullptr) return false;
      const f64* lbase = lu + num->Lip[k];
      const f64* ubase = lu + num->Uip[k];
      const auto* li = reinterpret_cast<const int*>(lbase);
      const auto* ui = reinterpret_cast<const int*>(ubase);
      const f64* lx = lbase + (sizeof(int) * static_cast<std::size_t>(nl) + sizeof(f64) - 1) / sizeof(f64);
      const f64* ux = ubase + (sizeof(int) * static_cast<std::size_t>(nu) + sizeof(f64) - 1) / sizeof(f64);
      for (int32 t = 0; t < nl; ++t) {
        const std::size_t at = static_cast<std::size_t>(lp + 1 + t);
        if (li[t] + k1 != f.Li[at] || std::memcmp(lx + t, &f.FLx[static_cast<std::size_t>(noff) + at], sizeof(f64)) != 0)
          return false;
        fl[static_cast<std::size_t>(noff) + at] = lx + t;
        f.lsrc.push_back(lx + t);
      }
      for (int32 t = 0; t < nu; ++t) {
        const std::size_t at = static_cast<std::size_t>(up + t);
        if (ui[t] + k1 != f.Ui[at] || std::memcmp(ux + t, &f.Ux[at], sizeof(f64)) != 0) return false;
        u[at] = ux + t;
      }
    }
  }
  f.fsrc.resize(f.fmap.size());
  f.bsrc.resize(f.bmap.size());
  for (std::size_t j = 0; j < f.fmap.size(); ++j) {
    f.fsrc[j] = fl[static_cast<std::size_t>(f.fmap[j])];
    if (f.fsrc[j] == nullptr) return false;
  }
  for (std::size_t j = 0; j < f.bmap.size(); ++j) {
    f.bsrc[j] = u[static_cast<std::size_t>(f.bmap[j])];
    if (f.bsrc[j] == nullptr) return false;
  }
  return true;
}

// a / d rounded to nearest, bit for bit the division's result, from c, about
// a times the rest of 1/d. q = a y + c is within about 2^-104 of a / d, so
// it is nearly always that rounded quotient, and the check proves it: q is
// the double nearest a / d when |a / d - q| is less than half the spacing
// 2^(e - 52) of the doubles above q (e the exponent of q), that is when
// |a - q d| < 2^(e - 53) |d|. Below a power of two the spacing is half that,
// but no quotient of two doubles lies that close below one (it would need
// mantissas closer than one unit). The fused residual a - q d is exact for a
// q that close and no underflow, and it falls below the bound (a double) only
// when the exact one does; the bound's range keeps the test clear of
// underflow and overflow. Zeros, tiny and huge values, infinities and NaNs
// take the division itself. Along a chain of rows each one waits for the one
// before, so the division's latency is the pass's time; this sequence has
// about half of it.
[[gnu::always_inline]] inline f64 pivot_quotient(f64 a, f64 c, const Pivot& pv) {
  f64 q = __builtin_fma(a, pv.y, c);
  const f64 res = __builtin_fma(-q, pv.d, a);
  // 2^e: q with its sign and mantissa cleared.
  const f64 binade = std::bit_cast<f64>(std::bit_cast<std::uint64_t>(q) & 0x7ff0000000000000ULL);
  const f64 bound = binade * 0x1p-53 * std::fabs(pv.d);
  if (!(std::fabs(res) < bound && bound >= 0x1p-900 && bound <= 0x1p900)) [[unlikely]]
    q = a / pv.d;
  return q;
}

// The rest of one row after its common part: the remaining terms, the
// term on the row processed just before (in prev), then, backward, the
// division by the pivot. With Fma, a row that reads the row just before
// (it waits for it) takes its quotient from pivot_quotient; others divide,
// in fewer instructions.
template <bool Backward, bool Fma>
[[gnu::always_inline]] inline f64 finish_row(f64 v, const int32*& info, int32& p, const int32* col, const f64* val,
                                             const f64* X, f64 prev, const Pivot* pv, int32 r) {
  const int32 in = *info++;
  const int32 e = p + (in >> 1);
  for (; p < e; ++p) v -= val[p] * X[col[p]];
  if ((in & 1) != 0) {
    v -= val[p++] * prev;
    if (Backward && Fma) return pivot_quotient(v, v * pv[r].lo, pv[r]);
  }
  if (Backward) v = v / pv[r].d;
  return v;
}

// One group of G rows of a pass: forward rows i0, i0 + 1, ..., backward
// rows i0, i0 - 1, ...; m common terms per row. The sums are separate
// variables (not an array) so that they stay in registers.
template <bool Backward, bool Fused, int G, bool Fma = false>
[[gnu::always_inline]] inline void pass_group(int32 i0, int32 m, const f64* b, const int32* P, const f64* rs,
                                              f64* x, const int32* Q, const Pivot* pv, f64* X, const int32* col,
                                              const f64* val, const int32*& info, int32& p, f64& prev) {
  constexpr int32 d = Backward ? -1 : 1;
  auto start = [&](int32 r) { return Backward || !Fused ? X[r] : b[P[r]] / rs[r]; };
  auto store = [&](int32 r, f64 v) {
    X[r] = v;
    if (Backward) x[Q[r]] = v;
    prev = v;
  };
  if (G == 1) {
    store(i0, finish_row<Backward, Fma>(start(i0), info, p, col, val, X, prev, pv, i0));
  } else if (G == 3) {
    // A row of a chain: its only term is on the row processed just before.
    f64 v = start(i0);
    const f64 u = val[p++];
    if (Backward && Fma) {
      // The rest term v lo - prev u lo needs one multiply-add after prev,
      // beside the subtraction, instead of a multiply after it.
      const Pivot& pr = pv[i0];
      const f64 c = __builtin_fma(-prev, u * pr.lo, v * pr.lo);
      v -= u * prev;
      v = pivot_quotient(v, c, pr);
    } else {
      v -= u * prev;
      if (Backward) v = v / pv[i0].d;
    }
    store(i0, v);
  } else if (G == 2) {
    f64 s0 = start(i0), s1 = start(i0 + d);
    for (int32 t = 0; t < m; ++t, p += 2) {
      s0 -= val[p] * X[col[p]];
      s1 -= val[p + 1] * X[col[p + 1]];
    }
    store(i0, finish_row<Backward, Fma>(s0, info, p, col, val, X, prev, pv, i0));
    store(i0 + d, finish_row<Backward, Fma>(s1, info, p, col, val, X, prev, pv, i0 + d));
  } else {
    f64 s0 = start(i0), s1 = start(i0 + d), s2 = start(i0 + 2 * d), s3 = start(i0 + 3 * d);
    for (int32 t = 0; t < m; ++t, p += 4) {
      s0 -= val[p] * X[col[p]];
      s1 -= val[p + 1] * X[col[p + 1]];
      s2 -= val[p + 2] * X[col[p + 2]];
      s3 -= val[p + 3] * X[col[p + 3]];
    }
    store(i0, finish_row<Backward, Fma>(s0, info, p, col, val, X, prev, pv, i0));
    store(i0 + d, finish_row<Backward, Fma>(s1, info, p, col, val, X, prev, pv, i0 + d));
    store(i0 + 2 * d, finish_row<Backward, Fma>(s2, info, p, col, val, X, prev, pv, i0 + 2 * d));
    store(i0 + 3 * d, finish_row<Backward, Fma>(s3, info, p, col, val, X, prev, pv, i0 + 3 * d));
  }
}

// Where the next block of a pass starts in its lists.
struct PassCursor {
  const int32* grp;
  const int32* info;
  int32 p;
};

// The forward pass of the block of rows k1..k2-1 (kept out of line so that
// the few values of the pass stay in registers).
template <bool Fused>
[[gnu::noinline]] void forward_block(const SolveFactors& f, int32 k1, int32 k2, const f64* b, PassCursor& cur) {
  const int32* P = f.P.data();
  const f64* rs = f.RsP.data();
  f64* X = const_cast<f64*>(f.X.data());
  const int32* col = f.fcol.data();
  const f64* val = f.fval.data();
  const int32* grp = cur.grp;
  const int32* info = cur.info;
  int32 p = cur.p;
  f64 prev = 0.0;
  for (int32 i = k1; i < k2;) {
    const int32 h = *grp++;
    const int32 g = h & 7, m = h >> 3;
    if (g == 1) {
      for (const int32 e = i + m; i < e; ++i)
        pass_group<false, Fused, 1>(i, 0, b, P, rs, nullptr, nullptr, nullptr, X, col, val, info, p, prev);
      continue;
    }
    if (g == 3) {
      for (const int32 e = i + m; i < e; ++i)
        pass_group<false, Fused, 3>(i, 0, b, P, rs, nullptr, nullptr, nullptr, X, col, val, info, p, prev);
      continue;
    }
    if (g == 2)
      pass_group<false, Fused, 2>(i, m, b, P, rs, nullptr, nullptr, nullptr, X, col, val, info, p, prev);
    else
      pass_group<false, Fused, 4>(i, m, b, P, rs, nullptr, nullptr, nullptr, X, col, val, info, p, prev);
    i += g;
  }
  cur = {grp, info, p};
}

// The backward pass of the block of rows k1..k2-1, from row k2-1 down.
template <bool Fma>
[[gnu::always_inline]] inline void backward_rows(const SolveFactors& f, int32 k1, int32 k2, f64* x, PassCursor& cur) {
  const int32* Q = f.Q.data();
  const Pivot* pv = f.Piv.data();
  f64* X = const_cast<f64*>(f.X.data());
  const int32* col = f.bcol.data();
  const f64* val = f.bval.data();
  const int32* grp = cur.grp;
  const int32* info = cur.info;
  int32 p = cur.p;
  f64 prev = 0.0;
  for (int32 i = k2 - 1; i >= k1;) {
    const int32 h = *grp++;
    const int32 g = h & 7, m = h >> 3;
    if (g == 1) {
      for (const int32 e = i - m; i > e; --i)
        pass_group<true, false, 1, Fma>(i, 0, nullptr, nullptr, nullptr, x, Q, pv, X, col, val, info, p, prev);
      continue;
    }
    if (g == 3) {
      for (const int32 e = i - m; i > e; --i)
        pass_group<true, false, 3, Fma>(i, 0, nullptr, nullptr, nullptr, x, Q, pv, X, col, val, info, p, prev);
      continue;
    }
    if (g == 2)
      pass_group<true, false, 2, Fma>(i, m, nullptr, nullptr, nullptr, x, Q, pv, X, col, val, info, p, prev);
    else
      pass_group<true, false, 4, Fma>(i, m, nullptr, nullptr, nullptr, x, Q, pv, X, col, val, info, p, prev);
    i -= g;
  }
  cur = {grp, info, p};
}

[[gnu::noinline]] void backward_block(const SolveFactors& f, int32 k1, int32 k2, f64* x, PassCursor& cur) {
  backward_rows<false>(f, k1, k2, x, cur);
}

// The same with the quotients of pivot_quotient, on processors with fused
// multiply-add.
[[gnu::target("fma"), gnu::noinline]] void backward_block_fma(const SolveFactors& f, int32 k1, int32 k2, f64* x,
                                                               PassCursor& cur) {
  backward_rows<true>(f, k1, k2, x, cur);
}

// x := A \ b with the copied factors; b may be x. When b is another array,
// or when there is a single block (every read of b then comes before the
// first write of x), b is read in the forward pass itself.
template <bool Fused>
void solve_rows(SolveFactors& f, const f64* b, f64* x) {
  if (!Fused) {
    f64* X = f.X.data();
    const int32* P = f.P.data();
    const f64* rs = f.RsP.data();
    for (int32 k = 0; k < f.n; ++k) X[k] = b[P[k]] / rs[k];
  }
  const int32* R = f.Rb.data();
  PassCursor fc{f.fgrp.data(), f.finfo.data(), 0};
  PassCursor bc{f.bgrp.data(), f.binfo.data(), 0};
  for (int32 blk = f.nblocks - 1; blk >= 0; --blk) {
    forward_block<Fused>(f, R[blk], R[blk + 1], b, fc);
    if (kFma)
      backward_block_fma(f, R[blk], R[blk + 1], x, bc);
    else
      backward_block(f, R[blk], R[blk + 1], x, bc);
  }
}

// After a full factorisation: whether its pivots were all on the proposed
// diagonal, and the copy of the factors for the solution and the pivot
// checks of later refactorisations.
void note_factorisation(SparseEntry& e) {
  e.factorisations += 1;
  e.diagonal_pivots = SparseCommon.noffdiag == 0;
  SolveFactors& f = e.Sf;
  f.valid = false;
  try {
    size_factors(f, e.Symbolic, e.Numeric);
  } catch (const std::bad_alloc&) {
    e.diagonal_pivots = false;
    return;
  }
  if (!extract_factors(f, e.Symbolic, e.Numeric)) {
    e.diagonal_pivots = false;
    return;
  }
  try {
    build_rows(f);
  } catch (const std::bad_alloc&) {
    return;  // solved by klu_solve
  }
  gather_values(f, e.Numeric);
  f.valid = true;
  f.direct = false;
  try {
    f.direct = map_direct(f, e.Numeric);
  } catch (const std::bad_alloc&) {
    f.direct = false;  // the values are copied through klu_extract
  }
}

// Numeric factorisation with the kept analysis; replaces the stored one.
int32 factor(SparseEntry& e, int32 n) {
  e.Sf.valid = false;
  e.Sf.direct = false;
  if (e.Numeric != nullptr) klu_free_numeric(&e.Numeric, &SparseCommon);
  e.Numeric = klu_factor(e.A->p, e.A->i, e.A->x, e.Symbolic, &SparseCommon);
  if (e.Numeric == nullptr) return map_factor_status();
  note_factorisation(e);
  if (!factors_finite(e.Numeric, n)) return kSparseNonFinite;
  return kSparseOk;
}

// A new factorisation keeps a diagonal pivot when it is at least tol times
// the largest candidate of its column, that is when no multiplier of the
// column exceeds 1/tol. The bound below stays a little inside that, so that
// rounding of the multipliers cannot hide a pivot that a new factorisation
// would reject. The factors are copied for the solution on the way.
bool pivots_hold(SparseEntry& e) {
  SolveFactors& f = e.Sf;
  const f64 bound = 0.99 / SparseCommon.tol;
  if (f.valid && f.direct) {
    for (const f64* l : f.lsrc)
      if (!(std::fabs(*l) <= bound)) return false;
    return true;
  }
  if (!extract_factors(f, e.Symbolic, e.Numeric)) return false;
  const int32 n = e.Numeric->n;
  const f64* Lx = f.FLx.data() + e.Numeric->nzoff;
  for (int32 c = 0; c < n; ++c)
    for (int32 p = f.Lp[static_cast<std::size_t>(c)]; p < f.Lp[static_cast<std::size_t>(c) + 1]; ++p) {
      const f64 l = Lx[p];
      if (f.Li[static_cast<std::size_t>(p)] != c && !(std::fabs(l) <= bound)) return false;
    }
  return true;
}

// Numeric factorisation of new values on the kept pattern: a refactorisation
// in the pivot order of the last full factorisation when that order is the
// one a new factorisation would choose (so the factors are the same), else a
// full factorisation. A refactorisation that fails (a zero pivot) or whose
// pivots no longer hold falls back to the full factorisation too, which
// decides singularity and reports as before.
int32 refactor_values(SparseEntry& e, int32 n) {
  if (e.Numeric != nullptr && e.diagonal_pivots) {
    if (klu_refactor(e.A->p, e.A->i, e.A->x, e.Symbolic, e.Numeric, &SparseCommon) == 1 &&
        SparseCommon.status == KLU_OK && pivots_hold(e) && factors_finite(e.Numeric, n)) {
      e.refactorisations += 1;
      if (e.Sf.valid) gather_values(e.Sf, e.Numeric);
      return kSparseOk;
    }
  }
  return factor(e, n);
}

// True when pattern has a set entry (r, c), lo <= r <= hi, c = 1..ncol,
// that is not a stored position of A (only columns 1..min(ncol, A.n) have
// stored positions; columns beyond count as having none).
bool pattern_outside_stored(const cs_di& A, int32 ncol, int32 lo, int32 hi, const RtArray<blogical>& pattern) {
  const blogical* pd = pattern.data();
  const std::size_t ld = static_cast<std::size_t>(pattern.extent(1));
  const int32 len = hi - lo + 1;
  const int32 cmax = ncol < A.n ? ncol : A.n;
  for (int32 c = 1; c <= ncol; ++c) {
    const blogical* col = pd + static_cast<std::size_t>(c - 1) * ld - 1;
    int32 set = pattern_ops::count_set(col + lo, len);
    if (set == 0) continue;
    if (c <= cmax)
      for (int32 p = A.p[c - 1]; p < A.p[c]; ++p) {
        const int32 r = A.i[p] + 1;
        if (r >= lo && r <= hi && col[r] != 0) --set;
      }
    if (set != 0) return true;
  }
  return false;
}

// The same for a subsystem's structural pattern: a square pattern as
// above; a store's marked entries of rows lo..hi are merged with the stored
// rows of their column.
bool pattern_outside_stored(const cs_di& A, int32 ncol, int32 lo, int32 hi, const SpView& pattern) {
  const NodeMatrixStore* st = pattern.store();
  if (st == nullptr) return pattern_outside_stored(A, ncol, lo, hi, pattern.dense());
  const int32 cmax = ncol < A.n ? ncol : A.n;
  for (int32 c = 1; c <= ncol; ++c) {
    int32 p = c <= cmax ? A.p[c - 1] : 0;
    const int32 pe = c <= cmax ? A.p[c] : 0;
    for (const NodeMatrixStore::Entry& e : st->column(c)) {
      if (e.row < lo || e.row > hi || e.mark == 0) continue;
      while (p < pe && A.i[p] + 1 < e.row) ++p;
      if (p >= pe || A.i[p] + 1 != e.row) return true;
    }
  }
  return false;
}

// Whether (r, c) is marked in the pattern, and its conductance in g.
inline bool marked_value(const SpView& pattern, const GmView& gm, int32 r, int32 c, f64& g) {
  if (const NodeMatrixStore* st = pattern.store()) {
    const NodeMatrixStore::Entry* e = st->find(r, c);
    if (e == nullptr || e->mark == 0) return false;
    g = e->value;
    return true;
  }
  if (pattern(r, c) == 0) return false;
  g = gm.at(r, c);
  return true;
}

// Indexes the stored positions of e.A by row.
void index_rows(SparseEntry& e) {
  const cs_di& A = *e.A;
  try {
    const std::size_t n = static_cast<std::size_t>(A.m);
    const std::size_t nz = static_cast<std::size_t>(A.p[A.n]);
    e.RowStart.assign(n + 1, 0);
    e.RowPos.resize(nz);
    e.RowCol.resize(nz);
  } catch (const std::bad_alloc&) {
    e.RowStart.clear();
    return;
  }
  for (int32 p = 0; p < A.p[A.n]; ++p) e.RowStart[static_cast<std::size_t>(A.i[p]) + 1] += 1;
  for (int32 r = 0; r < A.m; ++r)
    e.RowStart[static_cast<std::size_t>(r) + 1] += e.RowStart[static_cast<std::size_t>(r)];
  std::vector<int32>& at = e.RowPos;  // filled in column order, rows ascending within a row's list
  std::vector<int32> next(e.RowStart.begin(), e.RowStart.end() - 1);
  for (int32 c = 0; c < A.n; ++c)
    for (int32 p = A.p[c]; p < A.p[c + 1]; ++p) {
      const std::size_t q = static_cast<std::size_t>(next[static_cast<std::size_t>(A.i[p])]++);
      at[q] = p;
      e.RowCol[q] = c;
    }
}

// Calls f(r, c, p) (one-based row and column, position in A) for every
// stored position of e.A in rows lo..hi: by rows when the row index is
// there and the rows are not all of them, else column by column.
template <class F>
void for_stored_rows(const SparseEntry& e, int32 lo, int32 hi, F&& f) {
  const cs_di& A = *e.A;
  if (lo > 1 && !e.RowStart.empty()) {
    const int32 top = hi < A.m ? hi : A.m;
    for (int32 r = lo; r <= top; ++r)
      for (int32 q = e.RowStart[static_cast<std::size_t>(r) - 1]; q < e.RowStart[static_cast<std::size_t>(r)]; ++q)
        f(r, e.RowCol[static_cast<std::size_t>(q)] + 1, e.RowPos[static_cast<std::size_t>(q)]);
    return;
  }
  for (int32 c = 1; c <= A.n; ++c)
    for (int32 p = A.p[c - 1]; p < A.p[c]; ++p) {
      const int32 r = A.i[p] + 1;
      if (r >= lo && r <= hi) f(r, c, p);
    }
}

cs_di* compress_triplet(cs_di* T) {
  cs_di* C = cs_di_compress(T);
  cs_di_spfree(T);
  return C;
}

}  // namespace

// Builds the compressed matrix of every (r, c) with pattern(r, c) set.
cs_di* sparse_compress(int32 n, const RtArray<f64>& matrix, const RtArray<blogical>& pattern) {
  cs_di* T = cs_di_spalloc(n, n, 1, 1, 1);
  if (T == nullptr) return nullptr;
  // The columns are mostly empty: they are searched 32 entries at a time
  // for set ones. The entries go in column order, rows ascending.
  const blogical* pd = pattern.data();
  const std::size_t ldp = static_cast<std::size_t>(pattern.extent(1));
  for (int32 c = 1; c <= n; ++c) {
    const blogical* col = pd + static_cast<std::size_t>(c - 1) * ldp;
    for (int32 r0 = 0; r0 < n; r0 += 32) {
      const int32 len = n - r0 < 32 ? n - r0 : 32;
      if (len == 32) {
        std::uint64_t w[4];
        std::memcpy(w, col + r0, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3]) == 0) continue;
      }
      for (int32 r = r0 + 1; r <= r0 + len; ++r)
        if (col[r - 1] != 0 && !cs_di_entry(T, r - 1, c - 1, matrix(r, c))) {
          cs_di_spfree(T);
          return nullptr;
        }
    }
  }
  return compress_triplet(T);
}

// New compressed matrix: stored entries of rows above lo keep their values,
// rows lo..n are taken from the dense matrix (mode 2: where the pattern is
// set; other modes: at the stored positions).
cs_di* sparse_rebuild(int32 mode, const SparseEntry& e, int32 n, int32 lo, const RtArray<f64>& matrix,
                      const RtArray<blogical>& pattern, int32& status) {
  status = 0;
  if (e.A->n != n) {
    status = -1;
    return nullptr;
  }
  cs_di* T = cs_di_spalloc(n, n, 1, 1, 1);
  if (T == nullptr) {
    status = -2;
    return nullptr;
  }
  const cs_di* A = e.A;
  bool ok = true;
  for (int32 c = 0; c < n && ok; ++c)
    for (int32 p = A->p[c]; p < A->p[c + 1] && ok; ++p)
      if (A->i[p] + 1 < lo) ok = cs_di_entry(T, A->i[p], c, A->x[p]) != 0;
  if (mode == 2) {
    for (int32 c = 1; c <= n && ok; ++c)
      for (int32 r = lo; r <= n && ok; ++r)
        if (pattern(r, c) != 0) ok = cs_di_entry(T, r - 1, c - 1, matrix(r, c)) != 0;
  } else {
    for (int32 c = 0; c < n && ok; ++c)
      for (int32 p = A->p[c]; p < A->p[c + 1] && ok; ++p)
        if (A->i[p] + 1 >= lo) ok = cs_di_entry(T, A->i[p], c, matrix(A->i[p] + 1, c + 1)) != 0;
  }
  if (!ok) {
    cs_di_spfree(T);
    status = -2;
    return nullptr;
  }
  cs_di* C = compress_triplet(T);
  if (C == nullptr) status = -2;
  return C;
}

int32 sparse_analyse(int32 ss, int32 n, const RtArray<f64>& matrix, const RtArray<blogical>& pattern) {
  reset_common();
  if (entry(ss) != nullptr) return kSparseOk;
  cs_di* A = sparse_compress(n, matrix, pattern);
  if (A == nullptr) return kSparseNoMemory;
  klu_symbolic* sym = klu_analyze(n, A->p, A->i, &SparseCommon);
  if (sym == nullptr) {
    cs_di_spfree(A);
    return kSparseSingular;
  }
  klu_numeric* num = klu_factor(A->p, A->i, A->x, sym, &SparseCommon);
  if (num == nullptr) {
    const int32 st = map_factor_status();
    klu_free_symbolic(&sym, &SparseCommon);
    cs_di_spfree(A);
    return st;
  }
  try {
    if (SparseTables.size() < static_cast<std::size_t>(ss)) SparseTables.resize(static_cast<std::size_t>(ss));
  } catch (const std::bad_alloc&) {
    klu_free_numeric(&num, &SparseCommon);
    klu_free_symbolic(&sym, &SparseCommon);
    cs_di_spfree(A);
    return kSparseNoMemory;
  }
  SparseEntry& e = SparseTables[static_cast<std::size_t>(ss - 1)];
  e.A = A;
  index_rows(e);
  e.Symbolic = sym;
  e.Numeric = num;
  e.analyses += 1;
  note_factorisation(e);
  if (!factors_finite(num, n)) return kSparseNonFinite;
  return kSparseOk;
}

int32 sparse_refactor(int32 mode, int32 ss, int32 n, int32 lo, const RtArray<f64>& matrix,
                      const RtArray<blogical>& pattern) {
  SparseEntry* ep = entry(ss);
  if (ep == nullptr) return kSparseSolveFailed;
  SparseEntry& e = *ep;
  if (e.A->n != n) return kSparseSolveFailed;
  if (lo < 1) lo = 1;
  cs_di* A = e.A;

  // Does the new pattern of rows lo..n stay within the analysed pattern?
  // KLU's analysis holds only for the pattern it was made for. It does when
  // every set entry of those rows is a stored position: the set entries at
  // stored positions are counted against all set entries of the rows.
  bool grown = false;
  if (mode == 2 && lo <= n && !e.pattern_kept) grown = pattern_outside_stored(*A, n, lo, n, pattern);
  if (grown) {
    int32 st = 0;
    e.pattern_kept = false;
    cs_di* B = sparse_rebuild(mode, e, n, lo, matrix, pattern, st);
    if (B == nullptr) return st == -1 ? kSparseSolveFailed : kSparseNoMemory;
    cs_di_spfree(e.A);
    e.A = B;
    index_rows(e);
    e.Sf.valid = false;
    if (e.Numeric != nullptr) klu_free_numeric(&e.Numeric, &SparseCommon);
    klu_free_symbolic(&e.Symbolic, &SparseCommon);
    e.Symbolic = klu_analyze(n, B->p, B->i, &SparseCommon);
    e.analyses += 1;
    if (e.Symbolic == nullptr) return kSparseSingular;
    return factor(e, n);
  }

  // Refill the values of rows lo..n in place; a stored position that left
  // the pattern is kept as an explicit zero, so the analysis stays valid.
  const f64* md = matrix.data();
  const std::size_t ldm = static_cast<std::size_t>(matrix.extent(1));
  const blogical* pd = pattern.data();
  const std::size_t ldp = static_cast<std::size_t>(pattern.extent(1));
  f64* ax = A->x;
  for_stored_rows(e, lo, n, [&](int32 r, int32 c, int32 p) {
    const std::size_t at = static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(c - 1) * ldm;
    if (mode == 2)
      ax[p] = pd[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(c - 1) * ldp] != 0 ? md[at] : 0.0;
    else
      ax[p] = md[at];
  });
  e.pattern_kept = false;
  return refactor_values(e, n);
}

namespace {

// x := A \ b with the stored factorisation of e (b may be x).
int32 solve_factored(SparseEntry& e, int32 n, const f64* b, f64* x) {
  if (e.Numeric == nullptr) return kSparseSolveFailed;
  SolveFactors& f = e.Sf;
  if (f.valid) {
    if (b != x || f.nblocks == 1)
      solve_rows<true>(f, b, x);
    else
      solve_rows<false>(f, b, x);
    return kSparseOk;
  }
  if (b != x)
    for (int32 k = 0; k < n; ++k) x[k] = b[k];
  if (klu_solve(e.Symbolic, e.Numeric, n, 1, x, &SparseCommon) != 1) return kSparseSolveFailed;
  return kSparseOk;
}

// Entry (r, c) of a matrix kept in the sparse structure alone: the negated
// conductance off the diagonal, the conductance plus the added diagonal on it.
inline f64 assembled_value(f64 g, const f64* diag, int32 r, int32 c) { return r == c ? g + diag[r] : -g; }

// A compressed matrix of order n from its columns' starts (n + 1), row
// indices and values.
cs_di* make_compressed(int32 n, const std::vector<int32>& start, const std::vector<int32>& rows,
                       const std::vector<f64>& vals) {
  const int32 nz = start[static_cast<std::size_t>(n)];
  cs_di* C = cs_di_spalloc(n, n, nz, 1, 0);
  if (C == nullptr) return nullptr;
  std::copy(start.begin(), start.end(), C->p);
  std::copy(rows.begin(), rows.end(), C->i);
  std::copy(vals.begin(), vals.end(), C->x);
  return C;
}

// The stored matrix of column c: the positions of rows above lo of old (when
// given), then the marked entries of the pattern from row lo on, rows
// ascending. Returns null when the memory cannot be had.
cs_di* assemble_columns(const cs_di* old, int32 n, int32 lo, const GmView& gm, const SpView& pattern,
                        const f64* diag) {
  try {
    std::vector<int32> start(static_cast<std::size_t>(n) + 1, 0), rows;
    std::vector<f64> vals;
    const std::size_t guess = old != nullptr ? static_cast<std::size_t>(old->p[old->n]) : 4 * static_cast<std::size_t>(n);
    rows.reserve(guess);
    vals.reserve(guess);
    for (int32 c = 1; c <= n; ++c) {
      start[static_cast<std::size_t>(c - 1)] = static_cast<int32>(rows.size());
      if (old != nullptr)
        for (int32 p = old->p[c - 1]; p < old->p[c] && old->i[p] + 1 < lo; ++p) {
          rows.push_back(old->i[p]);
          vals.push_back(old->x[p]);
        }
      for_marked(pattern, gm, c, lo, n, [&](int32 r, f64 g) {
        rows.push_back(r - 1);
        vals.push_back(assembled_value(g, diag, r, c));
      });
    }
    start[static_cast<std::size_t>(n)] = static_cast<int32>(rows.size());
    return make_compressed(n, start, rows, vals);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

f64 sparse_pivot_quotient(f64 a, f64 c, f64 d) { return pivot_quotient(a, c, make_pivot(d)); }

f64 sparse_reciprocal_rest(f64 d) { return make_pivot(d).lo; }

int32 sparse_resolve(int32 request, int32 ss, int32 n, int32 lo, const RtArray<f64>& matrix,
                     const RtArray<blogical>& pattern, const f64* b, f64* x) {
  if (request != 0) {
    const int32 st = sparse_refactor(request, ss, n, lo, matrix, pattern);
    if (st != 0) return st;
  }
  SparseEntry* e = entry(ss);
  if (e == nullptr) return kSparseSolveFailed;
  return solve_factored(*e, n, b, x);
}

int32 sparse_assemble(int32 ss, int32 n, int32 lo, bool kept, const GmView& gm, const SpView& pattern,
                      const f64* diag) {
  if (lo < 1) lo = 1;
  try {
    if (SparseTables.size() < static_cast<std::size_t>(ss)) SparseTables.resize(static_cast<std::size_t>(ss));
  } catch (const std::bad_alloc&) {
    return kSparseNoMemory;
  }
  SparseEntry& e = SparseTables[static_cast<std::size_t>(ss - 1)];
  if (e.A == nullptr) {
    // A new matrix: every row, from the whole pattern.
    cs_di* A = assemble_columns(nullptr, n, 1, gm, pattern, diag);
    if (A == nullptr) return kSparseNoMemory;
    e.A = A;
    index_rows(e);
    return kSparseOk;
  }
  if (e.A->n != n) return kSparseSolveFailed;
  e.pattern_kept = false;
  if (lo > n) return kSparseOk;
  // KLU's analysis holds only for the pattern it was made for: a pattern
  // with an entry outside the stored positions makes a new matrix.
  if (!kept && pattern_outside_stored(*e.A, n, lo, n, pattern)) {
    cs_di* B = assemble_columns(e.A, n, lo, gm, pattern, diag);
    if (B == nullptr) return kSparseNoMemory;
    cs_di_spfree(e.A);
    e.A = B;
    index_rows(e);
    e.Sf.valid = false;
    if (e.Numeric != nullptr) klu_free_numeric(&e.Numeric, &SparseCommon);
    if (e.Symbolic != nullptr) klu_free_symbolic(&e.Symbolic, &SparseCommon);
    return kSparseOk;
  }
  // The values of rows lo..n in place; a stored position that left the
  // pattern is kept as an explicit zero, so the analysis stays valid.
  f64* ax = e.A->x;
  for_stored_rows(e, lo, n, [&](int32 r, int32 c, int32 p) {
    f64 g = 0.0;
    ax[p] = marked_value(pattern, gm, r, c, g) ? assembled_value(g, diag, r, c) : 0.0;
  });
  return kSparseOk;
}

f64* sparse_stored_value(int32 ss, int32 r, int32 c) {
  SparseEntry* e = entry(ss);
  if (e == nullptr || c < 1 || c > e->A->n) return nullptr;
  const int32* first = e->A->i + e->A->p[c - 1];
  const int32* last = e->A->i + e->A->p[c];
  // The rows of a stored column are ascending.
  const int32* at = std::lower_bound(first, last, r - 1);
  if (at == last || *at != r - 1) return nullptr;
  return e->A->x + (at - e->A->i);
}

f64 sparse_stored_sum(int32 ss) {
  const SparseEntry* e = entry(ss);
  f64 sum = 0.0;
  if (e == nullptr) return sum;
  const int32 nz = e->A->p[e->A->n];
  for (int32 p = 0; p < nz; ++p) sum += e->A->x[p];
  return sum;
}

int32 sparse_solve_stored(bool first, int32 request, int32 ss, int32 n, const f64* b, f64* x) {
  if (first) reset_common();
  SparseEntry* ep = entry(ss);
  if (ep == nullptr || ep->A->n != n) return kSparseSolveFailed;
  SparseEntry& e = *ep;
  if (e.Symbolic == nullptr) {
    // A new matrix or a new pattern: analysed and factorised (the request
    // to refactorise is met with it).
    e.Sf.valid = false;
    e.Symbolic = klu_analyze(n, e.A->p, e.A->i, &SparseCommon);
    e.analyses += 1;
    if (e.Symbolic == nullptr) return kSparseSingular;
    const int32 st = factor(e, n);
    if (st != 0) return st;
  } else if (request != 0) {
    const int32 st = refactor_values(e, n);
    if (st != 0) return st;
  }
  return solve_factored(e, n, b, x);
}

int32 sparse_solve(bool first, bool /*last*/, int32 request, int32 ss, int32 n, int32 lo, const RtArray<f64>& matrix,
                   const RtArray<blogical>& pattern, const f64* b, f64* x) {
  if (first) {
    const bool known = entry(ss) != nullptr;
    const int32 st = sparse_analyse(ss, n, matrix, pattern);
    if (st != 0) return st;
    // A fresh analysis has factorised this very matrix.
    if (!known) request = 0;
  }
  return sparse_resolve(request, ss, n, lo, matrix, pattern, b, x);
}

int32 sparse_klu_solve(int32 ss, int32 n, f64* rhs) {
  SparseEntry* e = entry(ss);
  if (e == nullptr || e->Numeric == nullptr || e->Numeric->n != n) return kSparseSolveFailed;
  if (klu_solve(e->Symbolic, e->Numeric, n, 1, rhs, &SparseCommon) != 1) return kSparseSolveFailed;
  return kSparseOk;
}

bool sparse_own_solve(int32 ss) {
  const SparseEntry* e = entry(ss);
  return e != nullptr && e->Sf.valid;
}

bool sparse_direct_values(int32 ss) {
  const SparseEntry* e = entry(ss);
  return e != nullptr && e->Sf.valid && e->Sf.direct;
}

int32 sparse_block_count(int32 ss) {
  const SparseEntry* e = entry(ss);
  return e == nullptr || e->Symbolic == nullptr ? 0 : e->Symbolic->nblocks;
}

int32 sparse_offdiag_pivots(int32 ss) {
  const SparseEntry* e = entry(ss);
  return e == nullptr ? 0 : (e->diagonal_pivots ? 0 : 1);
}

int32 sparse_load(int32 mode, int32 ss, int32 hi, int32 lo, RtArray<f64>& target, const GmView& source,
                  const SpView& pattern) {
  SparseEntry* e = entry(ss);
  if (e == nullptr) return 0;
  const cs_di* A = e->A;
  const int32 nc = A->n < hi ? A->n : hi;
  // The set entries are normally all stored positions (mode 0 checks): then
  // one pass over the stored positions clears or copies each of them, a
  // column at a time. Otherwise the stored positions are cleared and the
  // whole pattern of the rows is copied.
  bool outside = false;
  if (mode == 0 && lo <= hi && !e->pattern_kept) outside = pattern_outside_stored(*A, hi, lo, hi, pattern);
  if (outside) {
    for (int32 c = 1; c <= A->n; ++c)
      for (int32 p = A->p[c - 1]; p < A->p[c]; ++p) {
        const int32 r = A->i[p] + 1;
        if (r >= lo && r <= hi) target(r, c) = 0.0;
      }
    for (int32 c = 1; c <= hi; ++c) for_marked(pattern, source, c, lo, hi, [&](int32 r, f64 g) { target(r, c) = -g; });
    return 0;
  }
  f64* td = target.data();
  const std::size_t ldt = static_cast<std::size_t>(target.extent(1));
  for_stored_rows(*e, lo, hi, [&](int32 r, int32 c, int32) {
    const std::size_t r0 = static_cast<std::size_t>(r - 1), c0 = static_cast<std::size_t>(c - 1);
    f64 g = 0.0;
    bool take = false;
    if (c <= nc) {
      if (mode != 0) {
        g = source.at(r, c);
        take = true;
      } else {
        take = marked_value(pattern, source, r, c, g);
      }
    }
    td[r0 + c0 * ldt] = take ? -g : 0.0;
  });
  return 0;
}

int32 sparse_free() {
  for (SparseEntry& e : SparseTables) {
    if (e.A != nullptr) cs_di_spfree(e.A);
    if (e.Symbolic != nullptr) klu_free_symbolic(&e.Symbolic, &SparseCommon);
    if (e.Numeric != nullptr) klu_free_numeric(&e.Numeric, &SparseCommon);
    e = SparseEntry{};
  }
  SparseTables.clear();
  SparseTables.shrink_to_fit();
  return 0;
}

bool sparse_known(int32 ss) { return entry(ss) != nullptr; }

int32 sparse_analysis_count(int32 ss) {
  if (ss < 1 || static_cast<std::size_t>(ss) > SparseTables.size()) return 0;
  return SparseTables[static_cast<std::size_t>(ss - 1)].analyses;
}

int32 sparse_stored_nonzeros(int32 ss) {
  const SparseEntry* e = entry(ss);
  return e == nullptr ? 0 : e->A->p[e->A->n];
}

int32 sparse_factor_count(int32 ss) {
  const SparseEntry* e = entry(ss);
  return e == nullptr ? 0 : e->factorisations;
}

int32 sparse_refactor_count(int32 ss) {
  const SparseEntry* e = entry(ss);
  return e == nullptr ? 0 : e->refactorisations;
}

bool sparse_views_unchanged(int32 ss, std::uint64_t views) {
  const SparseEntry* e = entry(ss);
  return e != nullptr && e->views_known && e->views_seen == views;
}

void sparse_note_views(int32 ss, std::uint64_t views, bool kept, bool fill) {
  SparseEntry* e = entry(ss);
  if (e == nullptr) return;
  e->views_seen = views;
  e->views_known = true;
  e->pattern_kept = kept;
  e->fill_current = fill;
}

bool sparse_fill_current(int32 ss) {
  const SparseEntry* e = entry(ss);
  return e != nullptr && e->fill_current;
}

bool sparse_pattern_kept(int32 ss) {
  const SparseEntry* e = entry(ss);
  return e != nullptr && e->pattern_kept;
}

}  // namespace korva
