// Per-step network solution: every subsystem advanced by one time step with
// trapezoidal companion models, in a loop of sub-steps that stops at every
// switching instant inside the step (re-solution at that instant with the
// new conductances) and takes a half step after a triangularisation to remove
// numerical chatter.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "components/source_records.hpp"
#include "lines/lines.hpp"
#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"
#include "transformers/transformers.hpp"

namespace korva {

void SET_USEKLU() {
  const int32 ext = g_solve.UseKlu.extent(1);
  for (int32 ss = 1; ss <= ext; ++ss) {
    if (g_params.USE_MANA && g_mna.IdealBrCount(ss) > 0) g_solve.UseKlu(ss) = kTrue;
    if (g_params.USE_SPARSE && g_nodes.BusCount(ss) > g_params.SPARSE_LIMIT) g_solve.UseKlu(ss) = kTrue;
  }
}

namespace {

[[noreturn]] void misaligned_transformers() {
  COMP_MESSAGE(0, 0, 2, 2, "Error duing solution of transformers. ");
  COMP_MESSAGE(0, 0, 2, -1, "Transformer Subsystem Numbers are mis-aligned");
  ABNORMAL_END("FINISHUP", 0);
}

// The end-of-step copies of one transformer's windings: the previous history
// currents take the present ones, and the output currents are the winding
// currents plus the compensation currents. The five columns belong to
// different arrays, so each winding's values are read before its stores
// without changing a result. kNw is the number of windings where it is known
// when compiled (the loop then unrolled), else 0 and k.nw gives it.
template <int32 kNw>
[[gnu::always_inline]] inline void winding_copies(const TrfStepColumns& k) {
  const int32 nw = kNw > 0 ? kNw : k.nw;
  const f64 *hist = k.hist, *wcur = k.wcur, *comp = k.comp;
  f64 *hist_prev = k.hist_prev, *out = k.out;
  for (int32 w = 1; w <= nw; ++w) {
    const f64 h = hist[w];
    const f64 o = wcur[w] + comp[w];
    hist_prev[w] = h;
    out[w] = o;
  }
}

// End-of-step copies of one subsystem: previous values take the present ones.
// ideal_only: the step's last branch loop has made the copies of CCBR, GEQ
// and EBR for the non-ideal branches; only the ideal branches are left.
void end_of_step(int32 ss, bool ideal_only) {
  // The copies below bring every entry in step: none is left behind.
  std::vector<std::uint8_t>& lag = g_netctl.StepEndCopiesBehind;
  if (!ideal_only && lag.size() >= static_cast<std::size_t>(ss)) lag[static_cast<std::size_t>(ss - 1)] = 0;
  // The line injections of the subsystem's nodes: lines end on nodes of
  // their subsystems (the input checks them), so the entries beyond them
  // stay 0 in both columns; a subsystem whose columns stay zero for the run
  // (NetworkScalars::LineCurZero) has nothing to copy.
  const int32 ext = g_nodes.NodeLineCur.extent(1);
  const int32 nlines = g_nodes.BusCount(ss) < ext ? g_nodes.BusCount(ss) : ext;
  if (nlines >= 1 && !line_injections_zero(ss))
    std::memcpy(&g_solve.NodeLineCurPrev(1, ss), &g_nodes.NodeLineCur(1, ss),
                static_cast<std::size_t>(nlines) * sizeof(f64));

  const int32 nb = g_solve.BranchCount(ss);
  const BranchColumns& bc = branch_columns(ss);
  if (nb >= 1 && ideal_only) {
    const int32* thisbr = bc.thisbr;
    const logical* idealbr = bc.idealbr;
    const f64 *ebr = bc.ebr, *ccbr = bc.ccbr, *geq = bc.geq;
    f64 *ebrd = bc.ebrd, *ccbrd = bc.ccbrd, *geqd = bc.geqd;
    const bool extrap = is_true(g_solve.SsExtrapolate(ss));
    if (g_netctl.StepEndIdeal > 0) {
      for (int32 br = 1; br <= nb; ++br) {
        if (!is_true(idealbr[br])) continue;
        const int32 rec = thisbr[br];
        if (!extrap || rec < 1 || g_stor.STORI(rec) != kSourceRecordAC) ebrd[br] = ebr[br];
        ccbrd[br] = ccbr[br];
        geqd[br] = geq[br];
      }
    }
    g_netctl.CurCompRec = thisbr[nb];
  } else if (nb >= 1) {
    const int32* thisbr = bc.thisbr;
    const f64* ebr = bc.ebr;
    f64* ebrd = bc.ebrd;
    if (is_true(g_solve.SsExtrapolate(ss))) {
      // A source driven by an AC record keeps its own previous voltage. Most
      // branches have no record: a block of branches without one is copied
      // as a whole.
      constexpr int32 kBlock = 16;
      for (int32 b0 = 1; b0 <= nb; b0 += kBlock) {
        const int32 b1 = nb - b0 < kBlock ? nb : b0 + kBlock - 1;
        bool any = false;
        for (int32 br = b0; br <= b1; ++br) any |= thisbr[br] >= 1;
        if (!any) {
          std::memcpy(ebrd + b0, ebr + b0, static_cast<std::size_t>(b1 - b0 + 1) * sizeof(f64));
          continue;
        }
        for (int32 br = b0; br <= b1; ++br) {
          const int32 rec = thisbr[br];
          if (rec >= 1 && g_stor.STORI(rec) == kSourceRecordAC) continue;
          ebrd[br] = ebr[br];
        }
      }
    } else {
      std::memcpy(ebrd + 1, ebr + 1, static_cast<std::size_t>(nb) * sizeof(f64));
    }
    g_netctl.CurCompRec = thisbr[nb];
    // The columns of different arrays never overlap.
    std::memcpy(bc.ccbrd + 1, bc.ccbr + 1,
                static_cast<std::size_t>(nb) * sizeof(f64));
    std::memcpy(bc.geqd + 1, bc.geq + 1,
                static_cast<std::size_t>(nb) * sizeof(f64));
  }
  const int32 nnb = g_solve.NortonBusCount(ss);
  if (nnb >= 1) {
    const int32* list = column1(g_solve.NortonBusList, ss);
    const f64* ni = column1(g_nodes.NortonI, ss);
    const f64* ng = column1(g_nodes.NortonG, ss);
    f64* nip = column1(g_solve.NortonIPrev, ss);
    f64* ngp = column1(g_solve.NortonGPrev, ss);
    for (int32 j = 1; j <= nnb; ++j) {
      const int32 n = list[j];
      nip[n] = ni[n];
      ngp[n] = ng[n];
    }
  }
  if (g_nodes.SsTrfCount(ss) > 0 && g_map.NumTransformers > 0) {
    const SubsystemTransformers& trfs = subsystem_transformers(ss);
    if (trfs.list.size() > static_cast<std::size_t>(g_nodes.SsTrfCount(ss))) misaligned_transformers();
    for (const TrfStepColumns& k : trfs.list) {
      if (k.nw == 2)
        winding_copies<2>(k);
      else if (k.nw == 3)
        winding_copies<3>(k);
      else
        winding_copies<0>(k);
    }
  }
}

// A run from a snapshot holds the matrix of every subsystem but not its
// factors: they are built in full before the first solution, which then goes
// on as the uninterrupted run's step from the snapshot's first changed node,
// without the re-solution at the start instant and the chatter half step
// that a changed matrix asks for.
void rebuild_factors(int32 ss) {
  const int32 changed = g_nodes.MXINV(ss);
  const logical pending = g_taps.ChatterPending(ss);
  g_nodes.MXINV(ss) = 1;
  ITRIANG(ss);
  g_taps.ChatterPending(ss) = pending;
  // A sparse subsystem's factorisation follows in the first solution of the
  // run, which analyses the rebuilt matrix anew.
  g_nodes.MXINV(ss) = changed;
}

// The step's scan of a subsystem's switches: no switching fraction yet,
// the switching test enabled by the type (and interpolation), the count of
// the step's switchings started, and the changed mark of a switch whose
// conductance differs from the previous step's. Out of line: inside the
// step's solution the loop ran short of registers and kept its columns on
// the stack.
//
// Most switches of a step are not tested (types 0 and 6, or a subsystem
// without interpolation): they take the cleared enable mark alone. Their
// count is not started, as it is read only while the test is enabled (the
// switchings of the step) and nothing but this scan enables it. A
// conductance equal to the previous step's is not changed under the test
// below either (a difference of 0, or of equal infinities, is not greater):
// the comparison of the two values comes first. The enabled switches are
// noted for the switching-instant tests of the step (INTERPOL).
//
// After the scan of the step before (the usual case), the fractions and
// the enable marks are written only where they may differ from what the
// scan sets: only the switching-instant tests give a fraction other than
// "none" (1.5), to the switches the step's scan enabled, and only the scan
// sets an enable mark. So the scan sets the fractions of the switches it
// enabled the step before back to 1.5, clears the marks that scans set
// (SwMarkedBy), and then visits the list for the types and conductances
// alone, setting the marks of the switches it enables. Where the quick
// check finds every switch's type and conductance bits as the record's scan
// left them (the steady step), no switch is visited: the record's enabled
// switches are enabled again. The first step of a
// run (when fractions may come from a snapshot) and a scan whose record
// does not follow on from the step before write every switch.
// The list positions 1..nsw (in rising order, into hits) of the switches
// that the scan must visit after the step before: an enabling type (with
// interpolation) or conductance bits that differ from the previous step's.
// Eight switches at a time in AVX2 words (their types and conductances
// gathered), the rest one by one; false where the processor has no AVX2
// (the caller then visits every switch).
[[gnu::target("avx2")]] int32 switches_to_visit_avx2(bool interp, const int32* list, int32 nsw, const int32* iorv,
                                                     const f64* geqd, const f64* geq, int32* hits) {
  int32 n = 0;
  int32 i = 1;
  const __m256i all = _mm256_set1_epi32(-1);
  const __m256d all4 = _mm256_castsi256_pd(all);
  const __m256i six = _mm256_set1_epi32(6), minus_six = _mm256_set1_epi32(-6), zero = _mm256_setzero_si256();
  for (; i + 7 <= nsw; i += 8) {
    const __m256i br = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(list + i));
    unsigned hit = 0;
    if (interp) {
      const __m256i t = _mm256_mask_i32gather_epi32(zero, iorv, br, all, 4);
      const __m256i idle = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi32(t, zero), _mm256_cmpeq_epi32(t, six)),
                                           _mm256_cmpeq_epi32(t, minus_six));
      hit = ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(idle))) & 0xFFu;
    }
    const __m128i lo = _mm256_castsi256_si128(br), hi = _mm256_extracti128_si256(br, 1);
    const __m256i eq_lo = _mm256_cmpeq_epi64(
        _mm256_castpd_si256(_mm256_mask_i32gather_pd(_mm256_setzero_pd(), geqd, lo, all4, 8)),
        _mm256_castpd_si256(_mm256_mask_i32gather_pd(_mm256_setzero_pd(), geq, lo, all4, 8)));
    const __m256i eq_hi = _mm256_cmpeq_epi64(
        _mm256_castpd_si256(_mm256_mask_i32gather_pd(_mm256_setzero_pd(), geqd, hi, all4, 8)),
        _mm256_castpd_si256(_mm256_mask_i32gather_pd(_mm256_setzero_pd(), geq, hi, all4, 8)));
    const unsigned same = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(eq_lo))) |
                          (static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(eq_hi))) << 4);
    hit |= ~same & 0xFFu;
    while (hit != 0) {
      hits[n++] = i + __builtin_ctz(hit);
      hit &= hit - 1;
    }
  }
  for (; i <= nsw; ++i) hits[n++] = i;
  return n;
}

