// A design-environment link to a fake peer for the tests, and a clean run
// state around each test.
#pragma once

#include <gtest/gtest.h>

#include "fake_peer.hpp"
#include "link/controls.hpp"
#include "link/exchange.hpp"
#include "link/primitives.hpp"
#include "input/run_setup.hpp"
#include "run/run_state.hpp"
#include "storage/case_arrays.hpp"
#include "storage/dimensions.hpp"
#include "storage/gui_arrays.hpp"
#include "storage/node_arrays.hpp"
#include "storage/solve_arrays.hpp"
#include "storage/storage.hpp"

namespace korva::test {

struct Linked {
  FakePeer peer;
  explicit Linked(bool swap = false, bool probe = true) : peer(swap) {
    auto* x = new ExchangeTcp();
    EXPECT_TRUE(x->Connect("127.0.0.1", peer.port));
    EXPECT_TRUE(peer.accept());
    if (probe) peer.send_probe();
    prev_ = g_link.GuiLink;
    mine_ = x;
    g_link.GuiLink = x;
    g_run.LinkActive = true;
  }
  // A nested link (a fresh one inside a test) gives the link back to the
  // outer one when it ends.
  ~Linked() {
    delete mine_;
    g_link.GuiLink = prev_;
    g_run.LinkActive = prev_ != nullptr;
  }
  Linked(const Linked&) = delete;
  Linked& operator=(const Linked&) = delete;
  ExchangeTcp& x() { return *mine_; }

 private:
  Exchange* prev_ = nullptr;
  ExchangeTcp* mine_ = nullptr;
};

// Gives the design environment's control array n elements.
inline void make_cx(int32 n) {
  g_dims.ND[16] = n;
  g_case.CX.allocate(n, 1, 1, 1, true);
}

// Expects the component error (14) with the text, then the run-aborted
// message (10) and the end of the run (0) from the program.
inline void expect_abort_messages(FakePeer& peer, const std::string& text) {
  auto m14 = peer.recv_code(14);
  ASSERT_TRUE(m14);
  m14->i();
  m14->i();
  m14->i();
  EXPECT_EQ(m14->i(), 2);  // error
  EXPECT_EQ(m14->i(), 1);  // one line
  const std::string line = m14->s();
  EXPECT_NE(line.find(text), std::string::npos) << line;
  EXPECT_TRUE(peer.recv_code(10));
  auto m0 = peer.recv_code(0);
  ASSERT_TRUE(m0);
  EXPECT_EQ(m0->i(), 0);
  EXPECT_EQ(m0->i(), 0);
}

inline void reset_run_state() {
  g_run = RunControl{};
  g_link_controls.ControlCount = 0;
  g_link_controls.ButtonCount = 0;
  g_link_controls.ProgressMark = 0;
  g_setup.DisplaysOff = false;
  g_run.DisplayRefresh = false;
  g_run.SnapRelativeTime = false;
  g_run.SNAP_IIISNP = 0;
  g_setup.RunInstance = 0;
  g_setup.ProjectRole = 0;
  g_setup.ExtendRuns = false;
}

}  // namespace korva::test
