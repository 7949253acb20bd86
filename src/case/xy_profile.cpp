// XY_profile and its sub-module SignalTruncator: a piecewise-linear profile
// of up to ten (x, y) points, of which the first N count, scaled by a gain;
// XY_profile_2 with SignalTruncator_2_3, the set-point profiles' pair, the
// same profile with the other truncation.
//
// SignalTruncator replaces every point beyond N by point N (x and y alike),
// so that the profile holds its last value after point N. SignalTruncator_2_3
// repeats the value of point N beyond it but moves the times there to
// 99999.0; its first nine comparators serve the times, the second nine the
// values. XY_profile then takes, for X at or below x1, y1; otherwise the
// line through the two points around X (the first point at or above X and
// the one before it); above every x, y10 as truncated. Selections are made
// by comparator levels against the run-time constants of the dynamics-begin
// entries (all 1).
//
// Storage, both pairs alike. SignalTruncator: STOF 1-20 the outputs
// (y10..y1, x10..x1), 21 N, 22-41 the inputs, 42-50 the thresholds 1.0 to
// 9.0, 51 the constant 99999.0, 52-69 the comparator outputs; STOI 1-18 the
// comparator levels. XY_profile: STOF 1 the output, 2 X, 3-22 the points
// (x1, y1, ..., x10, y10), 23 the gain, 24-43 the truncated points
// (y10..y1, x10..x1), 44-52 the segment lines L2..L10, 53-62 the comparator
// outputs (point 10 first); STOI 1 N, 2-11 the comparator levels (point 10
// first).
#include <cstdint>
#include <cstring>

#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/modules.hpp"
#include "controls/comparators.hpp"
#include "controls/slots.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {
constexpr const char* kST = "SignalTruncator";
// A profile and its truncator, as runs of their entries pass them.
constexpr const ModuleFootprint* kProfilePair[2] = {&footprints::kXY_profile, &footprints::kSignalTruncator};
constexpr const ModuleFootprint* kProfile2Pair[2] = {&footprints::kXY_profile_2, &footprints::kSignalTruncator_2_3};
constexpr const char* kST23 = "SignalTruncator_2_3";
}  // namespace

namespace {

// The eighteen comparators of a truncator, N against 1 .. 9 twice: the
// levels of the first nine in level[0], of the second nine in level[1].
void truncator_levels(const Instance& I, f64 N, int32 (&level)[2][10]) {
  for (int32 chain = 0; chain < 2; ++chain)
    for (int32 k = 1; k <= 9; ++k) {
      f64 c[2];
      COMPARATOR(0, 0, N, static_cast<f64>(k), 1.0, 0.0, 0.0, c);
      I.stof(52 + 9 * chain + (k - 1)) = c[0];
      level[chain][k] = round_int(c[0]);
      I.stoi(9 * chain + k) = level[chain][k];
    }
}

void truncator_constants(const Instance& I) {
  if (!g_run.FirstStep) return;  // constant slots: see case/contract.hpp
  for (int32 k = 1; k <= 9; ++k) I.stof(41 + k) = static_cast<f64>(k);
  I.stof(51) = 99999.0;
}

void truncator_save(const Instance& I, const f64* out, f64 N, const f64* in) {
  for (int32 k = 1; k <= 20; ++k) I.stof(k) = out[k - 1];
  I.stof(21) = N;
  for (int32 k = 1; k <= 20; ++k) I.stof(21 + k) = in[k - 1];
  truncator_constants(I);
}

// A truncator whose count and inputs are, bit for bit, those of its last
// call (kept in STOF 21-41) would compute and store again exactly what it
// holds: its outputs are then taken from STOF 1-20 and its slots passed
// over. Its comparators' slots hold N - k of that count: only its own calls
// write them, the first step of a run (from data or a snapshot) always takes
// the whole path, and a call passed over has the count of the call before
// it. The profiles' points and counts are parameters, so after the first
// step this is every call.
bool truncator_unchanged(const Instance& I, f64 N, const f64* in) {
  if (g_run.FirstStep) return false;
  return std::memcmp(&I.stof(21), &N, sizeof(f64)) == 0 && std::memcmp(&I.stof(22), in, 20 * sizeof(f64)) == 0;
}

// The unchanged truncator's call: its 18 comparator slots and 18 run-time
// constants passed over, its outputs from STOF 1-20.
void truncator_held(const Instance& I, f64* out, const char* name) {
  take_slots(Pool::STORF, 18, "COMPARATOR");
  take_slots(Pool::RTCI, 18, name);
  for (int32 k = 1; k <= 20; ++k) out[k - 1] = I.stof(k);
  finish_entry();
}

void truncator_dsout(const ModuleFootprint& fp) {
  if (g_run.FirstStep) {
    truncator_constants(enter_output(fp));
  } else {
    pass_output(fp);  // the constants are written in the first step only
  }
  finish_entry();
}

void truncator_dsdyn_begin(const ModuleFootprint& fp) {
  enter_dynamics_begin(fp);
  const int32 r = take_slots(Pool::RTCI, 18, fp.name);
  for (int32 k = 0; k < 18; ++k) g_stor.RTCI(r + k) = 1;
}

}  // namespace

