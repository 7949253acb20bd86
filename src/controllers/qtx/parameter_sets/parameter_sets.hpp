// The QTX grid-code parameter sets: 45 numbered sets (00 to 44) and the zero
// set. Each set is kept as the settings whose value text differs from DE BDEW
// (set 01); every other setting carries the DE BDEW value and text of the key
// table. Applying a set walks the 261 keys once, storing each value and then
// writing its log line; nothing is parsed or allocated.
//
// The frame's finishing step, which runs right after the set, puts 10 into
// WGraRecon, 0 into GriErrTm and 1000 into WGraStr for every set, while the
// log keeps the set's own lines for them ("GriErrTm 30"): that is how the
// model is meant to start, not a stale log.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "controllers/qtx/parameter_sets/parameter_keys.hpp"

namespace korva {

// One setting of a set that differs from DE BDEW. key is the order number (1..261).
struct QtxParDiff {
  std::uint16_t key;
  QtxParValue value;
};

struct QtxParSet {
  std::string_view name;       // "00" to "44", "zero"
  std::string_view titleLine;  // the frame's title line; empty for a set without title
  std::span<const QtxParDiff> diffs;  // in key order
};

// The catalogue: entries 0 to 44 are the sets of those numbers, entry 45 the zero set.
inline constexpr int kQtxParSetCount = 46;
inline constexpr int kQtxParSetZero = 45;
inline constexpr int kQtxParSetDeBdew = 1;
extern const QtxParSet kQtxParSets[kQtxParSetCount];

// The set that a grid-code set number chooses, with the title line that the
// frame writes before applying it.
struct QtxParSetChoice {
  const QtxParSet* set;
  std::string_view titleLine;
};

// Selection by set number: numbers 2 to 10, 16 to 19, 21 and 31 to 42 choose
// their own set; every other number (0, 1, 11 to 15, 20, 22 to 30, 43 and
// above, and what negative case settings give) chooses DE BDEW.
QtxParSetChoice QTX_SelectParSet(std::uint32_t setNumber);

// Stores one value into its key's field (no alignment needed).
inline void QTX_StoreParValue(const QtxParKey& key, const QtxParValue& v, unsigned char* block) {
  unsigned char* field = block + key.offset;
  switch (key.type) {
    case QtxParType::F:
      std::memcpy(field, &v.f, sizeof(float));
      break;
    case QtxParType::I:
    case QtxParType::E:
      std::memcpy(field, &v.i, sizeof(std::int32_t));
      break;
    case QtxParType::U16: {
      const std::uint16_t u = static_cast<std::uint16_t>(v.i);
      std::memcpy(field, &u, sizeof u);
      break;
    }
  }
}

// Applies a set to the instance block that starts at block: for each key in
// order it stores the value into the key's field with the key's type (a U16
// store writes its two bytes only) and then hands the key's line ("key text\n")
// to log, a callable taking a std::string_view that writes it as text. Store
// and line alternate key by key. The sink decides what a failed write does;
// the set carries on regardless.
template <class LogLine>
void QTX_StoreParSet(const QtxParSet& set, unsigned char* block, LogLine&& log) {
  const QtxParDiff* diff = set.diffs.data();
  const QtxParDiff* const diffEnd = diff + set.diffs.size();
  for (int k = 0; k < kQtxParKeyCount; ++k) {
    const QtxParKey& key = kQtxParKeys[k];
    const QtxParValue* v = &key.base;
    if (diff != diffEnd && diff->key == k + 1) v = &(diff++)->value;
    QTX_StoreParValue(key, *v, block);
    log(v->line);
  }
}

// The differences of each set from DE BDEW (sets 00, 01 and 09 have none).
extern const QtxParDiff kQtxParSet31Diffs[2];
extern const QtxParDiff kQtxParSetZeroDiffs[209];
extern const QtxParDiff kQtxParSet02Diffs[61];
extern const QtxParDiff kQtxParSet10Diffs[58];
extern const QtxParDiff kQtxParSet19Diffs[68];
extern const QtxParDiff kQtxParSet25Diffs[56];
extern const QtxParDiff kQtxParSet30Diffs[59];
extern const QtxParDiff kQtxParSet44Diffs[59];
extern const QtxParDiff kQtxParSet03Diffs[77];
extern const QtxParDiff kQtxParSet04Diffs[79];
extern const QtxParDiff kQtxParSet07Diffs[70];
extern const QtxParDiff kQtxParSet08Diffs[70];
extern const QtxParDiff kQtxParSet21Diffs[97];
extern const QtxParDiff kQtxParSet29Diffs[89];
extern const QtxParDiff kQtxParSet05Diffs[83];
extern const QtxParDiff kQtxParSet06Diffs[82];
extern const QtxParDiff kQtxParSet16Diffs[90];
extern const QtxParDiff kQtxParSet17Diffs[89];
extern const QtxParDiff kQtxParSet18Diffs[87];
extern const QtxParDiff kQtxParSet36Diffs[98];
extern const QtxParDiff kQtxParSet37Diffs[101];
extern const QtxParDiff kQtxParSet38Diffs[99];
extern const QtxParDiff kQtxParSet39Diffs[102];
extern const QtxParDiff kQtxParSet32Diffs[32];
extern const QtxParDiff kQtxParSet33Diffs[38];
extern const QtxParDiff kQtxParSet34Diffs[35];
extern const QtxParDiff kQtxParSet35Diffs[41];
extern const QtxParDiff kQtxParSet40Diffs[40];
extern const QtxParDiff kQtxParSet41Diffs[29];
extern const QtxParDiff kQtxParSet42Diffs[10];
extern const QtxParDiff kQtxParSet43Diffs[10];
extern const QtxParDiff kQtxParSet11Diffs[32];
extern const QtxParDiff kQtxParSet12Diffs[32];
extern const QtxParDiff kQtxParSet13Diffs[16];
extern const QtxParDiff kQtxParSet14Diffs[32];
extern const QtxParDiff kQtxParSet15Diffs[24];
extern const QtxParDiff kQtxParSet20Diffs[5];
extern const QtxParDiff kQtxParSet22Diffs[73];
extern const QtxParDiff kQtxParSet23Diffs[59];
extern const QtxParDiff kQtxParSet24Diffs[31];
extern const QtxParDiff kQtxParSet26Diffs[32];
extern const QtxParDiff kQtxParSet27Diffs[26];
extern const QtxParDiff kQtxParSet28Diffs[66];

}  // namespace korva
