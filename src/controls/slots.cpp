// Extent check of the slot-taking helper.
#include "controls/slots.hpp"

#include <string>

#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"

namespace korva {

// The switch has no default, so a compiler can point out an enumerator added without a name; the
// question mark covers values outside the enumeration.
const char* pool_name(Pool p) {
  switch (p) {
    case Pool::STOR: return "STOR";
    case Pool::STORF: return "STORF";
    case Pool::STORI: return "STORI";
    case Pool::STORL: return "STORL";
    case Pool::RTCF: return "RTCF";
    case Pool::RTCI: return "RTCI";
    case Pool::RTCL: return "RTCL";
  }
  return "?";
}

// The size is capped at the largest int32, so take_slots refuses slots that an int32 pointer could
// not reach.
int32 pool_extent(Pool p) {
  std::size_t n = 0;
  switch (p) {
    case Pool::STOR: n = g_nodes.STOR.size(); break;
    case Pool::STORF: n = g_stor.STORF.size(); break;
    case Pool::STORI: n = g_stor.STORI.size(); break;
    case Pool::STORL: n = g_stor.STORL.size(); break;
    case Pool::RTCF: n = g_stor.RTCF.size(); break;
    case Pool::RTCI: n = g_stor.RTCI.size(); break;
    case Pool::RTCL: n = g_stor.RTCL.size(); break;
  }
  return n > 2147483647u ? 2147483647 : static_cast<int32>(n);
}

void pool_overflow(Pool p, int32 base, std::int64_t n, const char* routine) {
  // STOR's pointer counts slots taken, the others name the next free one: base 10 and n 3 mean
  // slots 11 to 13 in STOR but 10 to 12 elsewhere, as in the check of take_slots.
  const long long first = p == Pool::STOR ? static_cast<long long>(base) + 1 : base;
  const long long last = first + n - 1;
  const std::string text = std::string("Storage pool ") + pool_name(p) + " is too small: " + routine +
                           " needs slots " + std::to_string(first) + " to " + std::to_string(last) + ", the pool has " +
                           std::to_string(pool_extent(p)) + ".";
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
  ABNORMAL_END(routine, 0);
}

}  // namespace korva
