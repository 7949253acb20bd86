// Shared by the message tests: a console capture, a recorder of what is sent
// on the design-environment link, and a reset of the state blocks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/message_state.hpp"
#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "run/seams_link.hpp"
#include "textio/textio.hpp"

namespace korva::testing {

// Records the link calls as short texts: "i:5", "r:2.5", "s:text", "send".
class RecordingLink : public msglink::LinkRecorder {
 public:
  std::vector<std::string> events;
  void send_int(int32 link, int32 value) override { events.push_back(tag(link) + "i:" + std::to_string(value)); }
  void send_real(int32 link, f64 value) override {
    char buf[64];
    std::snprintf(buf, sizeof buf, "r:%.17g", value);
    events.push_back(tag(link) + buf);
  }
  void send_string(int32 link, std::string_view text) override {
    events.push_back(tag(link) + "s:" + std::string(text));
  }
  void send_message(int32 link) override { events.push_back(tag(link) + "send"); }

 private:
  static std::string tag(int32 link) { return link == 0 ? "" : "link" + std::to_string(link) + ":"; }
};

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
    msglink::set_link_recorder(nullptr);
    g_run = RunControl{};
    g_msg = MessageState{};
  }
  // A linked run: the recorder stands in for the design-environment link.
  void link_up() {
    g_run.LinkActive = true;
    msglink::set_link_recorder(&link);
  }
  std::string output() {
    textio::console_flush();
    return console;
  }

  std::string console;
  RecordingLink link;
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
