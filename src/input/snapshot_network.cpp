// Network state of a snapshot: per subsystem its counts, Norton buses, node
// vectors, elimination lists, sparsity pattern, conductances, branch arrays
// and switched branches; then the state of every transformer.
//
// The transformer arrays of the file, in file order, are:
//   per winding (A..G)  TrfWindingCur, TrfHistCur, TrfHistCurPrev,
//                       UmecCompCur, UmecCompCurPrev, UmecWindingVoltPrev,
//                       UmecWindingVoltStart
//   per transformer     UmecLimbArea, UmecLimbLength, UmecYokeArea,
//                       UmecYokeLength, UmecOuterArea, UmecOuterLength,
//                       UmecMu, UmecAirPerm
//   per winding (H, I)  UmecTurns, UmecLeakPerm
//   23-value vectors    UmecBranchFlux, UmecBranchFluxPrev
//   10-value vectors    UmecBhH, UmecBhB
//   integers            UmecSaturation, UmecCoreSpare, UmecBranchCount,
//                       UmecCoreType, TrfModel; UmecSegment (23)
//   winding matrices    TrfHistIMat, TrfHistVMat, TrfLMat, TrfRMat
// TrfWindingCurOut is rebuilt at the end of every step and the energising
// ramp (UmecRebuild, TrfRampFactor) is not held.
#include <algorithm>
#include <vector>

#include "input/map_state.hpp"
#include "input/snapshot_files.hpp"
#include "input/snapshot_io.hpp"
#include "network/network.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva::snap {

namespace tio = korva::textio;

