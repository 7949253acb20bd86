// The transformer section reader of the map file and the winding rules that
// the reader, the core set-up and the tap changers share.
#include "transformers/transformers.hpp"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <utility>

#include "input/data_files.hpp"
#include "input/map_sections.hpp"
#include "input/map_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/numbered_messages.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"
#include "transformers/trf_work.hpp"

namespace korva {

// ------------------------------------------------------ shared rules ---

void stamp_winding_pairs(int32 trf, const f64* D, int32 ld, GmView& gm, const WindingStampForm& form) {
  // The two pointers are moved back by one so that from[k] and to[k] take the one-based winding
  // number used throughout. This relies on the nodes of one transformer lying next to each other
  // in storage.
  const NodeGroup& nd = g_nodes;
  const int32 nw = nd.TrfWindingCount(trf);
  const int32* from = &nd.TrfNodeFrom(1, trf) - 1;
  const int32* to = &nd.TrfNodeTo(1, trf) - 1;
  // One entry of row r towards column node c (0 = ground): the branch form
  // keeps a coupling at (r, c) and a ground connection on the diagonal.
  auto put = [&](int32 r, int32 c, f64 v) {
    // A single winding from node 3 to ground with d = 0.2 shows the three cases. put(3, 3, -0.2)
    // is dropped as an equal pair, put(3, 0, 0.2) adds 0.2 to gm(3, 3), and the row of the ground
    // end is never written.
    if (c == 0) {
      gm(r, r) += v;
      if (form.ground_diag != nullptr) form.ground_diag[r] += v;
    } else if (c != r) {
      gm(r, c) += v;
      if (form.marks != nullptr) form.marks->set(r, c);
      // In branch form the diagonal holds ground connections alone, so a nodal GM needs each
      // coupling added here as well. Leaving this out for a nodal matrix would lose the share of
      // windings between two live nodes.
      if (form.nodal) gm(r, r) += v;
    }
  };
  auto pair = [&](int32 k, int32 j) {
    // D is stored by columns with one-based k and j, so row k of column j lies at (k - 1) + (j -
    // 1) * ld. ld is the allocated column length, which may be larger than the winding count.
    const f64 d = D[static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ld)];
    const int32 a = from[k], b = to[k], c = from[j], e = to[j];
    if (a != 0) {
      put(a, c, -d);
      put(a, e, d);
    }
    if (b != 0) {
      put(b, c, d);
      put(b, e, -d);
    }
  };
  for (int32 k = 1; k <= nw; ++k) {
    // The winding's own term first, then its couplings in winding order.
    pair(k, k);
    // Both (k, j) and (j, k) are visited, each reading its own entry of D, so the rule does not
    // depend on D being symmetric.
    for (int32 j = 1; j <= nw; ++j)
      if (j != k) pair(k, j);
  }
}

// Each pass eliminates one diagonal pivot in place, and after n passes the block holds minus the
// inverse, which the last loop turns round. For [[2, 1], [1, 2]] the passes end at [[-0.667,
// 0.333], [0.333, -0.667]], and the sign change gives the inverse.
int32 invert_diagonal_pivots(f64* a, int32 ld, int32 n, f64 threshold) {
  const std::size_t L = static_cast<std::size_t>(ld);
  auto A = [&](int32 i, int32 j) -> f64& {
    return a[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * L];
  };
  for (int32 p = 1; p <= n; ++p) {
    // Rows are not exchanged, so a small diagonal entry stops the work even where the matrix has
    // an inverse. The return skips the final sign change, and the caller must not use the block
    // afterwards.
    if (std::fabs(A(p, p)) < threshold) return p;
    const f64 q = -1.0 / A(p, p);
    A(p, p) = q;
    for (int32 c = 1; c <= n; ++c) {
      if (c == p) continue;
      const f64 apc = A(p, c);
      for (int32 r = 1; r <= n; ++r)
        if (r != p) A(r, c) = A(r, c) + A(r, p) * q * apc;
    }
    // Row p and column p are scaled only after the rest of the block is updated, because that
    // update needs their old values. Scaling them earlier would divide by the pivot twice.
    for (int32 c = 1; c <= n; ++c)
      if (c != p) A(p, c) = -q * A(p, c);
    for (int32 r = 1; r <= n; ++r)
      if (r != p) A(r, p) = -q * A(r, p);
  }
  // The elimination leaves the negated inverse.
  for (int32 j = 1; j <= n; ++j)
    for (int32 i = 1; i <= n; ++i) A(i, j) = -A(i, j);
  return 0;
}

