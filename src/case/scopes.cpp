// The scope modules: DEBUG_Pelra_Scope and QT_Scope copy a fixed selection
// of their input vectors, in a fixed order, to consecutive output channels
// and keep the copies of their records. They compute nothing; the output
// entries only advance the pointers (and open the data file on the
// read-data pass).
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/modules.hpp"
#include "network/net_arrays.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

// Element picks: i for element i (from 1) of the first vector, -j for
// element j of the second.
template <std::size_t N>
using Picks = std::array<signed char, N>;

// Channels of QT_Scope, by channel: a(i) as i, b(j) as -j.
constexpr Picks<56> kQtChannels{25, -1,  -2, -3, -10, -11, -12, -4, -5, -6, -7, -8, -9, -13,
                            -14, -17, -15, -16, 1, 2,  20,  21, 24, 22, 36, 75, 37, 76,
                            5,  3,  6,  4,  9,  7,  10, 8,  16, 17, 12, 13, 33, 14,
                            15, 11, 34, 26, 27, 28, 29, 30, 19, 23, 31, 32, 35, 18};

// The record of QT_Scope after the two copies of a and b (slots 118-173).
constexpr Picks<56> kQtRecord{
    1,   2,   3,  4,  5,  6,  7,  8,  9,  10, 11, 12, -14, -13, -10, -11, -12, -7, -8,
    -9,  -4,  -5, -6, -1, -2, -3, 13, 14, 15, 16, 29, 28,  30,  27,  26,  25,  24, 23,
    22,  21,  20, 19, 18, 17, 32, 33, 34, 31, -15, -16, -17, 35, 36, 37, 75,  76};

// Channels of DEBUG_Pelra_Scope and its record after the copy of s
// (slots 41-68).
constexpr Picks<28> kDebugChannels{1,  2,  3,  4,  5,  6,  7,  8,  9,  27, 10, 11, 12, 13,
                                                     14, 15, 16, 17, 28, 18, 19, 20, 21, 22, 23, 24, 25, 26};
constexpr Picks<28> kDebugRecord{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 24, 23,
                                                   21, 20, 19, 18, 17, 16, 15, 14, 13, 25, 26, 27, 28, 22};

// The picks as offsets into the module's copy of its inputs, the first
// vector (na elements) followed by the second: a(i) at i - 1, b(j) at
// na + j - 1.
template <std::size_t N>
constexpr std::array<int32, N> offsets(const Picks<N>& picks, int32 na) {
  std::array<int32, N> o{};
  for (std::size_t k = 0; k < N; ++k) o[k] = picks[k] > 0 ? picks[k] - 1 : na - picks[k] - 1;
  return o;
}

// The channels and the record's picks from the copy of the inputs at
// STOF 1 .. copied. The picks are constants: each copy is one load and one
// store at offsets fixed at compile time, without a walk through the tables.
template <const auto& channels, const auto& record, std::size_t... K>
void copy_picks(const f64* in, f64* ch, f64* rec, std::index_sequence<K...>) {
  ((ch[K] = in[channels[K]]), ...);
  ((rec[K] = in[record[K]]), ...);
}
template <const auto& channels, const auto& record>
void copy_out(const Instance& I, int32 copied) {
  static_assert(channels.size() == record.size());
  copy_picks<channels, record>(&I.stof(1), &g_nodes.PGB(I.PGB + 1), &I.stof(copied + 1),
                               std::make_index_sequence<channels.size()>{});
}

constexpr auto kQtChannelOffsets = offsets(kQtChannels, 100), kQtRecordOffsets = offsets(kQtRecord, 100);

// The positions of a table of offsets that pick the second vector (offset
// from `from` on), in table order.
template <const auto& offs, int32 from>
constexpr std::size_t count_from() {
  std::size_t n = 0;
  for (const int32 o : offs) n += o >= from ? 1 : 0;
  return n;
}
template <const auto& offs, int32 from>
constexpr auto positions_from() {
  std::array<int32, count_from<offs, from>()> p{};
  std::size_t j = 0;
  for (std::size_t k = 0; k < offs.size(); ++k)
    if (offs[k] >= from) p[j++] = static_cast<int32>(k);
  return p;
}
constexpr auto kQtChannelsOfB = positions_from<kQtChannelOffsets, 100>();
constexpr auto kQtRecordOfB = positions_from<kQtRecordOffsets, 100>();

// The channels and record entries at the given positions only.
template <const auto& offs, const auto& pos, std::size_t... K>
void copy_at(const f64* in, f64* out, std::index_sequence<K...>) {
  ((out[pos[K]] = in[offs[pos[K]]]), ...);
}
constexpr auto kDebugChannelOffsets = offsets(kDebugChannels, 40), kDebugRecordOffsets = offsets(kDebugRecord, 40);

}  // namespace

void DEBUG_Pelra_Scope_DSDYN(const f64* s) {
  const Instance& I = enter_dynamics(footprints::kDEBUG_Pelra_Scope);
  std::copy_n(s, 40, &I.stof(1));
  copy_out<kDebugChannelOffsets, kDebugRecordOffsets>(I, 40);
  finish_entry();
}

void DEBUG_Pelra_Scope_DSOUT() {
  pass_output(footprints::kDEBUG_Pelra_Scope);
  finish_entry();
}

void DEBUG_Pelra_Scope_DSDYN_BEGIN() { enter_dynamics_begin(footprints::kDEBUG_Pelra_Scope); }
void DEBUG_Pelra_Scope_DSOUT_BEGIN() { enter_output_begin(footprints::kDEBUG_Pelra_Scope); }

void QT_Scope_DSDYN(const f64* a, const f64* b) {
  const Instance& I = enter_dynamics(footprints::kQT_Scope);
  f64* const copy = &I.stof(1);
  // The first vector (the inverter controller's monitor values) changes
  // only when the controller runs. When it holds the bits of the copy, the
  // copy and the channels and record entries picked from it hold them
  // already (only this entry writes them; the first step of a run writes
  // them whole): only the second vector's are written.
  const bool held = !g_run.FirstStep && !g_run.ReadDataPass && std::memcmp(copy, a, 100 * sizeof(f64)) == 0;
  if (!held) std::copy_n(a, 100, copy);
  std::memcpy(&I.stof(101), b, 17 * sizeof(f64));
  if (!held) {
    copy_out<kQtChannelOffsets, kQtRecordOffsets>(I, 117);
  } else {
    copy_at<kQtChannelOffsets, kQtChannelsOfB>(copy, &g_nodes.PGB(I.PGB + 1),
                                               std::make_index_sequence<kQtChannelsOfB.size()>{});
    copy_at<kQtRecordOffsets, kQtRecordOfB>(copy, &I.stof(118), std::make_index_sequence<kQtRecordOfB.size()>{});
  }
  finish_entry();
}

void QT_Scope_DSOUT() {
  pass_output(footprints::kQT_Scope);
  finish_entry();
}

void QT_Scope_DSDYN_BEGIN() { enter_dynamics_begin(footprints::kQT_Scope); }
void QT_Scope_DSOUT_BEGIN() { enter_output_begin(footprints::kQT_Scope); }

}  // namespace korva
