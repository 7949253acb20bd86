// The module setpointProfiles: eight set-point channels, each choosing by
// its source selector its time table (an X-Y table read through the data
// file, at TIME), its time profile (XY_profile_2 of up to ten points), the
// external input from Main or its constant, multiplied by the channel's
// gain (a profile, which applies the gain itself, carries it twice).
//
// Storage (base of the dynamics entry): STOF 1-16 arguments 1 to 16, 17-192
// the 22 real parameters of each channel in argument order, then the
// internal signals at the F_* slots; STOI 1-16 each channel's source
// selector and point count, 17-40 the comparator levels (three a channel).
// Solver slots: STORF the 24 comparators; STOR the eight tables (1 + 2n
// slots for n points); RTCI the eight profiles' slots, then the 24
// selector constants (three a channel).
#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/modules.hpp"
#include "controls/comparators.hpp"
#include "controls/file_blocks.hpp"
#include "controls/slots.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

constexpr const char* kSP = "setpointProfiles";

// Output and input argument (1-based) of channels 1 to 8.
constexpr int32 kOutArg[8] = {4, 3, 13, 2, 15, 1, 11, 10};
constexpr int32 kInArg[8] = {8, 7, 14, 6, 16, 5, 12, 9};
// Component identities of the channels' tables.
constexpr int32 kTableId[8] = {626637343, 47901822, 2052650100, 1775954593,
                               1066702073, 305157189, 2104320057, 935825497};

// STOF slots of the internal signals, channel g (0-based) at +g or +3g.
enum : int32 {
  F_PROFILE = 193, F_PROFILE_T = 201, F_TABLE = 209, F_TABLE_T = 217, F_THRESHOLD = 225, F_CMP = 249, F_X = 273,
  F_LAST = F_X + 24 - 1,
};
static_assert(F_LAST == 296);
constexpr int32 I_LEVEL = 17;
constexpr f64 kThresholds[3] = {0.5, 1.5, 2.5};

// The blocks in the order they take their storage: a table, a profile or
// the comparators of channel `ch` (1-based).
enum class Block { Table, Profile, Comparators };
struct Step {
  Block block;
  int32 ch;
};
constexpr Step kOrder[24] = {
    {Block::Table, 1},       {Block::Table, 2},       {Block::Profile, 3},     {Block::Table, 3},
    {Block::Table, 4},       {Block::Profile, 5},     {Block::Table, 5},       {Block::Table, 6},
    {Block::Table, 7},       {Block::Profile, 8},     {Block::Table, 8},       {Block::Profile, 1},
    {Block::Comparators, 1}, {Block::Profile, 2},     {Block::Comparators, 2}, {Block::Comparators, 3},
    {Block::Profile, 4},     {Block::Comparators, 4}, {Block::Comparators, 5}, {Block::Profile, 6},
    {Block::Comparators, 6}, {Block::Profile, 7},     {Block::Comparators, 7}, {Block::Comparators, 8},
};
// The profiles in their call order (the output and begin entries follow it).
constexpr int32 kProfileCount = 8;
// The channel of the order's last table.
constexpr int32 kLastTableChannel = [] {
  int32 ch = 0;
  for (const Step& s : kOrder)
    if (s.block == Block::Table) ch = s.ch;
  return ch;
}();
// Each channel's comparator block: its first STORF slot after the first
// of the walk's (the profiles' calls take theirs in between).
constexpr std::array<int32, 8> kComparatorSlot = [] {
  constexpr int32 kProfileStorf =
      footprints::kXY_profile_2.dynamics.STORF + footprints::kSignalTruncator_2_3.dynamics.STORF;
  std::array<int32, 8> at{};
  int32 k = 0;
  for (const Step& s : kOrder) {
    if (s.block == Block::Profile) k += kProfileStorf;
    if (s.block == Block::Comparators) at[static_cast<std::size_t>(s.ch - 1)] = k, k += 3;
  }
  return at;
}();
// RTCI slots of one profile call (its truncator's and its own), which come
// before the selector constants.
constexpr int32 kProfileRtci =
    footprints::kXY_profile_2.dynamics.RTCI + footprints::kSignalTruncator_2_3.dynamics.RTCI;

// Which of the table and the profile channel c's output takes in this step,
// by the levels its comparators give (the source above 0.5, 1.5, 2.5) and
// the selector constants c3 of setpoint_select.
struct Used {
  bool table, profile;
};
Used sources_used(const int32* level, const int32* c3) {
  const bool x0 = level[2] != c3[2] && level[1] != c3[1];
  return {x0 && level[0] != c3[0], x0 && level[0] == c3[0]};
}