namespace {

// SignalTruncator's dynamics entry; true when the call was passed over
// (count and inputs those of its last call).
bool signal_truncator(f64* out, f64 N, const f64* in) {
  const Instance& I = enter_dynamics(footprints::kSignalTruncator);
  if (truncator_unchanged(I, N, in)) {
    truncator_held(I, out, kST);
    return true;
  }
  for (int32 k = 1; k <= 20; ++k) out[k - 1] = I.stof(k);
  // Levels c(k) = (N > k), k = 1 to 9: once for the y chain, once for the x.
  int32 level[2][10];
  truncator_levels(I, N, level);
  const int32 r = take_slots(Pool::RTCI, 18, kST);
  const RtArray<int32>& C = g_stor.RTCI;
  // Point k of a chain is element 10 - k of its group of ten (point 10 first).
  for (int32 chain = 0; chain < 2; ++chain) {
    const f64* g = in + 10 * chain;
    f64* o = out + 10 * chain;
    f64 chosen = g[9];  // point 1 always takes its input
    o[9] = chosen;
    for (int32 k = 2; k <= 10; ++k) {
      chosen = selector(level[chain][k - 1], C(r + 9 * chain + (k - 2)), g[10 - k], chosen);
      o[10 - k] = chosen;
    }
  }
  truncator_save(I, out, N, in);
  finish_entry();
  return false;
}

}  // namespace

void SignalTruncator_DSDYN(f64* out, f64 N, const f64* in) { signal_truncator(out, N, in); }

void SignalTruncator_DSOUT() { truncator_dsout(footprints::kSignalTruncator); }
void SignalTruncator_DSDYN_BEGIN() { truncator_dsdyn_begin(footprints::kSignalTruncator); }
void SignalTruncator_DSOUT_BEGIN() { enter_output_begin(footprints::kSignalTruncator); }

namespace {

// SignalTruncator_2_3's dynamics entry; true when the call was passed over.
bool signal_truncator_2_3(f64* out, f64 N, const f64* in) {
  const Instance& I = enter_dynamics(footprints::kSignalTruncator_2_3);
  if (truncator_unchanged(I, N, in)) {
    truncator_held(I, out, kST23);
    return true;
  }
  for (int32 k = 1; k <= 20; ++k) out[k - 1] = I.stof(k);
  // level[0]: the times' levels, level[1]: the values'.
  int32 level[2][10];
  truncator_levels(I, N, level);
  const int32 r = take_slots(Pool::RTCI, 18, kST23);
  const RtArray<int32>& C = g_stor.RTCI;
  // Values (out[10 - k] is y'k): y'1 = y1, then y'k = yk while N > k - 1,
  // else y'(k - 1).
  f64 y = in[9];
  out[9] = y;
  for (int32 k = 2; k <= 10; ++k) {
    y = selector(level[1][k - 1], C(r + (k - 2)), in[10 - k], y);
    out[10 - k] = y;
  }
  // Times (out[20 - k] is t'k), point 10 first: tk while N > k - 1, else
  // 99999.0; t'1 = t1.
  for (int32 k = 10; k >= 2; --k)
    out[20 - k] = selector(level[0][k - 1], C(r + 9 + (10 - k)), in[20 - k], 99999.0);
  out[19] = in[19];
  truncator_save(I, out, N, in);
  finish_entry();
  return false;
}

}  // namespace