// The switches of a record's tail (see switches_unmoved_avx2) one by one.
inline bool tail_unmoved(const NetworkScalars::SwitchScanRecord& r, const int32* list, const int32* iorv,
                         const f64* geqd, const f64* geq) {
  const std::size_t ntail = r.tail.size();
  for (std::size_t j = 0; j < ntail; ++j) {
    const int32 br = list[r.tail[j]];
    std::uint64_t bits_d, bits;
    std::memcpy(&bits_d, geqd + br, sizeof bits_d);
    std::memcpy(&bits, geq + br, sizeof bits);
    if (bits_d != bits || iorv[br] != r.tail_types[j]) return false;
  }
  return true;
}

// The bits of the four conductances g[k..k + 3] that differ from gd's, under
// the lane mask; the bits of the eight types t[k..k + 7] that differ from
// kept's.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d switch_bits_differ4(const f64* g, const f64* gd,
                                                                              const f64* mask, int32 k) {
  return _mm256_and_pd(_mm256_xor_pd(_mm256_loadu_pd(g + k), _mm256_loadu_pd(gd + k)), _mm256_loadu_pd(mask + k));
}
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i types_differ8(const int32* t, const int32* kept, int32 k) {
  return _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + k)),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept + k)));
}

// Whether the switches of a scan's record hold what they held at that scan:
// the conductance bits of every switch branch equal to the previous step's
// (geqd) and the type of every branch from the first switch to the last
// equal to the record's. Then no switch has a changed conductance and the
// switches of enabling types are those the record's scan enabled. The words
// take four conductances at a time, their differing bits kept under the
// word's switch mask, and eight types at a time; the switches beyond the
// words (the record's tail) are taken one by one.
[[gnu::target("avx2")]] bool switches_unmoved_avx2(const NetworkScalars::SwitchScanRecord& r, const int32* list,
                                                   const int32* iorv, const f64* geqd, const f64* geq) {
  const int32 lo = r.lo, nw = r.nwords;
  const f64* mask = reinterpret_cast<const f64*>(r.mask.data());
  const f64 *g = geq + lo, *gd = geqd + lo;
  // The bits where a switch's conductance differs, four words at a time.
  __m256d d0 = _mm256_setzero_pd(), d1 = _mm256_setzero_pd(), d2 = _mm256_setzero_pd(), d3 = _mm256_setzero_pd();
  int32 w = 0;
  for (; w + 3 < nw; w += 4) {
    d0 = _mm256_or_pd(d0, switch_bits_differ4(g, gd, mask, 4 * w));
    d1 = _mm256_or_pd(d1, switch_bits_differ4(g, gd, mask, 4 * (w + 1)));
    d2 = _mm256_or_pd(d2, switch_bits_differ4(g, gd, mask, 4 * (w + 2)));
    d3 = _mm256_or_pd(d3, switch_bits_differ4(g, gd, mask, 4 * (w + 3)));
  }
  for (; w < nw; ++w) d0 = _mm256_or_pd(d0, switch_bits_differ4(g, gd, mask, 4 * w));
  const __m256i dg = _mm256_castpd_si256(_mm256_or_pd(_mm256_or_pd(d0, d1), _mm256_or_pd(d2, d3)));
  // The bits where a type differs, eight branches at a time.
  const int32 *t = iorv + lo, *kept = r.types.data();
  const int32 nt = 4 * nw;
  __m256i t0 = _mm256_setzero_si256(), t1 = _mm256_setzero_si256();
  int32 k = 0;
  for (; k + 15 < nt; k += 16) {
    t0 = _mm256_or_si256(t0, types_differ8(t, kept, k));
    t1 = _mm256_or_si256(t1, types_differ8(t, kept, k + 8));
  }
  if (k + 7 < nt) {
    t0 = _mm256_or_si256(t0, types_differ8(t, kept, k));
    k += 8;
  }
  if (k < nt)
    t1 = _mm256_or_si256(t1, _mm256_zextsi128_si256(
                                 _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + k)),
                                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + k)))));
  const __m256i dt = _mm256_or_si256(t0, t1);
  if (!_mm256_testz_si256(dg, dg) || !_mm256_testz_si256(dt, dt)) return false;
  return tail_unmoved(r, list, iorv, geqd, geq);
}

