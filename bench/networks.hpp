// Networks of the benchmarks, given as branch lists, and the floor of the
// per-step solution: a bare loop around KLU on the same branch list.
//
// ladder(n): a 1 kV source behind 1 ohm at node 1, series R-L sections
// (0.1 ohm, 1 mH) between neighbouring nodes, 1 uF and 1 kohm from every node
// to ground. split_ladder(n): the same sections with R and L as branches of
// their own. grid(r, c): r x c nodes numbered row by row, the same R-L
// sections between horizontal and vertical neighbours, the same capacitor and
// resistor from every node to ground, the source at node 1.
//
// The floor does per step what the network solution must do at the least:
// the history currents into the right-hand side, one klu_solve on a kept
// factorisation, and every branch's current and new history term. It uses
// plain arrays with node 0 as a ground slot, so that no branch tests for it.
#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstddef>
#include <string>
#include <vector>

#include <klu.h>

#include "components/branch_setup.hpp"
#include "../tests/network/net_fixture.hpp"

namespace korva::test {

struct NetBranch {
  int32 from, to;
  bool hasR, hasL, hasC;
  f64 R, L, C;  // ohm, henry, microfarad
  bool source = false;
  f64 E = 0.0;
};

struct NetList {
  std::string name;
  int32 nodes = 0;
  std::vector<NetBranch> branches;
};

inline void add_to_ground(NetList& net, int32 k) {
  net.branches.push_back({k, 0, false, false, true, 0, 0, 1.0});
  net.branches.push_back({k, 0, true, false, false, 1000.0, 0, 0});
}

inline NetList ladder_net(int32 n) {
  NetList net{"ladder" + std::to_string(n), n, {}};
  net.branches.push_back({1, 0, true, false, false, 1.0, 0, 0, true, 1.0});
  for (int32 k = 1; k < n; ++k) net.branches.push_back({k, k + 1, true, true, false, 0.1, 1e-3, 0});
  for (int32 k = 1; k <= n; ++k) add_to_ground(net, k);
  return net;
}

// split_ladder(n): n sections of a 0.1 ohm resistor and a 1 mH inductor as
// branches of their own (2n + 1 nodes), 1 kohm in series with 1 uF from
// every section end to ground, the source behind 1 ohm at node 1. With 1000
// sections: 2001 nodes, 3002 branches, 5003 channels in the probe case.
inline NetList split_ladder_net(int32 sections) {
  NetList net{"split_ladder" + std::to_string(sections), 2 * sections + 1, {}};
  net.branches.push_back({1, 0, true, false, false, 1.0, 0, 0, true, 1.0});
  for (int32 k = 1; k <= sections; ++k) {
    net.branches.push_back({2 * k - 1, 2 * k, true, false, false, 0.1, 0, 0});
    net.branches.push_back({2 * k, 2 * k + 1, false, true, false, 0, 1e-3, 0});
  }
  for (int32 k = 0; k <= sections; ++k) net.branches.push_back({2 * k + 1, 0, true, false, true, 1000.0, 0, 1.0});
  return net;
}

inline NetList grid_net(int32 rows, int32 cols) {
  NetList net{"grid" + std::to_string(rows) + "x" + std::to_string(cols), rows * cols, {}};
  net.branches.push_back({1, 0, true, false, false, 1.0, 0, 0, true, 1.0});
  auto node = [cols](int32 i, int32 j) { return (i - 1) * cols + j; };
  for (int32 i = 1; i <= rows; ++i)
    for (int32 j = 1; j <= cols; ++j) {
      if (j < cols) net.branches.push_back({node(i, j), node(i, j + 1), true, true, false, 0.1, 1e-3, 0});
      if (i < rows) net.branches.push_back({node(i, j), node(i + 1, j), true, true, false, 0.1, 1e-3, 0});
    }
  for (int32 k = 1; k <= net.nodes; ++k) add_to_ground(net, k);
  return net;
}

// Half-bandwidth of the node numbering (the fill of a dense elimination).
inline int32 net_bandwidth(const NetList& net) {
  int32 b = 1;
  for (const NetBranch& x : net.branches)
    if (x.from != 0 && x.to != 0) b = std::max(b, x.from > x.to ? x.from - x.to : x.to - x.from);
  return b;
}

// The branches of net into subsystem 1 of the network fixture.
inline void add_net(const NetList& net) {
  for (const NetBranch& x : net.branches) {
    const int32 br = add_branch(1, x.from, x.to);
    BR_RLC_SET(br, 1, x.hasR, x.hasL, x.hasC, x.R, x.L, x.C);
    if (x.source) {
      g_branch.EBR(br, 1) = g_branch.EBRD(br, 1) = x.E;
      g_branch.SOURCE(br, 1) = kTrue;
    }
  }
}

// Allocates the fixture for net (room for `extra` more branches), builds it,
// and runs step 0 with the chosen solution method.
inline void build_net(const NetList& net, bool sparse, int32 extra = 0) {
  const int32 nb = static_cast<int32>(net.branches.size()) + extra;
  // Fill-in lists of the dense path: (bandwidth + 1) positions per row and side.
  const int32 fill = net.nodes * (net_bandwidth(net) + 1) + 10;
  net_allocate(net.nodes, 1, nb + 2, fill);
  add_net(net);
}

// ---------------------------------------------------------------- floor ---

class Floor {
 public:
  // natural: KLU factorises in the node order as given (no fill-reducing
  // ordering, no block triangular form), as the dense elimination does.
  Floor(const NetList& net, f64 dt, bool natural) : n_(net.nodes) {
    klu_defaults(&c_);
    c_.tol = 0.1;
    v_.assign(static_cast<std::size_t>(n_) + 1, 0.0);
    std::vector<std::vector<std::pair<int32, f64>>> cols(static_cast<std::size_t>(n_));
    auto stamp = [&](int32 r, int32 c, f64 g) {
      if (r == 0 || c == 0) return;
      auto& col = cols[static_cast<std::size_t>(c - 1)];
      for (auto& e : col)
        if (e.first == r - 1) {
          e.second += g;
          return;
        }
      col.push_back({r - 1, g});
    };
    for (const NetBranch& x : net.branches) {
      const f64 RL = x.hasL ? 2.0 * x.L / dt : 0.0;
      const f64 RC = x.hasC ? 500000.0 * dt / x.C : 0.0;
      const f64 Z = (x.hasR ? x.R : 0.0) + RL + RC;
      const f64 g = 1.0 / Z;
      stamp(x.from, x.from, g);
      stamp(x.to, x.to, g);
      stamp(x.from, x.to, -g);
      stamp(x.to, x.from, -g);
      if (x.source) {
        src_node_ = x.from != 0 ? x.from : x.to;
        src_inj_ = x.E * g;
      }
      if (x.hasL || x.hasC) {
        // i(n) = g v(n) + h(n); h(n+1) = c1 v(n) + c2 i(n). Series R-L:
        // h = g (v + (2L/dt - R) i); capacitor: h = -(2C/dt) v - i.
        from_.push_back(x.from);
        to_.push_back(x.to);
        g_.push_back(g);
        if (x.hasL) {
          c1_.push_back(g);
          c2_.push_back(g * (RL - (x.hasR ? x.R : 0.0)));
        } else {
          c1_.push_back(-g);
          c2_.push_back(-1.0);
        }
        h_.push_back(0.0);
        i_.push_back(0.0);
      } else {
        rfrom_.push_back(x.from);
        rto_.push_back(x.to);
        rg_.push_back(g);
        ri_.push_back(0.0);
      }
    }
    Ap_.push_back(0);
    for (auto& col : cols) {
      std::sort(col.begin(), col.end());
      for (auto& e : col) {
        Ai_.push_back(e.first);
        Ax_.push_back(e.second);
      }
      Ap_.push_back(static_cast<int32>(Ai_.size()));
    }
    if (natural) {
      c_.btf = 0;
      sym_ = klu_analyze_given(n_, Ap_.data(), Ai_.data(), nullptr, nullptr, &c_);
    } else {
      sym_ = klu_analyze(n_, Ap_.data(), Ai_.data(), &c_);
    }
    num_ = klu_factor(Ap_.data(), Ai_.data(), Ax_.data(), sym_, &c_);
  }
  ~Floor() {
    klu_free_numeric(&num_, &c_);
    klu_free_symbolic(&sym_, &c_);
  }
  Floor(const Floor&) = delete;
  Floor& operator=(const Floor&) = delete;

