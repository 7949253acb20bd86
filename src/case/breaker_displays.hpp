// The displayed states of a module's breakers, and the test that passes
// over a breaker's step where it would change nothing.
#pragma once

#include <bit>
#include <cstdint>

#include "link/display.hpp"
#include "run/run_state.hpp"
#include "storage/case_arrays.hpp"
#include "storage/solve_arrays.hpp"

namespace korva {

// The states of `count` breakers of subsystem ss (branches br[0..count-1])
// on their displays: 2 while open, 0 while closed. Breaker j's last shown
// state is kept in STORI slot shown + j; a state is sent when it differs
// from that, and every state in the first step of a run. The subsystem's
// column of open flags (open, branch b at [b - 1]) and the slots are
// addressed once for the group.
inline void show_breaker_states(int32 n, int32 id, const logical* open, const int32* br, int32 count, int32 shown,
                                const char* const* names) {
  int32* const memory = &g_stor.STORI(shown);
  const bool every = g_run.FirstStep;
  for (int32 j = 0; j < count; ++j) {
    const int32 d = is_true(open[br[j] - 1]) ? 2 : 0;
    if (every || d != memory[j]) DISP_INT(n, id, d, names[j]);
    memory[j] = d;
  }
}
inline void show_breaker_states(int32 n, int32 id, int32 ss, const int32* br, int32 count, int32 shown,
                                const char* const* names) {
  show_breaker_states(n, id, &g_branch.OPENBR(1, ss), br, count, shown, names);  // branch b at [b - 1]
}

// The columns of subsystem ss (branch b at [b - 1]) that a breaker's step
// writes in a steady step, and its open flags: kept from step to step
// while no run-time array has moved (RtMemory::Changes). An array that is
// not allocated gives a null column, and then no breaker step is passed
// over.
struct BreakerColumns {
  std::uint64_t changes = ~std::uint64_t{0};
  int32 ss = 0;
  bool whole = false;  // every column below allocated
  const int32* iorv = nullptr;     // IORV
  const f64* fraction = nullptr;   // SwFraction
  const f64* r = nullptr;          // BRANCH_R
  const logical* open = nullptr;   // OPENBR
};

template <typename T>
const T* breaker_column(const RtArray<T>& a, int32 ss) {
  return a.allocated() && a.data() != nullptr ? &a(1, ss) : nullptr;
}

[[gnu::noinline, gnu::cold]] inline void form_breaker_columns(BreakerColumns& c, int32 ss) {
  c.changes = g_rtmem.Changes;
  c.ss = ss;
  c.iorv = breaker_column(g_solve.IORV, ss);
  c.fraction = breaker_column(g_solve.SwFraction, ss);
  c.r = breaker_column(g_branch.BRANCH_R, ss);
  c.open = breaker_column(g_branch.OPENBR, ss);
  c.whole = c.iorv != nullptr && c.fraction != nullptr && c.r != nullptr && c.open != nullptr;
}

// The kept columns of subsystem ss, formed again where they no longer hold.
inline const BreakerColumns& breaker_columns(BreakerColumns& kept, int32 ss) {
  if (kept.changes != g_rtmem.Changes || kept.ss != ss) [[unlikely]] form_breaker_columns(kept, ss);
  return kept;
}

// Whether the call of a breaker on branch b > 0 (breaker_step_keeps), or
// the calls of count breakers on branches br[0 .. count - 1] with one
// command (breaker_steps_keep), with resistances Ron and Roff and command
// state can be passed over: after the first step and off the read-data
// pass, a breaker that stays in its state (closed and not commanded open, or open and not commanded
// closed) and is not armed writes only its switching fraction 1.5, its
// switching type 6 and the resistance of its state, Roff open and Ron (at
// least 1e-12) closed. When every branch holds those bits already the calls
// would leave every value as they are. `steady` is !FirstStep &&
// !ReadDataPass, tested once by the caller.
inline bool breaker_step_keeps(bool steady, const BreakerColumns& c, int32 b, f64 Ron, f64 Roff, int32 state) {
  if (!steady || !c.whole) return false;
  const bool open = is_true(c.open[b - 1]);
  if (open ? state == 1 : state == 0) return false;
  const f64 r = open ? Roff : (Ron > 1e-12 ? Ron : 1e-12);
  return c.iorv[b - 1] == 6 && std::bit_cast<std::uint64_t>(c.fraction[b - 1]) == std::bit_cast<std::uint64_t>(1.5) &&
         std::bit_cast<std::uint64_t>(c.r[b - 1]) == std::bit_cast<std::uint64_t>(r);
}
inline bool breaker_steps_keep(bool steady, const BreakerColumns& c, const int32* br, int32 count, f64 Ron, f64 Roff,
                               int32 state) {
  for (int32 j = 0; j < count; ++j)
    if (!breaker_step_keeps(steady, c, br[j], Ron, Roff, state)) return false;
  return true;
}

}  // namespace korva
