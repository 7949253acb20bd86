// State of the message reporters: the component identity that component
// messages name. One block, one global instance.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

struct ComponentIdentity {
  int32 id1 = 0;  // the page
  int32 id2 = 0;  // the instance number of the component on that page
};

struct MessageState {
  // Set by SET_COMP_ID; cleared by USER_END_RUN and by the input readers.
  ComponentIdentity MsgArgs;
};

inline MessageState g_msg;

}  // namespace korva