void SignalTruncator_2_3_DSDYN(f64* out, f64 N, const f64* in) { signal_truncator_2_3(out, N, in); }

void SignalTruncator_2_3_DSOUT() { truncator_dsout(footprints::kSignalTruncator_2_3); }
void SignalTruncator_2_3_DSDYN_BEGIN() { truncator_dsdyn_begin(footprints::kSignalTruncator_2_3); }
void SignalTruncator_2_3_DSOUT_BEGIN() { enter_output_begin(footprints::kSignalTruncator_2_3); }

namespace {

// One profile call: the truncator is SignalTruncator, or SignalTruncator_2_3
// for XY_profile_2.
void xy_profile_dsdyn(const ModuleFootprint& fp, bool set_point_pair, f64& y, f64 X, const f64* xy, f64 gain,
                      int32 N) {
  const Instance I = enter_dynamics(fp);
  y = I.stof(1);
  // A truncator passed over had the inputs of its last call, which were
  // this profile's points of the last step (both are called together in
  // every step), and gave the outputs of its last call: the points and the
  // truncated points in this profile's slots are those of this step. The
  // profile's slots of its points (STOF 3-22) and count (STOI 1) are
  // therefore the truncator's inputs and count: points and count of the
  // same bits as these pass the truncator over without building its inputs.
  f64 t[20];
  bool held;
  if (!g_run.FirstStep && I.stoi(1) == N && std::memcmp(&I.stof(3), xy, 20 * sizeof(f64)) == 0) {
    const ModuleFootprint& truncator = set_point_pair ? footprints::kSignalTruncator_2_3 : footprints::kSignalTruncator;
    truncator_held(enter_dynamics(truncator), t, truncator.name);
    held = true;
  } else {
    // y10..y1, then x10..x1.
    f64 in[20];
    for (int32 k = 1; k <= 10; ++k) {
      in[10 - k] = xy[2 * k - 1];
      in[20 - k] = xy[2 * k - 2];
    }
    held = set_point_pair ? signal_truncator_2_3(t, static_cast<f64>(N), in)
                          : signal_truncator(t, static_cast<f64>(N), in);
  }
  auto px = [&](int32 k) { return t[20 - k]; };
  auto py = [&](int32 k) { return t[10 - k]; };
  f64 L[11];
  for (int32 i = 2; i <= 10; ++i) {
    L[i] = py(i - 1) + guarded_div(X - px(i - 1), px(i) - px(i - 1)) * (py(i) - py(i - 1));
    I.stof(42 + i) = L[i];
  }
  // The ten level comparators (interpolation off) of X against the times,
  // point 10 first, on one block of their STORF slots; the output, 0 while
  // X > x and else 1, is its own rounded level.
  f64* const monitor = &g_stor.STORF(take_slots(Pool::STORF, 10, "COMPARATOR"));
  int32 b[11];
  for (int32 i = 10; i >= 1; --i) {
    b[i] = COMPARATOR_LEVEL(monitor[10 - i], X, px(i)) ? 0 : 1;
    I.stof(53 + (10 - i)) = static_cast<f64>(b[i]);
    I.stoi(2 + (10 - i)) = b[i];
  }
  const int32 r = take_slots(Pool::RTCI, 10, fp.name);
  const RtArray<int32>& C = g_stor.RTCI;
  f64 s = py(10);
  for (int32 k = 10; k >= 2; --k) s = selector(b[k], C(r + (10 - k)), L[k], s);
  s = selector(b[1], C(r + 9), py(1), s);
  y = s * gain;
  I.stof(1) = y;
  I.stof(2) = X;
  I.stof(23) = gain;
  if (!held) {
    for (int32 k = 1; k <= 20; ++k) I.stof(2 + k) = xy[k - 1];
    for (int32 k = 1; k <= 20; ++k) I.stof(23 + k) = t[k - 1];
  }
  I.stoi(1) = N;
  finish_entry();
}

void xy_profile_dsdyn_rtci(const ModuleFootprint& fp) {
  const int32 r = take_slots(Pool::RTCI, 10, fp.name);
  for (int32 k = 0; k < 10; ++k) g_stor.RTCI(r + k) = 1;
}

}  // namespace