// The quick check's words of a scan's record, formed for the switch list of
// subsystem ss (list, nsw entries) where they were not formed for it, the
// types they compare taken as they are at this scan, and the columns the
// next scan takes if no array moves before it.
void keep_switch_words(NetworkScalars::SwitchScanRecord& r, int32 ss, const int32* list, int32 nsw, bool interp) {
  if (!r.kept || r.list != list || r.count != nsw || r.changes != g_rtmem.Changes) {
    r.list = list;
    int32 lo = nsw >= 1 ? list[1] : 1, hi = nsw >= 1 ? list[1] : 0;
    for (int32 i = 2; i <= nsw; ++i) {
      lo = std::min(lo, list[i]);
      hi = std::max(hi, list[i]);
    }
    r.lo = lo;
    r.nwords = (hi - lo + 1) / 4;
    r.mask.assign(static_cast<std::size_t>(4 * r.nwords), 0);
    r.tail.clear();
    for (int32 i = 1; i <= nsw; ++i) {
      const int32 lane = list[i] - lo;
      if (lane < 4 * r.nwords)
        r.mask[static_cast<std::size_t>(lane)] = ~std::uint64_t{0};
      else
        r.tail.push_back(i);
    }
  }
  r.changes = g_rtmem.Changes;
  r.iorv = column1(g_solve.IORV, ss);
  r.geqd = column1(g_branch.GEQD, ss);
  r.geq = column1(g_branch.GEQ, ss);
  r.frac = column1(g_solve.SwFraction, ss);
  r.types.assign(r.iorv + r.lo, r.iorv + r.lo + 4 * r.nwords);
  r.tail_types.clear();
  for (const int32 i : r.tail) r.tail_types.push_back(r.iorv[list[i]]);
  r.interp = interp;
  r.kept = true;
}

