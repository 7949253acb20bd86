// Line, cable, XPL-link, co-simulation and harmonic sections of a snapshot.
//
// The arrays of the file, group by group, in file order:
//  Bergeron and frequency-dependent lines
//   per line       ModalInputText; ModalSendSS, ModalRecvSS, ModalCondCount,
//                  ModalFreqDep; LineInfLength; BergFilterCoef, BergEndFilterCoef
//   per mode       CondSendNode, CondRecvNode, ModeDelaySteps, ModeBufPos,
//                  ModePropPoleCount, ModeSurgePoleCount, TiPoleCount (the
//                  pole counts of the transformation terms, held over the
//                  same entries); TlSendV, TlRecvV, BergEndState1,
//                  BergEndState2, BergFiltState1, BergFiltState2,
//                  ModePropConst, ModeCondEq, ModeDelayFrac;
//                  BergLossFactors1, BergLossFactors2 (two columns each)
//   buffers        TlSendWaveBuf, TlRecvWaveBuf, TlSendVBuf, TlRecvVBuf
//   terms          TiConst; TlTransConv1..7
//   poles          PropAlpha, PropMu, PropLambda, TlPropConv4, TlPropConv5;
//                  SurgeCoef, SurgeExpRatio, TlSurgeConv3, TlSurgeConv4
//  Phase-domain lines
//   per line       PhInputText; PhSendSS, PhRecvSS, PhCondCount, PhHistPos,
//                  PhGroupCount, PhMaxDelaySteps; PhInfLength
//   per conductor  PhCondSendNode, PhCondRecvNode
//   per group      PhGroupPos, PhDelaySteps, PhGroupPoleCount, PhDelayFrac;
//                  PhPropExp, PhPropCoefA, PhPropCoefB; PhNgMat1, PhNgMat2
//   per mode       PhYcPoleCount, PhModephReal1..4, PhYcCondEq;
//                  PhYcExp, PhModephConv2, PhModephConv3
//   sparse stored  PhPropResidue, PhYcHistCoef, PhXhk1, PhXhk2, PhPropConst,
//                  PhTravBuf1, PhTravBuf2
//  MFDTD lines     MfdtdInputText, MfdtdSendSS, MfdtdRecvSS, MfdtdCondCount,
//                  MfdtdCondSendNode, MfdtdCondRecvNode, MfdtdInfLength,
//                  MfdtdSegCount, MfdtdPoleCount, MfdtdSegLength and the
//                  model arrays under their labels
//  All lines       LineTable, LineTermG, LineName, XplClientSS, XplClientNode;
//                  XplSendSignals, XplRecvSignals
#include <algorithm>
#include <string>
#include <vector>

#include "input/snapshot_files.hpp"
#include "input/snapshot_io.hpp"
#include "network/net_arrays.hpp"
#include "network/net_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva::snap {

namespace tio = korva::textio;