void XY_profile_DSDYN(f64& y, f64 X, const f64* xy, f64 gain, int32 N) {
  xy_profile_dsdyn(footprints::kXY_profile, false, y, X, xy, gain, N);
}

void XY_profile_DSOUT() {
  pass_output(footprints::kXY_profile);
  SignalTruncator_DSOUT();
  finish_entry();
}

namespace {

// After the first step of a run a profile's output entry and its
// truncator's only keep the contract (the truncator's constants are
// written in the first step): count profiles pass as one run of entries.
// False in the first step and on the read-data pass, whose entries the
// caller runs one by one.
bool passed_as_one_run(std::span<const ModuleFootprint* const> pair, int32 count) {
  if (g_run.FirstStep || g_run.ReadDataPass) return false;
  pass_outputs(pair, count);
  return true;
}

}  // namespace

void xy_profile_outputs(int32 count) {
  if (passed_as_one_run(kProfilePair, count)) return;
  for (int32 k = 0; k < count; ++k) XY_profile_DSOUT();
}

void XY_profile_DSDYN_BEGIN() {
  enter_dynamics_begin(footprints::kXY_profile);
  SignalTruncator_DSDYN_BEGIN();
  xy_profile_dsdyn_rtci(footprints::kXY_profile);
}

void XY_profile_DSOUT_BEGIN() {
  enter_output_begin(footprints::kXY_profile);
  SignalTruncator_DSOUT_BEGIN();
}

void XY_profile_2_DSDYN(f64& y, f64 T, const f64* xy, f64 gain, int32 N) {
  xy_profile_dsdyn(footprints::kXY_profile_2, true, y, T, xy, gain, N);
}

void xy_profile_2_pass_over(int32 count) {
  pass_dynamics_entries(kProfile2Pair, count);
  constexpr SolverSlots kProfile = footprints::kXY_profile_2.dynamics, kTruncator = footprints::kSignalTruncator_2_3.dynamics;
  take_slots(Pool::STORF, std::int64_t{count} * (kTruncator.STORF + kProfile.STORF), "COMPARATOR");
  take_slots(Pool::RTCI, std::int64_t{count} * (kTruncator.RTCI + kProfile.RTCI), footprints::kXY_profile_2.name);
}

void XY_profile_2_DSOUT() {
  pass_output(footprints::kXY_profile_2);
  SignalTruncator_2_3_DSOUT();
  finish_entry();
}

void xy_profile_2_outputs(int32 count) {
  if (passed_as_one_run(kProfile2Pair, count)) return;
  for (int32 k = 0; k < count; ++k) XY_profile_2_DSOUT();
}

void XY_profile_2_DSDYN_BEGIN() {
  enter_dynamics_begin(footprints::kXY_profile_2);
  SignalTruncator_2_3_DSDYN_BEGIN();
  xy_profile_dsdyn_rtci(footprints::kXY_profile_2);
}

void XY_profile_2_DSOUT_BEGIN() {
  enter_output_begin(footprints::kXY_profile_2);
  SignalTruncator_2_3_DSOUT_BEGIN();
}

}  // namespace korva