template <bool Interp>
[[gnu::noinline]] void scan_switch_list(int32 ss) {
  const int32 nsw = g_branch.SwitchCount(ss);
  // Column pointers fetched once: the stores would otherwise make every
  // access reload the array headers.
  const int32* list = column1(g_branch.SwitchList, ss);
  const int32* iorv = column1(g_solve.IORV, ss);
  f64* frac = column1(g_solve.SwFraction, ss);
  const f64* geqd = column1(g_branch.GEQD, ss);
  const f64* geq = column1(g_branch.GEQ, ss);
  logical* enable = g_taps.SwEnable.data() - 1;
  int32* counts = g_taps.SwStepCount.data() - 1;
  logical* changed = g_branch.BrChanged.data() - 1;
  int32 top = g_netctl.BrChangedTop;
  std::vector<int32>& noted = g_netctl.SwTested;
  if (Interp && noted.size() < static_cast<std::size_t>(nsw)) noted.resize(static_cast<std::size_t>(nsw));
  int32* tested = noted.data();
  int32 ntested = 0;

  std::vector<NetworkScalars::SwitchScanRecord>& records = g_netctl.SwScans;
  if (records.size() < static_cast<std::size_t>(ss)) records.resize(static_cast<std::size_t>(ss));
  NetworkScalars::SwitchScanRecord& record = records[static_cast<std::size_t>(ss - 1)];
  const bool follows = !g_run.FirstStep && record.step == g_run.StepCount - 1 && record.count == nsw &&
                       record.fractions == g_solve.SwFraction.data() && record.marks == g_taps.SwEnable.data();
  // The marks of the scans before (of any subsystem) are cleared: no other
  // routine reads one outside its subsystem's step.
  const int32 marked_by = g_netctl.SwMarkedBy;
  if (marked_by >= 1)
    for (const int32 br : records[static_cast<std::size_t>(marked_by - 1)].enabled) enable[br] = kFalse;
  g_netctl.SwMarkedBy = 0;
  if (follows)
    for (const int32 br : record.enabled) frac[br] = 1.5;

  // The visit of list position i: the fraction and the cleared mark written
  // or not (Full), the same tests.
  const auto one = [&](auto full, int32 i) [[gnu::always_inline]] {
    constexpr bool Full = decltype(full)::value;
    {
      const int32 br = list[i];
      const int32 t = iorv[br];
      if constexpr (Full) frac[br] = 1.5;
      if (!Interp || t == 0 || t == 6 || t == -6) {
        if constexpr (Full) enable[br] = kFalse;
      } else {
        // Types 5 and 15 count their reversals from 0, the others their
        // switchings down from 10.
        const int32 a = std::abs(t);
        enable[br] = kTrue;
        counts[br] = (a == 5) | (a == 15) ? 0 : 10;
        tested[ntested++] = br;
      }
      // Equal bits are an unchanged conductance (a NaN included: its
      // difference is not greater than anything), compared as integers.
      std::uint64_t bits_d, bits;
      std::memcpy(&bits_d, geqd + br, sizeof bits_d);
      std::memcpy(&bits, geq + br, sizeof bits);
      if (bits_d == bits) return;
      const f64 gd = geqd[br];
      const f64 g = geq[br];
      if (gd != g && std::fabs(gd - g) > 1e-10 * std::fabs(gd)) {
        changed[br] = kTrue;
        if (br > top) top = br;
      }
    }
  };
  const auto pass = [&](auto full) {
    for (int32 i = 1; i <= nsw; ++i) one(full, i);
  };
  const auto visit = [&](auto full, const int32* at, int32 n) {
    for (int32 k = 0; k < n; ++k) one(full, at[k]);
  };
  if (!follows) {
    pass(std::true_type{});
  } else if (kAvx2) {
    // Only the switches with something to do, in the list's order; fewer
    // than eight are visited whole (the word form would list every one).
    if (nsw < 8) {
      pass(std::false_type{});
    } else {
      std::vector<int32>& hits = g_netctl.SwVisit;
      if (hits.size() < static_cast<std::size_t>(nsw)) hits.resize(static_cast<std::size_t>(nsw));
      const int32 nhits = switches_to_visit_avx2(Interp, list, nsw, iorv, geqd, geq, hits.data());
      const int32* at = hits.data();
      visit(std::false_type{}, at, nhits);
    }
  } else {
    pass(std::false_type{});
  }
  g_netctl.BrChangedTop = top;
  g_netctl.SwTestedCount = ntested;
  g_netctl.SwTestedFor = ss;
  record.enabled.assign(tested, tested + ntested);
  record.starts.resize(static_cast<std::size_t>(ntested));
  for (int32 j = 0; j < ntested; ++j) record.starts[static_cast<std::size_t>(j)] = counts[tested[j]];
  g_netctl.SwMarkedBy = ss;
  record.step = g_run.StepCount;
  if (kAvx2) {
    keep_switch_words(record, ss, list, nsw, Interp);
  } else {
    record.kept = false;
  }
  record.count = nsw;
  record.fractions = g_solve.SwFraction.data();
  record.marks = g_taps.SwEnable.data();
}

