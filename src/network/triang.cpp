// Conductance-matrix rebuild and triangularisation of one subsystem.
//
// Working-matrix layout after the dense elimination (T = TriangMatrix, rows
// are node equations): T(r, k), k < r, the eliminated lower entries (not
// divided by any pivot); T(r, r) the reciprocal of the r-th pivot; T(r, j),
// j > r, the upper entries divided by the r-th pivot. The fill-in index
// lists name the non-zeros of every row, so that elimination and
// substitution visit only those.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <string>

#include "network/network.hpp"
#include "network/sparse_lu.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"
#include "storage/written_pages.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace pattern_ops {

namespace {

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i load32(const blogical* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Bit k of the result: p[k] is set, for k < 32.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint32_t set_bits32(const blogical* p) {
  return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(load32(p), _mm256_setzero_si256())));
}

// The bytes set in a but not in b.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i fresh_in(__m256i a, __m256i b) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_andnot_si256(_mm256_cmpeq_epi8(a, zero), _mm256_cmpeq_epi8(b, zero));
}

}  // namespace

// Unset entries passed 128 at a time (one OR a word straight from memory),
// then 32 at a time; the last 32 entries of a column of 32 or more in one
// word that may overlap the words before it.
[[gnu::target("avx2")]] int32 next_set_avx2(const blogical* p, int32 from, int32 len) {
  int32 k = from;
  for (; k + 128 <= len; k += 128) {
    __m256i x = load32(p + k);
    for (int32 i = 32; i < 128; i += 32) asm("vpor %1, %0, %0" : "+x"(x) : "m"(*reinterpret_cast<const __m256i_u*>(p + k + i)));
    if (!_mm256_testz_si256(x, x)) break;
  }
  for (; k + 32 <= len; k += 32)
    if (const std::uint32_t m = set_bits32(p + k); m != 0) return k + std::countr_zero(m);
  if (k >= len) return len;
  if (len >= 32) {
    // Entries len - 32 .. len - 1, of which those from k on count.
    const std::uint32_t m = set_bits32(p + len - 32) >> (k - (len - 32));
    return m != 0 ? k + std::countr_zero(m) : len;
  }
  for (; k < len; ++k)
    if (p[k] != 0) return k;
  return len;
}

[[gnu::target("avx2")]] bool copy_detect_new_avx2(const blogical* src, blogical* dst, int32 len) {
  __m256i fresh = _mm256_setzero_si256();
  int32 i = 0;
  for (; i + 64 <= len; i += 64) {
    const __m256i a0 = load32(src + i), a1 = load32(src + i + 32);
    const __m256i b0 = load32(dst + i), b1 = load32(dst + i + 32);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(a0, a1), _mm256_or_si256(b0, b1));
    // Both clear: dst holds src's entries already.
    if (_mm256_testz_si256(any, any)) continue;
    fresh = _mm256_or_si256(fresh, _mm256_or_si256(fresh_in(a0, b0), fresh_in(a1, b1)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), a0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 32), a1);
  }
  for (; i + 32 <= len; i += 32) {
    const __m256i a = load32(src + i);
    fresh = _mm256_or_si256(fresh, fresh_in(a, load32(dst + i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), a);
  }
  if (i < len && len >= 32) {
    // The last 32 in one word: those before i hold src's entries already
    // and give no fresh entry.
    const __m256i a = load32(src + len - 32);
    fresh = _mm256_or_si256(fresh, fresh_in(a, load32(dst + len - 32)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + len - 32), a);
    i = len;
  }
  bool any = !_mm256_testz_si256(fresh, fresh);
  for (; i < len; ++i) {
    if (src[i] != 0 && dst[i] == 0) any = true;
    dst[i] = src[i];
  }
  return any;
}

}  // namespace pattern_ops

