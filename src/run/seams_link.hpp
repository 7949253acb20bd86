// The design-environment link as the message reporters use it.
//
// The reporters send through these few primitives on link 0 (the design
// environment's link). Until the link is wired in, the default bodies send
// nothing. A test installs a recorder: while one is installed every call goes
// to it instead, and the design-environment link counts as present.
#pragma once

#include <string_view>

#include "storage/rt_array.hpp"

namespace korva::msglink {

// True when the design-environment link exists (a linked run).
bool gui_link_exists();

// Append to the message being built on a link.
void link_send_int(int32 link, int32 value);
void link_send_real(int32 link, f64 value);
// Appends the text and its terminating NUL (texts of up to 512 characters).
void link_send_string(int32 link, std::string_view text);
// Sends the built message as one message and starts a new one.
void link_send_message(int32 link);

// Receiver of the calls above while installed (tests).
class LinkRecorder {
 public:
  virtual ~LinkRecorder() = default;
  virtual void send_int(int32 link, int32 value) = 0;
  virtual void send_real(int32 link, f64 value) = 0;
  virtual void send_string(int32 link, std::string_view text) = 0;
  virtual void send_message(int32 link) = 0;
};

// Installs a recorder; null removes it.
void set_link_recorder(LinkRecorder* recorder);

}  // namespace korva::msglink
