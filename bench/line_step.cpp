// The line step: TLINE_STEP and TLINE_ENDSTEP of 10, 100 and 1,000
// three-conductor lines between two subsystems, 50 us time step: lossy
// Bergeron lines (travel times of 10 to 16 steps plus a fraction, set up by
// hand), and FRE-DEP lines (two poles per function), phase-domain lines
// (two admittance poles per column, one delay group of two poles) and
// MFDTD lines (ten segments, two poles) set up by the line reader from
// line-constants files written into a scratch folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "run/record_reader.hpp"
#include "storage/ss_matrices.hpp"
#include "lines/lines.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {
namespace {

// Conductors of a line, and also its modes. The file writers and read_lines spell the 3 out in
// their loops and text, so a change here alone does not reach them.
constexpr int32 kCond = 3;

int32 delay_of(int32 l) { return 10 + l % 7; }

// nl lines, line l from nodes 3(l-1)+1..3l of subsystem 1 to the same nodes
// of subsystem 2.
void build(int32 nl) {
  // The benchmark library may call a benchmark function several times while it settles the
  // iteration count, so every build starts by freeing the arrays and resetting the counters.
  FREE_ALL();
  g_dims = Dimensions{};
  g_linecount = LineCableCounters{};
  g_linplan = LineStepPlan{};
  auto& u = g_dims.NDUSED;
  int32 waves = 0;
  // For ten lines the delays are 11 to 16 and then 10 to 13, 127 steps in all, so waves becomes 3
  // x 127 = 381.
  for (int32 l = 1; l <= nl; ++l) waves += kCond * delay_of(l);
  u[1] = kCond * nl;
  u[2] = 2;
  u[5] = kCond;
  u[6] = nl;
  u[14] = 4;
  u[20] = 4;
  u[31] = waves;
  u[32] = kCond * kCond * nl;
  u[36] = kCond * nl;
  u[58] = nl;
  int32 st = 0;
  // The counts in NDUSED have to be in place before this call, and the writes to g_nodes and
  // g_lines need the arrays it sets up.
  ALLOC_DIMS(st);
  g_map.NumSubsystems = 2;
  g_nodes.BusCount(1) = u[1];
  g_nodes.BusCount(2) = u[1];
  g_run = RunControl{};
  g_run.DELT = 50e-6;

  LineGroup& g = g_lines;
  LineCableCounters& c = g_linecount;
  // The orthonormal default matrix of three conductors (columns: modes).
  const f64 a = 1.0 / std::sqrt(3.0), b = 1.0 / std::sqrt(6.0), d = 1.0 / std::sqrt(2.0);
  // The inverse of an orthonormal matrix is its transpose, so no second matrix is needed for the
  // way back to phase values.
  const f64 M[3][3] = {{a, 2 * b, 0.0}, {a, -b, d}, {a, -b, -d}};
  for (int32 l = 1; l <= nl; ++l) {
    g.ModalCondCount(l) = kCond;
    g.ModalSendSS(l) = 1;
    g.ModalRecvSS(l) = 2;
    g.LineInfLength(l) = 0;
    g.BergFilterCoef(l) = 0.3;
    g.BergEndFilterCoef(1, l) = 0.9;
    g.BergEndFilterCoef(2, l) = 1.0;
    g.LineTable(l, 1) = 0;
    g.LineTable(l, 2) = l;
    g.LineTable(l, 3) = c.ModeFill;
    g.LineTable(l, 4) = 0;
    g.LineTable(l, 5) = kCond;
    for (int32 f = 6; f <= 12; f += 2) {
      g.LineTable(l, f) = 1;
      g.LineTable(l, f + 1) = 0;
    }
    for (int32 r = 1; r <= kCond; ++r)
      for (int32 m = 1; m <= kCond; ++m) g.TiConst(c.TiFill + (r - 1) * kCond + m) = M[r - 1][m - 1];
    for (int32 m = 1; m <= kCond; ++m) {
      const int32 q = c.ModeFill + m;
      const f64 zc = 300.0 + 50.0 * m, q1 = 5.0, q2 = 8.0;
      g.CondSendNode(q) = kCond * (l - 1) + m;
      g.CondRecvNode(q) = kCond * (l - 1) + m;
      g.ModeDelaySteps(q) = delay_of(l);
      g.ModeDelayFrac(q) = 0.25;
      g.ModeBufPos(q) = 1;
      g.ModeCondEq(q) = 1.0 / (zc + q1);
      // For mode 1, zc is 350 and h1 = 345 / 355 = 0.9718, which gives the factors 0.9859 and
      // 0.0141. They equal zc / (zc + q1) and q1 / (zc + q1), so each pair adds up to 1.
      const f64 h1 = (zc - q1) / (zc + q1), h2 = (zc - q2) / (zc + q2);
      g.BergLossFactors1(q, 1) = (1 + h1) / 2;
      g.BergLossFactors1(q, 2) = (1 - h1) / 2;
      g.BergLossFactors2(q, 1) = (1 + h2) / 2;
      g.BergLossFactors2(q, 2) = (1 - h2) / 2;
      // Adds this mode's share of M G M-transposed, the modal conductances turned into phase
      // values. The sum runs over three modes, so LineTermG has to be zero before the first.
      for (int32 r = 1; r <= kCond; ++r)
        for (int32 k = 1; k <= kCond; ++k)
          g.LineTermG(r, k, l) += M[r - 1][m - 1] * g.ModeCondEq(q) * M[k - 1][m - 1];
    }
    // Moved on only now, since the code above uses the old values as this line's offsets.
    // TravWaveFill ends at the total in waves.
    c.ModeFill += kCond;
    c.TiFill += kCond * kCond;
    c.TravWaveFill += kCond * delay_of(l);
  }
  c.ModalLineCount = nl;
  c.TotalLineCount = nl;
  for (int32 k = 1; k <= u[1]; ++k) {
    g_nodes.NodeVoltage(k, 1) = std::sin(0.1 * k);
    g_nodes.NodeVoltage(k, 2) = std::cos(0.07 * k);
  }
}

void run_steps(benchmark::State& state, int32 nl);

void BM_BergeronLineStep(benchmark::State& state) {
  const auto nl = static_cast<int32>(state.range(0));
  build(nl);
  run_steps(state, nl);
}
BENCHMARK(BM_BergeronLineStep)->Arg(10)->Arg(100)->Arg(1000);

// Line-constants files of three conductors.
std::string fredep_file() {
  std::ostringstream f;
  f << "FRE-DEP 3 0 0 0\n";
  const double M[3][3] = {{0.5773502691896258, 0.8164965809277260, 0.0},
                          {0.5773502691896258, -0.4082482904638630, 0.7071067811865475},
                          {0.5773502691896258, -0.4082482904638630, -0.7071067811865475}};
  // Both groups of a block open with the count 2, followed by four rows of two numbers, so count
  // and rows change together. The stream prints six significant digits: 0.5773502691896258 is
  // written as 0.57735.
  for (int m = 0; m < 3; ++m) {
    f << " 0 0 " << 0.5 + 0.1 * m << "\n";
    f << " 2 300.0 0.0\n -2000 -20000\n 0 0\n 1e5 5e5\n 0 0\n";
    f << " 2 0.0 0.0\n -2e4 -2e5\n 0 0\n 1e4 1e5\n 0 0\n";
    for (int k = 0; k < 3; ++k) f << " 0 " << M[m][k] << " 0.0\n";
  }
  return f.str();
}

std::string frephase_file() {
  std::ostringstream f;
  f << "FRE-PHASE\nLabel\nLabel\n3\nLabel\n";
  // Every number after the count is followed by a line with 0, so one block has 1 + 2 x (2 + 6) =
  // 17 lines.
  for (int i = 0; i < 3; ++i) {
    f << "2\n";
    for (double p : {-5000.0, -50000.0}) {
      f << p << "\n0\n";
      for (int j = 0; j < 3; ++j) f << (i == j ? 0.5 : 0.05) << "\n0\n";
    }
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) f << (i == j ? 0.0025 : -0.0002) << "\n";
  f << "Label\nLabel\n1\nLabel\n0.000512\nLabel\n2\n-2e4\n0\n-2e5\n0\nLabel\n";
  // Each of the nine entries takes four lines, two per pole; the off-diagonal ones are written as
  // zeros, which keeps the number of lines the same.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) f << (a == b ? "1e4\n0\n1e5\n0\n" : "0\n0\n0\n0\n");
  return f.str();
}

std::string mfdtd_file() {
  std::ostringstream f;
  f << "MFDTD  3  2\n3.3e8\n165000\n";
  // Writes the upper triangle row by row, six values: d, o, o, d, o, d. The complex matrices
  // further down follow the same order.
  auto tri = [&](double d, double o) {
    for (int i = 0; i < 3; ++i)
      for (int j = i; j < 3; ++j) f << (i == j ? d : o) << "\n";
  };
  tri(1e-4, 0.0);
  tri(1e-6, 2e-7);
  tri(0.0, 0.0);
  tri(1e-11, -1e-12);
  f << "2\n";
  for (double a : {-1e5, -1e6}) {
    f << "(" << a << ",0.0)\n";
    for (int i = 0; i < 3; ++i)
      for (int j = i; j < 3; ++j) f << (i == j ? "(-1.0,0.0)" : "(0.0,0.0)") << "\n";
  }
  return f.str();
}

// nl lines of the given file between nodes 3(l-1)+1..3l of subsystem 1 and
// the same nodes of subsystem 2, read by the sizing pass and the reader.
void read_lines(int32 nl, const std::string& file) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("korva_line_step_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The map names its files without a path, so this has to be the working folder while they are
  // read.
  std::filesystem::current_path(dir);
  std::ofstream("line.tlo") << file;
  {
    // The inner block closes the stream, so the whole map is written out before OPENFILE.
    std::ofstream m("lines.map");
    m << "GLOBAL_TLINES:\n";
    for (int32 l = 1; l <= nl; ++l) {
      const int32 a = 3 * (l - 1);
      m << "HALDO Line Constants\n 3 0\n 1 " << a + 1 << " " << a + 2 << " " << a + 3 << " 1 0 1 0\n 2 " << a + 1 << " "
        << a + 2 << " " << a + 3 << " 1 0 1 0\nTLINE-INPUT-DATA  line.tli\nTLINE-OUTPUT-DATA line.tlo\n";
    }
    m << "BRANCHES:\n";
  }
  FREE_ALL();
  {
    int32 status = 0;
    FREE_SSARRAYS(status);
    SubsysMatrices& sm = g_ssmat;
    // Nothing is allocated on the first call, hence the checks; later calls release the matrices
    // of the previous set-up.
    for (RtArray<f64>* a : {&sm.GM, &sm.TriangMatrix})
      if (a->allocated()) a->release();
    for (RtArray<blogical>* a : {&sm.SparsityMatrix, &sm.FillPattern})
      if (a->allocated()) a->release();
    sm.SubsysRecords.release();
  }
  g_dims = Dimensions{};
  g_linecount = LineCableCounters{};
  g_linread = LineReaderState{};
  g_linplan = LineStepPlan{};
  g_run = RunControl{};
  // Set after the reset of g_run, which would otherwise wipe it.
  g_run.DELT = 50e-6;
  set_key(g_datafile.DataFileName, "lines.map");
  OPENFILE();
  RDCMNT();
  SCTLINE();
  CLOSEFILE();
  // Only the node, subsystem and two further counts are set by hand; build, which has no sizing
  // pass, fills in the line counts as well.
  auto& u = g_dims.NDUSED;
  u[1] = 3 * nl;
  u[2] = 2;
  u[14] = 4;
  u[20] = 4;
  int32 st = 0;
  ALLOC_DIMS(st);
  ALLOC_SSDIM(g_dims.ND[2], st);
  // The dimensions go in between the two calls: ALLOC_SSDIM comes before SubsysDim is written, and
  // ALLOCATION takes the filled array.
  g_ssmat.SubsysDim(1) = u[1];
  g_ssmat.SubsysDim(2) = u[1];
  ALLOCATION(g_dims.ND[2], g_ssmat.SubsysDim, st);
  g_map.NumSubsystems = 2;
  g_nodes.BusCount(1) = u[1];
  g_nodes.BusCount(2) = u[1];
  // The counts of the sizing pass give way to those of the reader (the run
  // start clears them), the short travel times stay counted.
  const LineCableCounters sized = g_linecount;
  g_linecount = LineCableCounters{};
  g_linecount.ShortLineCount = sized.ShortLineCount;
  g_linecount.TimeStepAbort = sized.TimeStepAbort;
  // The second pass reads the map again from the top, now with the arrays in place.
  set_key(g_datafile.DataFileName, "lines.map");
  OPENFILE();
  RDCMNT();
  int32 a = 0, b = 0, c = 0, d = 0;
  DSLINT(a, b, c, d);
  CLOSEFILE();
  // Leaves the scratch folder before deleting it, so the process does not keep a removed working
  // folder.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);
  for (int32 k = 1; k <= u[1]; ++k) {
    g_nodes.NodeVoltage(k, 1) = std::sin(0.1 * k);
    g_nodes.NodeVoltage(k, 2) = std::cos(0.07 * k);
  }
}

void run_steps(benchmark::State& state, int32 nl) {
  // One untimed call with FirstStep set does the first-step work, so the loop measures later steps
  // alone.
  g_run.FirstStep = true;
  TLINE_STEP();
  g_run.FirstStep = false;
  f64 t = 0.0;
  for (auto _ : state) {
    // The end voltages move a little every step, as a solution would.
    t += 1e-3;
    g_nodes.NodeVoltage(1, 1) = std::sin(t);
    TLINE_STEP();
    TLINE_ENDSTEP();
    benchmark::DoNotOptimize(g_nodes.NodeLineCur(1, 2));
    benchmark::DoNotOptimize(g_nodes.LineEndCurrent(1, 1, 1));
  }
  // One iteration steps all nl lines: 2,000 iterations a second with 1,000 lines count as 2
  // million lines a second.
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * nl, benchmark::Counter::kIsRate);
}

void BM_FreDepLineStep(benchmark::State& state) {
  const auto nl = static_cast<int32>(state.range(0));
  read_lines(nl, fredep_file());
  run_steps(state, nl);
}
BENCHMARK(BM_FreDepLineStep)->Arg(10)->Arg(100)->Arg(1000);

void BM_PhaseDomainLineStep(benchmark::State& state) {
  const auto nl = static_cast<int32>(state.range(0));
  read_lines(nl, frephase_file());
  run_steps(state, nl);
}
BENCHMARK(BM_PhaseDomainLineStep)->Arg(10)->Arg(100)->Arg(1000);

void BM_MfdtdLineStep(benchmark::State& state) {
  const auto nl = static_cast<int32>(state.range(0));
  read_lines(nl, mfdtd_file());
  run_steps(state, nl);
}
BENCHMARK(BM_MfdtdLineStep)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace korva
