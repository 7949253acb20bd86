// The hand-over check's fixture: fields that code only reads, each in one
// of the ways of reading that a scan can take for a write, beside fields
// that code writes in the same way. The check must name each field that
// is only read, and none of those written.
#include <cstddef>
#include <cstdint>
#include <cstring>

// A two-slot buffer, as task 2's hand-over values: a template that
// several fields of one record hold.
template <class T>
struct Slot2 {
  T Slot[2];
  uint8_t Idx;
  T read() const { return Slot[Idx != 0 ? 1 : 0]; }
};
template <class T>
void pair_put(Slot2<T>& p, const T& v) {
  const uint8_t s = p.Idx == 0 ? 1 : 0;
  p.Slot[s] = v;
  p.Idx = s;
}

struct Status {
  Slot2<uint16_t> Written;        // written by pair_put
  Slot2<uint16_t> OnlyRead;       // only read: the put of its sibling is not its own
  Slot2<uint16_t> ViaCopy;        // written in a local copy that is stored back by its offset
  Slot2<uint16_t> CopyNotStored;  // a local copy of it written and read, never stored back
  Slot2<uint16_t> ArrWritten[2];  // the elements written through a loop
  Slot2<uint16_t> ArrRead[2];     // the elements only read
};
// A value pair of a plain record, which several fields hold alike, and a
// generic writer of such pairs.
struct PairU16 {
  uint16_t Slot[2];
  uint8_t Idx;
};
template <class P, class T>
void put_pair(P& p, const T& v) {
  const uint8_t s = p.Idx == 0 ? 1 : 0;
  p.Slot[s] = v;
  p.Idx = s;
}
uint16_t pair_value(PairU16 p) { return p.Slot[p.Idx != 0 ? 1 : 0]; }
struct Coef {
  PairU16 PairWritten;  // written by put_pair
  PairU16 PairRead;     // only read: the put of its sibling is not its own
  PairU16 PairByLoad;   // only read, as a copy loaded by its offset and handed to a helper
};

struct Rec {
  float PtrWritten;   // stored through a byte pointer kept in a variable
  float PtrRead;      // only loaded through a byte pointer kept in a variable
  uint16_t ByteLoopA;  // read by a byte loop over a pointer to ByteLoopA ...
  uint16_t ByteLoopB;  // ... that reaches ByteLoopB too
  float TableRead1;   // offsets in a table that only loads use
  float TableRead2;
  float TableWritten;  // an offset in a table that a store uses
  float OffsetRead;   // an offset kept in a variable that only a load uses
};
struct Inner {
  float CopiedOut;  // a byte copy out of the block into a local record: a load
};
struct Local {
  Inner In;
};
struct QtxInstanceBlock {
  unsigned char Work[256];
};

template <class T>
T qtx_get(const unsigned char* area, std::size_t off) {
  T v;
  std::memcpy(&v, area + off, sizeof v);
  return v;
}
template <class T>
void qtx_put(unsigned char* area, std::size_t off, const T& v) {
  std::memcpy(area + off, &v, sizeof v);
}
template <class R, class T>
T qtx_rec_field_get(const QtxInstanceBlock* b, std::size_t off) {
  T v;
  std::memcpy(&v, b->Work + off, sizeof v);
  return v;
}
template <class R, class T>
void qtx_rec_field_put(QtxInstanceBlock* b, std::size_t off, const T& v) {
  std::memcpy(b->Work + off, &v, sizeof v);
}

float step(Status& st, Coef& c, Rec& r, Local& l, QtxInstanceBlock* b) {
  pair_put(st.Written, uint16_t{1});
  float s = st.Written.read() + st.OnlyRead.read();
  {
    constexpr std::size_t f = offsetof(Status, ViaCopy);
    Slot2<uint16_t> c = qtx_rec_field_get<Status, Slot2<uint16_t>>(b, f);
    pair_put(c, uint16_t{2});
    qtx_rec_field_put<Status>(b, f, c);
  }
  s += st.ViaCopy.read();
  {
    Slot2<uint16_t> c = st.CopyNotStored;
    pair_put(c, uint16_t{3});
    s += c.read();
  }
  put_pair(c.PairWritten, uint16_t{4});
  s += c.PairWritten.Slot[c.PairWritten.Idx] + c.PairRead.Slot[c.PairRead.Idx != 0 ? 1 : 0];
  s += pair_value(qtx_get<PairU16>(b->Work, offsetof(Coef, PairByLoad)));
  for (int k = 0; k < 2; ++k) pair_put(st.ArrWritten[k], static_cast<uint16_t>(k));
  s += st.ArrWritten[1].read() + st.ArrRead[0].read() + st.ArrRead[1].read();

  uint8_t* pw = reinterpret_cast<uint8_t*>(&r.PtrWritten);
  pw[0] = 1;
  uint8_t* pr = reinterpret_cast<uint8_t*>(&r.PtrRead);
  s += pr[1];
  uint8_t buf[4];
  uint8_t* q = reinterpret_cast<uint8_t*>(&r.ByteLoopA);
  for (int k = 0; k < 4; ++k) buf[k] = q[k];

  std::memcpy(&l.In, b->Work + 16, sizeof l.In);
  s += l.In.CopiedOut;

  static constexpr std::size_t kLoads[2] = {offsetof(Rec, TableRead1), offsetof(Rec, TableRead2)};
  for (int k = 0; k < 2; ++k) s += qtx_get<float>(b->Work, kLoads[k]);
  static constexpr std::size_t kStores[1] = {offsetof(Rec, TableWritten)};
  qtx_put(b->Work, kStores[0], 1.0f);
  const std::size_t off = offsetof(Rec, OffsetRead);
  s += qtx_get<float>(b->Work, off);
  return s + buf[0] + r.PtrWritten + r.TableWritten;
}
