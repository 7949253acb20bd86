// The write scanner's fixture: each field is written in one way only (its
// name says which) or only read; the scanner must report exactly that.
#include <cstddef>
#include <cstdint>
#include <cstring>

struct Inner {
  float ByWholeCopy;  // written only by a byte copy from a buffer into the record
  float Other;
};
struct Rec {
  float ByAssign;
  float ByCompound;
  int32_t ByIncrement;
  float ByMemcpy[2];
  float ByRef;
  float ByPtr;
  float ByPtrTable;
  float ByRowTable[2];  // an array bound to a table of non-const pointers
  uint8_t First, ThroughFirst1, ThroughFirst2;  // (&First)[k] in a counted loop
  float ByPut[3];  // a typed store of three floats at the first one's offset
  uint8_t ByLoop[3];  // an indexed store in a counted loop
  float ByInit;
  float OnlyRead;
  float OnlyCleared;
  float ByConstRef;  // read through a const reference: no write
  Inner In;
  Inner CopiedIn;  // carried whole from In: produces nothing of its own
};

// A typed store by offset, as the model's accessors (qtx_put and the others).
template <class T>
void qtx_put(unsigned char* area, std::size_t off, const T& v) { std::memcpy(area + off, &v, sizeof v); }
void set_ref(float& x) { x = 1.0f; }
void set_ptr(float* x) { *x = 2.0f; }
float get_ref(const float& x) { return x; }

float step(Rec& r, unsigned char* area, const unsigned char* bytes, const float* src) {
  r.ByAssign = 1.0f;
  r.ByCompound += 2.0f;
  ++r.ByIncrement;
  std::memcpy(r.ByMemcpy, src, sizeof r.ByMemcpy);
  set_ref(r.ByRef);
  set_ptr(&r.ByPtr);
  float* table[1] = {&r.ByPtrTable};
  *table[0] = 3.0f;
  float* rows[1] = {r.ByRowTable};
  rows[0][1] = 4.0f;
  for (int k = 0; k < 3; ++k) (&r.First)[k] = static_cast<uint8_t>(k);
  const float three[3] = {1.0f, 2.0f, 3.0f};
  qtx_put(area, offsetof(Rec, ByPut), three);
  for (int k = 0; k < 3; ++k) qtx_put(area, offsetof(Rec, ByLoop) + k, static_cast<uint8_t>(k));
  std::memset(&r.OnlyCleared, 0, sizeof r.OnlyCleared);
  std::memcpy(&r.In, bytes, sizeof r.In);
  r.CopiedIn = r.In;
  const Rec fresh{.ByInit = 5.0f};
  return fresh.ByInit + r.OnlyRead + r.OnlyCleared + get_ref(r.ByConstRef) + r.ByAssign + r.ByCompound +
         r.ByMemcpy[0] + r.ByRef + r.ByPtr + r.ByPtrTable + r.ByRowTable[1] + r.ThroughFirst2 + r.ByPut[2] + r.ByLoop[2] + r.In.ByWholeCopy +
         r.CopiedIn.Other + static_cast<float>(r.ByIncrement);
}