  bool ok() const { return num_ != nullptr; }

  void step() {
    f64* v = v_.data();
    const std::size_t nh = h_.size(), nr = rg_.size();
    for (int32 k = 0; k <= n_; ++k) v[k] = 0.0;
    v[src_node_] += src_inj_;
    for (std::size_t b = 0; b < nh; ++b) {
      v[from_[b]] -= h_[b];
      v[to_[b]] += h_[b];
    }
    v[0] = 0.0;
    klu_solve(sym_, num_, n_, 1, v + 1, &c_);
    for (std::size_t b = 0; b < nh; ++b) {
      const f64 u = v[from_[b]] - v[to_[b]];
      const f64 i = g_[b] * u + h_[b];
      i_[b] = i;
      h_[b] = c1_[b] * u + c2_[b] * i;
    }
    for (std::size_t b = 0; b < nr; ++b) ri_[b] = rg_[b] * (v[rfrom_[b]] - v[rto_[b]]);
  }
  f64 voltage(int32 k) const { return v_[static_cast<std::size_t>(k)]; }

 private:
  int32 n_;
  klu_common c_{};
  klu_symbolic* sym_ = nullptr;
  klu_numeric* num_ = nullptr;
  std::vector<int32> Ap_, Ai_;
  std::vector<f64> Ax_;
  std::vector<f64> v_;
  int32 src_node_ = 0;
  f64 src_inj_ = 0.0;
  std::vector<int32> from_, to_, rfrom_, rto_;
  std::vector<f64> g_, c1_, c2_, h_, i_, rg_, ri_;
};

// CPU seconds of the calling thread: on a loaded machine the wall clock also
// counts the time the thread waits for a core.
inline f64 thread_cpu_s() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<f64>(t.tv_sec) + 1e-9 * static_cast<f64>(t.tv_nsec);
}

// Microseconds of CPU per step of the floor on net, measured at each call (in the
// same minute as the figure it is set beside) over at least 0.2 s.
inline f64 floor_us(const NetList& net, f64 dt, bool natural) {
  Floor fl(net, dt, natural);
  for (int k = 0; k < 100; ++k) fl.step();
  long steps = 0;
  const f64 t0 = thread_cpu_s();
  f64 el = 0.0;
  while (el < 0.2) {
    for (int k = 0; k < 100; ++k) fl.step();
    steps += 100;
    el = thread_cpu_s() - t0;
  }
  return el * 1e6 / static_cast<f64>(steps);
}

}  // namespace korva::test