namespace {

constexpr std::string_view kName = "ITRIANG";

void console(std::string_view text) { textio::FreeLine().text(text).write(); }

void advice_block() {
  COMP_WARNING(0, 0, 1, "Check Non-Standard Messages");
  console("Look for:");
  console(" - Isolated nodes or branches in the circuit.");
  console(" - Nodes connected to nothing but open switches.");
  console(" - A transformer sub-circuit which is ungrounded.");
  console(" - Non-ideal transformers where the magnetizing currents");
  console("   for each winding are different.");
  console(" - Ideal (R=0) switches or ammeters near the terminals");
  console("   of non-ideal transformers.");
  console("Try:");
  console(" - Grounding a transformer sub-circuit (either by a");
  console("   direct ground connection or by elements to ground).");
  console(" - Changing transformers to ideal type.");
  console(" - The \"Generating the case code...\" section of this  ");
  console("   Message Tree can generate suspicious isolated node ");
  console("   warnings that can help find isolated branches.");
  console(std::string(52, '*'));
}

[[noreturn]] void non_finite_pivot(int32 row, int32 ss) {
  COMP_MESSAGE(0, 0, 2, 4, "A diagonal that is not a finite number was encountered");
  COMP_MESSAGE(0, 0, 2, 0, " during the triangularization of the circuit");
  COMP_MESSAGE(0, 0, 2, 0,
               " conductance matrix at node " + std::to_string(row) + " in subsystem " + std::to_string(ss) + ". ");
  COMP_MESSAGE(0, 0, 2, -1, "A model has set a conductance that is not a number or infinite.");
  console(std::string(52, '*'));
  ABNORMAL_END(kName, 0);
}

[[noreturn]] void ungrounded(int32 ss) {
  COMP_MESSAGE(0, 0, 2, 2, "Ungrounded subsystem " + std::to_string(ss));
  COMP_MESSAGE(0, 0, 2, -1, ". It may be due an open switch in the ground path.");
  ABNORMAL_END(kName, 0);
}

// The switched branches' conductances stamped into rows mx on of a node
// matrix: add(r, c, g) adds g to entry (r, c) of whichever store the caller
// rebuilds (a subtraction is the addition of -g, the same in floating point).
template <class Add>
void stamp_switches(int32 ss, int32 mx, Add add) {
  const int32 nsw = g_branch.SwitchCount(ss);
  for (int32 k = 1; k <= nsw; ++k) {
    const int32 br = g_branch.SwitchList(k, ss);
    const f64 g = g_branch.GEQ(br, ss);
    int32 a = g_branch.IET(br, ss);
    int32 b = g_branch.IEF(br, ss);
    if (a == 0) a = b;
    if (b == 0) b = a;
    if (a == b) {
      if (a >= mx) add(a, a, g);
    } else {
      if (a >= mx) {
        add(a, a, g);
        add(a, b, -g);
      }
      if (b >= mx) {
        add(b, b, g);
        add(b, a, -g);
      }
    }
  }
}

// The rebuild of a subsystem that keeps its matrix in the sparse structure
// alone: rows mx..nn of the stored matrix from GM, its structural pattern S
// and the Norton conductances, then the switched branches of those rows
// (where S holds their entries: the matrix has no others), and the ground
// check at time zero over the stored values. views_before: the count of
// pattern_changes before this rebuild.
void rebuild_stored(int32 ss, int32 mx, int32 nn, std::uint64_t views_before, const GmView& G, const SpView& S) {
  // S has not changed since the last rebuild: it holds nothing outside the
  // stored positions.
  const bool kept = !g_run.FirstStep && sparse_known(ss) && sparse_views_unchanged(ss, views_before);
  const int32 st = sparse_assemble(ss, nn, mx, kept, G, S, column1(g_nodes.NortonG, ss));
  if (st != kSparseOk) sparse_failure(st, ss);
  sparse_note_views(ss, pattern_changes(ss), false, false);

  stamp_switches(ss, mx, [&](int32 r, int32 c, f64 g) {
    if (S(r, c) == 0) return;
    if (f64* x = sparse_stored_value(ss, r, c)) *x += g;
  });

  // Ground check at time zero: the entries of a node matrix without any
  // conductance to ground sum to zero.
  if (g_run.StepCount == 0 && std::fabs(sparse_stored_sum(ss)) <= 1e-8) ungrounded(ss);

  g_taps.ChatterPending(ss) = kTrue;
  g_solve.TriangCount(ss) += 1;
}

}  // namespace