namespace {

// A real branch column of the file, by branch number: a plain array or a
// slot column.
struct RealColumn {
  // One of the two pointers is set by whichever constructor runs, and the other stays null. The
  // constructors are implicit, so the table in branch_arrays can list the address of either kind
  // of storage without saying which it is.
  RtArray<f64>* plain = nullptr;
  SlotColumn* slots = nullptr;
  RealColumn(RtArray<f64>* a) : plain(a) {}
  RealColumn(SlotColumn* a) : slots(a) {}
  // A plain array wins when it is set; otherwise slots is dereferenced without a test, so a column
  // built from a null pointer must not be used. The result is a reference even though the call is
  // const: the writer reads through it and the reader stores through it.
  f64& operator()(int32 br, int32 ss) const { return plain != nullptr ? (*plain)(br, ss) : (*slots)(br, ss); }
};

// Pairs of record label and array, grouped by value type. The order within a group, and reals
// before ints before logicals, is the order of the branch records in the file.
struct BranchArrays {
  std::vector<std::pair<const char*, RealColumn>> reals;
  std::vector<std::pair<const char*, RtArray<int32>*>> ints;
  std::vector<std::pair<const char*, RtArray<logical>*>> logicals;
};

// Writer and reader both loop over this one table, so they stay in step with each other, but
// moving, adding or dropping an entry changes the file layout. The reader skips labels by number
// and gets no name to compare, so records in another order would land in the wrong arrays. The
// labels !IEF, !IET and !THISBR are also matched in read_network to choose a range check; renaming
// one there or here alone drops its check.
BranchArrays branch_arrays() {
  BranchGroup& b = g_branch;
  return {{{"!CBR", &b.CBR},         {"!CCBR", &b.CCBR},         {"!CCBRD", &b.CCBRD},       {"!EBR", &b.EBR},
           {"!EBRD", &b.EBRD},       {"!GEQ", &b.GEQ},           {"!GEQD", &b.GEQD},         {"!RLG", &b.RLG},
           {"!RCG", &b.RCG},         {"!RCL", &b.RCL},           {"!RSC", &b.RSC},           {"!RSL", &b.RSL},
           {"!CCL", &b.CCL},         {"!CCLD", &b.CCLD},         {"!CCC", &b.CCC},           {"!CCCD", &b.CCCD},
           {"!G2L", &b.G2L},         {"!G2C", &b.G2C},           {"!V12L", &b.V12L},         {"!V20L", &b.V20L},
           {"!BRANCH_R", &b.BRANCH_R}, {"!BRANCH_L", &b.BRANCH_L}, {"!BRANCH_C", &b.BRANCH_C}},
          {{"!IEF", &b.IEF}, {"!IET", &b.IET}, {"!THISBR", &b.THISBR}, {"!IORV", &g_solve.IORV}},
          {{"!RESISTOR", &b.RESISTOR},
           {"!INDUCTOR", &b.INDUCTOR},
           {"!CAPACITR", &b.CAPACITR},
           {"!SOURCE", &b.SOURCE},
           {"!SWITCH", &b.SWITCH},
           {"!IDEALBR", &b.IDEALBR},
           {"!OPENBR", &b.OPENBR},
           {"!DEFRDBR", &b.DEFRDBR},
           {"!FLIPIDLBR", &b.FLIPIDLBR}}};
}

// One record of winding values per array and transformer, in this order, for both directions.
std::vector<RtArray<f64>*> winding_reals_a_to_g() {
  return {&g_nodes.TrfWindingCur, &g_nodes.TrfHistCur,   &g_nodes.TrfHistCurPrev,     &g_xfmr.UmecCompCur,
          &g_xfmr.UmecCompCurPrev, &g_xfmr.UmecWindingVoltPrev, &g_xfmr.UmecWindingVoltStart};
}
// Exactly eight arrays: the callers ask for 8 values and use the position i - 1 as index into this
// list, so its length and those literals must change together.
std::vector<RtArray<f64>*> transformer_reals() {
  XfmrGroup& x = g_xfmr;
  return {&x.UmecLimbArea,    &x.UmecLimbLength, &x.UmecYokeArea, &x.UmecYokeLength,
          &x.UmecOuterArea,   &x.UmecOuterLength, &x.UmecMu,      &x.UmecAirPerm};
}
// Five arrays, tied in the same way to the literal 5 in writer and reader. The last one lives in
// the node group, not with the transformer group.
std::vector<RtArray<int32>*> transformer_ints() {
  XfmrGroup& x = g_xfmr;
  return {&x.UmecSaturation, &x.UmecCoreSpare, &x.UmecBranchCount, &x.UmecCoreType, &g_nodes.TrfModel};
}
// These four are interleaved in the file: row 1 of each matrix, then row 2 of each, and so on.
std::vector<RtArray<f64>*> winding_matrices() {
  return {&g_nodes.TrfHistIMat, &g_nodes.TrfHistVMat, &g_nodes.TrfLMat, &g_nodes.TrfRMat};
}

// An array that is not allocated counts as extent 0, so the limits and clamps built from it need
// no case of their own.
int32 ext(const auto& a, int dim = 1) { return a.allocated() ? a.extent(dim) : 0; }

}  // namespace

// --------------------------------------------------------------- writer ---

