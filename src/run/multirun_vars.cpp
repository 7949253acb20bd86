// The multiple-run component's set-up check, input-variable generators and
// output-variable recorders.
#include <cmath>
#include <cstdlib>

#include "input/run_setup.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/multirun_detail.hpp"
#include "run/multirun_entries.hpp"
#include "run/multirun_state.hpp"
#include "run/random.hpp"
#include "run/run_state.hpp"
#include "storage/dimensions.hpp"
#include "storage/line_arrays.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace mrun_detail {

// Sends a message line by line with a marker for its place: the first line carries the number of
// lines, the middle ones 0 and the last -1. Three lines give 3, 0, -1, and a single line gives 1.
void component_message(int32 severity, std::initializer_list<std::string_view> lines) {
  const int32 n = static_cast<int32>(lines.size());
  const auto& id = g_msg.MsgArgs;
  int32 k = 0;
  for (std::string_view line : lines) {
    const int32 count = n == 1 ? 1 : (k == 0 ? n : (k == n - 1 ? -1 : 0));
    COMP_MESSAGE(id.id1, id.id2, severity, count, line);
    ++k;
  }
}

// Reports with severity 2 and then ends the program, so callers need no return after it. The seed
// warning in MRUNVINI uses severity 1 and carries on.
void fail(std::string_view routine, std::initializer_list<std::string_view> lines) {
  component_message(2, lines);
  ABNORMAL_END(routine, 0);
}

// Trailing blanks go first and do not count towards the limit, so a blank-padded short name is not
// treated as too long.
std::string cut(std::string_view s, std::size_t n) {
  std::string_view t = textio::rtrim(s);
  if (t.size() > n) t = t.substr(0, n);
  return std::string(t);
}

std::string free_integer(long long v) { return textio::FreeLine().integer(v).lines().front(); }

}  // namespace mrun_detail

using mrun_detail::cut;
using mrun_detail::fail;

namespace {

constexpr int32 kModulus = 2147483647;

// A seed on which the generator would stand still (0 or the modulus) is
// replaced by a clock seed before the first draw, so that a component whose
// set-up call is missing still draws varying numbers and the normal draw
// cannot loop for ever.
int32& draw_seed() {
  // All random inputs draw from this one seed, returned by reference. A replacement is also stored
  // as the initial seed, so that the statistics report the seed the draws really started from.
  auto& W = g_mrun;
  if (W.MrunSeed == 0 || W.MrunSeed == kModulus) {
    CLOCK_SEED(W.MrunSeed);
    W.MrunInitialSeed = W.MrunSeed;
  }
  return W.MrunSeed;
}

// The stores have slots 0 to 6. Every use of IDX as an index passes this test first.
bool in_store(int32 idx) { return idx >= 0 && idx <= kMrunMaxVars; }

// Sequential position ((r - 1) / PERIOD) mod COUNT, 0-based. A PERIOD or a
// COUNT below 1 counts as 1 (a zero would divide by zero).
int32 seq_position(int32 count, int32 period) {
  if (count < 1) count = 1;
  if (period < 1) period = 1;
  // PERIOD is the number of runs a position is held and COUNT the number of positions: with COUNT
  // 3 and PERIOD 2, runs 1 to 7 give 0, 0, 1, 1, 2, 2, 0.
  return ((g_run.RunIndex - 1) / period) % count;
}

// The name as handed to MRUNO: cut at 18 characters and padded to 20.
std::string mruno_name(std::string_view name) { return textio::pad(cut(name, 18), 20); }

}  // namespace

