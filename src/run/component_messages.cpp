/*
 * Turns one reporter call into console text or link traffic, chosen by LinkActive. The returned
 * and the printed lines both come from console_line, so they agree. On the link a message stays
 * open over several calls: a positive line count sends the header integers, each call adds its
 * text, and a count of 1 or below 0 sends the message off.
 */
#include "run/component_messages.hpp"

#include "link/primitives.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

std::string_view severity_prefix(int32 severity) {
  if (severity == 2) return "***ERROR** ";
  if (severity == 1) return "***WARN*** ";
  return "***INFO*** ";
}

textio::FreeLine console_line(int32 id1, int32 id2, int32 severity, int32 line_count,
                              std::string_view text) {
  textio::FreeLine line;
  line.text(severity_prefix(severity)).text(text);
  // The first line of a message names its component.
  if (line_count > 0 && id1 > 0) line.text("[").integer(id1).text(":").integer(id2).text("]");
  return line;
}

}  // namespace

std::vector<std::string> component_message_lines(int32 id1, int32 id2, int32 severity,
                                                 int32 line_count, std::string_view text) {
  return console_line(id1, id2, severity, line_count, text).lines();
}

void COMP_MESSAGE(int32 id1, int32 id2, int32 severity, int32 line_count, std::string_view text) {
  if (!g_run.LinkActive) {
    console_line(id1, id2, severity, line_count, text).write(textio::kStdOut);
    return;
  }
  // Follow-up calls carry 0 or -1 and add text only; another header would land in the middle of
  // the open message.
  if (line_count > 0) {
    link_send_int(0, 14);
    link_send_int(0, id1);
    link_send_int(0, id2);
    link_send_int(0, severity);
    link_send_int(0, line_count);
  }
  link_send_string(0, text.substr(0, std::min(text.size(), kLinkTextLimit)));
  if (line_count == 1 || line_count < 0) link_send_message(0);
}

void COMP_WARNING(int32 id1, int32 id2, int32 line_count, std::string_view text) {
  COMP_MESSAGE(id1, id2, 1, line_count, text);
}

void SET_COMP_ID(int32 id1, int32 id2) {
  // One id at 0 or below leaves the earlier identity in place.
  if (id1 > 0 && id2 > 0) g_msg.MsgArgs = ComponentIdentity{id1, id2};
}

}  // namespace korva