// The scan after the scan of the step before (record), where the quick check
// finds no switch moved: the record's switches are enabled again, with the
// counts their types start, through the columns the record keeps (no array
// has moved since it was formed). False, with nothing written, where it does
// not apply.
bool scan_unmoved(int32 ss, bool interp) {
  std::vector<NetworkScalars::SwitchScanRecord>& records = g_netctl.SwScans;
  if (!kAvx2 || records.size() < static_cast<std::size_t>(ss)) return false;
  NetworkScalars::SwitchScanRecord& r = records[static_cast<std::size_t>(ss - 1)];
  if (!r.kept || r.changes != g_rtmem.Changes || r.interp != interp || g_run.FirstStep ||
      r.step != g_run.StepCount - 1)
    return false;
  const int32 nsw = g_branch.SwitchCount(ss);
  if (r.count != nsw || r.fractions != g_solve.SwFraction.data() || r.marks != g_taps.SwEnable.data() ||
      !(r.nwords == 0 ? tail_unmoved(r, r.list, r.iorv, r.geqd, r.geq)
                      : switches_unmoved_avx2(r, r.list, r.iorv, r.geqd, r.geq)))
    return false;
  std::vector<int32>& noted = g_netctl.SwTested;
  if (interp && noted.size() < static_cast<std::size_t>(nsw)) noted.resize(static_cast<std::size_t>(nsw));
  logical* enable = g_taps.SwEnable.data() - 1;
  const int32 marked_by = g_netctl.SwMarkedBy;
  // The marks of the scan before, unless they are those set again here.
  if (marked_by >= 1 && marked_by != ss)
    for (const int32 br : records[static_cast<std::size_t>(marked_by - 1)].enabled) enable[br] = kFalse;
  const int32* on = r.enabled.data();
  const int32* start = r.starts.data();
  const int32 n = static_cast<int32>(r.enabled.size());
  f64* frac = r.frac;
  int32* counts = g_taps.SwStepCount.data() - 1;
  int32* tested = noted.data();
  for (int32 j = 0; j < n; ++j) {
    const int32 br = on[j];
    frac[br] = 1.5;
    enable[br] = kTrue;
    counts[br] = start[j];
    tested[j] = br;
  }
  g_netctl.SwTestedCount = n;
  g_netctl.SwTestedFor = ss;
  g_netctl.SwMarkedBy = ss;
  r.step = g_run.StepCount;
  return true;
}