// Checks the set-up and fixes the seed and the number of runs in the first step of the first run.
// An inactive component returns before it is marked as seen, so it does not clash with an active
// one.
void MRUNVINI(int32 NRUNS, int32 ACTIVE, int32 SEED) {
  if (ACTIVE != 1) return;
  auto& R = g_run;
  auto& W = g_mrun;
  if (NRUNS > kMrunMaxRuns) fail("MRUNVINI", {"Too Many Multiple Runs! ", "Only Up To 10000 Runs Allowed!"});
  if (R.FirstStep && R.FirstRun) {
    if (g_setup.ProjectRole == 2)
      fail("MRUNVINI", {"Multiple run / Optimum run component ", "cannot be used in a project configured as a slave."});
    // The mark is set at the end of each active call but tested only in the first step of the
    // first run. A second active component is caught there, while later calls of the same
    // component pass.
    if (W.MrunComponentSeen) {
      fail("MRUNVINI", {"Only 1 Multiple run / Optimum run component allowed! ", "Disable non-active Multiple Runs!"});
    } else if (R.NumRuns >= 2 && R.NumRuns != NRUNS) {
      // A case setting below 2 runs is simply replaced further down; from 2 on it must agree with
      // the component.
      fail("MRUNVINI", {"Number of runs entered in case property ", "does not match with the required number of runs ",
                        "required by the Multiple run / Optimum run component."});
    }
    const auto& table = g_lines.LineTable;
    const int32 lines = g_dims.ND[58];
    if (table.allocated() && table.rank() == 2 && table.extent(2) >= 4) {
      // The rows looked at are limited by both the line count and the table's real size, so the
      // loop stays inside the table.
      const int32 rows = lines < table.extent(1) ? lines : table.extent(1);
      for (int32 j = 1; j <= rows; ++j) {
        if (table(j, 4) != 0)
          fail("MRUNVINI", {"Multiple run / Optimum run component is not ",
                            "compatible in a project that is connected to other ",
                            "projects through XPL transmission lines or cables. ",
                            "Use the # runs in project setting or configure the ",
                            "projects as slaves to a master project."});
      }
    }
    int32 seed = SEED;
    if (SEED == 0) {
      CLOCK_SEED(seed);
    } else if (SEED < 0) {
      mrun_detail::component_message(1, {"Only Non-negative seed values allowed!", " Absolute value is taken instead."});
      // -2147483648 has no positive counterpart in 32 bits.
      seed = SEED == -2147483647 - 1 ? kModulus - 1 : -SEED;
    }
    // Both copies start equal. MrunSeed is the one handed to the generators, while MrunInitialSeed
    // is kept for the report.
    W.MrunSeed = seed;
    W.MrunInitialSeed = seed;
    R.NumRuns = NRUNS;
  }
  W.MrunComponentSeen = true;
  if (R.NumRuns > 1) R.MultiRunFlag = true;
}

int32 MRUN_SEQIDX(int32 COUNT, int32 PERIOD) { return seq_position(COUNT, PERIOD) + 1; }

// Picks the input's value in the first step of a run and stores it; later steps return the stored
// value, so it stays fixed during the run. The last step reports it to MRUNO under the negated IDX
// that marks an input. An unknown KIND leaves VALUE as the caller passed it.
void MRUNV_REAL(int32 OPT, int32 OBJIDX, int32 SENSE, int32 IDX, int32 NVARS, int32 NOUTS, int32 NDIV,
                int32 COUNT, int32 PERIOD, int32 KIND, f64 START, f64 INC, f64 SPREAD, f64& VALUE,
                std::string_view NAME) {
  const auto& R = g_run;
  auto& W = g_mrun;
  if (R.FirstStep) {
    const int32 k = std::abs(IDX);
    if (OPT == 1 && R.RunIndex == R.NumRuns) {
      // The last run of an optimum search takes the inputs that MRUNO saved for the best run and
      // draws nothing.
      if (in_store(k)) VALUE = W.OptRealValues[static_cast<std::size_t>(k)];
    } else if (KIND == 0) {
      // INC is a step here: START 10, INC 5 and position 2 give 20. In the random kinds below INC
      // is the other end of the range.
      VALUE = START + seq_position(COUNT, PERIOD) * INC;
    } else if (KIND == 1) {
      VALUE = START + RAND_UNIF(draw_seed()) * (INC - START);
    } else if (KIND == 3) {
      const f64 n = RAND_NORM(draw_seed(), SPREAD);
      // Maps -1..1 onto START..INC: with 10 and 20 a draw of 0 gives 15. A draw beyond -1 or 1
      // gives a value outside the range, as nothing limits it.
      VALUE = START + (n + 1.0) * 0.5 * (INC - START);
    }
    if (in_store(IDX)) W.RealStore[static_cast<std::size_t>(IDX)] = VALUE;
  } else if (in_store(IDX)) {
    VALUE = W.RealStore[static_cast<std::size_t>(IDX)];
  }
  if (R.LastStep)
    MRUNO(OPT, OBJIDX, SENSE, -IDX, 2, NVARS, NOUTS, NDIV, false, 0, VALUE, c64(0.0, 0.0), mruno_name(NAME));
}

