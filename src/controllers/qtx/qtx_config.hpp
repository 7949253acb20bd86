// The QTX configuration file: key table and reader.
#pragma once

#include <cstdint>

#include "controllers/qtx/qtx_layout.hpp"

namespace korva {

// How a key's value text is read and stored.
enum class QtxKeyCode : uint8_t {
  F2, F3, F4, F5,  // float, echoed "%4.2f" .. "%4.5f"
  I,               // int32 from integer text
  U,               // uint32 from integer text
  W,               // low 16 bits of integer text
  B,               // low 8 bits of integer text
  IW,              // int32 holding the low 16 bits of integer text
  IT, WT, BT,      // float text truncated toward zero; low 32, 16, 8 bits
  S,               // symbolic name
  Star             // handled by the key itself
};

// Area of the block a key writes (the offset is a block offset).
enum class QtxArea : uint8_t { None, Hdr, Cmd, Par, Sta };

// Echo variants: "Key: v\n", "Key:  v\n", "%u", and "...\n\n".
enum class QtxEcho : uint8_t { Std, TwoBlanks, PercentU, EmptyLine };

// Name lists of the symbolic keys.
enum class QtxSym : uint8_t {
  None, OnOff, OnOff10, InvCtlMod, VArExlSptRefMod, QoDMod, SvmMod, VArOpMod, FrtMod,
  FrtVolFilMod, GriMngInvVArMod, VolNomSptMod, VADrtPriMod, WCtlHzRefMod, WCtlHzCfgMod,
  WCtlVolWRefMod, WCtlHzLoHiWRefMod, NspMod, InertiaTheta, InertiaVol, HarmCtlMod
};

struct QtxKey {
  const char* name;
  QtxKeyCode code;
  QtxArea area;
  uint16_t off;       // block offset of the field
  QtxEcho echo;
  QtxSym sym;
  bool invalid_msg;   // symbolic keys: log "<key>: INVALID" for an unknown name
};

inline constexpr int kQtxKeyCount = 572;
extern const QtxKey kQtxKeys[kQtxKeyCount];

// The key of that exact name (case-sensitive), or null.
const QtxKey* QTX_FindKey(const char* name);

// Reads configuration file number n into the block and logs to its log.
void ZUR_QTX_ReadCfgFile(int32_t n, QtxInstanceBlock* block);

// Reads the decimal number at the start of text as the file format has it
// (optional sign, digits with an optional point, optional exponent; no hex,
// no "inf" or "nan"). Returns false when the text overflows a double; a
// text without a number gives 0. *end, when asked for, is where the number
// ends (text itself when there is none).
bool QTX_ReadReal(const char* text, double* value, const char** end = nullptr);
// Integer text (optional sign, digits; stops at the first non-digit). False
// when the digits exceed 64 bits.
bool QTX_ReadInt(const char* text, int64_t* value);

}  // namespace korva