void write_network(SnapWriter& w) {
  // EBRD and GEQD are written whole: the entries the last step end left
  // behind first.
  catch_up_step_end_copies();
  const int32 nss = g_map.NumSubsystems;
  GmView gm;
  SpView sp;
  const BranchArrays br = branch_arrays();
  // From here the order of the calls is the file format: read_network makes the matching reads in
  // the same sequence. A section that is left out here must be left out there by the same test.
  for (int32 ss = 1; ss <= nss; ++ss) {
    SSV_GM(ss, gm);
    SSV_SPARS(ss, sp);
    const int32 N = g_nodes.BusCount(ss);
    tio::write_formatted(w.unit(), "(/,'!*** SUBSYSTEM: ',I3)", {ss});
    w.check();
    // These eight header values come first because the rest of the subsystem's data depends on
    // them: the counts set the record lengths, and a zero count or the KLU flag drops whole
    // sections together with their labels.
    w.count(N, " / Busses");
    w.count(g_solve.NortonBusCount(ss), " / Norton buses");
    w.count(g_solve.BranchCount(ss), " / Branches");
    w.count(g_branch.SwitchCount(ss), " / Switches");
    w.count(g_nodes.SsTrfCount(ss), " / Transformers");
    w.flag(is_true(g_nodes.IdealSubsystem(ss)), " / Ideal Subsystem?");
    w.flag(is_true(g_solve.UseKlu(ss)), " / Use KLU?");
    w.count(g_nodes.MXINV(ss), " / Start Node for Triang.");

    const int32 nb = g_solve.NortonBusCount(ss);
    if (nb > 0) {
      w.label("!*** Norton buses");
      for (int32 k = 1; k <= nb; ++k) {
        // The list gives the node number for position k, while the two values are stored by node.
        // With NortonBusList(1, ss) = 7, the entry written is 7 followed by the values of node 7.
        const int32 n = g_solve.NortonBusList(k, ss);
        w.count(n);
        w.reals(2, [&](int32 i) { return i == 1 ? g_solve.NortonIPrev(n, ss) : g_solve.NortonGPrev(n, ss); });
      }
    }

    w.label("!*** General node data");
    // The reader has its own copy of this list; the two must name the same vectors in the same
    // order.
    for (RtArray<f64>* a : {&g_nodes.NodeVoltage, &g_switch.GmDiagonal, &g_nodes.NodeHistCur, &g_nodes.NodeHistCurPrev,
                            &g_nodes.NodeLineCur, &g_solve.NodeLineCurPrev})
      w.reals(N, [&](int32 i) { return (*a)(i, ss); });

    if (!is_true(g_solve.UseKlu(ss))) {
      SparsityLists& s = g_spars;
      w.label("!*** Sparsity information");
      auto lists = [&](RtArray<int32>& first, RtArray<int32>& last, RtArray<int32>& cols) {
        // Without usable lists the shape of the section is still kept: 2 * N zeros go out and the
        // column list has length 0, which the reader takes as an empty list.
        const bool have = first.allocated() && last.allocated() && cols.allocated() && ext(first) >= N;
        // The first N numbers are the starts, the next N the ends. For N = 3, k = 4 to 6 give
        // last(1) to last(3).
        w.ints(2 * N, [&](int32 k) { return !have ? 0 : k <= N ? first(k, ss) : last(k - N, ss); });
        // The end entry of the last node is also the length of the column list in use. The clamp
        // keeps the reads below inside cols.
        int32 L = have && N > 0 ? last(N, ss) : 0;
        L = std::clamp(L, 0, ext(cols));
        w.ints(L, [&](int32 k) { return cols(k, ss); });
      };
      lists(s.LowerFirst, s.LowerLast, s.LowerCols);
      lists(s.UpperFirst, s.UpperLast, s.UpperCols);
    }

    const bool pattern = sp.allocated() && gm.allocated() && ext(sp) >= N && ext(gm) >= N;
    w.label("!*** Sparsity matrix");
    // The current row is also left in this shared work array as far as it reaches, as the reader
    // does too.
    RtArray<int32>& row = g_taps.SparsityRowWork;
    for (int32 i = 1; pattern && i <= N; ++i) {
      std::string rec;
      for (int32 j = 1; j <= N; ++j) {
        const int32 d = is_true(sp(i, j)) ? 1 : 0;
        if (row.allocated() && j <= ext(row)) row(j) = d;
        rec += static_cast<char>('0' + d);
        // A row is cut into records of at most 255 digits: N = 300 gives one of 255 and one of 45.
        if (rec.size() == 255) {
          w.raw(rec);
          rec.clear();
        }
      }
      // With N = 255 the row has just gone out and rec is empty, so no blank record follows it.
      if (!rec.empty()) w.raw(rec);
    }
    w.label("!*** Node conductances [GM]");
    // Values go out row by row, one at a time, only where the pattern is set, and carry no
    // indices. For N = 3 with rows 110, 111 and 011 that makes 7 values. The reader can place them
    // only because it has the pattern already.
    for (int32 i = 1; pattern && i <= N; ++i)
      for (int32 j = 1; j <= N; ++j)
        if (is_true(sp(i, j))) w.reals(1, [&](int32) { return gm.at(i, j); });

    const int32 B = g_solve.BranchCount(ss);
    if (B > 0) {
      w.label("!*** Branch data");
      for (const auto& [label, arr] : br.reals) {
        // The copy holds just the pointers of the column, not its data.
        const auto a = arr;
        w.label(label);
        w.reals(B, [&](int32 b) { return a(b, ss); });
      }
      for (const auto& [label, arr] : br.ints) {
        const auto a = arr;
        w.label(label);
        w.ints(B, [&](int32 b) { return (*a)(b, ss); });
      }
      for (const auto& [label, arr] : br.logicals) {
        const auto a = arr;
        w.label(label);
        w.logicals(B, [&](int32 b) { return is_true((*a)(b, ss)); });
      }
    }

    const int32 S = g_branch.SwitchCount(ss);
    if (S > 0) {
      w.label("!*** SWITCHING BRANCH DATA");
      BranchGroup& b = g_branch;
      for (int32 k = 1; k <= S; ++k) {
        const int32 n = b.SwitchList(k, ss);
        w.count(n);
        // Stored by branch number n, not by list position k. The reader unpacks v[0] to v[5] in
        // this same order.
        const f64 v[6] = {g_solve.SwFraction(n, ss), b.SwEOn(n, ss), b.SwEOff(n, ss),
                          b.SwGOn(n, ss),            b.SwGOff(n, ss), b.SwThreshold(n, ss)};
        w.reals(6, [&](int32 i) { return v[i - 1]; });
      }
    }
  }

  const int32 nt = g_map.NumTransformers;
  if (nt > 0) {
    w.label("!*** TRANSFORMER DATA");
    NodeGroup& n = g_nodes;
    XfmrGroup& x = g_xfmr;
    for (int32 t = 1; t <= nt; ++t) {
      // The clamped count bounds the array accesses, while the next record holds the count as it
      // stands. A count of -2 is written as -2, with nw = 0 for the winding values after it.
      const int32 nw = std::clamp(n.TrfWindingCount(t), 0, ext(n.TrfNodeFrom));
      w.ints(2, [&](int32 i) { return i == 1 ? n.TrfWindingCount(t) : n.TrfSubsys(t); });
      w.ints(nw, [&](int32 i) { return n.TrfNodeFrom(i, t); });
      w.ints(nw, [&](int32 i) { return n.TrfNodeTo(i, t); });
      for (RtArray<f64>* a : winding_reals_a_to_g()) w.reals(nw, [&](int32 i) { return (*a)(i, t); });
      const auto tr = transformer_reals();
      w.reals(8, [&](int32 i) { return (*tr[static_cast<std::size_t>(i - 1)])(t); });
      w.reals(nw, [&](int32 i) { return x.UmecTurns(i, t); });
      w.reals(nw, [&](int32 i) { return x.UmecLeakPerm(i, t); });
      // The 23 values go out as 8 + 8 + 7, so the third group starts at entry 17.
      for (RtArray<f64>* a : {&x.UmecBranchFlux, &x.UmecBranchFluxPrev}) {
        w.reals(8, [&](int32 i) { return (*a)(i, t); });
        w.reals(8, [&](int32 i) { return (*a)(8 + i, t); });
        w.reals(7, [&](int32 i) { return (*a)(16 + i, t); });
      }
      for (RtArray<f64>* a : {&x.UmecBhH, &x.UmecBhB}) {
        w.reals(5, [&](int32 i) { return (*a)(i, t); });
        w.reals(5, [&](int32 i) { return (*a)(5 + i, t); });
      }
      const auto ti = transformer_ints();
      w.ints(5, [&](int32 i) { return (*ti[static_cast<std::size_t>(i - 1)])(t); });
      w.ints(23, [&](int32 i) { return x.UmecSegment(i, t); });
      const auto mats = winding_matrices();
      // For two windings: row 1 of the four matrices, then row 2 of the four, which is eight calls
      // of two values. The first array index runs within a call, the second is the row r.
      for (int32 r = 1; r <= nw; ++r)
        for (RtArray<f64>* m : mats) w.reals(nw, [&](int32 i) { return (*m)(i, r, t); });
    }
  }
}