// The ten points (t1, y1, ..., t10, y10) of a channel.
void channel_points(const SetpointChannel& c, f64* xy) {
  const f64 t[10] = {c.t1, c.t2, c.t3, c.t4_10[0], c.t4_10[1], c.t4_10[2], c.t4_10[3], c.t4_10[4], c.t4_10[5],
                     c.t4_10[6]};
  const f64 y[10] = {c.y1, c.y2, c.y3_9[0], c.y3_9[1], c.y3_9[2], c.y3_9[3], c.y3_9[4], c.y3_9[5], c.y3_9[6], c.y10};
  for (int32 k = 0; k < 10; ++k) {
    xy[2 * k] = t[k];
    xy[2 * k + 1] = y[k];
  }
}

// A channel's 22 real parameters in argument order.
void channel_reals(const SetpointChannel& c, f64* r) {
  int32 n = 0;
  r[n++] = c.t1;
  r[n++] = c.y1;
  r[n++] = c.y2;
  r[n++] = c.gain;
  for (f64 v : c.y3_9) r[n++] = v;
  r[n++] = c.t2;
  r[n++] = c.t3;
  for (f64 v : c.t4_10) r[n++] = v;
  r[n++] = c.y10;
  r[n] = c.constant;
}

void write_thresholds(const Instance& I) {
  if (!g_run.FirstStep) return;  // constant slots: see case/contract.hpp
  for (int32 g = 0; g < 8; ++g)
    for (int32 j = 0; j < 3; ++j) I.stof(F_THRESHOLD + 3 * g + j) = kThresholds[j];
}

}  // namespace

f64 setpoint_select(const int32* level, const int32* c, f64 table, f64 profile, f64 input, f64 constant, f64 gain,
                    f64* x) {
  x[0] = selector(level[0], c[0], profile, table);
  x[1] = selector(level[1], c[1], input, x[0]);
  x[2] = selector(level[2], c[2], constant, x[1]);
  return x[2] * gain;
}