namespace {

int32 ext(const auto& a, int dim = 1) { return a.allocated() ? a.extent(dim) : 0; }
int32 ND(int n) { return g_dims.ND[static_cast<std::size_t>(n)]; }
int32 NDUSED(int n) { return g_dims.NDUSED[static_cast<std::size_t>(n)]; }

void numbered_label(SnapWriter& w, const char* text, int32 k) {
  tio::FreeLine().text(text).integer(k).write(w.unit());
  w.check();
}

std::vector<RtArray<int32>*> mode_ints() {
  LineGroup& l = g_lines;
  return {&l.CondSendNode, &l.CondRecvNode, &l.ModeDelaySteps, &l.ModeBufPos, &l.ModePropPoleCount,
          &l.ModeSurgePoleCount};
}
std::vector<RtArray<f64>*> mode_reals() {
  LineGroup& l = g_lines;
  return {&l.TlSendV,        &l.TlRecvV,        &l.BergEndState1, &l.BergEndState2, &l.BergFiltState1,
          &l.BergFiltState2, &l.ModePropConst, &l.ModeCondEq,    &l.ModeDelayFrac};
}
std::vector<RtArray<f64>*> wave_buffers() {
  LineGroup& l = g_lines;
  return {&l.TlSendWaveBuf, &l.TlRecvWaveBuf, &l.TlSendVBuf, &l.TlRecvVBuf};
}
std::vector<RtArray<f64>*> trans_conv() {
  LineGroup& l = g_lines;
  return {&l.TlTransConv1, &l.TlTransConv2, &l.TlTransConv3, &l.TlTransConv4,
          &l.TlTransConv5, &l.TlTransConv6, &l.TlTransConv7};
}
std::vector<RtArray<c64>*> prop_poles() {
  LineGroup& l = g_lines;
  return {&l.PropAlpha, &l.PropMu, &l.PropLambda, &l.TlPropConv4, &l.TlPropConv5};
}
std::vector<RtArray<c64>*> surge_poles() {
  LineGroup& l = g_lines;
  return {&l.SurgeCoef, &l.SurgeExpRatio, &l.TlSurgeConv3, &l.TlSurgeConv4};
}
std::vector<RtArray<int32>*> ph_line_ints() {
  LineGroup& l = g_lines;
  return {&l.PhSendSS, &l.PhRecvSS, &l.PhCondCount, &l.PhHistPos, &l.PhGroupCount, &l.PhMaxDelaySteps};
}
struct MfMatrix {
  const char* label;
  RtArray<f64>* a;
};
std::vector<MfMatrix> mf_matrices() {
  LineGroup& l = g_lines;
  return {{"!Zeta1:", &l.Zeta1}, {"!Xhi1:", &l.Xhi1}, {"!Zp^-1:", &l.ZpInv}, {"!Zm:", &l.Zm},
          {"!Yp:", &l.Yp},       {"!Yp^-1:", &l.YpInv}, {"!Ym:", &l.Ym},     {"!Yh:", &l.Yh}};
}
std::vector<MfMatrix> mf_histories() {
  LineGroup& l = g_lines;
  return {{"!History Voltage Array:", &l.MfHistV},
          {"!History Current 1 Array:", &l.MfHistI1},
          {"!History Current 2 Array:", &l.MfHistI2},
          {"!History Current 3 Array:", &l.MfHistI3},
          {"!Current Array:", &l.MfCurrent}};
}

// TiPoleCount is held over the mode entries; entries past its end read as 0.
int32 ti_pole(int32 k) { return k <= ext(g_lines.TiPoleCount) ? g_lines.TiPoleCount(k) : 0; }

// Sums of the sparse stored phase-domain arrays over lines 1..P.
struct PhSums {
  long long H = 0, Y = 0, X = 0, R = 0, W = 0;
};

}  // namespace

// --------------------------------------------------------------- writer ---

