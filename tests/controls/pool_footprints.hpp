// The footprint checks of the control block tests: each block call starts
// with every pool's pointer at kBase (NEXC = kBase - 1), and must move each
// pointer by the block's footprint and leave the sentinels in the slots
// right before and right behind the footprint alone.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "controls/slots.hpp"
#include "storage/storage.hpp"

namespace korva::test {

inline constexpr std::array<Pool, 7> kPools{Pool::STOR, Pool::STORF, Pool::STORI, Pool::STORL,
                                            Pool::RTCF, Pool::RTCI, Pool::RTCL};
// Slot counts in the order of kPools.
using Fp = std::array<int32, 7>;
inline constexpr Fp kNone{0, 0, 0, 0, 0, 0, 0};

inline constexpr int32 kBase = 31;  // first slot of every block (NEXC = kBase - 1)
inline constexpr f64 kRealSentinel = 4.25e77;
inline constexpr int32 kIntSentinel = 0x5A5A5A5;

inline bool is_real(Pool p) { return p == Pool::STOR || p == Pool::STORF || p == Pool::RTCF; }
inline f64& real_slot(Pool p, int32 i) {
  return p == Pool::STOR ? g_nodes.STOR(i) : p == Pool::STORF ? g_stor.STORF(i) : g_stor.RTCF(i);
}
inline int32& int_slot(Pool p, int32 i) {
  return p == Pool::STORI ? g_stor.STORI(i)
         : p == Pool::STORL ? g_stor.STORL(i)
         : p == Pool::RTCI  ? g_stor.RTCI(i)
                            : g_stor.RTCL(i);
}

inline void set_bases() {
  for (Pool p : kPools) pool_pointer(p) = p == Pool::STOR ? kBase - 1 : kBase;
}

// Sentinels at the slot before kBase and at the one behind a footprint.
inline void place_sentinels(const Fp& fp) {
  for (std::size_t j = 0; j < kPools.size(); ++j)
    for (const int32 i : {kBase - 1, kBase + fp[j]}) {
      if (is_real(kPools[j]))
        real_slot(kPools[j], i) = kRealSentinel;
      else
        int_slot(kPools[j], i) = kIntSentinel;
    }
}

inline bool sentinels_intact(const Fp& fp) {
  for (std::size_t j = 0; j < kPools.size(); ++j)
    for (const int32 i : {kBase - 1, kBase + fp[j]}) {
      if (is_real(kPools[j]) ? real_slot(kPools[j], i) != kRealSentinel : int_slot(kPools[j], i) != kIntSentinel)
        return false;
    }
  return true;
}

// One call of a block from the bases: each pointer moves by fp, the
// sentinels stay. name, what and k name the call in a failure.
inline void expect_footprint(const std::string& name, const char* what, int32 k, const Fp& fp,
                             const std::function<void()>& call) {
  place_sentinels(fp);
  set_bases();
  call();
  for (std::size_t j = 0; j < kPools.size(); ++j) {
    const int32 start = kPools[j] == Pool::STOR ? kBase - 1 : kBase;
    EXPECT_EQ(pool_pointer(kPools[j]) - start, fp[j])
        << name << " " << what << " step " << k << " pool " << pool_name(kPools[j]);
  }
  EXPECT_TRUE(sentinels_intact(fp)) << name << " " << what << " step " << k;
}

}  // namespace korva::test