void DIAG_REPORT(int32 node, int32 ss) {
  if (node > 0) {
    COMP_MESSAGE(0, 0, 2, 6, "Singularity (a zero diagonal) encountered");
    COMP_MESSAGE(0, 0, 2, 0, " during the triangularization of the circuit");
    COMP_MESSAGE(0, 0, 2, 0, " conductance matrix. This occured at node ");
    COMP_MESSAGE(0, 0, 2, 0, std::to_string(node) + " in subsystem " + std::to_string(ss));
    COMP_MESSAGE(0, 0, 2, 0, ". The simulation cannot be completed due to ");
    COMP_MESSAGE(0, 0, 2, -1, "numerically ill-conditioned matrices.");
    console(std::string(52, '*'));
  } else {
    COMP_MESSAGE(0, 0, 2, 4, "A very small diagonal was encountered ");
    COMP_MESSAGE(0, 0, 2, 0, "during the triangularization of the circuit ");
    COMP_MESSAGE(0, 0, 2, 0, "conductance matrix. The simulation results can be ");
    COMP_MESSAGE(0, 0, 2, -1, "incorrect due to numerically ill-conditioned matrices.");
    console(std::string(52, '*'));
    console("A very small diagonal was encountered");
    textio::FreeLine().text("For subsystem ").integer(ss).text(", this occurred at nodes:").write();
    const int32 nn = g_nodes.BusCount(ss);
    for (int32 n = 1; n <= nn; ++n)
      if (is_true(g_solve.SmallDiag(n, ss))) textio::FreeLine().integer(n).write();
  }
  advice_block();
}

void IDL_NODES(int32 ss) {
  int32 m = g_nodes.MXINV(ss);
  if (m <= 1 || !is_true(g_nodes.IdealSubsystem(ss))) return;
  const int32 nb = g_solve.BranchCount(ss);
  bool lowered = true;
  while (lowered) {
    lowered = false;
    for (int32 br = 1; br <= nb; ++br) {
      if (!is_true(g_branch.IDEALBR(br, ss))) continue;
      const int32 a = g_branch.IEF(br, ss);
      const int32 b = g_branch.IET(br, ss);
      if (a == 0 || b == 0) continue;
      const int32 lo = a < b ? a : b;
      const int32 hi = a < b ? b : a;
      if (hi >= m && lo < m) {
        m = lo;
        lowered = true;
        break;
      }
    }
  }
  g_nodes.MXINV(ss) = m;
}

bool sparse_on_structural_pattern(int32 ss) {
  return is_true(g_solve.UseKlu(ss)) && g_mna.IdealBrCount(ss) == 0 && !is_true(g_nodes.IdealSubsystem(ss));
}

namespace {

// Rows mx..nn of the fill pattern F from the structural pattern S; true when
// S has an entry there that F had not.
bool copy_pattern_rows(const SpView& S, RtArray<blogical>& F, int32 mx, int32 nn) {
  bool grown = false;
  blogical* fd = F.data();
  const std::size_t ldf = static_cast<std::size_t>(F.extent(1));
  if (S.store() == nullptr) {
    const blogical* sd = S.dense().data();
    const std::size_t lds = static_cast<std::size_t>(S.dense().extent(1));
    for (int32 j = 1; j <= nn; ++j)
      grown |= pattern_ops::copy_detect_new(sd + static_cast<std::size_t>(j - 1) * lds + (mx - 1),
                                            fd + static_cast<std::size_t>(j - 1) * ldf + (mx - 1), nn - mx + 1);
    return grown;
  }
  for (int32 j = 1; j <= nn; ++j) {
    blogical* fc = fd + static_cast<std::size_t>(j - 1) * ldf - 1;
    for (const NodeMatrixStore::Entry& e : S.store()->column(j))
      if (e.row >= mx && e.row <= nn && e.mark != 0 && fc[e.row] == 0) grown = true;
    for (int32 r = mx; r <= nn; ++r) fc[r] = 0;
    for (const NodeMatrixStore::Entry& e : S.store()->column(j))
      if (e.row >= mx && e.row <= nn) fc[e.row] = e.mark;
  }
  return grown;
}

}  // namespace

namespace {

// The last step's report of the rows whose pivot lost most of its value.
void report_small_pivots(int32 ss, int32 nn) {
  for (int32 n = 1; n <= nn; ++n)
    if (is_true(g_solve.SmallDiag(n, ss))) {
      DIAG_REPORT(0, ss);
      break;
    }
}

}  // namespace