void setpointProfiles_DSDYN(f64* a, const SetpointProfilesParams& p) {
  const Instance I = enter_dynamics(footprints::kSetpointProfiles);
  const int32 n = I.n;
  for (int32 g = 0; g < 8; ++g) a[kOutArg[g] - 1] = I.stof(kOutArg[g]);
  const f64 TIME = g_run.TIME;
  // The selector constants, after the profiles' slots.
  const int32 r_next = g_ptrs.NRTCI + kProfileCount * kProfileRtci;
  // A channel's comparators compare its source selector with 0.5, 1.5 and
  // 2.5: the levels they give in this step.
  const bool first = g_run.FirstStep;
  int32 level[8][3];
  Used used[8];
  for (int32 g = 0; g < 8; ++g) {
    for (int32 j = 0; j < 3; ++j) level[g][j] = static_cast<f64>(p.ch[g].source) > kThresholds[j] ? 1 : 0;
    used[g] = first ? Used{true, true} : sources_used(level[g], &g_stor.RTCI(r_next + 3 * g));
  }
  // Three level comparators (interpolation off) on one block of their STORF
  // slots; the output, 1 while the source is above, is its own rounded
  // level. The block's slots, outputs and levels are written together and
  // by this call only, and the first slot's difference (the source less
  // 0.5, exact for an integer source) tells the source they were written
  // for: after the first step, a source of the same value finds them as it
  // would write them.
  auto comparators = [&](int32 g, f64* monitor) {
    const f64 source = static_cast<f64>(p.ch[g].source);
    if (!first && std::bit_cast<std::uint64_t>(monitor[0]) == std::bit_cast<std::uint64_t>(source - kThresholds[0]))
      return;
    for (int32 j = 0; j < 3; ++j) {
      (void)COMPARATOR_LEVEL(monitor[j], source, kThresholds[j]);
      I.stof(F_CMP + 3 * g + j) = static_cast<f64>(level[g][j]);
      I.stoi(I_LEVEL + 3 * g + j) = level[g][j];
    }
  };
  f64 table[8], profile[8];
  // One block of the order; the order is walked at compile time, so that
  // each block's channel is a constant of its code.
  auto block = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    constexpr Step s = kOrder[K];
    constexpr int32 g = s.ch - 1;
    const SetpointChannel& c = p.ch[g];
    if constexpr (s.block == Block::Table) {
      SET_COMP_ID(n, kTableId[g]);
      if (used[g].table) {
        table[g] = XYFUNC(0, TIME, 0, 0.0, 0.0, 1.0, 1.0, 0);
        I.stof(F_TABLE + g) = table[g];
        I.stof(F_TABLE_T + g) = TIME;
      } else {
        xyfunc_pass_over();
        table[g] = I.stof(F_TABLE + g);
      }
    } else if constexpr (s.block == Block::Profile) {
      if (used[g].profile) {
        f64 xy[20];
        channel_points(c, xy);
        XY_profile_2_DSDYN(profile[g], TIME, xy, c.gain, c.count);
        I.stof(F_PROFILE + g) = profile[g];
        I.stof(F_PROFILE_T + g) = TIME;
      } else {
        xy_profile_2_pass_over(1);
        profile[g] = I.stof(F_PROFILE + g);
      }
    } else {
      (void)c;
      comparators(g, &g_stor.STORF(take_slots(Pool::STORF, 3, "COMPARATOR")));
    }
  };
  bool none_used = !first;
  for (const Used& u : used) none_used = none_used && !u.table && !u.profile;
  if (none_used) {
    // No channel takes its table or its profile: the tables and profiles
    // only take their slots. The blocks of one pool take theirs in the
    // order of the walk (each channel's comparators at their place in it),
    // the profiles' entries come in their call order, and of the tables'
    // identities the last one stays set.
    SET_COMP_ID(n, kTableId[kLastTableChannel - 1]);
    for (int32 g = 0; g < 8; ++g) xyfunc_pass_over();
    const int32 f0 = g_ptrs.NSTORF;
    xy_profile_2_pass_over(kProfileCount);
    take_slots(Pool::STORF, 3 * 8, "COMPARATOR");
    f64* const block0 = &g_stor.STORF(f0);
    for (int32 g = 0; g < 8; ++g) comparators(g, block0 + kComparatorSlot[static_cast<std::size_t>(g)]);
    for (int32 g = 0; g < 8; ++g) table[g] = I.stof(F_TABLE + g), profile[g] = I.stof(F_PROFILE + g);
  } else {
    [&]<std::size_t... K>(std::index_sequence<K...>) {
      (block(std::integral_constant<std::size_t, K>{}), ...);
    }(std::make_index_sequence<std::size(kOrder)>{});
  }
  const int32 r = take_slots(Pool::RTCI, 24, kSP);
  int32 constants[24];
  for (int32 k = 0; k < 24; ++k) constants[k] = g_stor.RTCI(r + k);
  for (int32 g = 0; g < 8; ++g) {
    const SetpointChannel& c = p.ch[g];
    a[kOutArg[g] - 1] = setpoint_select(level[g], constants + 3 * g, table[g], profile[g], a[kInArg[g] - 1],
                                        c.constant, c.gain, &I.stof(F_X + 3 * g));
  }
  // Arguments, parameters and internal signals. The parameters are the
  // instance's constants: their slots are written in the first step of a
  // run only (see case/contract.hpp).
  for (int32 k = 1; k <= 16; ++k) I.stof(k) = a[k - 1];
  if (g_run.FirstStep)
    for (int32 g = 0; g < 8; ++g) {
      channel_reals(p.ch[g], &I.stof(17 + 22 * g));
      I.stoi(1 + 2 * g) = p.ch[g].source;
      I.stoi(2 + 2 * g) = p.ch[g].count;
    }
  write_thresholds(I);
  finish_entry();
}

void setpointProfiles_DSOUT() {
  const Instance& I = enter_output(footprints::kSetpointProfiles);
  xy_profile_2_outputs(kProfileCount);
  write_thresholds(I);
  finish_entry();
}

void setpointProfiles_DSDYN_BEGIN() {
  enter_dynamics_begin(footprints::kSetpointProfiles);
  for (int32 k = 0; k < kProfileCount; ++k) XY_profile_2_DSDYN_BEGIN();
  const int32 r = take_slots(Pool::RTCI, 24, kSP);
  for (int32 k = 0; k < 24; ++k) g_stor.RTCI(r + k) = 1;
}

void setpointProfiles_DSOUT_BEGIN() {
  enter_output_begin(footprints::kSetpointProfiles);
  for (int32 k = 0; k < kProfileCount; ++k) XY_profile_2_DSOUT_BEGIN();
}

}  // namespace korva
