// Shared by the message tests: a console capture, a design-environment link
// to a fake peer that reads what the program sends, and a reset of the state
// blocks.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../link/link_fixture.hpp"
#include "run/message_state.hpp"
#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva::testing {

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_run = RunControl{};
    g_msg = MessageState{};
    console.clear();
    textio::set_console_capture(&console);
  }
  void TearDown() override {
    textio::console_flush();
    textio::set_console_capture(nullptr);
    linked_.reset();
    g_run = RunControl{};
    g_msg = MessageState{};
  }
  // A linked run: the program's link to a fake design environment on
  // 127.0.0.1, which reads the frames the program sends.
  void link_up() { linked_ = std::make_unique<test::Linked>(); }
  // The frames the program has sent, one per layout (a character per value:
  // 'i' an integer, 'r' a real, 's' a text), as short texts "i:5",
  // "r:2.5", "s:text", each frame closed by "send"; bytes a layout leaves
  // unread show as "rest:<count>". Expects no frame beyond them.
  std::vector<std::string> received(std::initializer_list<std::string_view> layouts) {
    std::vector<std::string> events;
    for (std::string_view layout : layouts) {
      auto frame = linked_->peer.recv();
      if (!frame) {
        events.push_back("missing frame");
        return events;
      }
      for (char c : layout) {
        if (c == 'i') {
          events.push_back("i:" + std::to_string(frame->i()));
        } else if (c == 'r') {
          char buf[64];
          std::snprintf(buf, sizeof buf, "r:%.17g", frame->r());
          events.push_back(buf);
        } else {
          events.push_back("s:" + frame->s());
        }
      }
      if (!frame->at_end()) events.push_back("rest:" + std::to_string(frame->size()));
      events.push_back("send");
    }
    if (linked_->peer.recv(50)) events.push_back("unexpected frame");
    return events;
  }
  std::string output() {
    textio::console_flush();
    return console;
  }

  std::string console;
  std::unique_ptr<test::Linked> linked_;
};

// Runs f and returns the status of the abort point it ends through, or -1
// when it returns.
template <class F>
int abort_status(F f) {
  try {
    f();
  } catch (const RunAbort& a) {
    return a.status;
  }
  return -1;
}

inline std::string join_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

}  // namespace korva::testing