void ITRIANG(int32 ss) {
  // No row to rebuild after the first step (the common case of a step
  // without switchings): the matrices are not looked at. The view of the
  // structural pattern is still taken, as it counts among the views that
  // the sparse method's pattern checks compare.
  if (!g_run.FirstStep && g_nodes.MXINV(ss) > g_nodes.BusCount(ss)) {
    SpView S;
    SSV_SPARS(ss, S);
    if (g_run.LastStep) report_small_pivots(ss, g_nodes.BusCount(ss));
    return;
  }
  // The count of the structural pattern's changes (a square pattern's: the
  // views taken by others), read before this routine takes its own view.
  const std::uint64_t views_before = pattern_changes(ss);
  // A subsystem that keeps its matrix in the sparse structure takes no
  // triangular matrix or fill pattern.
  const bool stored = sparse_on_structural_pattern(ss);
  RtArray<f64> T;
  RtArray<blogical> F;
  GmView G;
  SpView S;
  if (!stored) SSV_TRIANG(ss, T);
  SSV_GM(ss, G);
  SSV_SPARS(ss, S);
  if (!stored) SSV_FILL(ss, F);
  const int32 nn = g_nodes.BusCount(ss);

  // The first step of a run from data, or the rebuild of the factors in the
  // first step of a run from a snapshot: an ideal subsystem from its first
  // node on. A later triangularisation of a snapshot run's first step goes
  // on from the changed node, as in the uninterrupted run.
  if (g_run.FirstStep && (g_run.ReadDataPass || g_solve.TriangCount(ss) == 0)) {
    if (is_true(g_nodes.IdealSubsystem(ss))) g_nodes.MXINV(ss) = 1;
    const int32 ext = g_solve.SmallDiag.extent(1);
    for (int32 n = 1; n <= ext; ++n) g_solve.SmallDiag(n, ss) = kFalse;
  }

  int32 mx = g_nodes.MXINV(ss);
  if (mx <= nn) {
    if (mx <= 0) {
      COMP_WARNING(0, 0, 1, "Possible error in a user model, check Non-standard messages");
      console("WARNING: Zero or negative MXINV by a user model");
      textio::FreeLine().text("Model is used in subsystem:").integer(ss).write();
      console("Correct this problem to increase simulation speed!");
      mx = 1;
      g_nodes.MXINV(ss) = 1;
    }
    if (is_true(g_nodes.IdealSubsystem(ss))) {
      IDL_NODES(ss);
      mx = g_nodes.MXINV(ss);
      if (g_solve.TriangCount(ss) == 0 && g_run.FirstRun)
        textio::FreeLine().text("Subsystem").integer(ss).text(" has ideal branches").write();
    }

    if (stored) {
      rebuild_stored(ss, mx, nn, views_before, G, S);
      mx = nn + 1;  // nothing left for the dense passes below
    }
  }
  if (mx <= nn) {
    f64* t = T.data();
    const std::size_t ldt = static_cast<std::size_t>(T.extent(1));
    auto Tat = [t, ldt](int32 r, int32 c) -> f64& {
      return t[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(c - 1) * ldt];
    };

    // A sparse subsystem whose pattern has not changed since its last
    // rebuild keeps its pattern: the rebuild then touches only the stored
    // positions of the sparse matrix (no pass over the n x n layout). The
    // fill pattern must hold it: a rebuild in the stored matrix alone (before
    // a branch turned ideal) leaves none.
    const bool sparse_kept = !g_run.FirstStep && is_true(g_solve.UseKlu(ss)) && g_mna.IdealBrCount(ss) == 0 &&
                             sparse_known(ss) && sparse_views_unchanged(ss, views_before) &&
                             sparse_fill_current(ss);

    // Fill pattern of the rebuilt rows starts again from the structural
    // pattern. A structural entry that the kept pattern does not hold (a
    // conductance block added at run time) makes the kept index lists stale:
    // they are built again below.
    bool grown = false;
    if (mx <= nn && !sparse_kept && !sparse_on_structural_pattern(ss)) grown = copy_pattern_rows(S, F, mx, nn);

    // Index lists of an earlier triangularisation that still hold: every
    // non-zero of rows mx..nn of T then lies on the diagonal or at a list
    // position (S lies within the kept fill pattern), so only those
    // positions need to be cleared and refilled.
    const bool lists_kept = !g_run.FirstStep && !is_true(g_solve.UseKlu(ss)) && g_mna.IdealBrCount(ss) == 0 &&
                            !is_true(g_nodes.IdealSubsystem(ss)) && g_solve.TriangCount(ss) > 0 && !grown;
    const bool dense_rebuild =
        g_run.FirstStep || !is_true(g_solve.UseKlu(ss)) || g_mna.IdealBrCount(ss) > 0 || !sparse_known(ss);
    // Every row of T cleared and loaded from S, G and the diagonal below.
    bool loaded_whole = false;
    if (lists_kept) {
      const ElimLists el = elim_lists(ss);
      int32 *const uf = el.uf, *const ul = el.ul, *const lf = el.lf, *const ll = el.ll, *const uc = el.uc, *const lc = el.lc;
      auto load = [&](int32 r, int32 j) { Tat(r, j) = (j <= nn && S(r, j) != 0) ? -G.at(r, j) : 0.0; };
      for (int32 r = mx; r <= nn; ++r) {
        for (int32 q = lf[r]; q <= ll[r]; ++q) load(r, lc[q]);
        for (int32 q = uf[r]; q <= ul[r]; ++q) load(r, uc[q]);
      }
      // A switched branch between two nodes outside S would add to a
      // position that the lists do not name: clear it as the full rebuild does.
      const int32 nsw0 = g_branch.SwitchCount(ss);
      for (int32 k = 1; k <= nsw0; ++k) {
        const int32 br = g_branch.SwitchList(k, ss);
        const int32 a = g_branch.IET(br, ss);
        const int32 b = g_branch.IEF(br, ss);
        if (a == 0 || b == 0 || a == b) continue;
        if (a >= mx && S(a, b) == 0) Tat(a, b) = 0.0;
        if (b >= mx && S(b, a) == 0) Tat(b, a) = 0.0;
      }
    } else if (dense_rebuild) {
      // A stored sparse subsystem rebuilt densely (the first step of a later
      // run) checks its pattern in full at the refactorisation.
      if (is_true(g_solve.UseKlu(ss)) && sparse_known(ss)) sparse_note_views(ss, pattern_changes(ss), false, true);
      // At the first step the pages of T never written hold zeros already.
      const int32 ncol = T.extent(2);
      const WrittenPages tw(t, g_run.FirstStep ? T.size() * sizeof(f64) : 0);
      for (int32 j = 1; j <= ncol; ++j) {
        f64* col = &Tat(mx, j);
        tw.for_each_run(col, static_cast<std::size_t>(nn - mx + 1), [col](std::size_t k0, std::size_t k1) {
          for (std::size_t k = k0; k < k1; ++k) col[k] = 0.0;
        });
      }
      loaded_whole = mx == 1;
      // The structural entries of rows mx..nn, column by column.
      const int32 len = nn - mx + 1;
      for (int32 j = 1; j <= nn; ++j) {
        f64* tc = &Tat(mx, j);
        if (S.store() != nullptr) {
          for_marked(S, G, j, mx, nn, [&](int32 r, f64 g) { tc[r - mx] = -g; });
          continue;
        }
        const blogical* sc = &S.dense()(mx, j);
        const f64* gc = &G.dense()(mx, j);
        for (int32 k = pattern_ops::next_set(sc, 0, len); k < len; k = pattern_ops::next_set(sc, k + 1, len))
          tc[k] = -gc[k];
      }
    } else {
      // A kept pattern has nothing outside the stored positions: the load
      // and the refactorisation skip their search for such entries.
      sparse_note_views(ss, pattern_changes(ss), sparse_kept, true);
      sparse_load(0, ss, nn, mx, T, G, S);
    }
    for (int32 r = mx; r <= nn; ++r) Tat(r, r) = G.at(r, r) + g_nodes.NortonG(r, ss);

    // Switched branches: only rows from mx on are touched.
    stamp_switches(ss, mx, [&](int32 r, int32 c, f64 g) { Tat(r, c) += g; });

    if (g_mna.IdealBrCount(ss) > 0) MNA_PROCESS(ss);
    if (is_true(g_nodes.IdealSubsystem(ss))) IDLSRC(ss);

    // Ground check at time zero: the entries of a node matrix without any
    // conductance to ground sum to zero. Rows above mx of a dense subsystem
    // hold factors already, so the sum is only meaningful over a full rebuild.
    if (g_run.StepCount == 0 && g_mna.IdealBrCount(ss) == 0 && (mx == 1 || is_true(g_solve.UseKlu(ss)))) {
      // Zeros leave the sum unchanged (but for the sign of a zero sum, which
      // the check does not look at). A matrix just loaded whole, with no ideal
      // branches and no switched branch off the pattern, holds non-zeros only
      // at the structural entries and on the diagonal: the sum takes those, in
      // the same order, without a pass over all of T.
      bool on_pattern = loaded_whole && !is_true(g_nodes.IdealSubsystem(ss));
      const int32 nsw = g_branch.SwitchCount(ss);
      for (int32 k = 1; on_pattern && k <= nsw; ++k) {
        const int32 br = g_branch.SwitchList(k, ss);
        const int32 a = g_branch.IET(br, ss);
        const int32 b = g_branch.IEF(br, ss);
        if (a != 0 && b != 0 && a != b && (S(a, b) == 0 || S(b, a) == 0)) on_pattern = false;
      }
      f64 sum = 0.0;
      if (on_pattern && S.store() != nullptr) {
        // The same order from the store's marked rows.
        for (int32 j = 1; j <= nn; ++j) {
          const f64* col = &Tat(1, j);
          bool diag_done = false;
          for_marked(S, G, j, 1, nn, [&](int32 r, f64) {
            if (r > j && !diag_done) {
              sum += col[j - 1];
              diag_done = true;
            }
            if (r == j) diag_done = true;
            sum += col[r - 1];
          });
          if (!diag_done) sum += col[j - 1];
        }
      } else if (on_pattern) {
        for (int32 j = 1; j <= nn; ++j) {
          const f64* col = &Tat(1, j);
          const blogical* sc = &S.dense()(1, j);
          const int32 diag = j - 1;
          int32 r = pattern_ops::next_set(sc, 0, nn);
          for (; r < diag; r = pattern_ops::next_set(sc, r + 1, nn)) sum += col[r];
          sum += col[diag];
          if (r == diag) r = pattern_ops::next_set(sc, r + 1, nn);
          for (; r < nn; r = pattern_ops::next_set(sc, r + 1, nn)) sum += col[r];
        }
      } else {
        // Pages of T never written hold zeros.
        const WrittenPages tw(t, T.size() * sizeof(f64));
        for (int32 j = 1; j <= nn; ++j) {
          const f64* col = &Tat(1, j);
          tw.for_each_run(col, static_cast<std::size_t>(nn), [&sum, col](std::size_t k0, std::size_t k1) {
            add_nonzeros(sum, col, k0, k1);
          });
        }
      }
      if (std::fabs(sum) <= 1e-8) ungrounded(ss);
    }

    const int32 N = g_params.USE_MANA ? g_mna.MnaOrder(ss) : nn;

    if (is_true(g_solve.UseKlu(ss))) {
      g_taps.ChatterPending(ss) = kTrue;
      g_solve.TriangCount(ss) += 1;
    } else {
      const int32 L = g_mna.SparsityLength;
      const ElimLists el = elim_lists(ss);
      int32 *const uf = el.uf, *const ul = el.ul, *const lf = el.lf, *const ll = el.ll, *const uc = el.uc, *const lc = el.lc;

      const bool symbolic = g_solve.TriangCount(ss) == 0 || is_true(g_nodes.IdealSubsystem(ss)) || grown;
      if (symbolic) {
        // Symbolic pass: the index lists and the fill-in of every row.
        //
        // The rows of F are scanned across its columns. Each row's lowest and
        // highest set column are found first, in one pass down the columns,
        // and kept in lf and ll of the rows the pass has not reached (a row's
        // own list positions replace them when it gets there); the fill-in
        // widens them. The row scans then look only between them.
        for (int32 r = 1; r <= N; ++r) {
          lf[r] = N + 1;
          ll[r] = 0;
        }
        for (int32 j = 1; j <= N; ++j) {
          const blogical* fc = &F(1, j);
          for (int32 r = pattern_ops::next_set(fc, 0, N); r < N; r = pattern_ops::next_set(fc, r + 1, N)) {
            if (lf[r + 1] > j) lf[r + 1] = j;
            ll[r + 1] = j;  // the columns come in rising order
          }
        }
        int32 pu = 0, pl = 0;
        for (int32 i = 1; i <= N; ++i) {
          const int32 lo = lf[i], hi = ll[i];  // the set columns of row i lie in lo..hi
          uf[i] = L;
          for (int32 j = i + 1 > lo ? i + 1 : lo; j <= hi; ++j) {
            if (F(i, j) == 0) continue;
            ++pu;
            if (pu <= L) {
              uc[pu] = j;
              if (uf[i] == L) uf[i] = pu;
            }
          }
          ul[i] = pu;
          if (uf[i] == L) uf[i] = pu + 1;
          lf[i] = L;
          for (int32 j = lo, top = i - 1 < hi ? i - 1 : hi; j <= top; ++j) {
            if (F(i, j) == 0) continue;
            ++pl;
            if (pl <= L) {
              lc[pl] = j;
              if (lf[i] == L) lf[i] = pl;
            }
          }
          ll[i] = pl;
          if (lf[i] == L) lf[i] = pl + 1;
          if (i < N) {
            // Fill-in of row i + 1 lands to the right of the column k that
            // makes it: the scan's lower end stands, its upper end may grow.
            int32& lo1 = lf[i + 1];
            int32& hi1 = ll[i + 1];
            for (int32 k = lo1; k <= i && k <= hi1; ++k) {
              if (F(i + 1, k) == 0) continue;
              const int32 last = ul[k] < L ? ul[k] : L;
              for (int32 p = uf[k]; p <= last; ++p) {
                const int32 c = uc[p];
                F(i + 1, c) = static_cast<blogical>(-1);
                if (c < lo1) lo1 = c;
                if (c > hi1) hi1 = c;
              }
            }
          }
        }
        const int32 m = pu > pl ? pu : pl;
        if (g_dims.NDUSED[19] <= m) g_dims.NDUSED[19] = m + 1;
        if (g_dims.NDUSED[19] > g_dims.ND[19]) {
          COMP_MESSAGE(0, 0, 2, 2, "Sparsity dimension ND19 = " + std::to_string(g_dims.ND[19]));
          COMP_MESSAGE(0, 0, 2, -1, " exceeded. It should be greater than " + std::to_string(g_dims.NDUSED[19]));
          ABNORMAL_END(kName, 0);
        }
      }

      // Numeric pass: row-oriented elimination of rows mx..N.
      auto reduce = [&](int32 r) {
        for (int32 p = lf[r]; p <= ll[r]; ++p) {
          const int32 k = lc[p];
          const f64 trk = Tat(r, k);
          for (int32 q = uf[k]; q <= ul[k]; ++q) {
            const int32 j = uc[q];
            f64& trj = Tat(r, j);
            const f64 nv = trj - trk * Tat(k, j);
            if (j == r && std::fabs(nv) < 1e-14 * std::fabs(trj) && r <= nn) g_solve.SmallDiag(r, ss) = kTrue;
            trj = nv;
          }
        }
      };
      auto pivot = [&](int32 i) {
        const f64 d = Tat(i, i);
        if (std::isnan(d) || std::isinf(d)) non_finite_pivot(i, ss);
        if (std::fabs(d) < 1e-20) {
          DIAG_REPORT(i, ss);
          ABNORMAL_END(kName, 0);
        }
        Tat(i, i) = 1.0 / d;
      };
      if (mx >= 2) reduce(mx);
      for (int32 i = mx; i <= N - 1; ++i) {
        pivot(i);
        const f64 inv = Tat(i, i);
        for (int32 q = uf[i]; q <= ul[i]; ++q) Tat(i, uc[q]) *= inv;
        reduce(i + 1);
      }
      if (N >= 1) pivot(N);

      // Pack the factors of the eliminated rows for the substitution.
      {
        const PackedPtrs pf = packed_factors(ss);
        f64 *const uv = pf.uv, *const lv = pf.lv, *const dv = pf.dv;
        for (int32 r = symbolic ? 1 : mx; r <= N; ++r) {
          dv[r] = Tat(r, r);
          for (int32 q = uf[r]; q <= ul[r]; ++q) uv[q] = Tat(r, uc[q]);
          for (int32 q = lf[r]; q <= ll[r]; ++q) lv[q] = Tat(r, lc[q]);
        }
      }
      // The four-lane substitution's schedule (of the order the solution
      // takes, the node count) follows the lists and the packed factors.
      if (symbolic)
        subst_schedule_build(ss, nn);
      else
        subst_schedule_values(ss, mx);

      g_taps.ChatterPending(ss) = kTrue;
      g_solve.TriangCount(ss) += 1;
      g_nodes.MXINV(ss) = N + 1;
    }
  }

  if (g_run.LastStep) report_small_pivots(ss, nn);
}

}  // namespace korva