[[gnu::noinline]] void scan_switches(int32 ss, bool interp) {
  if (scan_unmoved(ss, interp)) return;
  if (interp)
    scan_switch_list<true>(ss);
  else
    scan_switch_list<false>(ss);
}

void solve_subsystem(int32 ss) {
  if (g_solve.TriangCount(ss) == 0 && !g_run.ReadDataPass && g_nodes.BusCount(ss) >= 1) rebuild_factors(ss);
  const f64 DELT = g_run.DELT;
  const f64 step0 = static_cast<f64>(g_run.StepCount - 1);
  const int32 nn = g_nodes.BusCount(ss);
  g_run.InterpTime = step0 * DELT;

  // Norton conductance changes lower MXINV to their node.
  const int32 nnb = g_solve.NortonBusCount(ss);
  if (nnb >= 1) {
    const int32* list = column1(g_solve.NortonBusList, ss);
    const f64* ng = column1(g_nodes.NortonG, ss);
    const f64* ngp = column1(g_solve.NortonGPrev, ss);
    logical* changed = g_solve.NodeChanged.data() - 1;
    for (int32 j = 1; j <= nnb; ++j) {
      const int32 n = list[j];
      const f64 gp = ngp[n];
      if (std::fabs(gp - ng[n]) > 1e-10 * std::fabs(gp)) {
        changed[n] = kTrue;
        if (n < g_nodes.MXINV(ss)) g_nodes.MXINV(ss) = n;
      } else {
        changed[n] = kFalse;
      }
    }
  }

  const int32 nb = g_solve.BranchCount(ss);
  {
    // Marks beyond BrChangedTop are clear already; those beyond nb stay as
    // they are.
    const int32 top = g_netctl.BrChangedTop;
    const int32 last = top < nb ? top : nb;
    for (int32 br = 1; br <= last; ++br) g_branch.BrChanged(br) = kFalse;
    if (top <= nb) g_netctl.BrChangedTop = 0;
  }
  const bool interp = is_true(g_solve.SsInterpolate(ss));
  const int32 nsw = g_branch.SwitchCount(ss);
  scan_switches(ss, interp);

  bool InstantSolve = g_nodes.MXINV(ss) <= nn && interp;
  bool StartSolve = InstantSolve;
  ITRIANG(ss);
  bool Interpolated = false;
  bool StepDone = false;
  bool HalfStep = false;
  f64 ReachedFraction = 0.0;
  f64 StepFraction = 0.0;
  f64 NextFraction = 1.5;
  f64 TakenFraction = 1.0;
  if (!InstantSolve) HIST_UPDATE(ss);

  const bool remove_chatter = is_true(g_solve.SsRemoveChatter(ss));
  for (;;) {
    if (!remove_chatter) g_taps.ChatterPending(ss) = kFalse;
    RHS_BUILD(ss, ReachedFraction, Interpolated, InstantSolve, StartSolve);
    SLVNEW(ss, ReachedFraction, Interpolated, InstantSolve, StartSolve);
    INTERPOL(ss, ReachedFraction, StepFraction, NextFraction, StartSolve, InstantSolve);

    if (InstantSolve) {
      // Re-solution at the reached instant: time does not advance.
      Interpolated = true;
      StepDone = false;
      HalfStep = false;
      if (StepFraction <= 1.0) StepFraction = NextFraction < 1.0 ? NextFraction : 1.0;
      TakenFraction = StepFraction < 1.0 ? StepFraction : 1.0;
    } else {
      if (is_true(g_taps.ChatterPending(ss)) && NextFraction > 0.5001 && ReachedFraction < 0.5) {
        StepFraction = 0.5;
        NextFraction = 0.5;
        g_taps.ChatterPending(ss) = kFalse;
        HalfStep = true;
      } else {
        HalfStep = false;
      }
      if (ReachedFraction + StepFraction < 1.0) {
        StepFraction = NextFraction;
        Interpolated = true;
        StepDone = false;
        if (ReachedFraction + NextFraction >= 1.0) StepFraction = 1.0 - ReachedFraction;
      } else {
        StepDone = true;
        if (ReachedFraction > 0.0) {
          Interpolated = true;
          StepFraction = 1.0 - ReachedFraction;
          for (int32 i = 1; i <= nsw; ++i) g_solve.SwFraction(g_branch.SwitchList(i, ss), ss) = 1.5;
        } else {
          Interpolated = false;
          StepFraction = 1.0;
        }
      }
      TakenFraction = StepFraction;
      g_run.InterpTime = (step0 + ReachedFraction + StepFraction) * DELT;
    }

    // A sub-step that ends the step is followed by the end-of-step copies
    // at once: its branch loop may make them.
    if (StepDone && !InstantSolve) g_netctl.StepEndAsked = ss;
    INCALCVI(ss, ReachedFraction, TakenFraction, StepDone, Interpolated, StartSolve, InstantSolve);

    bool update_history = InstantSolve && StepFraction >= 1.0;
    if (!update_history) {
      if (!InstantSolve) {
        if (StepDone) break;
        ReachedFraction += StepFraction;
      }
      if (HalfStep) {
        g_taps.ChatterPending(ss) = kFalse;
        update_history = true;
      } else {
        // A switching inside the step: apply it, triangularise again and
        // re-solve at the same instant.
        InstantSolve = true;
        SWITCHBR(ss, StepFraction);
        ITRIANG(ss);
        continue;
      }
    }
    InstantSolve = false;
    StartSolve = false;
    HIST_UPDATE(ss);
  }

  g_netctl.SwTestedFor = 0;
  const bool made = g_netctl.StepEndMade == ss;
  g_netctl.StepEndMade = 0;
  end_of_step(ss, made);
  CHECK_SOLUTION_BOUNDS(ss);
}

}  // namespace

