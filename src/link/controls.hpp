// Registered control values, meters, progress, push buttons and the end of
// a run: what the run loop and the message handler send to the design
// environment and the state they keep between steps.
//
// Control word (32 bits): type in bits 24 to 30; types 1 to 8 an index in
// bits 0 to 23; types 9 to 11 a first index in bits 0 to 15 and a second in
// bits 16 to 23. All indices are 1-based.
#pragma once

#include <array>
#include <vector>

#include "storage/rt_array.hpp"

namespace korva {

inline constexpr int32 kMaxControlWords = 65536;
inline constexpr int32 kMaxButtonPresses = 100;

struct LinkControls {
  // ControlList: registered control words in registration order (1-based);
  // the entries after the last registered word stay zero. Zero storage of
  // its own, so that the pages a run never registers words in are never
  // touched.
  int32 ControlCount = 0;
  std::array<int32, kMaxControlWords + 1> ControlWords{};
  // ButtonQueue: per press the CX index and the value it held before.
  int32 ButtonCount = 0;
  std::array<int32, kMaxButtonPresses + 1> ButtonIndex{};
  std::array<f64, kMaxButtonPresses + 1> ButtonSaved{};
  // ProgressMark: the step from which the next progress message is due.
  int32 ProgressMark = 0;
};
inline LinkControls g_link_controls;

// Decoded control word.
struct ControlWord {
  int32 type = 0;
  int32 index1 = 0;
  int32 index2 = 0;
};
ControlWord decode_control_word(int32 word);
// True when the word names existing elements for `count` consecutive values
// (types 0 and unnamed types always do).
bool control_word_valid(int32 word, int32 count);

void ENCODE_CTRL(int32 word);
void ENCODE_CTRL2(int32 word, int32 count);
void SEND_CTRLS();
void INIT_CTRLS();
void RESTORE_BTNS();
void SEND_METERS();
void PROGRESS_MSG(int32 mode);
void SEND_ENDRUN();

// Register (command 2) and remove (command 3) a word; false when the list is
// full (register) or empty (remove), so that no reply is due.
bool register_control_word(int32 word);
bool remove_control_word(int32 word);

}  // namespace korva
