// Link message 18 of the data-file layer, against the fake design environment.
#include <gtest/gtest.h>

#include "../link/fake_peer.hpp"
#include "input/data_files.hpp"
#include "link/exchange.hpp"
#include "link/primitives.hpp"
#include "run/run_state.hpp"

namespace korva::test {
namespace {

// A connection to a fake peer installed as the design-environment link;
// `active` is the run's link flag while it lives.
class PeerLink {
 public:
  explicit PeerLink(bool active) {
    x_ = new ExchangeTcp();
    EXPECT_TRUE(x_->Connect("127.0.0.1", peer.port));
    EXPECT_TRUE(peer.accept());
    peer.send_probe();
    g_link.GuiLink = x_;
    g_run.LinkActive = active;
  }
  ~PeerLink() {
    g_link.GuiLink = nullptr;
    g_run.LinkActive = false;
    delete x_;
  }
  PeerLink(const PeerLink&) = delete;
  PeerLink& operator=(const PeerLink&) = delete;

  FakePeer peer;

 private:
  ExchangeTcp* x_ = nullptr;
};

TEST(SendCode18, LinkedRunSendsTheCodeAlone) {
  PeerLink l(true);
  SEND_CODE18();
  auto m = l.peer.recv();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->i(), 18);
  EXPECT_TRUE(m->at_end());
}

TEST(SendCode18, NothingWhenTheLinkIsNotActive) {
  PeerLink l(false);
  SEND_CODE18();
  EXPECT_FALSE(l.peer.recv(200));
}

}  // namespace
}  // namespace korva::test