void MRUNV_INT(int32 OPT, int32 OBJIDX, int32 SENSE, int32 IDX, int32 NVARS, int32 NOUTS, int32 NDIV,
               int32 COUNT, int32 PERIOD, int32 KIND, int32 START, int32 INC, f64 SPREAD, int32& VALUE,
               std::string_view NAME) {
  const auto& R = g_run;
  auto& W = g_mrun;
  if (R.FirstStep) {
    const int32 k = std::abs(IDX);
    // The difference is taken in floating point because it can exceed 32 bits, as from -2000000000
    // to 2000000000.
    const f64 range = static_cast<f64>(INC) - static_cast<f64>(START);
    if (OPT == 1 && R.RunIndex == R.NumRuns) {
      if (in_store(k)) VALUE = W.OptIntValues[static_cast<std::size_t>(k)];
    } else if (KIND == 0) {
      VALUE = START + seq_position(COUNT, PERIOD) * INC;
    } else if (KIND == 1) {
      const f64 u = RAND_UNIF(draw_seed());
      // Rounds to the nearest integer: START 1, INC 4 and u = 0.4 give 1 + NINT(1.2) = 2. Both
      // ends can occur, but each gets only half the share of an inner value.
      VALUE = START + static_cast<int32>(textio::NINT(u * range));
    } else if (KIND == 3) {
      const f64 n = RAND_NORM(draw_seed(), SPREAD);
      VALUE = START + static_cast<int32>(textio::NINT((n + 1.0) * 0.5 * range));
    }
    if (in_store(IDX)) W.IntStore[static_cast<std::size_t>(IDX)] = VALUE;
  } else if (in_store(IDX)) {
    VALUE = W.IntStore[static_cast<std::size_t>(IDX)];
  }
  if (R.LastStep)
    MRUNO(OPT, OBJIDX, SENSE, -IDX, 1, NVARS, NOUTS, NDIV, false, VALUE, 0.0, c64(0.0, 0.0), mruno_name(NAME));
}

void MRUNO_LOG(int32 OPT, int32 OBJIDX, int32 SENSE, int32 IDX, int32 NVARS, int32 NOUTS, int32 NDIV,
               int32 MODE, int32 ENABLE, bool VALUE, std::string_view NAME) {
  // An index outside the store ends the call before MRUNO, so such a recorder adds no column to
  // the run line.
  if (!in_store(IDX)) return;
  const auto& R = g_run;
  int32& acc = g_mrun.LogAcc[static_cast<std::size_t>(IDX)];
  // MODE 1 starts at 1 and falls to 0 at the first false value, so it tells whether VALUE held
  // throughout. MODES 2 and 3 start at 0 and tell whether it was ever true.
  if (R.FirstStep) acc = MODE == 1 ? 1 : 0;
  if (ENABLE == 1) {
    const int32 v = VALUE ? 1 : 0;
    switch (MODE) {
      case 0: acc = v; break;
      case 1: acc = v < acc ? v : acc; break;
      case 2:
      case 3: acc = v > acc ? v : acc; break;
      case 4: acc = static_cast<int32>(static_cast<f64>(acc) + static_cast<f64>(v * v) * R.DELT); break;
      default: acc = 0; break;
    }
  }
  if (R.LastStep)
    MRUNO(OPT, OBJIDX, SENSE, IDX, 0, NVARS, NOUTS, NDIV, acc == 1, 0, 0.0, c64(0.0, 0.0), mruno_name(NAME));
}

