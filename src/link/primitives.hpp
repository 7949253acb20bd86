// Link primitives callable from the solver: they build and read link
// messages one value at a time on the design-environment link (link number
// 0, the only one), and convert between the solver's values and blank-padded
// texts and the link's values. Also the build stamp, the computer name and
// the processor-time figures that the solver reports.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "link/exchange.hpp"
#include "storage/rt_array.hpp"

namespace korva {

// The link's process-wide objects.
struct LinkGlobals {
  Exchange* GuiLink = nullptr;        // the design-environment link, null when not linked
  bool ChannelsViaTransport = false;  // co-simulation channels go through the transport library
  bool TransportInUse = false;        // the transport library carries the link
};
inline LinkGlobals g_link;

// ---- link primitives (link number 0 is the design-environment link) --------
bool link_ready(int32 link);
bool link_recv_message(int32 link, bool wait);
void link_recv_int(int32 link, int32& v);
void link_recv_real(int32 link, f64& v);
// Reads a text into a field of `length` characters (blank-padded, cut).
void link_recv_string(int32 link, int32 length, std::string& field);
void link_send_int(int32 link, int32 v);
void link_send_real(int32 link, f64 v);
void link_send_real_pair(int32 link, f64 a, f64 b);
void link_send_real_text(int32 link, f64 v);
// Appends the text up to its first zero byte (at most 511 bytes); trailing
// blanks stay.
void link_send_string(int32 link, std::string_view text);
bool link_send_message(int32 link);

// Guards for handlers that read counts from the peer.
// Bytes of the received message not read yet (0 without a link).
int32 link_bytes_left(int32 link);
// True when a read of the last received message ran past its end.
bool link_read_overrun(int32 link);
// True when the link cannot carry further messages.
bool link_broken(int32 link);

// ---- conversions ------------------------------------------------------------
void put_int_arg(void* destination, int kind, int32 value);
int32 get_int_arg(const void* source, int kind);
void put_real_arg(void* destination, int kind, f64 value);
f64 get_real_arg(const void* source, int kind);
// Zero-terminated text into a field of n characters, blank-filled and cut;
// with n below 1 a plain copy with the zero byte.
void c2f_string(char* field, const char* text, int n);
// Field of n characters into a zero-terminated text (trailing blanks dropped
// when the whole field was copied); with n below 1 a plain copy.
void f2c_string(char* text, const char* field, int n);

// ---- solver services ----------------------------------------------------------
// "Build# yyyymmdd" of the link code's build date into a field of `length`.
void build_stamp(std::string& field, int32 length);
std::time_t compile_time();
// The processor time the process has used so far, split for the closing report.
void cpu_time_hms(int32& hours, int32& minutes, int32& seconds, int32& milliseconds);
// Writes the host name at the start of the field when it has at most 15
// characters; otherwise the field stays as it is.
void computer_name(std::string& field);
int32 bit_field(int32 value, int32 position, int32 length);

}  // namespace korva