void write_lines(SnapWriter& w) {
  LineGroup& l = g_lines;
  LineCableCounters& c = g_linecount;

  // Bergeron and frequency-dependent lines.
  const int32 L = std::min(c.ModalLineCount, ext(l.ModalInputText));
  if (L > 0) {
    const int32 buf = std::clamp(c.TravWaveFill, 0, ext(l.TlSendWaveBuf));
    const int32 ti = std::clamp(c.TiFill, 0, ext(l.TiConst));
    const int32 tp = std::clamp(c.TiPoleFill, 0, ext(l.TlTransConv1));
    const int32 sp = std::clamp(c.SurgePoleFill, 0, ext(l.SurgeCoef));
    const int32 ap = std::clamp(c.PropPoleFill, 0, ext(l.PropAlpha));
    const int32 M = std::clamp(c.ModeFill, 0, ext(l.CondSendNode));
    w.label("!*** TRANSMISSION LINE DATA");
    w.label("!*** Dimensions:");
    const int32 counts[6] = {buf, ti, tp, sp, ap, M};
    w.ints(6, [&](int32 k) { return counts[k - 1]; });
    w.label("!*** Basic info:");
    for (int32 k = 1; k <= L; ++k) w.name(l.ModalInputText(k).view());
    for (RtArray<int32>* a : {&l.ModalSendSS, &l.ModalRecvSS, &l.ModalCondCount, &l.ModalFreqDep})
      w.ints(L, [&](int32 k) { return (*a)(k); });
    w.free_logicals(L, [&](int32 k) { return is_true(l.LineInfLength(k)); });
    if (M > 0) {
      w.label("!*** Modes:");
      for (RtArray<int32>* a : mode_ints()) w.ints(M, [&](int32 k) { return (*a)(k); });
      w.ints(M, ti_pole);
      for (RtArray<f64>* a : mode_reals()) w.reals(M, [&](int32 k) { return (*a)(k); });
      for (RtArray<f64>* a : {&l.BergLossFactors1, &l.BergLossFactors2})
        for (int32 col = 1; col <= 2; ++col) w.reals(M, [&](int32 k) { return (*a)(k, col); });
    }
    if (buf > 0) {
      w.label("!*** Travelling wave buffers:");
      for (RtArray<f64>* a : wave_buffers()) w.reals(buf, [&](int32 k) { return (*a)(k); });
    }
    if (ti > 0) {
      w.label("!*** Constant transformation terms (TI):");
      w.reals(ti, [&](int32 k) { return l.TiConst(k); });
    }
    if (tp > 0) {
      w.label("!*** Recur. conv. data for transforms:");
      for (RtArray<f64>* a : trans_conv()) w.reals(tp, [&](int32 k) { return (*a)(k); });
    }
    if (ap > 0) {
      w.label("!*** Recur. conv. data for prop. func.:");
      for (RtArray<c64>* a : prop_poles()) w.complexes(ap, [&](int32 k) { return (*a)(k); });
    }
    if (sp > 0) {
      w.label("!*** Fre-dep data for surge impedance:");
      for (RtArray<c64>* a : surge_poles()) w.complexes(sp, [&](int32 k) { return (*a)(k); });
    }
    w.label("!*** Additional bergeron data:");
    w.reals(L, [&](int32 k) { return l.BergFilterCoef(k); });
    w.reals(L, [&](int32 k) { return l.BergEndFilterCoef(1, k); });
    w.reals(L, [&](int32 k) { return l.BergEndFilterCoef(2, k); });
  }

  // Phase-domain lines.
  const int32 P = std::clamp(c.PhLineCount, 0, ext(l.PhInputText));
  w.ints(1, [&](int32) { return P; });
  if (P > 0) {
    const int32 space = std::clamp(c.PhCondFill, 0, ext(l.PhCondSendNode));
    w.label("!*** PHASE DOMAIN TRANSMISSION LINE DATA");
    w.label("!*** Basic Information:");
    for (int32 k = 1; k <= P; ++k) w.name(l.PhInputText(k).view());
    w.ints(1, [&](int32) { return space; });
    for (RtArray<int32>* a : ph_line_ints()) w.ints(P, [&](int32 k) { return (*a)(k); });
    w.free_logicals(P, [&](int32 k) { return is_true(l.PhInfLength(k)); });
    if (space > 0) {
      w.ints(space, [&](int32 k) { return l.PhCondSendNode(k); });
      w.ints(space, [&](int32 k) { return l.PhCondRecvNode(k); });
    }
    PhSums s;
    const int32 maxc = ext(l.PhGroupPos);
    const int32 maxp = ext(l.PhPropExp);
    for (int32 k = 1; k <= P; ++k) {
      const int32 NG = std::clamp(l.PhGroupCount(k), 0, maxc);
      const int32 NM = std::clamp(l.PhCondCount(k), 0, maxc);
      numbered_label(w, "!*** Data for Line: ", k);
      if (NG > 0) {
        w.label("!*** NG Parameters");
        w.ints(NG, [&](int32 g) { return l.PhGroupPos(g, k); });
        w.ints(NG, [&](int32 g) { return l.PhDelaySteps(k, g); });
        w.ints(NG, [&](int32 g) { return l.PhGroupPoleCount(g, k); });
        w.reals(NG, [&](int32 g) { return l.PhDelayFrac(k, g); });
      }
      if (NM > 0) {
        w.label("!*** MODEPH Parameters");
        w.ints(NM, [&](int32 m) { return l.PhYcPoleCount(m, k); });
        for (RtArray<f64>* a : {&l.PhModephReal1, &l.PhModephReal2, &l.PhModephReal3, &l.PhModephReal4})
          w.reals(NM, [&](int32 m) { return (*a)(m, k); });
        w.reals(NM * NM, [&](int32 i) { return l.PhYcCondEq((i - 1) % NM + 1, (i - 1) / NM + 1, k); });
      }
      for (int32 g = 1; g <= NG; ++g) {
        const int32 Pg = std::clamp(l.PhGroupPoleCount(g, k), 0, maxp);
        if (Pg > 0)
          for (RtArray<c64>* a : {&l.PhPropExp, &l.PhPropCoefA, &l.PhPropCoefB})
            w.complexes(Pg, [&](int32 p) { return (*a)(p, g, k); });
        if (NM > 0)
          for (RtArray<f64>* a : {&l.PhNgMat1, &l.PhNgMat2}) w.reals(NM, [&](int32 m) { return (*a)(m, g, k); });
        s.H += static_cast<long long>(Pg) * NM * NM;
        s.X += static_cast<long long>(Pg) * NM;
        s.R += static_cast<long long>(NM) * NM;
      }
      for (int32 m = 1; m <= NM; ++m) {
        const int32 Qm = std::clamp(l.PhYcPoleCount(m, k), 0, maxp);
        if (Qm > 0)
          for (RtArray<c64>* a : {&l.PhYcExp, &l.PhModephConv2, &l.PhModephConv3})
            w.complexes(Qm, [&](int32 p) { return (*a)(p, m, k); });
        s.Y += static_cast<long long>(Qm) * NM;
      }
      s.W += static_cast<long long>(NM) * (l.PhMaxDelaySteps(k) + 1);
    }
    w.label("!*** Sparse Stored Parameters");
    const int32 H = static_cast<int32>(std::clamp<long long>(s.H, 0, ext(l.PhPropResidue)));
    const int32 Y = static_cast<int32>(std::clamp<long long>(s.Y, 0, ext(l.PhYcHistCoef)));
    const int32 X = static_cast<int32>(std::clamp<long long>(s.X, 0, ext(l.PhXhk1)));
    const int32 R = static_cast<int32>(std::clamp<long long>(s.R, 0, ext(l.PhPropConst)));
    const int32 W = static_cast<int32>(std::clamp<long long>(s.W, 0, ext(l.PhTravBuf1)));
    const int32 sums[5] = {H, Y, X, R, W};
    w.ints(5, [&](int32 k) { return sums[k - 1]; });
    if (H > 0) w.complexes(H, [&](int32 k) { return l.PhPropResidue(k); });
    if (Y > 0) w.complexes(Y, [&](int32 k) { return l.PhYcHistCoef(k); });
    if (X > 0) {
      w.complexes(X, [&](int32 k) { return l.PhXhk1(k); });
      w.complexes(X, [&](int32 k) { return l.PhXhk2(k); });
    }
    if (R > 0) w.reals(R, [&](int32 k) { return l.PhPropConst(k); });
    if (W > 0) {
      w.reals(W, [&](int32 k) { return l.PhTravBuf1(k); });
      w.reals(W, [&](int32 k) { return l.PhTravBuf2(k); });
    }
  }

  // MFDTD lines.
  const int32 F = std::clamp(c.MfdtdLineCount, 0, ext(l.MfdtdInputText));
  w.ints(1, [&](int32) { return F; });
  if (F > 0) {
    const int32 A = ND(55), Z = ND(56), V = ND(57);
    w.label("!*** MFDTD TRANSMISSION LINE DATA");
    w.label("!*** Basic Data:");
    for (int32 k = 1; k <= F; ++k) w.name(l.MfdtdInputText(k).view());
    w.ints(1, [&](int32) { return c.MfdtdCondFill; });
    for (RtArray<int32>* a : {&l.MfdtdSendSS, &l.MfdtdRecvSS, &l.MfdtdCondCount})
      w.ints(F, [&](int32 k) { return (*a)(k); });
    w.label("!Node Numbers (All MFDTD Lines):");
    for (int32 j = 1; j <= ND(54); ++j)
      w.ints(2, [&](int32 i) { return i == 1 ? l.MfdtdCondSendNode(j) : l.MfdtdCondRecvNode(j); });
    w.free_logicals(F, [&](int32 k) { return is_true(l.MfdtdInfLength(k)); });
    for (int32 k = 1; k <= F; ++k) {
      numbered_label(w, "!*** Static Data for Line:", k);
      w.ints(1, [&](int32) { return l.MfdtdSegCount(k); });
      w.ints(1, [&](int32) { return l.MfdtdPoleCount(k); });
      w.ereals(1, [&](int32) { return l.MfdtdSegLength(k); });
      for (const MfMatrix& m : mf_matrices()) {
        w.label(m.label);
        for (int32 r = 1; r <= A; ++r) w.ereals(A, [&](int32 j) { return (*m.a)(r, j, k); });
      }
      w.label("!Zeta2:");
      w.ereals(Z, [&](int32 p) { return l.Zeta2(p, k); });
      w.label("!Xhi2:");
      w.ereals(Z, [&](int32 p) { return l.Xhi2(p, k); });
      w.label("!Alpha:");
      for (int32 p = 1; p <= Z; ++p) w.ecomplex_value(l.Alpha(p, k));
      w.label("!Ai:");
      for (int32 a = 1; a <= A; ++a)
        for (int32 b = 1; b <= A; ++b)
          for (int32 p = 1; p <= Z; ++p) w.ecomplex_value(l.Ai(a, b, p, k));
      numbered_label(w, "!*** Dynamic Data for Line:", k);
      w.label("!ISH:");
      w.ereals(A, [&](int32 q) { return l.ISH(q, k); });
      w.label("!ILH:");
      w.ereals(A, [&](int32 q) { return l.ILH(q, k); });
      for (const MfMatrix& m : mf_histories()) {
        w.label(m.label);
        for (int32 s = 1; s <= V; ++s) w.ereals(A, [&](int32 q) { return (*m.a)(q, s, k); });
      }
      w.label("!History Psi:");
      for (int32 s = 1; s <= V; ++s)
        for (int32 p = 1; p <= Z; ++p)
          for (int32 q = 1; q <= A; ++q) w.ecomplex_value(l.MfHistPsi(q, s, p, k));
    }
  }

  // Lines of all models, XPL links.
  if (NDUSED(58) > 0) {
    const int32 NL = std::min(ND(58), ext(l.LineTable));
    const int32 n5 = ND(5);
    for (int32 j = 1; j <= NL; ++j) w.ints(13, [&](int32 col) { return l.LineTable(j, col); });
    if (n5 > 0)
      for (int32 j = 1; j <= NL; ++j)
        for (int32 r = 1; r <= n5; ++r) w.reals(n5, [&](int32 i) { return l.LineTermG(i, r, j); });
    const int32 ns = c.XplServerCount, nc = std::clamp(c.XplClientCount, 0, ext(l.XplClientSS));
    w.ints(2, [&](int32 i) { return i == 1 ? ns : nc; });
    for (int32 j = 1; j <= NL; ++j) w.name(l.LineName(j).view());
    int32 j = 0;
    for (int32 cl = 1; cl <= nc; ++cl) {
      do ++j;
      while (j <= NL && l.LineTable(j, 4) != 2);
      if (j > NL) break;  // fewer client rows than clients: nothing more to write
      const int32 n = std::clamp(l.LineTable(j, 5), 0, ext(l.XplClientNode));
      w.ints(n + 2, [&](int32 i) { return i == 1 ? l.XplClientSS(cl) : i == 2 ? n : l.XplClientNode(i - 2, cl); });
    }
  }
  // Co-simulation channel values.
  if (NDUSED(14) > 0) {
    const int32 n = std::min(NDUSED(14), ext(g_case.XplSendSignals));
    w.reals(n, [&](int32 k) { return g_case.XplSendSignals(k); });
  }
  if (NDUSED(20) > 0) {
    const int32 n = std::min(NDUSED(20), ext(g_case.XplRecvSignals));
    w.reals(n, [&](int32 k) { return g_case.XplRecvSignals(k); });
  }
}

