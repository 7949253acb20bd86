// A design-environment link to a fake peer for the tests, and a clean run
// state around each test.
#pragma once

#include <gtest/gtest.h>

#include "fake_peer.hpp"
#include "link/controls.hpp"
#include "link/exchange.hpp"
#include "link/primitives.hpp"
#include "link/seams.hpp"
#include "run/run_state.hpp"

namespace korva::test {

struct Linked {
  FakePeer peer;
  explicit Linked(bool swap = false, bool probe = true) : peer(swap) {
    auto* x = new ExchangeTcp();
    EXPECT_TRUE(x->Connect("127.0.0.1", peer.port));
    EXPECT_TRUE(peer.accept());
    if (probe) peer.send_probe();
    g_link.GuiLink = x;
    g_run.LinkActive = true;
  }
  ~Linked() {
    delete g_link.GuiLink;
    g_link.GuiLink = nullptr;
    g_run.LinkActive = false;
  }
  ExchangeTcp& x() { return *static_cast<ExchangeTcp*>(g_link.GuiLink); }
};

// Gives the design environment's control array n elements.
inline void make_cx(int32 n) {
  seam_ND(16) = n;
  seam_CX().allocate(n, 1, 1, 1, true);
}

inline void reset_run_state() {
  g_run = RunControl{};
  g_link_controls.ControlCount = 0;
  g_link_controls.ButtonCount = 0;
  g_link_controls.ProgressMark = 0;
  seam_DisplaysOff() = false;
  seam_DisplayRefresh() = false;
  seam_RelabelTime() = false;
  seam_SNAP_IIISNP() = 0;
  seam_RunInstance() = 0;
  seam_ProjectRole() = 0;
  seam_ExtendRuns() = false;
  seam_StopRequested() = false;
}

}  // namespace korva::test
