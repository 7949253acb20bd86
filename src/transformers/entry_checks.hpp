// The checks of one transformer entry's data: each failure reported as an
// error and the run ended after the last check, or (stop_at_first) the
// first failure reported as a warning and the run ended at once.
#pragma once

#include <string_view>

#include "input/map_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "storage/storage.hpp"

namespace korva {

class EntryChecks {
 public:
  explicit EntryChecks(const char* name, bool stop_at_first = false) : name_(name), first_(stop_at_first) {}
  void fail(std::string_view text) {
    if (first_) {
      COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, text);
      ABNORMAL_END(name_, 0);
    }
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
    failed_ = true;
  }
  void check(bool bad, std::string_view text) {
    if (bad) fail(text);
  }
  // The transformer must be declared, with the entry's winding count.
  void declared(int32 trf, int32 nw) {
    if (trf < 1 || trf > g_map.NumTransformers) {
      fail("Transformer number not declared in the map file");
      return;
    }
    if (g_nodes.TrfWindingCount(trf) != nw) fail("Winding count differs from the map file's transformer");
  }
  void end() const {
    if (failed_) ABNORMAL_END(name_, 0);
  }

 private:
  const char* name_;
  bool first_;
  bool failed_ = false;
};

}  // namespace korva
