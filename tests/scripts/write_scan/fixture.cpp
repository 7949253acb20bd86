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
  float ReadByHelper;  // read through a helper that takes its offset
  uint32_t ReadByLambda;  // read through a lambda that hands its offset on to that helper
  float ByPutHelper;  // written through a helper that stores at its offset
  uint8_t ByRawHelper;  // written through a helper that stores bytes at its offset
  Inner In;
  Inner CopiedIn;  // carried whole from In: produces nothing of its own
};

// A typed store by offset, as the model's accessors (qtx_put and the others).
template <class T>
void qtx_put(unsigned char* area, std::size_t off, const T& v) { std::memcpy(area + off, &v, sizeof v); }
template <class T>
T qtx_get(const unsigned char* area, std::size_t off) {
  T v;
  std::memcpy(&v, area + off, sizeof v);
  return v;
}
// Helpers that take a field's offset: the first two only read through it,
// the others store.
float read_at(const unsigned char* area, std::size_t field) { return qtx_get<float>(area, 0 + field); }
uint32_t read_u32_at(const unsigned char* area, std::size_t field) {
  return static_cast<uint32_t>(read_at(area, field));
}
void store_at(unsigned char* area, std::size_t field, float v) { qtx_put(area, field, v); }
void poke_at(unsigned char* area, std::size_t field) { area[field] = 1; }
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
  const auto read32 = [bytes](std::size_t f) { return read_u32_at(bytes, f); };
  const float helped = read_at(bytes, offsetof(Rec, ReadByHelper)) + static_cast<float>(read32(offsetof(Rec, ReadByLambda)));
  store_at(area, offsetof(Rec, ByPutHelper), 6.0f);
  poke_at(area, offsetof(Rec, ByRawHelper));
  std::memset(&r.OnlyCleared, 0, sizeof r.OnlyCleared);
  std::memcpy(&r.In, bytes, sizeof r.In);
  r.CopiedIn = r.In;
  const Rec fresh{.ByInit = 5.0f};
  return helped + r.ByPutHelper + r.ByRawHelper + fresh.ByInit + r.OnlyRead + r.OnlyCleared + get_ref(r.ByConstRef) + r.ByAssign + r.ByCompound +
         r.ByMemcpy[0] + r.ByRef + r.ByPtr + r.ByPtrTable + r.ByRowTable[1] + r.ThroughFirst2 + r.ByPut[2] + r.ByLoop[2] + r.In.ByWholeCopy +
         r.CopiedIn.Other + static_cast<float>(r.ByIncrement);
}