namespace trfwork {

void clear(RtArray<f64>& a) { a.fill(0.0); }

// C must be a different array from A and B: its entries are written while later sums still read
// the factors.
void matmul(RtArray<f64>& C, RtArray<f64>& A, RtArray<f64>& B, int32 n) {
  for (int32 j = 1; j <= n; ++j)
    for (int32 i = 1; i <= n; ++i) {
      f64 s = 0.0;
      for (int32 k = 1; k <= n; ++k) s += A(i, k) * B(k, j);
      C(i, j) = s;
    }
}

void history_matrices(int32 trf, RtArray<f64>& W, RtArray<f64>& R, int32 n) {
  NodeGroup& nd = g_nodes;
  // The loops cover the full allocated order, not just the n windings. Beyond n the current matrix
  // gets zeros, while the voltage matrix takes whatever W holds there.
  const int32 ld = W.extent(1);
  for (int32 j = 1; j <= ld; ++j)
    for (int32 i = 1; i <= ld; ++i) {
      f64 s = 0.0;
      if (i <= n && j <= n)
        for (int32 k = 1; k <= n; ++k) s += W(i, k) * R(k, j);
      // This is I - 2 W R. With one winding, W = 0.01 and R = 5 the entry becomes 1 - 0.1 = 0.9;
      // without resistance it is the identity, and the old current carries over in full.
      nd.TrfHistIMat(i, j, trf) = -2.0 * s + (i == j && i <= n ? 1.0 : 0.0);
      nd.TrfHistVMat(i, j, trf) = W(i, j);
    }
}

// Reduces the curve to points whose slope falls from one segment to the next, working in place on
// the stored arrays. It returns false when no point has a positive H, and then changes neither the
// curve nor UmecMu.
bool bh_normalise(int32 trf, bool& unrealistic) {
  XfmrGroup& x = g_xfmr;
  unrealistic = false;
  int32 f = 0;
  for (int32 k = 1; k <= kBhPoints; ++k) {
    if (x.UmecBhH(k, trf) > 0.0) {
      f = k;
      break;
    }
  }
  if (f == 0) return false;
  // Leading points without a positive H are removed by moving the rest down, which also keeps the
  // divisions by H(1) away from zero. With f = 3, points 3 to 10 become 1 to 8 and entry 9 is
  // cleared.
  if (f > 1) {
    for (int32 k = f; k <= kBhPoints; ++k) {
      x.UmecBhH(k - f + 1, trf) = x.UmecBhH(k, trf);
      x.UmecBhB(k - f + 1, trf) = x.UmecBhB(k, trf);
    }
    x.UmecBhH(12 - f, trf) = 0.0;
    x.UmecBhB(12 - f, trf) = 0.0;
  }
  int32 n = 11 - f;
  f64 s = x.UmecBhB(1, trf) / x.UmecBhH(1, trf);
  int32 p = 2;
  while (p <= n) {
    if (x.UmecBhB(p, trf) <= 1e-20) break;
    const f64 dh = x.UmecBhH(p, trf) - x.UmecBhH(p - 1, trf);
    // A step in H of 1e-20 or less, such as a repeated or falling H, is given the previous slope.
    // It then fails the test below and the point is dropped without raising the flag.
    const f64 slope = dh > 1e-20 ? (x.UmecBhB(p, trf) - x.UmecBhB(p - 1, trf)) / dh : s;
    // A kept point must bend the curve downwards. After (1, 1), the point (2, 1.5) has slope 0.5
    // and stays, (2, 2) has slope 1 and is dropped silently, and (2, 2.5) has slope 1.5 and is
    // dropped with the flag set.
    if (slope <= 0.999999 * s) {
      s = slope;
      ++p;
      continue;
    }
    // The later points close the gap and p stays where it is, so the next pass tests the point
    // that moved in against the same last kept point.
    for (int32 q = p; q < n; ++q) {
      x.UmecBhH(q, trf) = x.UmecBhH(q + 1, trf);
      x.UmecBhB(q, trf) = x.UmecBhB(q + 1, trf);
    }
    x.UmecBhH(n, trf) = 0.0;
    x.UmecBhB(n, trf) = 0.0;
    --n;
    if (slope > 1.000001 * s) unrealistic = true;
  }
  // The initial slope of the cleaned curve replaces the permeability that was read from the file.
  x.UmecMu(trf) = x.UmecBhB(1, trf) / x.UmecBhH(1, trf);
  return true;
}

// W = Y0 (I - (I + R Y0)^-1 R Y0) of the admittance form with resistances:
// Y0 in TrfWorkMat, R in TrfWorkR, W to TrfWorkZ. Returns false on a pivot
// below 1e-20.
bool series_admittance(int32 nw) {
  TapGroup& tp = g_taps;
  // With one winding, Y0 = 0.5 and R = 2, B is 1, A is 2 and its inverse 0.5, so Z becomes 0.5 and
  // W 0.25. That equals 1 / (1 / Y0 + R), the resistance in series with the winding.
  trfwork::matmul(tp.TrfWorkB, tp.TrfWorkR, tp.TrfWorkMat, nw);
  for (int32 j = 1; j <= nw; ++j)
    for (int32 i = 1; i <= nw; ++i) tp.TrfWorkA(i, j) = tp.TrfWorkB(i, j) + (i == j ? 1.0 : 0.0);
  if (invert_diagonal_pivots(tp.TrfWorkA.data(), tp.TrfWorkA.extent(1), nw, 1e-20) != 0) return false;
  // TrfWorkZ := I - A^-1 B, then Y0 times it (through TrfWorkB).
  for (int32 j = 1; j <= nw; ++j)
    for (int32 i = 1; i <= nw; ++i) {
      f64 s = 0.0;
      for (int32 k = 1; k <= nw; ++k) s += tp.TrfWorkA(i, k) * tp.TrfWorkB(k, j);
      tp.TrfWorkZ(i, j) = (i == j ? 1.0 : 0.0) - s;
    }
  // The product cannot go straight into TrfWorkZ, which is one of its factors. TrfWorkMat is left
  // untouched because the reader stores it as TrfLMat afterwards.
  trfwork::matmul(tp.TrfWorkB, tp.TrfWorkMat, tp.TrfWorkZ, nw);
  for (int32 j = 1; j <= nw; ++j)
    for (int32 i = 1; i <= nw; ++i) tp.TrfWorkZ(i, j) = tp.TrfWorkB(i, j);
  return true;
}

}  // namespace trfwork

