// The configuration key table of the Mardo controller and its lookup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korva::mardo {

enum class MardoKeyType : std::uint8_t {
  Float,       // 32-bit float in the record's value word
  Int,         // 32-bit signed integer in the record's value word
  ReloadTime,  // double, slot of the reload schedule
  ReloadFile,  // int, slot of the reload schedule
  Version,     // prints the file's version line, stores nothing
};

struct MardoKeyEntry {
  const char* key;
  MardoKeyType type;
  std::int16_t target;   // record number, or reload slot
  double dflt;           // effective default (image, then the default settings)
  double image;          // value in the default image
  std::uint32_t ident;   // identifier carried in word 0 of the record
};

inline constexpr int kMardoKeyCount = 698;
extern const MardoKeyEntry g_mardo_keys[kMardoKeyCount];

// The entry of a key (exact, case-sensitive match), or null.
const MardoKeyEntry* mrd_FindKey(std::string_view key);

// Why a value is outside the range its control function gives the key
// ("negative", "outside 0 to 4"), or empty when it is inside (or the key has
// no range). value: the float, or the integer as read.
std::string mrd_KeyRangeFault(const MardoKeyEntry& e, double value);

// Two float keys of a band whose lower value must stay below the upper one
// (strict), or not above it: a file that leaves them otherwise keeps neither.
struct MardoKeyPair {
  const char* loKey;
  const char* hiKey;
  std::int16_t lo, hi;  // records
  bool strict;
};
inline constexpr int kMardoKeyPairCount = 10;
extern const MardoKeyPair g_mardo_key_pairs[kMardoKeyPairCount];
bool mrd_PairHolds(const MardoKeyPair& p, float lo, float hi);

}  // namespace korva::mardo