void write_harmonics(SnapWriter& w) {
  const int32 n = std::clamp(g_netctl.HarmCount, 0, kHarmRows);
  w.ints(1, [&](int32) { return n; });
  if (n <= 0) return;
  w.label("!*** HARMONIC SOLUTION DATA");
  auto row = [](int32 k) -> const HarmonicRow& { return HarmonicTables[static_cast<std::size_t>(k - 1)]; };
  w.ints(n, [&](int32 k) { return row(k).HarmKind; });
  for (std::size_t c = 0; c < 6; ++c) w.ints(n, [&](int32 k) { return row(k).HarmIndex[c]; });
  w.ints(n, [&](int32 k) { return row(k).HarmSubsystem; });
  for (std::size_t c = 0; c < 5; ++c) w.reals(n, [&](int32 k) { return row(k).HarmValue[c]; });
}

// --------------------------------------------------------------- reader ---

void read_lines(SnapReader& r) {
  LineGroup& l = g_lines;
  LineCableCounters& c = g_linecount;
  auto fits = [&](const char* what, long long n, long long limit) { r.count_fits(what, n, limit); };
  auto ints = [&](RtArray<int32>& a, int32 n) { r.values<int>(n, [&](int32 k, int v) { a(k) = v; }); };
  auto reals = [&](RtArray<f64>& a, int32 n) { r.values<f64>(n, [&](int32 k, f64 v) { a(k) = v; }); };
  auto complexes = [&](RtArray<c64>& a, int32 n) {
    for (int32 k = 1; k <= n; ++k) a(k) = r.one<c64>();
  };

  // Bergeron and frequency-dependent lines.
  const int32 L = c.ModalLineCount;
  if (L > 0) {
    fits("TLINES", L, std::min(ext(l.ModalInputText), ext(l.BergEndFilterCoef, 2)));
    r.labels(2);
    int32 counts[6] = {};
    r.values<int>(6, [&](int32 k, int v) { counts[k - 1] = v; });
    const auto [buf, ti, tp, sp, ap, M] = counts;
    fits("travelling-wave buffer entries", buf, ext(l.TlSendWaveBuf));
    fits("transformation terms", ti, ext(l.TiConst));
    fits("transformation poles", tp, ext(l.TlTransConv1));
    fits("surge-impedance poles", sp, ext(l.SurgeCoef));
    fits("attenuation poles", ap, ext(l.PropAlpha));
    fits("tline modes", M, ext(l.CondSendNode));
    c.TravWaveFill = buf;
    c.TiFill = ti;
    c.TiPoleFill = tp;
    c.SurgePoleFill = sp;
    c.PropPoleFill = ap;
    c.ModeFill = M;
    r.labels();
    for (int32 k = 1; k <= L; ++k) l.ModalInputText(k).set(r.name200());
    for (RtArray<int32>* a : {&l.ModalSendSS, &l.ModalRecvSS, &l.ModalCondCount, &l.ModalFreqDep}) ints(*a, L);
    r.values<bool>(L, [&](int32 k, bool v) { l.LineInfLength(k) = to_logical(v); });
    if (M > 0) {
      r.labels();
      for (RtArray<int32>* a : mode_ints()) ints(*a, M);
      r.values<int>(M, [&](int32 k, int v) {
        if (k <= ext(l.TiPoleCount)) l.TiPoleCount(k) = v;
      });
      for (RtArray<f64>* a : mode_reals()) reals(*a, M);
      for (RtArray<f64>* a : {&l.BergLossFactors1, &l.BergLossFactors2})
        for (int32 col = 1; col <= 2; ++col) r.values<f64>(M, [&](int32 k, f64 v) { (*a)(k, col) = v; });
    }
    if (buf > 0) {
      r.labels();
      for (RtArray<f64>* a : wave_buffers()) reals(*a, buf);
    }
    if (ti > 0) {
      r.labels();
      reals(l.TiConst, ti);
    }
    if (tp > 0) {
      r.labels();
      for (RtArray<f64>* a : trans_conv()) reals(*a, tp);
    }
    if (ap > 0) {
      r.labels();
      for (RtArray<c64>* a : prop_poles()) complexes(*a, ap);
    }
    if (sp > 0) {
      r.labels();
      for (RtArray<c64>* a : surge_poles()) complexes(*a, sp);
    }
    r.labels();
    reals(l.BergFilterCoef, L);
    r.values<f64>(L, [&](int32 k, f64 v) { l.BergEndFilterCoef(1, k) = v; });
    r.values<f64>(L, [&](int32 k, f64 v) { l.BergEndFilterCoef(2, k) = v; });
  }

  // Phase-domain lines.
  const int32 P = r.one<int>();
  fits("phase-domain lines", P, ext(l.PhInputText));
  c.PhLineCount = P;
  if (P > 0) {
    r.labels(2);
    for (int32 k = 1; k <= P; ++k) l.PhInputText(k).set(r.name200());
    const int32 space = r.one<int>();
    fits("phase-domain conductors", space, ext(l.PhCondSendNode));
    c.PhCondFill = space;
    for (RtArray<int32>* a : ph_line_ints()) ints(*a, P);
    r.values<bool>(P, [&](int32 k, bool v) { l.PhInfLength(k) = to_logical(v); });
    if (space > 0) {
      ints(l.PhCondSendNode, space);
      ints(l.PhCondRecvNode, space);
    }
    const int32 maxc = std::min(ext(l.PhGroupPos), ext(l.PhYcPoleCount));
    const int32 maxp = std::min(ext(l.PhPropExp), ext(l.PhYcExp));
    for (int32 k = 1; k <= P; ++k) {
      const int32 NG = l.PhGroupCount(k);
      const int32 NM = l.PhCondCount(k);
      r.labels();
      if (NG > 0) {
        fits("delay groups", NG, maxc);
        r.labels();
        r.values<int>(NG, [&](int32 g, int v) { l.PhGroupPos(g, k) = v; });
        r.values<int>(NG, [&](int32 g, int v) { l.PhDelaySteps(k, g) = v; });
        r.values<int>(NG, [&](int32 g, int v) { l.PhGroupPoleCount(g, k) = v; });
        r.values<f64>(NG, [&](int32 g, f64 v) { l.PhDelayFrac(k, g) = v; });
      }
      if (NM > 0) {
        fits("phase-domain modes", NM, maxc);
        r.labels();
        r.values<int>(NM, [&](int32 m, int v) { l.PhYcPoleCount(m, k) = v; });
        for (RtArray<f64>* a : {&l.PhModephReal1, &l.PhModephReal2, &l.PhModephReal3, &l.PhModephReal4})
          r.values<f64>(NM, [&](int32 m, f64 v) { (*a)(m, k) = v; });
        r.values<f64>(NM * NM, [&](int32 i, f64 v) { l.PhYcCondEq((i - 1) % NM + 1, (i - 1) / NM + 1, k) = v; });
      }
      for (int32 g = 1; g <= NG; ++g) {
        const int32 Pg = l.PhGroupPoleCount(g, k);
        if (Pg > 0) {
          fits("group poles", Pg, maxp);
          for (RtArray<c64>* a : {&l.PhPropExp, &l.PhPropCoefA, &l.PhPropCoefB})
            for (int32 p = 1; p <= Pg; ++p) (*a)(p, g, k) = r.one<c64>();
        }
        if (NM > 0)
          for (RtArray<f64>* a : {&l.PhNgMat1, &l.PhNgMat2})
            r.values<f64>(NM, [&](int32 m, f64 v) { (*a)(m, g, k) = v; });
      }
      for (int32 m = 1; m <= NM; ++m) {
        const int32 Qm = l.PhYcPoleCount(m, k);
        if (Qm <= 0) continue;
        fits("mode poles", Qm, maxp);
        for (RtArray<c64>* a : {&l.PhYcExp, &l.PhModephConv2, &l.PhModephConv3})
          for (int32 p = 1; p <= Qm; ++p) (*a)(p, m, k) = r.one<c64>();
      }
    }
    r.labels();
    int32 s[5] = {};
    r.values<int>(5, [&](int32 k, int v) { s[k - 1] = v; });
    fits("HSERC terms", std::max(s[0], 0), ext(l.PhPropResidue));
    fits("YCSERC terms", std::max(s[1], 0), ext(l.PhYcHistCoef));
    fits("XHK terms", std::max(s[2], 0), ext(l.PhXhk1));
    fits("propagation terms", std::max(s[3], 0), ext(l.PhPropConst));
    fits("phase-domain buffer entries", std::max(s[4], 0), ext(l.PhTravBuf1));
    if (s[0] > 0) complexes(l.PhPropResidue, s[0]);
    if (s[1] > 0) complexes(l.PhYcHistCoef, s[1]);
    if (s[2] > 0) {
      complexes(l.PhXhk1, s[2]);
      complexes(l.PhXhk2, s[2]);
    }
    if (s[3] > 0) reals(l.PhPropConst, s[3]);
    if (s[4] > 0) {
      reals(l.PhTravBuf1, s[4]);
      reals(l.PhTravBuf2, s[4]);
    }
  }

  // MFDTD lines.
  const int32 F = r.one<int>();
  fits("MFDTD lines", F, ext(l.MfdtdInputText));
  c.MfdtdLineCount = F;
  if (F > 0) {
    const int32 A = ND(55), Z = ND(56), V = ND(57);
    fits("MFDTD conductors", A, ext(l.Zeta1));
    fits("MFDTD poles", Z, ext(l.Zeta2));
    fits("MFDTD increments", V, ext(l.MfHistV, 2));
    fits("MFDTD node entries", ND(54), ext(l.MfdtdCondSendNode));
    r.labels(2);
    for (int32 k = 1; k <= F; ++k) l.MfdtdInputText(k).set(r.name200());
    c.MfdtdCondFill = r.one<int>();
    for (RtArray<int32>* a : {&l.MfdtdSendSS, &l.MfdtdRecvSS, &l.MfdtdCondCount}) ints(*a, F);
    r.labels();
    for (int32 j = 1; j <= ND(54); ++j) r.two<int>(l.MfdtdCondSendNode(j), l.MfdtdCondRecvNode(j));
    r.values<bool>(F, [&](int32 k, bool v) { l.MfdtdInfLength(k) = to_logical(v); });
    for (int32 k = 1; k <= F; ++k) {
      r.labels();
      l.MfdtdSegCount(k) = r.one<int>();
      l.MfdtdPoleCount(k) = r.one<int>();
      l.MfdtdSegLength(k) = r.one<f64>();
      for (const MfMatrix& m : mf_matrices()) {
        r.labels();
        for (int32 row = 1; row <= A; ++row) r.values<f64>(A, [&](int32 j, f64 v) { (*m.a)(row, j, k) = v; });
      }
      r.labels();
      r.values<f64>(Z, [&](int32 p, f64 v) { l.Zeta2(p, k) = v; });
      r.labels();
      r.values<f64>(Z, [&](int32 p, f64 v) { l.Xhi2(p, k) = v; });
      r.labels();
      for (int32 p = 1; p <= Z; ++p) l.Alpha(p, k) = r.ecomplex();
      r.labels();
      for (int32 a = 1; a <= A; ++a)
        for (int32 b = 1; b <= A; ++b)
          for (int32 p = 1; p <= Z; ++p) l.Ai(a, b, p, k) = r.ecomplex();
      r.labels(2);
      r.values<f64>(A, [&](int32 q, f64 v) { l.ISH(q, k) = v; });
      r.labels();
      r.values<f64>(A, [&](int32 q, f64 v) { l.ILH(q, k) = v; });
      for (const MfMatrix& m : mf_histories()) {
        r.labels();
        for (int32 s2 = 1; s2 <= V; ++s2) r.values<f64>(A, [&](int32 q, f64 v) { (*m.a)(q, s2, k) = v; });
      }
      r.labels();
      for (int32 s2 = 1; s2 <= V; ++s2)
        for (int32 p = 1; p <= Z; ++p)
          for (int32 q = 1; q <= A; ++q) l.MfHistPsi(q, s2, p, k) = r.ecomplex();
    }
  }

  // Lines of all models, XPL links and the console port prompts.
  if (NDUSED(58) > 0) {
    const int32 NL = ND(58);
    const int32 n5 = ND(5);
    fits("TLINES-TOTAL", NL, std::min(ext(l.LineTable), std::min(ext(l.LineName), ext(l.LineTermG, 3))));
    for (int32 j = 1; j <= NL; ++j) r.values<int>(13, [&](int32 col, int v) { l.LineTable(j, col) = v; });
    if (n5 > 0)
      for (int32 j = 1; j <= NL; ++j)
        for (int32 rr = 1; rr <= n5; ++rr) r.values<f64>(n5, [&](int32 i, f64 v) { l.LineTermG(i, rr, j) = v; });
    int32 ns = 0, nc = 0;
    r.two<int>(ns, nc);
    fits("XPL servers", ns, std::min(ext(l.XplServerPort), ext(l.XplSrvKey)));
    fits("XPL clients", nc, std::min(ext(l.XplClientPort), ext(l.XplClientSS)));
    c.XplServerCount = ns;
    c.XplClientCount = nc;
    for (int32 j = 1; j <= NL; ++j) l.LineName(j).set(r.name200());
    for (int32 cl = 1; cl <= nc; ++cl) {
      int32 ss = 0, m = 0;
      tio::ListReader lr(r.unit());
      tio::IoResult res = lr.read(ss);
      if (res == tio::IoResult::Ok) res = lr.read(m);
      if (res == tio::IoResult::Ok) {
        fits("XPL client nodes", m, ext(l.XplClientNode));
        for (int32 i = 1; i <= m && res == tio::IoResult::Ok; ++i) res = lr.read(l.XplClientNode(i, cl));
      }
      if (res == tio::IoResult::Ok) res = lr.finish();
      if (res == tio::IoResult::End) r.end_of_file();
      if (res == tio::IoResult::Error) r.read_error();
      // The subsystem of the client end's nodes (the channel type stays
      // what the design environment gave).
      if (ss < 1 || ss > g_dims.ND[2]) r.read_error();
      l.XplClientSS(cl) = ss;
    }
  }
  // Co-simulation channel values (written whether or not there are lines).
  if (NDUSED(14) > 0) {
    fits("CSCS", NDUSED(14), ext(g_case.XplSendSignals));
    reals(g_case.XplSendSignals, NDUSED(14));
  }
  if (NDUSED(20) > 0) {
    fits("CSCR", NDUSED(20), ext(g_case.XplRecvSignals));
    reals(g_case.XplRecvSignals, NDUSED(20));
  }

  if (NDUSED(58) > 0 && !g_run.LinkActive) {
    int32 s = 0, cl = 0;
    const int32 hosts = ext(l.XplHost);
    for (int32 k = 1; k <= ND(58); ++k) {
      const int32 role = l.LineTable(k, 4);
      if (role != 1 && role != 2) continue;
      const bool server = role == 1;
      int32& n = server ? s : cl;
      ++n;
      const int32 host = server ? s : c.XplServerCount + cl;
      RtArray<int32>& ports = server ? l.XplServerPort : l.XplClientPort;
      if (n > ext(ports) || host > hosts) r.corrupt("more XPL line ends than the XPL dimensions allow");
      l.XplHost(host).set("localhost");
      tio::FreeLine()
          .text(server ? "Enter port number for XPL server " : "Enter port number for XPL client ")
          .text(l.LineName(k).trimmed())
          .write();
      tio::ListReader con(tio::kStdIn);
      int32 port = 0;
      tio::IoResult res = con.read(port);
      if (res == tio::IoResult::Ok) res = con.finish();
      if (res != tio::IoResult::Ok) {
        COMP_MESSAGE(0, 0, 2, 1, "KORVA: No port number could be read from the console");
        ABNORMAL_END("READSNP", 0);
      }
      ports(n) = port;
    }
  }
}

void read_harmonics(SnapReader& r) {
  const int32 n = r.one<int>();
  r.count_fits("HarmCount", n, kHarmRows);
  g_netctl.HarmCount = n;
  if (n <= 0) return;
  r.labels();
  auto row = [](int32 k) -> HarmonicRow& { return HarmonicTables[static_cast<std::size_t>(k - 1)]; };
  r.values<int>(n, [&](int32 k, int v) { row(k).HarmKind = v; });
  for (std::size_t c = 0; c < 6; ++c) r.values<int>(n, [&](int32 k, int v) { row(k).HarmIndex[c] = v; });
  r.values<int>(n, [&](int32 k, int v) { row(k).HarmSubsystem = v; });
  for (std::size_t c = 0; c < 5; ++c) r.values<f64>(n, [&](int32 k, f64 v) { row(k).HarmValue[c] = v; });
}

}  // namespace korva::snap