// ------------------------------------------------------ section reader ---

namespace {

using textio::FreeLine;
using textio::IoResult;

const char* const kName = "DSMINT";

bool in_section() { return key_is(g_datafile.DataSectionKey, "TRANSFORMERS:"); }

// The checks below rely on this call not returning: the code after them goes on as if the test had
// passed.
[[noreturn]] void message(int32 n, int32 i1, int32 i2 = 0) {
  g_datafile.DataLineText = GET_DATALINE();
  OUTMSG(n, i1, i2, 0, g_run.DELT, g_run.DELT, GET_DATALINE());
  ABNORMAL_END(kName, 1);  // not reached: the numbered message ends the run
}

// The next record of a block: the section must go on.
void next_record() {
  RDCMNT();
  if (!in_section()) {
    FreeLine().text(" Abrupt end of data in trafo section ").write();
    ABNORMAL_END(kName, 1);
  }
}

// One free-format record read: end of file gives message 4, an unreadable
// value message 24 of subsystem ss.
class Record {
 public:
  explicit Record(int32 ss) : r_(g_datafile.DataUnit), ss_(ss) {}
  // Each Record sits in its own braces so that it is finished before the next record is fetched.
  ~Record() { r_.finish(); }
  template <typename T>
  void get(T& v) {
    const IoResult res = r_.read(v);
    if (res == IoResult::End) message(4, 0);
    if (res == IoResult::Error) message(24, ss_);
  }

