// Support of the end-to-end tests of a unit driven through its entry alone
// on the qtx_grid_feed network (qtx_case built with KORVA_QTX_GRID_FEED):
// the channels of its rows and the current pair that the power set-points
// ask for.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <map>
#include <vector>

namespace korva::qtxfeed {

using Rows = std::map<long, std::vector<double>>;

constexpr double kDelt = 1.0 / 6000.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kWRtg = 2200.0;    // the rating set of model code 0x102: active power (kW)
constexpr double kVArRtg = 1320.0;  // its reactive power (kvar)

// The channels by their index in a row (channel n at n - 1).
enum : std::size_t {
  kVab = 0,    // grid point line voltage ab (AC set 2)
  kUab = 3,    // inverter point line voltage ab (AC set 1)
  kFsw = 9,    // switching frequency
  kStt = 10,   // reported operating state
  kCode,       // status code
  kSw,         // main switch output (out[5])
  kPls,        // pulses released (out[1])
  kPllGri,     // grid loop state (3 Locked)
  kPllInv,     // inverter loop state
  kIa,         // converter currents a, b, c
  kIb,
  kIc,
  kId,         // positive-sequence current in the inverter loop's frame
  kIq,
  kIdRef,      // its references
  kIqRef,
  kWFin,       // GriMng_WSptFin (kW)
  kMode,       // control mode
  kVMagNom,    // VolMagNom of the inverter loop
  kHzInv,      // the inverter loop's frequency
  kHzGri,      // the grid loop's filtered frequency
  kJa,         // the currents from the inverter point into the grid point
  kJb,
  kJc,
  kFeedChannels
};

// The first step from `from` on at which channel ch reads v; -1 if none.
inline long first_step(const Rows& rows, std::size_t ch, double v, long from = 0) {
  for (auto it = rows.lower_bound(from); it != rows.end(); ++it)
    if (it->second[ch] == v) return it->first;
  return -1;
}

// The 50 Hz phasor p (y = Re(p e^{jwt})) of one channel by a DFT over the
// cycle of 120 steps from step k0.
inline std::complex<double> cycle_dft(const Rows& rows, std::size_t ch, long k0) {
  std::complex<double> sum = 0.0;
  for (long k = k0; k < k0 + 120; ++k) sum += rows.at(k)[ch] * std::polar(1.0, -2 * kPi * 50.0 * k * kDelt);
  return sum * (2.0 / 120.0);
}

// One cycle's fundamentals at the inverter point: the phase voltage a
// (the line voltage ab / (sqrt(3) e^{j pi/6})) and the current a into the
// grid point in that voltage's frame (d along the voltage): the converter's
// current less the filter capacitors', the current the model controls.
struct CycleAtInverter {
  std::complex<double> va, i_dq;
  double ia_abs, ib_abs;
};
inline CycleAtInverter cycle_at_inverter(const Rows& rows, long k0) {
  CycleAtInverter c;
  c.va = cycle_dft(rows, kUab, k0) / (std::sqrt(3.0) * std::polar(1.0, kPi / 6));
  const std::complex<double> ia = cycle_dft(rows, kJa, k0);
  c.i_dq = ia * std::abs(c.va) / c.va;
  c.ia_abs = std::abs(ia);
  c.ib_abs = std::abs(cycle_dft(rows, kJb, k0));
  return c;
}

// The current pair that delivers P (kW) and Q (kvar) at a phase-peak
// voltage v (V) in its frame: P = 1.5 v i_d, Q = -1.5 v i_q.
inline std::complex<double> pair_for(double p_kw, double q_kvar, double v) {
  return {1000.0 * p_kw / (1.5 * v), -1000.0 * q_kvar / (1.5 * v)};
}

// The rows of a continuation against the first run's: the controller's
// channels the same numbers; the network's voltages to the 14 digits of the
// ".out" files (to a unit of the 14th digit of the peak near a zero
// crossing), the converter's and the grid's currents within 5e-12 of their
// peak ipk (the snapshot keeps the network's history to 16 digits).
inline void expect_repeats(const Rows& full, const Rows& cont, double ipk) {
  const double vpk = 385.0 * std::sqrt(2.0);
  for (const auto& [step, row] : cont) {
    const auto& ref = full.at(step);
    ASSERT_EQ(row.size(), ref.size());
    for (std::size_t k = 0; k < row.size(); ++k) {
      double tol = 0.0;
      if (k < 6) tol = 1e-12 * std::fabs(ref[k]) + 5e-14 * vpk;
      else if ((k >= kIa && k <= kIc) || (k >= kJa && k <= kJc)) tol = 5e-12 * ipk + 1e-12 * std::fabs(ref[k]);
      ASSERT_NEAR(row[k], ref[k], tol) << "step " << step << " channel " << k + 1;
    }
  }
}

}  // namespace korva::qtxfeed