// --------------------------------------------------------------- reader ---

void read_network(SnapReader& r) {
  // The arrays read below are whole: no subsystem's copies are behind. They
  // and the records replace the branch kinds, which are to be scanned again,
  // and the line injections, which the first step looks at again.
  g_netctl.StepEndCopiesBehind.clear();
  g_netctl.KeptKinds.clear();
  g_netctl.SlotGroups.clear();
  g_netctl.LineCurZero.clear();
  // This count and the transformer count further down are not read here; they must already be
  // those of the snapshot when this function is called, or the reads lose step with the records.
  const int32 nss = g_map.NumSubsystems;
  GmView gm;
  SpView sp;
  const BranchArrays br = branch_arrays();
  const int32 nd1 = g_dims.ND[1];
  const int32 nd15 = g_dims.ND[15];
  for (int32 ss = 1; ss <= nss; ++ss) {
    SSV_GM(ss, gm);
    SSV_SPARS(ss, sp);
    r.labels();
    const int32 N = r.one<int>();
    // The node count must fit the smallest of the three sizes, since it bounds the node vectors as
    // well as both matrix views. With ND[1] = 100 and extents 80 and 100 the limit is 80. Like the
    // other checked counts, it is tested before it is stored or used as a loop bound.
    r.count_fits("BusCount", N, std::min(nd1, std::min(ext(sp), ext(gm))));
    g_nodes.BusCount(ss) = N;
    const int32 nb = r.one<int>();
    r.count_fits("NortonBusCount", nb, ext(g_solve.NortonBusList));
    g_solve.NortonBusCount(ss) = nb;
    const int32 B = r.one<int>();
    r.count_fits("BranchCount", B, nd15);
    g_solve.BranchCount(ss) = B;
    const int32 S = r.one<int>();
    r.count_fits("SwitchCount", S, ext(g_branch.SwitchList));
    g_branch.SwitchCount(ss) = S;
    g_nodes.SsTrfCount(ss) = r.one<int>();
    g_nodes.IdealSubsystem(ss) = to_logical(r.one<bool>());
    // Must be stored before the sparsity section: the test there uses this new value to decide
    // whether the lists are in the file.
    g_solve.UseKlu(ss) = to_logical(r.one<bool>());
    g_nodes.MXINV(ss) = r.one<int>();

    if (nb > 0) {
      r.labels();
      for (int32 k = 1; k <= nb; ++k) {
        int32 b = 0;
        f64 iv = 0.0, gv = 0.0;
        // The node number and its two values are read together as reals. For i = 1 the last
        // assignment also puts the node number in gv, which the third value then replaces.
        r.values<f64>(3, [&](int32 i, f64 v) {
          if (i == 1) {
            // The node number must be whole: 3.5 is cut to 3, differs from what was read and is
            // reported as a read error.
            if (v != static_cast<f64>(static_cast<int32>(v))) r.read_error();
            b = static_cast<int32>(v);
          }
          (i == 2 ? iv : gv) = v;
        });
        // Checked first, because b is the index of the stores that follow.
        r.index_fits("Norton bus node", b, N);
        g_solve.NortonIPrev(b, ss) = iv;
        g_solve.NortonGPrev(b, ss) = gv;
        g_solve.NortonBusList(k, ss) = b;
      }
    }

    r.labels();
    for (RtArray<f64>* a : {&g_nodes.NodeVoltage, &g_switch.GmDiagonal, &g_nodes.NodeHistCur, &g_nodes.NodeHistCurPrev,
                            &g_nodes.NodeLineCur, &g_solve.NodeLineCurPrev})
      r.values<f64>(N, [&](int32 i, f64 v) { (*a)(i, ss) = v; });

    if (!is_true(g_solve.UseKlu(ss))) {
      SparsityLists& s = g_spars;
      r.labels();
      auto lists = [&](RtArray<int32>& first, RtArray<int32>& last, RtArray<int32>& cols) {
        // When the arrays are missing the numbers are still read, and dropped, so that the next
        // read starts at the right place.
        const bool have = first.allocated() && last.allocated() && cols.allocated();
        if (have) r.count_fits("BusCount", N, std::min(ext(first), ext(last)));
        int32 L = 0;
        r.values<int>(2 * N, [&](int32 k, int v) {
          // The last of the 2 * N numbers is the end entry of node N, hence the length of the
          // column list; for N = 3 it is number 6. It is taken before the test of have, since the
          // list must be read past in either case. With N = 0 the length stays 0.
          if (k == 2 * N) L = v;
          if (!have) return;
          if (k <= N)
            first(k, ss) = v;
          else
            last(k - N, ss) = v;
        });
        if (L < 1) L = 0;
        if (have) r.count_fits("sparsity list length", L, ext(cols));
        r.values<int>(L, [&](int32 k, int v) {
          if (have) cols(k, ss) = v;
        });
      };
      lists(s.LowerFirst, s.LowerLast, s.LowerCols);
      lists(s.UpperFirst, s.UpperLast, s.UpperCols);
    }

    r.labels();
    RtArray<int32>& row = g_taps.SparsityRowWork;
    for (int32 i = 1; i <= N; ++i)
      r.digits(N, [&](int32 j, bool one) {
        if (row.allocated() && j <= ext(row)) row(j) = one ? 1 : 0;
        // Zeros are stored as well as ones, so nothing of an earlier pattern remains within the N
        // by N block.
        sp.set(i, j, one ? kByteTrue : kByteFalse);
      });
    r.labels();
    // Needs the complete pattern from the loop above: it alone tells which position the next value
    // belongs to. Positions outside the pattern are not assigned here.
    for (int32 i = 1; i <= N; ++i)
      for (int32 j = 1; j <= N; ++j)
        if (is_true(sp(i, j))) gm(i, j) = r.one<f64>();

    if (B > 0) {
      int labels = 2;  // "!*** Branch data" and the first array's label
      for (const auto& [label, arr] : br.reals) {
        r.labels(labels);
        labels = 1;
        const auto a = arr;
        r.values<f64>(B, [&](int32 b, f64 v) { a(b, ss) = v; });
      }
      for (const auto& [label, arr] : br.ints) {
        r.labels();
        const auto a = arr;
        // The branch's nodes index the subsystem's nodes (0 is ground), its
        // component record the integer state.
        const std::string_view l(label);
        // A limit of -1 means no range check, which is the case for !IORV.
        const long long top = l == "!IEF" || l == "!IET" ? N : l == "!THISBR" ? ext(g_stor.STORI) : -1;
        r.values<int>(B, [&](int32 b, int v) {
          // Zero passes unchecked for the limited arrays too. Skipping the first character of the
          // label drops its exclamation mark, so the name passed on reads like "branch 7's IEF".
          if (top >= 0 && v != 0) r.index_fits("branch " + std::to_string(b) + "'s " + std::string(label + 1), v, top);
          (*a)(b, ss) = v;
        });
      }
      for (const auto& [label, arr] : br.logicals) {
        r.labels();
        const auto a = arr;
        r.values<bool>(B, [&](int32 b, bool v) { (*a)(b, ss) = to_logical(v); });
      }
    }

    if (S > 0) {
      r.labels();
      BranchGroup& b = g_branch;
      for (int32 k = 1; k <= S; ++k) {
        const int32 n = r.one<int>();
        // Tested against this subsystem's branch count before n indexes the switch arrays below.
        r.index_fits("switched branch", n, B);
        b.SwitchList(k, ss) = n;
        f64 v[6] = {};
        r.values<f64>(6, [&](int32 i, f64 x) { v[i - 1] = x; });
        g_solve.SwFraction(n, ss) = v[0];
        b.SwEOn(n, ss) = v[1];
        b.SwEOff(n, ss) = v[2];
        b.SwGOn(n, ss) = v[3];
        b.SwGOff(n, ss) = v[4];
        b.SwThreshold(n, ss) = v[5];
        // Being in the switch list marks the branch as switched, whatever its !SWITCH record held.
        // This comes after the logical records, which would otherwise overwrite it.
        b.SWITCH(n, ss) = kTrue;
      }
    }
  }

  const int32 nt = g_map.NumTransformers;
  if (nt > 0) {
    NodeGroup& n = g_nodes;
    XfmrGroup& x = g_xfmr;
    // Comes before the loop, where t indexes the transformer arrays up to nt.
    r.count_fits("TRAFOS", nt, ext(n.TrfWindingCount));
    r.labels();
    for (int32 t = 1; t <= nt; ++t) {
      int32 W = 0, sub = 0;
      r.two<int>(W, sub);
      // A negative count is checked as 0 and stored unchanged, and only then is W set to 0 for the
      // reads. This mirrors the writer, which puts out no winding values for such a transformer.
      r.count_fits("windings", W < 0 ? 0 : W, ext(n.TrfNodeFrom));
      n.TrfWindingCount(t) = W;
      n.TrfSubsys(t) = sub;
      if (W < 0) W = 0;
      r.values<int>(W, [&](int32 i, int v) { n.TrfNodeFrom(i, t) = v; });
      r.values<int>(W, [&](int32 i, int v) { n.TrfNodeTo(i, t) = v; });
      for (RtArray<f64>* a : winding_reals_a_to_g()) r.values<f64>(W, [&](int32 i, f64 v) { (*a)(i, t) = v; });
      const auto tr = transformer_reals();
      r.values<f64>(8, [&](int32 i, f64 v) { (*tr[static_cast<std::size_t>(i - 1)])(t) = v; });
      r.values<f64>(W, [&](int32 i, f64 v) { x.UmecTurns(i, t) = v; });
      r.values<f64>(W, [&](int32 i, f64 v) { x.UmecLeakPerm(i, t) = v; });
      // The same 8 + 8 + 7 split as in the writer, with offsets 0, 8 and 16.
      for (RtArray<f64>* a : {&x.UmecBranchFlux, &x.UmecBranchFluxPrev}) {
        r.values<f64>(8, [&](int32 i, f64 v) { (*a)(i, t) = v; });
        r.values<f64>(8, [&](int32 i, f64 v) { (*a)(8 + i, t) = v; });
        r.values<f64>(7, [&](int32 i, f64 v) { (*a)(16 + i, t) = v; });
      }
      for (RtArray<f64>* a : {&x.UmecBhH, &x.UmecBhB}) {
        r.values<f64>(5, [&](int32 i, f64 v) { (*a)(i, t) = v; });
        r.values<f64>(5, [&](int32 i, f64 v) { (*a)(5 + i, t) = v; });
      }
      const auto ti = transformer_ints();
      r.values<int>(5, [&](int32 i, int v) { (*ti[static_cast<std::size_t>(i - 1)])(t) = v; });
      r.values<int>(23, [&](int32 i, int v) { x.UmecSegment(i, t) = v; });
      const auto mats = winding_matrices();
      // The row loop must stay outside the matrix loop to match the interleaved order in the file.
      for (int32 rr = 1; rr <= W; ++rr)
        for (RtArray<f64>* m : mats) r.values<f64>(W, [&](int32 i, f64 v) { (*m)(i, rr, t) = v; });
    }
  }
}

}  // namespace korva::snap