 private:
  textio::ListReader r_;
  int32 ss_;
};

// The header record chooses the form: M = 1 gives Umec whatever the sign of N, a negative N with M
// = -1 gives AdmittancePairs, any other negative N gives AdmittanceSingle, and a positive N gives
// Impedance. So -3 0 0 means three windings in AdmittanceSingle form.
enum class Form { Impedance, AdmittancePairs, AdmittanceSingle, Umec };

void check_nodes(int32 ss, int32 l1, int32 l2) {
  const int32 nb = g_nodes.BusCount(ss);
  if (l1 > nb || l2 > nb) message(28, ss);
  if (l1 == l2 && l1 > 0)
    FreeLine()
        .text("Winding nodes " + std::to_string(l1) + " and " + std::to_string(l2) +
              " are one node: a winding connects two different nodes")
        .write();
  // Node 0 is ground and is allowed at one end only. The explanatory line above is printed for two
  // equal live nodes, but this check is what ends the run.
  if (l1 < 0 || l2 < 0 || l1 == l2) message(29, ss);
}

// Subsystem of a winding's two nodes (page-level numbers).
int32 winding_subsystem(int32& base, int32& n1, int32& n2) {
  // Ground belongs to no subsystem and counts as 0, so a winding to ground takes the subsystem of
  // its other end.
  const int32 s1 = n1 != 0 ? SSNUM(base, n1) : 0;
  const int32 s2 = n2 != 0 ? SSNUM(base, n2) : 0;
  if (s1 != 0 && s2 != 0 && s1 != s2) {
    FreeLine().text("Xfmr Nodes are in different SS:").integer(s1).text(":").integer(s2).write();
    ABNORMAL_END(kName, 1);
  }
  if (s1 == 0 && s2 == 0) {
    FreeLine().text("SS for the Xfmr Nodes are not defined.").write();
    ABNORMAL_END(kName, 1);
  }
  // Here the two numbers are equal or one of them is 0, so the larger is the subsystem: 0 and 2
  // give 2.
  return s1 > s2 ? s1 : s2;
}

// After the last winding: W, the history matrices and the stamp into GM and
// the pattern of subsystem ss.
void complete(int32 trf, int32 ss, Form form, int32 nw) {
  TapGroup& tp = g_taps;
  // Only the impedance form arrives with R + X in TrfWorkZ and needs inverting. The others have
  // already placed W there, and a second inversion would turn it back into an impedance.
  if (form == Form::Impedance) {
    if (invert_diagonal_pivots(tp.TrfWorkZ.data(), tp.TrfWorkZ.extent(1), nw, 1e-20) != 0) message(24, ss);
  }
  trfwork::history_matrices(trf, tp.TrfWorkZ, tp.TrfWorkR, nw);
  GmView gm;
  SpView sp;
  SSV_GM(ss, gm);
  SSV_SPARS(ss, sp);
  WindingStampForm f;
  f.marks = &sp;
  stamp_winding_pairs(trf, tp.TrfWorkZ.data(), tp.TrfWorkZ.extent(1), gm, f);
}

void read_umec_core(int32 trf, int32 ss, int32 M) {
  XfmrGroup& x = g_xfmr;
  NodeGroup& nd = g_nodes;
  nd.TrfModel(trf) = M;
  next_record();
  {
    Record r(ss);
    r.get(x.UmecLimbArea(trf));
    r.get(x.UmecLimbLength(trf));
    r.get(x.UmecYokeArea(trf));
    r.get(x.UmecYokeLength(trf));
    r.get(x.UmecOuterArea(trf));
    r.get(x.UmecOuterLength(trf));
    r.get(x.UmecAirPerm(trf));
  }
  next_record();
  {
    Record r(ss);
    r.get(x.UmecMu(trf));
    r.get(x.UmecSaturation(trf));
  }
  for (int32 k = 1; k <= kBhPoints; ++k) x.UmecBhH(k, trf) = x.UmecBhB(k, trf) = 0.0;
  next_record();
  {
    Record r(ss);
    for (int32 k = 1; k <= kBhPoints; ++k) {
      r.get(x.UmecBhH(k, trf));
      r.get(x.UmecBhB(k, trf));
    }
  }
  next_record();
  {
    Record r(ss);
    r.get(x.UmecCoreSpare(trf));
    r.get(x.UmecBranchCount(trf));
    r.get(x.UmecCoreType(trf));
  }
  if (x.UmecSaturation(trf) == 1) {
    bool unrealistic = false;
    // An empty curve does not end the run: the core goes on as unsaturated with the permeability
    // from its own record.
    if (!trfwork::bh_normalise(trf, unrealistic)) {
      x.UmecSaturation(trf) = 0;
      COMP_WARNING(0, 0, 1, "Saturation disabled in one transformer due to lack of data");
      FreeLine().text("WARNING: Transformer BH curve has no data").write();
      FreeLine().text("Saturation has been disabled. Trafo#").integer(trf).write();
    } else if (unrealistic) {
      COMP_WARNING(0, 0, 1, "Some T/F B-H data points ignored due to being unrealistic");
      FreeLine().text("WARNING:Transformer BH curve has unrealistic").write();
      FreeLine().text("data points. Trafo#").integer(trf).write();
      FreeLine().text("Some points were ignored.").write();
    }
  }
  // The magnetic-circuit routines loop over the core type's branches and
  // divide by turns, areas, lengths and the permeability: data that do not
  // fit the core-type table are refused here.
  const char* what = "";
  // The check comes after the curve is cleaned, so it sees the permeability and saturation setting
  // that will really be used.
  const int32 fault = umec_data_fault(trf, what);
  if (fault != 0) {
    FreeLine().text(" ").text(what).text(" (transformer ").integer(trf).text(")").write();
    message(fault == 1 ? 26 : 24, ss);
  }
}

}  // namespace