void FINISHUP() {
  if (g_run.ReadDataPass) {
    const std::size_t n = g_nodes.NortonI.size();
    for (std::size_t k = 0; k < n; ++k) {
      g_solve.NortonIPrev.data()[k] = g_nodes.NortonI.data()[k];
      g_solve.NortonGPrev.data()[k] = g_nodes.NortonG.data()[k];
    }
    for (int32 ss = 1; ss <= g_map.NumSubsystems; ++ss) {
      int32 count = 0;
      const int32 nn = g_nodes.BusCount(ss);
      for (int32 node = 1; node <= nn; ++node) {
        if (std::fabs(g_nodes.NortonG(node, ss)) > 1e-20 || std::fabs(g_nodes.NortonI(node, ss)) > 1e-20 ||
            is_true(g_nodes.NortonFlag(node, ss)))
          g_solve.NortonBusList(++count, ss) = node;
      }
      g_solve.NortonBusCount(ss) = count;
    }
  }

  if (tlines_total() > 0) TLINE_STEP();
  for (int32 ss = 1; ss <= g_map.NumSubsystems; ++ss) solve_subsystem(ss);
  TLINE_ENDSTEP();
}

void FINISHUP_SS(int32 ss) { end_of_step(ss, false); }

void catch_up_step_end_copies() {
  std::vector<std::uint8_t>& lag = g_netctl.StepEndCopiesBehind;
  const int32 n = std::min(static_cast<int32>(lag.size()), g_map.NumSubsystems);
  for (int32 ss = 1; ss <= n; ++ss) {
    if (lag[static_cast<std::size_t>(ss - 1)] == 0) continue;
    lag[static_cast<std::size_t>(ss - 1)] = 0;
    // The plain loop's rule: every branch takes the present values.
    const int32 nb = g_solve.BranchCount(ss);
    if (nb < 1) continue;
    const std::size_t bytes = static_cast<std::size_t>(nb) * sizeof(f64);
    std::memcpy(column1(g_branch.EBRD, ss) + 1, column1(g_branch.EBR, ss) + 1, bytes);
    std::memcpy(column1(g_branch.GEQD, ss) + 1, column1(g_branch.GEQ, ss) + 1, bytes);
  }
}

}  // namespace korva
