// Control block EgyShiftSched: the energy-shift scheduler. The front half
// (mode chart, the scheduler's battery limits, the ramped unit setpoints, the
// target) feeds a grouping of the units by rank and a search of the stage
// whose band the target follows; the stage group is set by a PI controller,
// the other groups ramp to their own targets, and each unit takes its
// group's setpoint. The code tells the ramp-rate control and the controller's
// outputs which side the scheduler runs.
#include "controllers/mardo/blocks/egy_shift_sched.hpp"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_lookup.hpp"

namespace korva::mardo {

namespace {

constexpr std::uint8_t kIdle = 1, kActive = 2;
constexpr std::uint8_t kSocNormal = 1, kSocHigh = 2, kSocLow = 3;
constexpr std::uint8_t kSrcGen = 1, kSrcPv = 2;
constexpr std::uint8_t kRunning = 1, kInit = 2;
constexpr std::uint8_t kFollowNormal = 1, kFollowResync = 2, kFollowAtLimit = 3;
constexpr std::int32_t kKindCtl = 308, kKindFix = 303;

// Ranking tables per unit slot (1 PV, 2 battery; slots 3 to 5 empty).
constexpr std::int32_t kGroupA[5] = {2, 1, 0, 0, 0};
// An entry is the group number of the unit in that slot, and a lower group is a lower stage; 0
// matches no group, as groups count from 1.
constexpr std::int32_t kGroupB[5] = {1, 2, 0, 0, 0};
// Group 2 stays without a unit here, so it has no controllable unit and is skipped as inactive by
// the stage search.
constexpr std::int32_t kGroupC[5] = {1, 3, 0, 0, 0};
constexpr std::int32_t kOrderD[5] = {2, 1, 0, 0, 0};
constexpr std::int32_t kOrderE[5] = {1, 3, 0, 0, 0};

// The lower limit is applied last and wins if the two cross. A NaN value fails both tests and
// passes through.
inline float clampTo(float v, float lo, float hi) {
  if (v > hi) v = hi;
  if (v < lo) v = lo;
  return v;
}

// One triggered item: its toggle flips in every step in which its condition
// holds but the first; it runs when the edge byte (3: no previous sample)
// differs from the toggle, and the byte then takes the toggle.
inline bool triggered(bool cond, std::uint8_t& toggle, std::uint8_t& first, std::uint8_t& byte) {
  if (first) first = 0;
  else if (cond) toggle = toggle ? 0 : 1;
  // A condition that stays true flips the toggle each step and so runs the item each step. From
  // byte 3, the first step only stores toggle 0; the second flips it to 1, sees 0 against 1 and
  // runs.
  const bool run = byte != 3 && byte != toggle;
  byte = toggle;
  return run;
}

// A capability held over a fault: the live value while not holding, then the
// value used n steps before the last step without hold (n = min(preFrt, 20)).
float frtChannel(MrdSchedFrtChannel& ch, float live, bool frt, std::int32_t preFrt) {
  // FrtLast still holds the previous step here, so the hold outlasts the fault by one step: fault
  // 0, 1, 1, 0, 0 gives hold 0, 1, 1, 1, 0.
  ch.Hold = ch.Hold ? ((frt || ch.FrtLast) ? 1 : 0) : (frt ? 1 : 0);
  ch.FrtLast = frt ? 1 : 0;
  // Fills the delay line with one value, so that a deep read in the first 20 steps does not return
  // unset entries.
  if (ch.First) {
    ch.First = 0;
    for (float& v : ch.Line) v = ch.UsedLast;
  }
  const float used = ch.Hold ? ch.Held : live;
  std::memmove(ch.Line, ch.Line + 1, sizeof(float) * 19);
  ch.Line[19] = ch.UsedLast;
  ch.UsedLast = used;
  if (!ch.Hold) {
    // Line[19] is the value used one step ago, so n = 3 reads Line[17]. Held is refreshed only
    // outside a hold and therefore stays frozen at its pre-fault value during one.
    const std::int32_t n = preFrt < 0 ? 0 : (preFrt > 20 ? 20 : preFrt);
    ch.Held = n == 0 ? used : ch.Line[20 - n];
  }
  return used;
}

// The quantities of one step that the stage search and the unit setpoints
// share.
struct Step {
  const MardoParameters* P;
  float T;      // scheduling target
  float Scale;  // tolerance base
  bool poiAuto;
  // Group setpoints from the history, group setpoints of now and ramped working values, each
  // limited to the group's Min and Max. Groups count from 1 to 6; index 0 is not used.
  float SpA[7], SpB[7], Val[7];
  std::uint8_t ActiveAuto[7];
};

// With Scale 500 two powers closer than 0.05 count as equal. Scale is at least 1, so the tolerance
// cannot shrink to zero. A NaN makes this and both variants below false.
bool approx(const Step& x, float a, float b) { return std::fabs(a - b) < 0.0001f * x.Scale; }
bool approxLe(const Step& x, float a, float b) { return approx(x, a, b) || a < b; }
bool approxGe(const Step& x, float a, float b) { return approx(x, a, b) || a > b; }

// Hi is the bottom of a stage's band and Lo its top, as the tests on the target show. Up set means
// that the stage regulates to Lo, Up clear that it regulates to Hi; the nearer bound is chosen and
// a tie goes to Lo.
void setUp(const Step& x, EgyShiftSchedState* st) {
  const std::int32_t s = st->Stage;
  st->Up = (std::fabs(x.T - st->Lo[s]) <= std::fabs(x.T - st->Hi[s]) || !x.poiAuto) ? 1 : 0;
}

// Keeps the last three bounds so that the charts can tell a bound that stood still before this run
// (BoundLast equals BoundPrev) from one that was already moving. It reads Stage and Up, so both
// must be set first.
void shiftBound(EgyShiftSchedState* st) {
  st->BoundPrev = st->BoundLast;
  st->BoundLast = st->BoundNow;
  st->BoundNow = st->Up ? st->Lo[st->Stage] : st->Hi[st->Stage];
}

// Finds the nearest usable stage on either side; a side without one returns the present stage
// itself, which goBelow reads as nothing to move to. It depends on Up and must be repeated after
// Stage or Up changes.
void neighbours(const Step& x, EgyShiftSchedState* st) {
  const EgyShiftSchedGroups& G = st->G;
  std::int32_t below = st->Stage;
  for (std::int32_t i = 1; i < st->Stage; ++i) {
    if (!x.ActiveAuto[i]) continue;
    const float b = st->Up ? st->Lo[i] : st->Hi[i];
    // Passes over a stage whose units are stuck in the direction it would have to move: stuck
    // upward while the bound is above the target, or stuck downward while it is below.
    if ((G.UpCnt[i] == G.CtlCnt[i] && b > x.T) || (G.DnCnt[i] == G.CtlCnt[i] && x.T > b)) continue;
    below = i;
  }
  st->StageBelow = below;
  std::int32_t above = st->Stage;
  // Counting down makes the last hit the one closest above the present stage.
  for (std::int32_t i = 6; i > st->Stage; --i) {
    if (x.ActiveAuto[i]) above = i;
  }
  st->StageAbove = above;
}

// Switches the followed bound once the target has reached the other edge and the stage setpoint
// has reached its working value. Both tests use the old Up, so a run that clears Up cannot set it
// again when the two edges coincide.
void followRule(const Step& x, EgyShiftSchedState* st) {
  const std::int32_t s = st->Stage;
  const std::uint8_t u0 = st->Up;
  if (x.T <= st->Hi[s] && approxGe(x, x.SpB[s], x.Val[s])) st->Up = (u0 && !(x.poiAuto && s != 6)) ? 1 : 0;
  if (st->Lo[s] <= x.T && approxLe(x, x.SpB[s], x.Val[s]) && !u0 && s != 6) st->Up = 1;
}

bool anyAuto(const Step& x, int last) {
  for (int g = 1; g <= last; ++g)
    if (x.ActiveAuto[g]) return true;
  return false;
}

bool goBelow(const Step& x, const EgyShiftSchedState* st) {
  const std::int32_t s = st->Stage, b = st->StageBelow;
  const EgyShiftSchedGroups& G = st->G;
  const float tol = 0.0001f * x.Scale;
  if (s != b) {
    // The stage is exhausted: it sits at its maximum and the target is still under the lower
    // stage's band. The next line is the mirror case at the minimum.
    if (approx(x, x.SpB[s], G.Max[s]) && !st->Up && x.T < st->Hi[b] - tol) return true;
    if (approx(x, x.SpB[s], G.Min[s]) && st->Up && x.T > st->Lo[b] + tol) return true;
    // Stage 6 holds no units, so it cannot correct anything itself. It hands over as soon as the
    // target leaves the lower stage's band, or at once when that band has no width.
    if (s == 6 && (x.T > st->Lo[b] + tol || x.T < st->Hi[b] - tol || st->Lo[b] == st->Hi[b])) return true;
  }
  // Also leaves a stage whose group has become inactive, for instance when its last controllable
  // unit turns fixed.
  return !x.ActiveAuto[s] && anyAuto(x, 6);
}

// Decides whether the present stage has given back its correction so that the next higher one may
// take over. Stage 6 is the end of the search and has nothing above it.
bool goAbove(const Step& x, const EgyShiftSchedState* st) {
  const std::int32_t i = st->Stage, p = st->StageAbove;
  if (i == 6) return false;
  const EgyShiftSchedGroups& G = st->G;
  const auto capacity = [&] {
    return approxGe(x, x.SpB[i], x.Val[i]) && approx(x, x.SpB[p], G.Min[p]) && p != 6;
  };
  // With a band of no width, Up says nothing about direction, so the move depends on whether the
  // stage is back at its working value while the group above sits at a limit. Stage 6 is not
  // entered this way.
  if (st->Lo[i] == st->Hi[i]) {
    if (!approxLe(x, x.SpB[i], x.Val[i]) || !approx(x, x.SpB[p], G.Max[p])) return capacity();
    return p != 6;
  }
  // The ordinary case: regulating to Lo the setpoint has risen back to the working value, or
  // regulating to Hi it has fallen back to it.
  bool crossed = (approxGe(x, x.SpB[i], x.Val[i]) && st->Up) || (approxLe(x, x.SpB[i], x.Val[i]) && !st->Up);
  const bool bounds = st->BoundLast == st->BoundPrev && (st->Lo[i] == st->BoundLast || st->Hi[i] == st->BoundLast);
  if (!crossed) {
    // Second way up: the target is over the upper stage's band by more than 0.5 % of Scale, that
    // group is at its maximum, this stage still has a unit that is not stuck, and the bound has
    // been steady.
    crossed = x.T > st->Lo[p] + 0.005f * x.Scale && approxGe(x, x.SpB[p], G.Max[p]) && G.UpCnt[i] < G.CtlCnt[i] &&
              bounds && p != 6;
  }
  if (!crossed) {
    crossed = x.T < st->Hi[p] - 0.005f * x.Scale && approxLe(x, x.SpB[p], G.Min[p]) && G.DnCnt[i] < G.CtlCnt[i] &&
              bounds && p != 6;
  }
  if (!crossed) return false;
  // Stage 6 corrects nothing, so it is entered only while the target already lies between Hi and
  // Lo.
  if (p == 6) return approxLe(x, x.T, st->Lo[i]) && approxGe(x, x.T, st->Hi[i]);
  return true;
}

// The stage controller's limit flags for the present stage.
void limitFlags(const Step& x, EgyShiftSchedState* st) {
  // Lets the controller inputs be capped at the working value, so that the stage stops where
  // goAbove can hand over instead of running past it. A band without width and stage 6 get no cap.
  const std::int32_t s = st->Stage;
  st->CapUpAtVal = st->CapDnAtVal = 0;
  if (!(st->Lo[s] == st->Hi[s]) && s != 6 && x.ActiveAuto[6]) {
    if (st->Up) st->CapUpAtVal = approxLe(x, x.SpB[s], x.Val[s]) ? 1 : 0;
    else st->CapDnAtVal = approxGe(x, x.SpB[s], x.Val[s]) ? 1 : 0;
  }
}

void followLeave(EgyShiftSchedState* st) {
  st->FollowState = kFollowNormal;
  st->FollowSub = 0;
  st->StageRunCount = 0;
  st->ResyncFlag = 0;
}

// Makes the controller restart from the group's feedback instead of its setpoint. It must run
// after StageSeed has been loaded from G.Sp, or that load would overwrite the feedback.
void followResync(EgyShiftSchedState* st) {
  st->FollowState = kFollowResync;
  st->FollowSub = 0;
  st->ResyncFlag = 1;
  st->StageSeed = st->G.Fb[st->Stage];
}

// Entry of the follow chart of the stage group, right after an apply.
void followEnter(const Step& x, EgyShiftSchedState* st) {
  const std::int32_t s = st->Stage;
  const float S = x.Scale, T = x.T, B = st->BoundNow, spb = x.SpB[s], fb = st->G.Fb[s];
  // The setpoint leads the feedback in the direction the target calls for: with Scale 1000 the gap
  // must exceed 10. The resync below also asks that the setpoint has stood still since the older
  // history entry.
  const bool hi = T >= B && spb > fb + 0.01f * S && (spb >= st->G.Max[s] || st->Up);
  const bool lo = B >= T && fb - 0.01f * S > spb && (st->G.Min[s] >= spb || !st->Up);
  if (approx(x, spb, x.SpA[s]) && (hi || lo)) followResync(st);
  else followLeave(st);
}

// One step of the follow chart in a Running run without a move.
void followStep(const Step& x, EgyShiftSchedState* st) {
  const std::int32_t s = st->Stage;
  const float S = x.Scale, T = x.T, B = st->BoundNow, BL = st->BoundLast, BP = st->BoundPrev;
  const float spb = x.SpB[s], fb = st->G.Fb[s], gmax = st->G.Max[s], gmin = st->G.Min[s];
  // Counts chart runs, not steps: stageChart raises it at the start of a run, and the changes of
  // state that need a new wait set it back to zero.
  const std::uint32_t C = st->StageRunCount;
  const bool up = st->Up != 0;
  const bool same = BL == BP;
  switch (st->FollowState) {
    case kFollowNormal:
      st->ResyncFlag = 0;
      // Five runs are needed before a limit counts as reached, so that a setpoint which only
      // touches its maximum does not enter the limit handling.
      if (C >= 5 && approxGe(x, spb, gmax)) {
        st->FollowState = kFollowAtLimit;
        st->FollowSub = 2;
        st->StageRunCount = 0;
      } else if (C >= 5 && approxLe(x, spb, gmin)) {
        st->FollowState = kFollowAtLimit;
        st->FollowSub = 1;
        st->StageRunCount = 0;
      }
      break;
    case kFollowResync:
      // The resync lasts one run. Clearing the flag here limits the controller reset to a single
      // pulse and frees the integrator again.
      st->FollowState = kFollowNormal;
      st->StageRunCount = 0;
      st->ResyncFlag = 0;
      break;
    case kFollowAtLimit: {
      // Substates 1 and 2 wait at the minimum and the maximum, 3 and 4 confirm a gap to the
      // feedback for one more run, and 5 and 6 watch a moved bound for up to ten runs. An unknown
      // value is handled as 6.
      const std::uint8_t sub = (st->FollowSub >= 1 && st->FollowSub <= 5) ? st->FollowSub : 6;
      if (sub == 1) {
        if (spb > gmin + 0.0001f * S) {
          followLeave(st);
        } else if (C >= 10 && (B - BL > 0.02f * S || B > T) && same) {
          st->FollowSub = 5;
          st->StageRunCount = 0;
        } else if (B >= T && fb - 0.01f * S > spb && up) {
          st->FollowSub = 4;
        }
      } else if (sub == 2) {
        if (gmax - 0.0001f * S > spb) {
          followLeave(st);
        } else if (C >= 10 && (BL - B > 0.02f * S || T > B) && same) {
          st->FollowSub = 6;
          st->StageRunCount = 0;
        } else if (T >= B && spb > fb + 0.01f * S && !up) {
          st->FollowSub = 3;
        }
      } else if (sub == 3) {
        // The same condition has to hold in two successive runs before the controller is
        // restarted; otherwise the chart returns to normal.
        if (T >= B && spb > fb + 0.01f * S && !up) followResync(st);
        else followLeave(st);
      } else if (sub == 4) {
        if (B >= T && fb - 0.01f * S > spb && up) followResync(st);
        else followLeave(st);
      } else if (sub == 5) {
        // The watch ends without a resync after ten runs or once the target has passed the bound.
        if (C >= 10 || T > B) followLeave(st);
        else if ((B - BL > 0.02f * S || B - 0.01f * S > T) && same) followResync(st);
      } else {
        if (C >= 10 || B > T) followLeave(st);
        else if ((BL - B > 0.02f * S || T > B + 0.01f * S) && same) followResync(st);
      }
      break;
    }
    default:
      break;
  }
}

// Apply: the move chosen, then the markings above the stage, the seed of the
// stage controller, the bound memory, Up, the limit flags and the neighbours;
// the follow chart is entered.
void apply(const Step& x, EgyShiftSchedState* st) {
  // Refreshes Up and the neighbours for the old stage before StageBelow or StageAbove is used as
  // the destination, since the values left from the previous run may be out of date.
  setUp(x, st);
  neighbours(x, st);
  st->StageChartState = kRunning;
  if (st->MoveBelow) st->Stage = st->StageBelow;
  else if (st->MoveAbove) st->Stage = st->StageAbove;
  st->MoveBelow = st->MoveAbove = 0;
  // Marks the groups ranked above the stage, which the setpoint loop drives to a nominal end
  // instead of their working value. Stage 6 therefore marks none.
  for (int g = 1; g <= 5; ++g) st->AboveStage[g] = g > st->Stage ? 1 : 0;
  st->AboveStage[6] = 0;
  st->StageSeed = st->G.Sp[st->Stage];
  shiftBound(st);
  // Up, the limit flags and the neighbours belong to a stage and are formed again for the new one.
  // The flags read Up, the neighbours read Up, and followEnter reads the seed's group and the
  // bound, which fixes this order.
  setUp(x, st);
  limitFlags(x, st);
  neighbours(x, st);
  followEnter(x, st);
}

// The highest stage with a set ActiveAuto entry, Up, the neighbours and the
// search loop, then the apply (Init and a Reset while running).
void search(const Step& x, EgyShiftSchedState* st) {
  std::int32_t top = 6;
  for (std::int32_t g = 6; g >= 1; --g) {
    if (x.ActiveAuto[g]) {
      top = g;
      break;
    }
  }
  // Group 6 is active in every step, so with the point-of-interconnection control on, the search
  // starts at stage 6 and works downward.
  st->Stage = top;
  setUp(x, st);
  neighbours(x, st);
  // Walks down while the stage reached still asks for a lower one. goBelow can stay true without a
  // lower stage, so the number of passes is limited to six. goAbove is tried only when the walk
  // does not move in that pass.
  for (int guard = 0; guard < 6; ++guard) {
    shiftBound(st);
    if (goBelow(x, st) && x.poiAuto) {
      st->Stage = st->StageBelow;
      setUp(x, st);
      neighbours(x, st);
      if (goBelow(x, st) && x.poiAuto) continue;
      break;
    }
    if (goAbove(x, st) && x.poiAuto) st->MoveAbove = 1;
    break;
  }
  apply(x, st);
}

// One run of the chart: the first only activates it, Init then waits for an active group among 1
// to 5, and Running moves by one stage at most. A reset repeats the whole search instead.
void stageChart(const Step& x, bool reset, bool force, EgyShiftSchedState* st) {
  mrd_CountUp(st->StageRunCount);
  if (!st->StageChartActive) {
    st->StageChartActive = 1;
    st->StageChartState = kInit;
    st->Stage = 6;
    return;
  }
  if (st->StageChartState == kInit) {
    if (anyAuto(x, 5)) search(x, st);
    return;
  }
  if (reset) {
    st->FollowState = st->FollowSub = 0;
    search(x, st);
    return;
  }
  if (!anyAuto(x, 5)) {
    setUp(x, st);
    neighbours(x, st);
    // Without an active group the chart falls back to Init at stage 6, and the cleared marks
    // return the groups to their working values.
    st->StageChartState = kInit;
    st->Stage = 6;
    std::memset(st->AboveStage, 0, sizeof(st->AboveStage));
    st->FollowState = st->FollowSub = 0;
    return;
  }
  // Moving down has priority over moving up. The confirmation's force takes the lower neighbour
  // even when goBelow sees no reason.
  if ((goBelow(x, st) || force) && x.poiAuto) {
    st->MoveBelow = 1;
  } else if (goAbove(x, st) && x.poiAuto) {
    st->MoveAbove = 1;
  } else {
    // A run without a move reloads the seed and then updates Up before the flags and neighbours
    // that depend on it. followStep comes last because a resync replaces the seed.
    st->StageSeed = st->G.Sp[st->Stage];
    shiftBound(st);
    followRule(x, st);
    limitFlags(x, st);
    neighbours(x, st);
    followStep(x, st);
    return;
  }
  st->FollowState = st->FollowSub = 0;
  apply(x, st);
}

}  // namespace

// Translates the stage into the side being regulated: 1 for PV, 2 for the battery, 0 for neither.
// Without battery priority, an unsplit grouping gives 1 at stage 1 and 2 at stage 2; a split puts
// the battery remainder at stage 1, so the two codes swap.
std::int32_t mrd_SchedCode(std::int32_t stage, bool batPrio, std::int32_t merged, bool disWithPv) {
  const bool disMerged = merged != 0 && disWithPv;
  switch (stage) {
    case 4: return batPrio ? 0 : (disMerged ? 2 : 0);
    case 3: return batPrio ? 0 : (disMerged ? 0 : 2);
    case 2: return batPrio ? 1 : (merged != 0 ? 1 : 2);
    case 1: return batPrio ? 2 : (merged != 0 ? 2 : 1);
    default: return 0;
  }
}

void EgyShiftSched_init(EgyShiftSchedState* st, std::uint8_t* trig) {
  st->ChartActive = st->ChartState = 0;
  st->LatchFirst = st->RampFirst = st->RefFirst = 1;
  // Stage search.
  st->Stage = st->StageBelow = st->StageAbove = 6;
  // Differs from the starting stage 6, so the first confirmation run loads its stage counter
  // afresh.
  st->ConfStage = 5;
  st->Up = 1;
  // Two unequal starting bounds keep the steady-bound test false after the first shift, when no
  // real history exists yet.
  st->BoundNow = 0.0f;
  st->BoundLast = 1.0f;
  st->CountA.set(5.0);
  st->CountB.set(8.0);
  for (MrdSchedFrtChannel& c : st->Frt) c.First = 1;
  st->TmFirst = st->KindFirst = st->ConfRunFirst = 1;
  st->ConfToggleFirst = st->ChartToggleFirst = 1;
  st->StageChartActive = st->StageChartState = 0;
  st->MoveBelow = st->MoveAbove = 0;
  // Unit setpoints.
  st->StagePiRefFirst = st->StagePiIntFirst = 1;
  st->PiFrt.First = 1;
  st->GroupRampFirst = 1;
  trig[3] = 0;
}

bool EgyShiftSched_check(EgyShiftSchedState* st) {
  // StageBelow and StageAbove index the group arrays just as Stage does, so all three must lie
  // within 1 to 6.
  const auto inStage = [](std::int32_t s) { return s >= 1 && s <= 6; };
  const bool bad = (st->ChartActive && !(st->ChartState == kIdle || st->ChartState == kActive)) ||
                   st->SocState > kSocLow || st->ChrSource > kSrcPv || !inStage(st->Stage) ||
                   !inStage(st->StageBelow) || !inStage(st->StageAbove) ||
                   (st->StageChartActive && !(st->StageChartState == kRunning || st->StageChartState == kInit)) ||
                   st->FollowState > kFollowAtLimit;
  if (!bad) return false;
  // Both charts are set back to inactive and start again at the next step; ramps, timers and
  // controller memories keep their restored values.
  st->ChartActive = st->ChartState = st->SocState = st->ChrSource = 0;
  st->Stage = st->StageBelow = st->StageAbove = 6;
  st->StageChartActive = st->StageChartState = 0;
  st->FollowState = st->FollowSub = 0;
  return true;
}

// Runs once per sample. The trigger bytes serve the stage chart (0), the confirmation (1), the
// stage controller (2) and the gains (3). unitSpnt returns PV in entry 0 and the battery in entry
// 1. The Last members must still hold the previous step while the body reads them, so they are
// written at the end.
void EgyShiftSched_step(const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* syncA,
                        const MardoSignalRecord* syncB, float pvSpntPrev, float batSpntPrev, float batDisLim,
                        float batChrLim, std::int32_t frt, const MardoSpntBundle* bundle,
                        const MardoSignalRecord* schedBat, std::int32_t ena, float* unitSpnt, std::int32_t* out14,
                        const MardoConstData* cd, EgyShiftSchedState* st, std::uint8_t* trig) {
  (void)cd;
  const float Ts = MardoSampleTime;
  const std::int32_t rrcEna = ena;
  // 1, 2. Base, modes and the admission.
  const float batNomIn = S->BatPwrAtNom.f();
  const float base = batNomIn == 0.0f ? st->BaseLast : batNomIn;
  const bool poiAuto = P->i(kP_GridService_PoiPwrAtCtrlMode) == 3;
  const bool running = static_cast<std::int16_t>(S->CtrlStartPhase.i()) != 2;
  const std::int32_t eff =
      mrd_EffectiveMode(st->LatchedMode, st->LatchFirst, S->PlantOpMode.i(), S->PvPresent.i(), S->BatPresent.i());
  const bool plantAuto = poiAuto && running && eff == 4;
  // Mode 4 is admitted without a load measurement; mode 2 needs a valid one.
  const bool allowed = plantAuto || (poiAuto && running && eff == 2 && S->LoadPwrAt.valid());
  // 3. No PV: an absolute tolerance here.
  float tol = P->f(kP_EgyShift_TolerancePc) * 0.01f * batNomIn;
  // The negated test also replaces a NaN. A TolerancePc of 1 with a nominal power of 500 gives 5,
  // while a nominal power of 0 gives the floor of 0.01.
  if (!(tol >= 0.01f)) tol = 0.01f;
  const float pvMeas = S->PvPwrAtMeas.f();
  const bool noPv = pvMeas <= tol;
  // 4, 5. Generator delay and the mode chart.
  mrd_CountUp(st->GenTimer);
  const bool eEna = P->i(kP_EgyShift_Ena) != 0, sEna = P->i(kP_SocCtrl_Ena) != 0;
  const float soc = S->BatSocPc.f();
  const float hiPc = P->f(kP_SocCtrl_SocLimHiPc), loPc = P->f(kP_SocCtrl_SocLimLoPc);
  // Half the hysteresis is added on entry only. With a high limit of 90, a low limit of 20 and a
  // HysPc of 4, high SOC starts above 92 and ends at 90, and low SOC starts below 18 and ends at
  // 20.
  const float H = P->f(kP_SocCtrl_HysPc) / 2.0f;
  const float chrMaxPc = P->f(kP_SocCtrl_PwrAtChrMaxPc), disMaxPc = P->f(kP_SocCtrl_PwrAtDisMaxPc);
  const float disBatPc = P->f(kP_EgyShift_DisBatSpntLimPc), chrPvPc = P->f(kP_EgyShift_ChrFromPvSpntLimPc);
  const bool lowCond = soc < loPc - H && sEna && chrMaxPc > 0.0f;
  const bool highCond = soc > hiPc + H && sEna && disMaxPc > 0.0f;
  bool socDis = false, socChr = false;
  // The permissions use the plain SOC limits without hysteresis and are formed again in each
  // active step.
  const auto permissions = [&] {
    st->ChrFromPv = (eEna && soc < hiPc) ? 1 : 0;
    st->DisWithPv = (eEna && P->i(kP_EgyShift_EnaDisWithPv) != 0 && soc > loPc) ? 1 : 0;
    st->DisNoPv = (eEna && noPv && soc > loPc && disBatPc > 0.0f) ? 1 : 0;
  };
  // Charging starts from PV. The restarted timer has to run out before the generator is allowed as
  // a source.
  const auto toLow = [&] {
    st->SocState = kSocLow;
    socChr = true;
    st->ChrSource = kSrcPv;
    st->GenTimer = 0;
  };
  // The first step only enters Idle, so no permission is given before the second step.
  if (!st->ChartActive) {
    st->ChartActive = 1;
    st->ChartState = kIdle;
    st->DisWithPv = st->DisNoPv = st->ChrFromPv = st->ChrFromGen = 0;
  } else if (st->ChartState == kIdle) {
    st->ChrFromGen = 0;
    if ((eEna || sEna) && allowed) {
      st->ChartState = kActive;
      permissions();
      if (highCond) {
        st->SocState = kSocHigh;
        socDis = true;
      } else if (lowCond) {
        toLow();
      } else {
        st->SocState = kSocNormal;
      }
    }
  } else if ((!eEna && !sEna) || !allowed) {
    // socDis and socChr are locals that start false, so leaving the active state ends SOC control
    // in the same step.
    st->ChartState = kIdle;
    st->SocState = st->ChrSource = 0;
    st->DisWithPv = st->DisNoPv = st->ChrFromPv = st->ChrFromGen = 0;
  } else {
    permissions();
    if (st->SocState == kSocHigh) {
      socDis = true;
      if (lowCond) {
        socDis = false;
        toLow();
      } else if (soc <= hiPc || !sEna || disMaxPc == 0.0f) {
        st->SocState = kSocNormal;
        socDis = false;
      }
    } else if (st->SocState == kSocLow) {
      socChr = true;
      if (highCond) {
        st->SocState = kSocHigh;
        st->ChrSource = 0;
        socDis = true;
        socChr = false;
      } else if (soc >= loPc || !sEna || chrMaxPc == 0.0f) {
        st->SocState = kSocNormal;
        st->ChrSource = 0;
        st->ChrFromGen = 0;
        socChr = false;
      } else if (st->ChrSource == kSrcGen) {
        st->ChrFromGen = 1;
      } else if (P->f(kP_SocCtrl_ChrFromGenTm) * 25.0f <= static_cast<float>(st->GenTimer)) {
        st->ChrSource = kSrcGen;
        st->ChrFromGen = 1;
      }
    } else if (lowCond) {
      toLow();
    } else if (highCond) {
      st->SocState = kSocHigh;
      socDis = true;
    }
  }
  const bool disWithPv = st->DisWithPv != 0, disNoPv = st->DisNoPv != 0;
  const bool chrFromPv = st->ChrFromPv != 0, chrFromGen = st->ChrFromGen != 0;
  // 6. Reference and its ramp trigger.
  float ref = disWithPv ? syncA->f() : syncB->f();
  const bool changed = disWithPv != (st->DisWithPvLast != 0);
  const std::uint8_t trigLast = st->RampTrig;
  // Set by a change of DisWithPv and kept only while the reference still differs from its value
  // one step earlier.
  st->RampTrig = (changed || (trigLast && !(ref == st->RefLast))) ? 1 : 0;
  const bool refRestart = (st->RampTrig && !trigLast) || changed;
  const float refStep = refRestart ? kMrdFltMax : P->f(kP_EgyShift_RampRate) * 0.01f * std::fabs(base) * Ts;
  const float refIn = ref;
  // 7. Scheduling target and the hold.
  const float loadTerm = static_cast<float>(P->i(kP_GridService_EnaLoadCovering)) * S->LoadPwrAt.f();
  float target = loadTerm + S->PoiPwrAt.f();
  const float e1 = syncA->f() - loadTerm;
  // The load term cancels out, leaving syncA minus the load term minus the measured
  // interconnection power.
  const float e = e1 - (target - loadTerm);
  const float u = Ts * P->f(kP_PvPwrAtCtrl_CtrlKp) * e + Ts * P->f(kP_PvPwrAtCtrl_CtrlKi) * e;
  const float dv = schedBat->f() - st->SchedRampBatLast;
  const bool blocked = u >= 0.0f ? dv > u : dv < u;
  // Holds when the battery setpoint has already moved further in one step than this control would
  // have asked for: with u = 2 a move of 3 blocks. The target then equals syncA, which leaves no
  // error to correct.
  const bool hold = rrcEna != 0 && blocked && dv != 0.0f && e1 == st->RefDevLast;
  if (hold) target = syncA->f();
  // 8. Reference ramp.
  if (st->RefFirst) {
    st->RefFirst = 0;
    st->RefRampLast = target;
  }
  // On a restart the unlimited step puts the ramp straight on the target, so a ramped reference
  // begins at the present power rather than at an old value.
  const float refRamp = mrd_RateLimit(st->RefRampLast, refRestart ? target : ref, refStep);
  if (st->RampTrig) ref = refRamp;
  // 9. The scheduler's battery limits.
  const bool batForced = socDis || disNoPv || chrFromGen;
  const float batDisAvail = S->BatPwrAtDisAvail.f(), batChrAvail = S->BatPwrAtChrAvail.f();
  float batDisSched;
  if (chrFromGen) {
    // Charging is negative: 20 % of an available 400 gives -80.
    batDisSched = -(chrMaxPc * 0.01f * batChrAvail);
  } else {
    float pc = 0.0f;
    if (socDis && disNoPv) pc = mrd_Max(disBatPc, disMaxPc);  // a NaN first key takes the second
    else if (disNoPv) pc = disBatPc;
    else if (socDis) pc = disMaxPc;
    batDisSched = pc * 0.01f * batDisAvail;
  }
  float batSched, chrLimNeg;
  bool fullPv = false;
  if (!batForced) {
    float pc = 0.0f;
    if (chrFromPv && socChr) pc = mrd_Max(chrMaxPc, chrPvPc);
    else if (socChr) pc = chrMaxPc;
    else if (chrFromPv) pc = chrPvPc;
    const float chrLim = pc * 0.01f * batChrAvail;
    fullPv = (chrFromPv && P->i(kP_EgyShift_UseFullPvPwr) != 0) || (socChr && P->i(kP_SocCtrl_UseFullPvPwr) != 0);
    // With full PV use the battery takes the measured PV power up to its charge limit. Otherwise
    // the setpoint is 0 here, because batDisSched has no share without a forced state.
    batSched = fullPv ? -mrd_Min(chrLim, pvMeas) : batDisSched;
    chrLimNeg = -chrLim;
  } else {
    chrLimNeg = 0.0f;
    batSched = batDisSched;
  }
  // 10. Battery ramp rate.
  if (batForced) st->RampFast = 0;
  else if (!st->RampFast) st->RampFast = (fullPv && batSched == st->BatRampOut) ? 1 : 0;
  const float batRate =
      st->RampFast ? P->f(kP_SpntRamp_BatPwrAtRiseRateMax) * 0.01f : P->f(kP_EgyShift_RampRate) * 0.01f;
  // 11, 12. The battery's share limit, its priority and the reset of the unit ramps.
  const double disWithPvLim =
      (disWithPv && !batForced) ? static_cast<double>(disBatPc * 0.01f * batDisAvail) : 0.0;
  const bool batPrio = batForced || (P->i(kP_Dispatch_EnaPrioBatPwrAt) != 0 && !chrFromPv && !socChr);
  // Restarts the unit ramps and the stage search together. It stays true in each step without
  // admission, and otherwise pulses when automatic control ends, a share limit or the priority
  // changes, or a hold begins.
  const bool reset = (st->PlantAutoLast && !plantAuto) || (!plantAuto && !allowed) ||
                     !(disWithPvLim == st->DisWithPvLimLast.get()) || !(chrLimNeg == st->ChrLimNegLast) ||
                     batPrio != (st->BatPrioLast != 0) || (hold && !st->HoldLast);
  // 13. Unit ramps.
  const float pvNomIn = S->PvPwrAtNom.f();
  const float pvNom = pvNomIn == 0.0f ? st->PvNomLast : pvNomIn;
  const float batNom = batNomIn == 0.0f ? st->BatNomLast : batNomIn;
  const bool pvAuto = plantAuto && S->PvPresent.i() != 0;
  const bool batAllowed = allowed && S->BatPresent.i() != 0;
  const bool pvReset = !st->PvRampDone || (pvAuto && !st->PvAutoLast) || reset;
  const bool batReset = !st->BatRampDone || (batAllowed && !st->BatAllowedLast) || reset ||
                        static_cast<std::uint32_t>(rrcEna) < static_cast<std::uint32_t>(st->PvRrcEnabledLast);
  const float batRef = rrcEna != 0 ? schedBat->f() : bundle->rec[7].f();
  if (st->RampFirst) {
    st->PvRampOut = S->PvPwrAtInv.f();
    st->BatRampOut = S->BatPwrAtInv.f() - batRef;
  }
  mrd_RateLimit(st->PvRampOut, pvReset ? S->PvPwrAtInv.f() : pvNomIn,
                pvReset ? kMrdFltMax : P->f(kP_SpntRamp_PvPwrAtRiseRateMax) * 0.01f * std::fabs(pvNom) * Ts);
  // The ramp holds only the part above batRef. Restarting at 120 measured with batRef 20 stores
  // 100, and batVal becomes 120 again, so the setpoint does not jump.
  mrd_RateLimit(st->BatRampOut, batReset ? S->BatPwrAtInv.f() - batRef : batSched,
                batReset ? kMrdFltMax : std::fabs(batNom) * batRate * Ts);
  // 14. Unit setpoints and working values.
  const float batVal = rrcEna == 0 ? batRef + st->BatRampOut : batRef;
  // Continues from the setpoint sent last if the unit was under control in the previous step,
  // otherwise from its working value.
  const float uSp[2] = {st->PlantAutoLast ? pvSpntPrev : st->PvRampOut, st->AllowedLast ? batSpntPrev : batVal};
  // 15. Ranking tables.
  const std::int32_t* gt = batPrio ? kGroupA : (disWithPv ? kGroupC : kGroupB);
  const std::int32_t* ot = disWithPv ? kOrderE : kOrderD;

  // Units: fault-ride-through hold of the capabilities.
  const std::int32_t nPre = P->i(kP_FrtDetection_PreFrtSamples);
  const bool frtOn = frt != 0;
  float live[3] = {S->PvPwrAtAvail.f(), batDisLim, batChrLim};
  // An undefined discharge limit falls back to the available power, while an undefined charge
  // limit below falls back to no charging.
  live[1] = live[1] != live[1] ? batDisAvail : clampTo(live[1], 0.0f, batDisAvail);
  live[2] = live[2] != live[2] ? 0.0f : clampTo(live[2], -batChrAvail, 0.0f);
  float used[3];
  for (int c = 0; c < 3; ++c) used[c] = frtChannel(st->Frt[c], live[c], frtOn, nPre);
  const float hybNom = S->HybPwrAtNom.f();
  const bool present[2] = {S->InvAvailC.i() != 0, S->InvAvailB.i() != 0};
  const float uVal[2] = {st->PvRampOut, batVal};
  const float uDisLim[2] = {0.0f, static_cast<float>(disWithPvLim)};
  const float uChrLim[2] = {0.0f, chrLimNeg};
  const float uMax[2] = {used[0], used[1]};
  const float uMin[2] = {-hybNom, used[2]};
  const float uNom[2] = {pvNomIn, batNomIn};
  const float uNomNeg[2] = {-hybNom, -batNomIn};
  const float uFb[2] = {S->PvPwrAtInv.f(), S->BatPwrAtInv.f()};
  const std::int32_t kind[2] = {present[0] && plantAuto ? kKindCtl : kKindFix,
                                present[1] && allowed ? kKindCtl : kKindFix};
  if (st->KindFirst) {
    // Prevents the first step from being taken for a change from fixed to controllable.
    st->KindFirst = 0;
    st->KindLast[0] = kind[0];
    st->KindLast[1] = kind[1];
  }
  // Deviation timers: a unit that stays more than 2 % of its scale beyond its
  // feedback for the whole timer cannot follow.
  bool upStuck[2], dnStuck[2];
  {
    const bool ext = S->ExtEnaA.i() != 0;
    const double tm0[2] = {ext ? 0.4 : 1.4, 1.4};
    if (st->TmFirst) {
      st->TmFirst = 0;
      for (int k = 0; k < 4; ++k) st->Tm[k].set(tm0[k / 2]);
    }
    const float scale[2] = {mrd_Max(std::fabs(pvNomIn), std::fabs(hybNom)), std::fabs(batNomIn)};
    const float sel[2] = {ext ? pvMeas : S->PvPwrAtInv.f(), S->BatPwrAtInv.f()};
    const float prev[2] = {pvSpntPrev, batSpntPrev};
    // Serves only as a change marker: a reset swaps 0 for the ramp value, and the difference
    // reloads the timers.
    const float resetVal[2] = {reset ? st->PvRampOut : 0.0f, reset ? st->BatRampOut : 0.0f};
    const bool resetChg[2] = {!(resetVal[0] == st->PvResetLast), !(resetVal[1] == st->BatResetLast)};
    const bool pres[2] = {S->PvPresent.i() != 0, S->BatPresent.i() != 0};
    for (int k = 0; k < 2; ++k) {
      double up = st->Tm[2 * k].get();
      double dn = st->Tm[2 * k + 1].get();
      // The timer runs down only while the setpoint exceeds the feedback by more than the margin:
      // with a nominal battery power of 500, by more than 10. One step inside the margin reloads
      // it.
      if (!pres[k] || resetChg[k] || prev[k] <= sel[k] + 0.02f * scale[k]) up = tm0[k];
      if (resetChg[k] || sel[k] - 0.02f * scale[k] <= prev[k] || !pres[k]) dn = tm0[k];
      upStuck[k] = up <= 0.0;
      dnStuck[k] = dn <= 0.0;
      up = up - Ts;
      dn = dn - Ts;
      up = up < 0.0 ? 0.0 : (up > tm0[k] ? tm0[k] : up);
      dn = dn < 0.0 ? 0.0 : (dn > tm0[k] ? tm0[k] : dn);
      st->Tm[2 * k].set(up);
      st->Tm[2 * k + 1].set(dn);
    }
    st->PvResetLast = resetVal[0];
    st->BatResetLast = resetVal[1];
  }
  // Grouping by the group table.
  EgyShiftSchedGroups& G = st->G;
  // The groups are summed up from zero in each step; they live in the state so that the chart
  // functions can read them.
  std::memset(&G, 0, sizeof(G));
  std::int32_t ng = 0;
  for (int k = 0; k < 5; ++k) ng = gt[k] > ng ? gt[k] : ng;
  for (std::int32_t g = 1; g <= ng; ++g) {
    bool allScal = true, anyUnit = false;
    float maxRatio = 0.0f, nomSum = 0.0f;
    std::uint32_t scal = 0;
    for (int k = 0; k < 2; ++k) {
      if (!present[k] || gt[k] != g) continue;
      anyUnit = true;
      G.Val[g] += uVal[k];
      G.DisLim[g] += uDisLim[k];
      G.ChrLim[g] += uChrLim[k];
      G.Max[g] += uMax[k];
      G.Min[g] += uMin[k];
      G.Nom[g] += uNom[k];
      G.NomNeg[g] += uNomNeg[k];
      G.Fb[g] += uFb[k];
      if (upStuck[k]) ++G.UpCnt[g];
      if (dnStuck[k]) ++G.DnCnt[g];
      if (kind[k] == kKindCtl) ++G.CtlCnt[g];
      // A unit that has just become controllable enters with its feedback in all three setpoints,
      // so the group starts from real power. Started also resets the stage controller if this is
      // the stage group.
      if (kind[k] == kKindCtl && st->KindLast[k] == kKindFix) {
        G.Sp[g] += uFb[k];
        G.SpOld[g] += uFb[k];
        G.SpNow[g] += uFb[k];
        G.Started[g] = 1;
      } else {
        G.Sp[g] += uSp[k];
        G.SpNow[g] += uSp[k];
        G.SpOld[g] += st->USpntHist[2][k];
      }
      const bool scalable = k == 0 && present[0] && std::fabs(uNom[k]) > 0.0f;
      if (scalable) {
        ++scal;
        const float r = uFb[k] / uNom[k];
        if (scal == 1 || r > maxRatio) maxRatio = r;
        nomSum += uNom[k];
      } else {
        allScal = false;
      }
    }
    if (anyUnit && allScal) {
      G.ScalCnt[g] = scal;
      // Rates the group by its most loaded unit; with a single unit at 300 of 500 the result is
      // 300 again.
      G.Fb[g] = maxRatio * nomSum;
    }
    // A hold deactivates groups 1 to 5, whereas group 6, set below, stays active as the stage
    // without units.
    G.Active[g] = (G.CtlCnt[g] != 0 && !hold) ? 1 : 0;
  }
  G.Active[6] = 1;
  // Split of a group with share limits: the remainder becomes group 1.
  std::int32_t orderMax = 0;
  for (int k = 0; k < 5; ++k) orderMax = ot[k] > orderMax ? ot[k] : orderMax;
  std::int32_t merged = 0;
  for (std::int32_t k = orderMax; k >= 1; --k) {
    const std::int32_t g = k + merged;
    if (g > 5 || !G.Active[g] || (G.DisLim[g] == 0.0f && G.ChrLim[g] == 0.0f)) continue;
    EgyShiftSchedGroups R{};
    // The remainder gets what the share leaves: a maximum of 400 with a share of 100 leaves 300.
    // It has to be formed before the group's own limits are narrowed.
    R.Max[0] = G.Max[g] - G.DisLim[g];
    R.Min[0] = G.Min[g] - G.ChrLim[g];
    R.Nom[0] = G.Nom[g] - G.DisLim[g];
    R.NomNeg[0] = G.NomNeg[g] - G.ChrLim[g];
    G.Max[g] = mrd_Min(G.Max[g], G.DisLim[g]);
    G.Min[g] = mrd_Max(G.Min[g], G.ChrLim[g]);
    G.Nom[g] = mrd_Min(G.Nom[g], G.DisLim[g]);
    G.NomNeg[g] = mrd_Max(G.NomNeg[g], G.ChrLim[g]);
    float* parts[5] = {G.Fb, G.SpNow, G.SpOld, G.Sp, G.Val};
    float* rest[5] = {R.Fb, R.SpNow, R.SpOld, R.Sp, R.Val};
    for (int j = 0; j < 5; ++j) {
      const float v = parts[j][g];
      // Splits each power at the narrowed limit: a setpoint of 250 with a share of 100 keeps 100
      // in the group and puts 150 into the remainder, so the sum is unchanged.
      const float ex = v > 0.0f ? mrd_Max(v - G.Max[g], 0.0f) : mrd_Min(v - G.Min[g], 0.0f);
      rest[j][0] = ex;
      parts[j][g] = v - ex;
    }
    G.Val[g] = clampTo(G.Val[g], G.Min[g], G.Max[g]);
    // Groups 1..4 move up to 2..5; the remainder takes group 1 with the
    // counters and flags of the split group.
    auto shiftF = [](float* a) { std::memmove(a + 2, a + 1, sizeof(float) * 4); };
    auto shiftU = [](std::uint32_t* a) { std::memmove(a + 2, a + 1, sizeof(std::uint32_t) * 4); };
    auto shiftB = [](std::uint8_t* a) { std::memmove(a + 2, a + 1, 4); };
    // Copied before the shift, because index g then refers to a different group. The split group
    // itself ends at g + 1.
    const std::uint32_t up = G.UpCnt[g], dn = G.DnCnt[g], ctl = G.CtlCnt[g], sc = G.ScalCnt[g];
    const std::uint8_t act = G.Active[g], started = G.Started[g];
    for (float* a : {G.Sp, G.SpOld, G.SpNow, G.Val, G.DisLim, G.ChrLim, G.Max, G.Min, G.Nom, G.NomNeg, G.Fb}) shiftF(a);
    for (std::uint32_t* a : {G.UpCnt, G.DnCnt, G.CtlCnt, G.ScalCnt}) shiftU(a);
    for (std::uint8_t* a : {G.Active, G.Started}) shiftB(a);
    G.Sp[1] = R.Sp[0];
    G.SpOld[1] = R.SpOld[0];
    G.SpNow[1] = R.SpNow[0];
    G.Val[1] = R.Val[0];
    G.DisLim[1] = G.ChrLim[1] = 0.0f;
    G.Max[1] = R.Max[0];
    G.Min[1] = R.Min[0];
    G.Nom[1] = R.Nom[0];
    G.NomNeg[1] = R.NomNeg[0];
    G.Fb[1] = R.Fb[0];
    G.UpCnt[1] = up;
    G.DnCnt[1] = dn;
    G.CtlCnt[1] = ctl;
    G.ScalCnt[1] = sc;
    G.Active[1] = act;
    G.Started[1] = started;
    G.Active[6] = 1;
    ++merged;
  }
  // Stage table and the limited group values.
  Step x{};
  x.P = P;
  x.T = target;
  x.poiAuto = poiAuto;
  const std::int32_t nBand = disWithPv ? 2 : 4;
  {
    std::uint32_t cnt = 0, total = 0;
    for (std::int32_t j = 1; j <= 6; ++j) {
      st->Lo[j] = syncA->f();
      // Stages up to nBand may let the target float between syncB and syncA; higher ones use ref.
      // With DisWithPv and no ramp running, ref equals syncA, so their band has no width.
      st->Hi[j] = j <= nBand ? syncB->f() : ref;
      if (G.Active[j]) {
        ++total;
        if (j <= nBand) ++cnt;
      }
    }
    // Group 6 is counted in total, so this holds when no other active group lies beyond the band
    // stages.
    if (cnt + 1 == total) st->Hi[6] = syncB->f();
  }
  float sNom = 0.0f, sNeg = 0.0f;
  for (std::int32_t g = 1; g <= 6; ++g) {
    x.SpA[g] = clampTo(G.SpOld[g], G.Min[g], G.Max[g]);
    x.SpB[g] = clampTo(G.SpNow[g], G.Min[g], G.Max[g]);
    x.Val[g] = clampTo(G.Val[g], G.Min[g], G.Max[g]);
    sNom += std::fabs(G.Nom[g]);
    sNeg += std::fabs(G.NomNeg[g]);
    x.ActiveAuto[g] = poiAuto ? G.Active[g] : 0;
  }
  x.Scale = mrd_Max(1.0f, mrd_Max(sNom, sNeg));
  // Gains of the stage controller, formed once.
  if (mrd_ZeroCross(1, &trig[3], 1.0) != 0) {
    const float kp = P->f(kP_PvPwrAtCtrl_CtrlKp), kiTs = P->f(kP_PvPwrAtCtrl_CtrlKi) * Ts;
    // Negative gains become 0. A proportional gain of 0.4 and an integral gain per step of 0.1
    // give an anti-windup gain of 2 and a filter factor of about 0.22.
    st->StagePiKp = kp >= 0.0f ? kp : 0.0f;
    st->StagePiKiTs = kiTs >= 0.0f ? kiTs : 0.0f;
    const float sum = st->StagePiKp + st->StagePiKiTs;
    st->StagePiAwGain = sum > 0.0f ? 1.0f / (sum > 1e-9f ? sum : 1e-9f) : 0.0f;
    if (st->StagePiKiTs > 0.0f && st->StagePiKp > 0.0f) {
      const float ex = -(1.0f / (st->StagePiKp > 1e-9f ? st->StagePiKp : 1e-9f)) * st->StagePiKiTs;
      st->StagePiAlpha = static_cast<float>(1.0 - std::exp(static_cast<double>(ex)));
    } else {
      st->StagePiAlpha = 1.0f;
    }
  }
  // The stage controller's value before the fault.
  float preFault;
  const bool piHold = mrd_RtFrtHold(st->PiFrt, frtOn, st->StagePiOut, nPre, preFault);
  // Stage confirmation.
  bool force = false;
  const bool quiet = !frtOn && !hold;
  if (triggered(quiet, st->ConfToggle, st->ConfToggleFirst, trig[1])) {
    const float T = target;
    if (st->ConfRunFirst) {
      st->ConfRunFirst = 0;
      st->TargetLast = T;
    }
    const float dT = std::fabs(T - st->TargetLast);
    // The reference change follows dT until the wait began two runs ago and is then frozen, so
    // that later target changes are compared with the one that started the wait.
    const float dRef = st->WaitLast2 ? st->DeltaRef : dT;
    st->DeltaRef = dRef;
    const bool big = dT >= 0.9f * dRef;
    const std::int32_t b = st->StageBelow;
    const bool aboveNext = T > st->Lo[b] + 0.01f * x.Scale;
    // The stage must be unchanged over the countdown of five runs before a wait can begin.
    const double countA = st->Stage == st->ConfStage ? st->CountA.get() : 5.0;
    const bool wait = (aboveNext || T < st->Hi[b] - 0.01f * x.Scale) && countA <= 0.0;
    if (wait) {
      if (T == T) {
        st->TgtMax = mrd_Max(T, st->TgtMax);
        st->TgtMin = mrd_Min(T, st->TgtMin);
      }
    } else {
      st->TgtMax = st->TgtMin = T;
    }
    const bool dir = st->WaitLast ? st->WaitDir != 0 : aboveNext;
    // TgtMax and TgtMin already include the present target, so this holds only while the target is
    // the furthest seen on the side where the wait started.
    const bool returned = (aboveNext ? T >= st->TgtMax : T <= st->TgtMin) && dir == aboveNext;
    const double countB = (wait && !st->WaitLast) ? 8.0 : st->CountB.get();
    const bool countBDone = countB <= 0.0;
    st->CountA.set(countA - 1.0 < 0.0 ? 0.0 : (countA - 1.0 > 5.0 ? 5.0 : countA - 1.0));
    st->CountB.set(countB - 1.0 < 0.0 ? 0.0 : (countB - 1.0 > 8.0 ? 8.0 : countB - 1.0));
    const std::int32_t s = st->Stage;
    const float bound = st->Up ? st->Lo[s] : st->Hi[s];
    const bool atBound = !(T < bound) ? (x.SpB[s] <= G.Fb[s] || G.Fb[s] <= G.Min[s])
                                      : (G.Fb[s] <= x.SpB[s] || G.Fb[s] <= G.Max[s]);
    float sumNow = 0.0f;
    for (int g = 1; g <= 5; ++g) sumNow += x.SpB[g];
    // Outside a wait the references follow along; during one they keep the state from before it.
    if (!wait) {
      st->SumRef = sumNow;
      st->TgtRef = T;
    }
    const bool bigDone = big && countBDone;
    // Forces a lower stage when setpoints and target have not changed alike since the wait began:
    // setpoints up by 50 with the target up by 20 leave 30 unexplained. BigDoneLast limits this to
    // one pulse.
    force = G.Active[6] && atBound && std::fabs((st->SumRef - sumNow) - (st->TgtRef - T)) > 0.01f && returned &&
            big && bigDone && !st->BigDoneLast;
    st->TargetLast = T;
    // WaitLast2 must take the old WaitLast before that is overwritten.
    st->WaitLast2 = st->WaitLast;
    st->WaitLast = wait ? 1 : 0;
    st->WaitDir = dir ? 1 : 0;
    st->ConfStage = st->Stage;
    st->BigDoneLast = bigDone ? 1 : 0;
  }
  // Stage chart.
  const bool chartCond = quiet || (st->PoiAutoLast && !poiAuto) || reset || force;
  if (triggered(chartCond, st->ChartToggle, st->ChartToggleFirst, trig[0])) stageChart(x, reset, force, st);
  // Read after the chart, so that the controller and group setpoints below work with the stage
  // chosen in this step.
  const std::int32_t s = st->Stage;
  // Controller inputs.
  const bool piReset = piHold || st->ResyncFlag || s != st->StageLast ||
                       (st->StageNot6Last && (G.CtlCnt[s] != st->StageCtlCntLast || G.Started[s])) || reset;
  const float piInit = piHold ? preFault : st->StageSeed;
  const float piBound = st->Up ? st->Lo[s] : st->Hi[s];
  float piMax = G.Max[s], piMin = G.Min[s];
  // Applies the caps set by limitFlags. A NaN limit is replaced by the working value.
  if (st->CapUpAtVal) piMax = piMax != piMax ? x.Val[s] : mrd_Min(piMax, x.Val[s]);
  if (st->CapDnAtVal) piMin = piMin != piMin ? x.Val[s] : mrd_Max(piMin, x.Val[s]);
  // Group setpoints.
  float gSpOut[7] = {};
  float others = 0.0f;
  for (std::int32_t g = 1; g <= 6; ++g) {
    const float a = std::fabs(G.Nom[g]), bneg = std::fabs(G.NomNeg[g]);
    float gScale = bneg != bneg ? a : (a > bneg ? a : bneg);
    if (!(gScale > 0.0f)) gScale = 1.0f;
    const bool isStage = g == s;
    const bool above = st->AboveStage[g] != 0;
    // True when a group other than the stage crosses the above mark, or when it was the stage one
    // step ago. A reset suppresses it and lets the group take its target at once.
    const bool gChange = !reset && ((above != (st->AboveLast[g] != 0) && !isStage) || (!isStage && st->IsStage[g]));
    if (!above) {
      st->GTgt[g] = x.Val[g];
    } else if (reset || !st->AboveLast[g]) {
      const float bd = st->Up ? st->Lo[g] : st->Hi[g];
      // The end is chosen once, on becoming marked, and then kept. A group at a limit stays on
      // that side; otherwise a bound above the target sends it to its positive nominal power.
      if (x.SpB[g] >= G.Max[g]) st->GTgt[g] = G.Nom[g];
      else if (x.SpB[g] <= G.Min[g]) st->GTgt[g] = G.NomNeg[g];
      else st->GTgt[g] = bd > target ? G.Nom[g] : G.NomNeg[g];
    }
    const bool changeRose = gChange && !st->GChange[g];
    // A change starts the ramp, and reaching the target within 1e-6 ends it. GOut is still the
    // previous step's output at this point.
    if (st->GRamping[g]) {
      if (!changeRose && (std::fabs(st->GOut[g] - st->GTgt[g]) <= 1e-6f || reset)) st->GRamping[g] = 0;
    } else {
      st->GRamping[g] = changeRose ? 1 : 0;
    }
    const float rampBase = st->GroupRampFirst ? G.Sp[g] : st->GRampOut[g];
    if (gChange) {
      // Puts the ramp on the group's present setpoint, so that the new ramp starts without a jump.
      st->GRampOut[g] = rampBase + (G.Sp[g] - rampBase);
    } else {
      // A group moves by at most 20 % of its nominal power per unit of time: with 500 that is 100
      // times the sample time per step.
      const float lim = 0.2f * gScale * Ts;
      float d = st->GTgt[g] - rampBase;
      d = d != d ? lim : clampTo(d, -lim, lim);
      st->GRampOut[g] = rampBase + d;
    }
    st->GOut[g] = st->GRamping[g] ? st->GRampOut[g] : st->GTgt[g];
    float sp = st->GOut[g] != st->GOut[g] ? G.Max[g] : mrd_Min(st->GOut[g], G.Max[g]);
    if (G.Min[g] == G.Min[g]) sp = sp < G.Min[g] ? G.Min[g] : sp;
    gSpOut[g] = sp;
    // Collects how far the other groups move in this step, leaving out those whose units are stuck
    // and would not deliver the change.
    if (g != s && G.UpCnt[g] != G.CtlCnt[g] && G.DnCnt[g] != G.CtlCnt[g])
      others += sp - (G.Started[g] ? G.Sp[g] : x.SpB[g]);
    st->GChange[g] = gChange ? 1 : 0;
    st->IsStage[g] = isStage ? 1 : 0;
  }
  // The stage controller: trigger, enable and run.
  std::uint8_t toggle;
  if (!st->PiToggleActive) {
    st->PiToggleActive = 1;
    st->PiToggleState = 2;
    toggle = 0;
  } else if (st->PiToggleState == 1) {
    // The toggle flips in each step without a hold and so runs the controller; during a hold it
    // stands still and the last output remains.
    toggle = 1;
    if (!hold) {
      st->PiToggleState = 2;
      toggle = 0;
    }
  } else {
    toggle = 0;
    if (!hold) {
      st->PiToggleState = 1;
      toggle = 1;
    }
  }
  const bool piEnable = poiAuto && G.Active[s];
  if (!piEnable) {
    st->StagePiEnabled = 0;
  } else if (!st->StagePiEnabled) {
    // Re-enabling discards the old integrator and reference. The First flags make the next run
    // start from piInit and the present bound.
    st->StagePiClip = st->StagePiRef = st->StagePiInt = 0.0f;
    st->StagePiRefFirst = st->StagePiIntFirst = 1;
    st->StagePiEnabled = 1;
  }
  const bool piRun = piEnable && trig[2] != 3 && trig[2] != toggle;
  trig[2] = toggle;
  if (piRun) {
    const float r0 = st->StagePiRefFirst ? piBound : st->StagePiRef;
    const float R = r0 + (piBound - r0) * st->StagePiAlpha;
    // During a fault the bound stands in for the measured target, so the disturbed measurement
    // does not drive the integrator.
    const float M = frt == 0 ? target : piBound;
    const float err = R - M;
    // The clipped part of the last output is taken off the error. With gains of 0.4 and 0.1, an
    // integrator of 100 and an error of 10 the raw output is 105; a limit of 103 clips 2 and
    // lowers the next error by 4.
    const float xw = err - (piReset ? 0.0f : st->StagePiClip) * st->StagePiAwGain;
    const float i0 = (piReset || st->StagePiIntFirst) ? piInit - others : st->StagePiInt;
    const float I = st->StagePiKiTs * xw + i0;
    const float uu = st->StagePiKp * err + I;
    const float y = (uu > piMax || uu != uu) ? piMax : uu;
    st->StagePiOut = (piMin != piMin || !(y < piMin)) ? y : piMin;
    st->StagePiClip = uu - st->StagePiOut;
    st->StagePiRef = R;
    // Takes the movement of the other groups off the integrator, so that the stage makes room for
    // it in the next run and the total stays level.
    st->StagePiInt = I - others;
    st->StagePiRefFirst = st->StagePiIntFirst = 0;
  }
  gSpOut[s] = st->StagePiOut;
  // Undo the split; each unit takes its group's setpoint.
  float un[7];
  std::memcpy(un, gSpOut, sizeof(un));
  if (merged == 1) {
    const std::int32_t last = orderMax + 1 < 5 ? orderMax + 1 : 5;
    // The remainder sits in group 1, so the original groups are one place higher. With table C and
    // a split, PV comes back from 2 to 1 and the battery share from 4 to 3, where the remainder is
    // added.
    for (std::int32_t g = 1; g <= last; ++g) un[g] = gSpOut[g + 1];
    un[orderMax] += gSpOut[1];
  }
  // Code.
  const std::int32_t code = mrd_SchedCode(s, batPrio, merged, disWithPv);
  *out14 = code;
  // Memories.
  for (std::int32_t g = 1; g <= 6; ++g) st->AboveLast[g] = st->AboveStage[g];
  st->GroupRampFirst = 0;
  st->StageLast = s;
  st->StageCtlCntLast = G.CtlCnt[s];
  st->StageNot6Last = s != 6 ? 1 : 0;
  st->BaseLast = base;
  st->DisWithPvLast = disWithPv ? 1 : 0;
  st->RefLast = refIn;
  st->SchedRampBatLast = schedBat->f();
  st->RefDevLast = e1;
  st->PlantAutoLast = plantAuto ? 1 : 0;
  st->AllowedLast = allowed ? 1 : 0;
  st->PvAutoLast = pvAuto ? 1 : 0;
  st->BatAllowedLast = batAllowed ? 1 : 0;
  st->PvRrcEnabledLast = rrcEna;
  st->DisWithPvLimLast.set(disWithPvLim);
  st->ChrLimNegLast = chrLimNeg;
  st->BatPrioLast = batPrio ? 1 : 0;
  st->HoldLast = hold ? 1 : 0;
  st->PoiAutoLast = poiAuto ? 1 : 0;
  st->PvNomLast = pvNom;
  st->BatNomLast = batNom;
  st->RampFirst = 0;
  st->PvRampDone = st->BatRampDone = 1;
  st->KindLast[0] = kind[0];
  st->KindLast[1] = kind[1];
  // The history moves on by one row before row 0 takes this step's values; SpOld is summed from
  // row 2.
  std::memmove(st->USpntHist[1], st->USpntHist[0], sizeof(float) * 4);
  st->USpntHist[0][0] = uSp[0];
  st->USpntHist[0][1] = uSp[1];
  // Reads the groups back by the table that formed them: the battery is group 1 in table A, group
  // 2 in B and group 3 in C.
  if (batPrio) {
    unitSpnt[0] = un[2];
    unitSpnt[1] = un[1];
  } else {
    unitSpnt[0] = un[1];
    unitSpnt[1] = disWithPv ? un[3] : un[2];
  }
}

}  // namespace korva::mardo