// Each pass reads a header N, M, F and builds one transformer: place its windings, fill the work
// matrices, then let complete() form the history matrices and stamp GM. The count in g_map is
// raised before the windings are read, so the entry exists while it is still being filled.
void DSMINT(int32& map_base) {
  NodeGroup& nd = g_nodes;
  TapGroup& tp = g_taps;
  XfmrGroup& x = g_xfmr;
  const f64 DELT = g_run.DELT;
  const int32 ND3 = g_dims.ND3();
  const int32 ND4 = g_dims.ND4();
  int32& NumTransformers = g_map.NumTransformers;
  // Until a new transformer's first winding is placed, ss still names the previous one's subsystem
  // and serves only the error messages. The stored number may be negative, hence the absolute
  // value.
  int32 ss = NumTransformers > 0 ? std::abs(nd.TrfSubsys(NumTransformers)) : 0;
  int32 N = 0, M = 0, F = 0;
  for (;;) {
    // RDCMNT is called directly because leaving the section between transformers is the normal
    // end. Inside a transformer next_record() treats the same event as an error.
    RDCMNT();
    if (!in_section()) return;
    {
      Record r(ss);
      r.get(N);
      r.get(M);
      r.get(F);
    }

    if (N == 888) {
      // Repeat of the previous transformer at new nodes.
      if (NumTransformers < 1) message(24, ss);
      const int32 prev = NumTransformers;
      const int32 trf = prev + 1;
      if (trf > ND4) message(27, ND4);
      NumTransformers = trf;
      const int32 nw = nd.TrfWindingCount(prev);
      ss = std::abs(nd.TrfSubsys(prev));
      nd.TrfWindingCount(trf) = nw;
      nd.TrfModel(trf) = nd.TrfModel(prev);
      nd.TrfSubsys(trf) = nd.TrfSubsys(prev);
      nd.SsTrfCount(ss) += 1;
      for (int32 i = 1; i <= nw; ++i) {
        next_record();
        int32 n1 = 0, n2 = 0;
        {
          Record r(ss);
          r.get(n1);
          r.get(n2);
        }
        int32 l1 = 0, l2 = 0;
        KORVA_NODE(map_base, n1, l1);
        KORVA_NODE(map_base, n2, l2);
        // The nodes must lie in the previous transformer's subsystem.
        const int32 sw = winding_subsystem(map_base, n1, n2);
        if (sw != ss) {
          FreeLine().text("Xfmr Nodes are in different SS:").integer(ss).text(":").integer(sw).write();
          ABNORMAL_END(kName, 1);
        }
        check_nodes(ss, l1, l2);
        nd.TrfNodeFrom(i, trf) = l1;
        nd.TrfNodeTo(i, trf) = l2;
      }
      // The stored matrices (and a UMEC core's data) of the previous one.
      for (int32 j = 1; j <= nw; ++j)
        for (int32 i = 1; i <= nw; ++i) {
          nd.TrfRMat(i, j, trf) = nd.TrfRMat(i, j, prev);
          nd.TrfLMat(i, j, trf) = nd.TrfLMat(i, j, prev);
          // The stored voltage history matrix is W itself, so the copy needs neither its original
          // data nor another inversion.
          tp.TrfWorkZ(i, j) = nd.TrfHistVMat(i, j, prev);
          tp.TrfWorkR(i, j) = nd.TrfRMat(i, j, prev);
        }
      // The copied curve and permeability are already cleaned, so they are not normalised again.
      if (nd.TrfModel(trf) == 1) {
        x.UmecLimbArea(trf) = x.UmecLimbArea(prev);
        x.UmecLimbLength(trf) = x.UmecLimbLength(prev);
        x.UmecYokeArea(trf) = x.UmecYokeArea(prev);
        x.UmecYokeLength(trf) = x.UmecYokeLength(prev);
        x.UmecOuterArea(trf) = x.UmecOuterArea(prev);
        x.UmecOuterLength(trf) = x.UmecOuterLength(prev);
        x.UmecMu(trf) = x.UmecMu(prev);
        x.UmecAirPerm(trf) = x.UmecAirPerm(prev);
        x.UmecSaturation(trf) = x.UmecSaturation(prev);
        x.UmecCoreSpare(trf) = x.UmecCoreSpare(prev);
        x.UmecBranchCount(trf) = x.UmecBranchCount(prev);
        x.UmecCoreType(trf) = x.UmecCoreType(prev);
        for (int32 w = 1; w <= nw; ++w) {
          x.UmecTurns(w, trf) = x.UmecTurns(w, prev);
          x.UmecLeakPerm(w, trf) = x.UmecLeakPerm(w, prev);
        }
        for (int32 k = 1; k <= kBhPoints; ++k) {
          x.UmecBhH(k, trf) = x.UmecBhH(k, prev);
          x.UmecBhB(k, trf) = x.UmecBhB(k, prev);
        }
      }
      // AdmittanceSingle is passed whatever the form of the previous transformer, because TrfWorkZ
      // already holds W and must not be inverted.
      complete(trf, ss, Form::AdmittanceSingle, nw);
      continue;
    }

    Form form = Form::Impedance;
    // The most negative header has no 32-bit magnitude; as more windings
    // than any dimension it is refused at the first winding.
    const int32 magnitude = N == std::numeric_limits<int32>::min() ? std::numeric_limits<int32>::max() : std::abs(N);
    int32 nw = N;
    if (M == 1) {
      form = Form::Umec;
      nw = magnitude;
    } else if (N < 0) {
      form = M == -1 ? Form::AdmittancePairs : Form::AdmittanceSingle;
      nw = magnitude;
    }
    // A transformer without windings is refused.
    if (nw == 0) message(26, ss);

    const int32 trf = NumTransformers + 1;
    if (trf > ND4) message(27, ND4);
    NumTransformers = trf;
    trfwork::clear(tp.TrfWorkMat);
    trfwork::clear(tp.TrfWorkR);
    nd.TrfRowBuffer.fill(0.0);
    if (form != Form::Impedance) trfwork::clear(tp.TrfWorkZ);
    RtArray<f64>& rb = nd.TrfRowBuffer;

    for (int32 i = 1; i <= nw; ++i) {
      next_record();
      int32 n1 = 0, n2 = 0;
      {
        Record r(ss);
        r.get(n1);
        r.get(n2);
        if (form == Form::Umec) {
          r.get(x.UmecTurns(i, trf));
          r.get(x.UmecLeakPerm(i, trf));
        } else if (F == 0) {
          if (form == Form::AdmittanceSingle) {
            for (int32 k = 1; k <= i; ++k) r.get(tp.TrfWorkMat(k, i));
          } else {
            // Winding i supplies its pairs with windings 1 to i, one column of the upper triangle.
            // Winding 3 therefore gives six values, for the pairs (1, 3), (2, 3) and (3, 3).
            for (int32 k = 1; k <= 2 * i; ++k) r.get(rb(k));
          }
        }
      }
      // A nonzero F means that the records carry nodes only and the matrix is filled by rule. In
      // the admittance forms the diagonal is nw and the rest -1, so each row sums to 1 and the
      // matrix can be inverted: 2, -1 for two windings.
      if (form != Form::Umec && F != 0) {
        for (int32 k = 1; k <= i; ++k) {
          if (form == Form::Impedance) {
            rb(2 * k - 1) = 0.0;
            rb(2 * k) = k < i ? 350.8 : 350.7;
          } else if (form == Form::AdmittancePairs) {
            rb(2 * k - 1) = 0.0;
            rb(2 * k) = k < i ? -1.0 : static_cast<f64>(nw);
          } else {
            tp.TrfWorkMat(k, i) = k < i ? -1.0 : static_cast<f64>(nw);
          }
        }
      }

      // Placing the winding.
      int32 l1 = 0, l2 = 0;
      KORVA_NODE(map_base, n1, l1);
      KORVA_NODE(map_base, n2, l2);
      const int32 sw = winding_subsystem(map_base, n1, n2);
      if (i == 1) {
        ss = sw;
        // The test waits for the first winding because its message names the subsystem. Up to here
        // only entries of winding 1 have been filled.
        if (nw > ND3) message(25, ND3, ss);
        nd.SsTrfCount(ss) += 1;
        nd.TrfWindingCount(trf) = nw;
        nd.TrfModel(trf) = M;
        // The sign records the form: positive for impedance data, negative for the others. Code
        // that needs the subsystem itself must take the absolute value.
        nd.TrfSubsys(trf) = (form == Form::Impedance) ? ss : -ss;
      } else if (sw != ss) {
        // All windings of one transformer lie in one subsystem.
        FreeLine().text("Xfmr Nodes are in different SS:").integer(ss).text(":").integer(sw).write();
        ABNORMAL_END(kName, 1);
      }
      check_nodes(ss, l1, l2);
      nd.TrfNodeFrom(i, trf) = l1;
      nd.TrfNodeTo(i, trf) = l2;

      // Processing the row.
      if (form == Form::Umec) continue;
      for (int32 k = 1; k <= i; ++k) {
        if (form == Form::Impedance) {
          const f64 R = rb(2 * k - 1);
          // An inductance becomes the resistance 2 L / DELT of the trapezoidal rule: 0.1 H at a 50
          // microsecond step gives 4000 ohm.
          const f64 X = 2.0 * rb(2 * k) / DELT;
          for (auto [p, q] : {std::pair{k, i}, std::pair{i, k}}) {
            tp.TrfWorkR(p, q) = R;
            tp.TrfWorkMat(p, q) = R + X;
            tp.TrfWorkZ(p, q) = R + X;
            // TrfLMat holds 2 L / DELT here but an admittance in the other forms, so its meaning
            // depends on the sign of TrfSubsys.
            nd.TrfLMat(p, q, trf) = X;
            nd.TrfRMat(p, q, trf) = R;
          }
        } else if (form == Form::AdmittancePairs) {
          const f64 R = rb(2 * k - 1);
          // The data are inverse inductances, so the factor is turned over: 10 per henry at 50
          // microseconds gives 0.00025 siemens, the inverse of 4000 ohm.
          const f64 Y = (DELT / 2.0) * rb(2 * k);
          for (auto [p, q] : {std::pair{k, i}, std::pair{i, k}}) {
            tp.TrfWorkR(p, q) = R;
            tp.TrfWorkMat(p, q) = Y;
            nd.TrfRMat(p, q, trf) = R;
          }
        } else {
          const f64 Y = (DELT / 2.0) * tp.TrfWorkMat(k, i);
          for (auto [p, q] : {std::pair{k, i}, std::pair{i, k}}) {
            tp.TrfWorkR(p, q) = 0.0;
            tp.TrfWorkZ(p, q) = Y;
            nd.TrfLMat(p, q, trf) = Y;
            nd.TrfRMat(p, q, trf) = 0.0;
          }
        }
      }
      // The resistances can be worked in only when the whole matrix is known, so this waits for
      // the last winding. TrfLMat then keeps the admittance without resistance, while W includes
      // it.
      if (form == Form::AdmittancePairs && i == nw) {
        if (!trfwork::series_admittance(nw)) message(24, ss);
        for (int32 q = 1; q <= nw; ++q)
          for (int32 p = 1; p <= nw; ++p) nd.TrfLMat(p, q, trf) = tp.TrfWorkMat(p, q);
      }
    }

    if (form == Form::Umec) {
      read_umec_core(trf, ss, M);
      int32 flag = 0;
      // The winding matrix of a core depends on the turns of every winding and on the core
      // records, so it is formed only after both have been read.
      TRF_WSETUP(trf, tp.TrfWorkMat, flag);
      if (flag != 0) message(24, ss);
      for (int32 i = 1; i <= nw; ++i)
        for (int32 k = 1; k <= i; ++k) {
          const f64 Y = (DELT / 2.0) * tp.TrfWorkMat(k, i);
          // Only the upper triangle is used and mirrored, which makes W exactly symmetric.
          // Resistance is zero in this form, so the history current matrix becomes the identity.
          for (auto [p, q] : {std::pair{k, i}, std::pair{i, k}}) {
            tp.TrfWorkR(p, q) = 0.0;
            tp.TrfWorkZ(p, q) = Y;
            nd.TrfLMat(p, q, trf) = Y;
            nd.TrfRMat(p, q, trf) = 0.0;
          }
        }
    }
    complete(trf, ss, form, nw);
  }
}

}  // namespace korva
