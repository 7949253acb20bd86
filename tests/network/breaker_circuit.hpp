// A breaker between an AC source and an R-L load, driven step by step as the
// run loop drives the case: source E sin(wt) behind Rs from ground to node 1,
// breaker from node 1 to node 2, load R-L from node 2 to ground.
#pragma once

#include <cmath>

#include "components/branch_setup.hpp"
#include "components/breakers.hpp"
#include "components/voltage_sources.hpp"
#include "net_fixture.hpp"

namespace korva::test {

struct BreakerCircuit {
  static constexpr f64 kPi = 3.141592653589793;
  f64 E = 10.0, w = 2 * kPi * 50.0, Rs = 0.5, Ron = 0.01, Roff = 1e6, R = 3.0, L = 20e-3;
  int32 bs = 0, bb = 0, bl = 0;

  // The network, with or without interpolated switching instants, solved
  // densely or through the sparse LU interface.
  void build(bool interpolate, bool sparse = false) {
    net_allocate(3, 1, 4);
    bs = add_branch(1, 0, 1);
    bb = add_branch(1, 1, 2, true);
    bl = add_branch(1, 2, 0);
    g_branch.SOURCE(bs, 1) = kTrue;
    g_solve.SsInterpolate(1) = to_logical(interpolate);
    if (sparse) {
      g_params.USE_SPARSE = true;
      g_params.SPARSE_LIMIT = 0;
      net_use_stores();
    }
    run_start();
    SET_USEKLU();
  }

  // Step k: the pointers as the run loop sets them, the case's dynamics code
  // (the breaker is told to open from step `command` on), the solution.
  void step(int32 k, int32 command) {
    g_run.StepCount = k;
    g_run.TIME = k * g_run.DELT;
    g_run.ReadDataPass = k == 0;
    g_run.FirstStep = k == 0;
    g_run.InterpTime = (k - 1) * g_run.DELT;
    g_ptrs = StoragePointers{};
    g_netctl.CurCompRec = 1;
    if (k == 0) {
      BR_RLC_SET(bs, 1, true, false, false, Rs, 0, 0);
      BR_RLC_SET(bl, 1, true, true, false, R, L, 0);
    }
    PVSRC_1P(1, bs, 0.0, true, E, w, 0.0);
    BREAKER_ENT(1, bb, Ron, Roff, 0.0, 0, k < command ? 1 : 0);
    if (k == 0) convert_gm_diagonal();
    FINISHUP();
  }

  // Phase lag of the steady-state current behind the source.
  f64 theta() const { return std::atan2(w * L, Rs + Ron + R); }
};

}  // namespace korva::test