void MRUNO_INT(int32 OPT, int32 OBJIDX, int32 SENSE, int32 IDX, int32 NVARS, int32 NOUTS, int32 NDIV,
               int32 MODE, int32 ENABLE, int32 VALUE, std::string_view NAME) {
  if (!in_store(IDX)) return;
  const auto& R = g_run;
  int32& acc = g_mrun.IntAcc[static_cast<std::size_t>(IDX)];
  // The start values lie far out so that the first ordinary value replaces them. If ENABLE is
  // never 1 during the run, the start value itself is reported.
  if (R.FirstStep) acc = MODE == 1 ? 400000000 : (MODE == 2 ? -400000000 : 0);
  if (ENABLE == 1) {
    switch (MODE) {
      case 0: acc = VALUE; break;
      case 1: acc = VALUE < acc ? VALUE : acc; break;
      case 2: acc = VALUE > acc ? VALUE : acc; break;
      case 3: {
        const int32 a = VALUE < 0 ? -VALUE : VALUE;
        acc = a > acc ? a : acc;
        break;
      }
      case 4: {
        // The square as a 32-bit product (wrapping like the stored integer).
        const auto sq = static_cast<int32>(static_cast<std::uint32_t>(VALUE) * static_cast<std::uint32_t>(VALUE));
        acc = static_cast<int32>(static_cast<f64>(acc) + static_cast<f64>(sq) * R.DELT);
        break;
      }
      default: break;  // unknown modes keep the accumulator
    }
  }
  if (R.LastStep)
    MRUNO(OPT, OBJIDX, SENSE, IDX, 1, NVARS, NOUTS, NDIV, false, acc, 0.0, c64(0.0, 0.0), mruno_name(NAME));
}

// Clears the accumulator in the first step, then already counts that step's value, and reports in
// the last step after counting it too. Steps in which ENABLE is not 1 leave the accumulator
// unchanged.
void MRUNO_REAL(int32 OPT, int32 OBJIDX, int32 SENSE, int32 IDX, int32 NVARS, int32 NOUTS, int32 NDIV,
                int32 MODE, int32 ENABLE, f64 VALUE, std::string_view NAME) {
  if (!in_store(IDX)) return;
  const auto& R = g_run;
  f64& acc = g_mrun.RealAcc[static_cast<std::size_t>(IDX)];
  if (R.FirstStep) acc = MODE == 1 ? 1.0e30 : (MODE == 2 ? -1.0e30 : 0.0);
  if (ENABLE == 1) {
    switch (MODE) {
      case 0: acc = VALUE; break;
      case 1: acc = VALUE < acc ? VALUE : acc; break;
      case 2: acc = VALUE > acc ? VALUE : acc; break;
      case 3: acc = std::fabs(VALUE) > acc ? std::fabs(VALUE) : acc; break;
      // Sums the square times the time step: a constant 2 over three steps of 0.1 gives 1.2. No
      // root or division by time follows.
      case 4: acc = acc + VALUE * VALUE * R.DELT; break;
      default: break;  // unknown modes keep the accumulator
    }
  }
  if (R.LastStep)
    MRUNO(OPT, OBJIDX, SENSE, IDX, 2, NVARS, NOUTS, NDIV, false, 0, acc, c64(0.0, 0.0), mruno_name(NAME));
}

void MRUNO_CPLX(int32 OPT, int32 OBJIDX, int32 SENSE, int32 IDX, int32 NVARS, int32 NOUTS, int32 NDIV,
                int32 MODE, int32 ENABLE, c64 VALUE, std::string_view NAME) {
  if (!in_store(IDX)) return;
  const auto& R = g_run;
  auto& W = g_mrun;
  c64& acc = W.CplxAcc[static_cast<std::size_t>(IDX)];
  f64& mag = W.CplxMagAcc[static_cast<std::size_t>(IDX)];
  if (R.FirstStep) {
    acc = c64(0.0, 0.0);
    // Magnitudes are never negative, so 0 serves as the start for a maximum and only the minimum
    // needs a large one.
    mag = MODE == 1 ? 1.0e30 : 0.0;
  }
  if (ENABLE == 1) {
    const f64 re = VALUE.real(), im = VALUE.imag();
    const f64 m = std::sqrt(re * re + im * im);
    switch (MODE) {
      case 0: acc = VALUE; break;
      case 1: mag = m < mag ? m : mag; break;
      case 2:
      case 3: mag = m > mag ? m : mag; break;
      case 4: mag = mag + (re * re - im * im) * R.DELT; break;
      default: break;
    }
  }
  if (R.LastStep) {
    // Only MODE 0 keeps a complex value and reports a complex column; the other modes report the
    // real number in mag. The type given here decides the column's width and how its text is read
    // back for the statistics.
    if (MODE == 0)
      MRUNO(OPT, OBJIDX, SENSE, IDX, 3, NVARS, NOUTS, NDIV, false, 0, 0.0, acc, mruno_name(NAME));
    else
      MRUNO(OPT, OBJIDX, SENSE, IDX, 2, NVARS, NOUTS, NDIV, false, 0, mag, c64(0.0, 0.0), mruno_name(NAME));
  }
}

}  // namespace korva
