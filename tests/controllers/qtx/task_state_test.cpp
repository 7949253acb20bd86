// The layout of the tasks' state: the allocation table's check, every
// record reached whole through its accessor after set-up, the restore
// check's runs, and the operating chart's hand-over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "qtx_test_util.hpp"

namespace {

using namespace korva;
using namespace korva::qtxtest;

// ------------------------------------------------------ the table check ---
template <std::size_t N>
constexpr std::array<QtxAllocEntry, N> table_copy(const QtxAllocEntry (&e)[N]) {
  // A built-in array cannot be returned by value, so the table is copied into a std::array. The
  // static_asserts below can then change one entry of a copy and leave kQtxAlloc as it is.
  std::array<QtxAllocEntry, N> a{};
  for (std::size_t i = 0; i < N; ++i) a[i] = e[i];
  return a;
}
template <std::size_t N>
constexpr bool ok(const std::array<QtxAllocEntry, N>& a) {
  // The way back from table_copy: QtxLayoutOk is handed a built-in array here, so the entries are
  // copied once more. The function stays constexpr so that a bad table already fails the build and
  // not only the test run.
  QtxAllocEntry e[N] = {};
  for (std::size_t i = 0; i < N; ++i) e[i] = a[i];
  return QtxLayoutOk(e);
}
constexpr auto moved(QtxRecId id, uint32_t off) {
  // Exactly one offset differs from the real table, so a rejection can only come from that entry's
  // new place. The record id is used directly as the index, which means the order of kQtxAlloc has
  // to follow the order of the ids.
  auto a = table_copy(kQtxAlloc);
  a[id].off = off;
  return a;
}

static_assert(QtxRunsOk());
// The control case: the unchanged table has to pass. Without it the rejections below would prove
// nothing, as a check that refuses every table would satisfy them too.
static_assert(ok(table_copy(kQtxAlloc)));
// Onto its neighbour in the same run: the volt-var delay line follows the
// grid-management record in one run.
static_assert(!ok(moved(kRecGriMngVArDelay, kQtxAlloc[kRecGriMngWork].off + kQtxAlloc[kRecGriMngWork].size - 4)));
// Two records that start at the same offset. The case above is the narrow one: there the delay
// line begins 4 bytes before the grid-management record ends, so only its first word collides.
static_assert(!ok(moved(kRecTask2Work, kQtxAlloc[kRecFastWork].off)));
// Onto a placed field: the model initialise's all-ones word at w +30016,
// its 16666.0 at +15100, the frame's statics at +5424.
static_assert(!ok(moved(kRecTask2Work, 30016 - 8)));
static_assert(!ok(moved(kRecTask3Work, 15100 - 4)));
static_assert(!ok(moved(kRecOpChartStatics, 5424 - 40)));
// Into the operating chart's own run (another owner) and the loop record's.
static_assert(!ok(moved(kRecTask2Work, 9400)));
static_assert(!ok(moved(kRecTask3Work, kW_PllGriMon)));
// Out of the saved runs: the statics image's 4-byte gap at block +9484,
// its unsaved last word, and outside the image.
static_assert(!qtx_in_saved_run(9484, 4));
static_assert(!qtx_in_saved_run(9532, 4));
// The counterpart that must pass: 5176 + 248 = 5424, so this range ends exactly where the frame's
// statics begin. The end of a range is exclusive, and touching the next field is allowed.
static_assert(qtx_in_saved_run(5176, 248));
// The start at 9440 lies 44 bytes before the gap at 9484. It is the length of the record that
// carries it into the gap, so the check has to look at the whole extent and not only at the first
// byte.
static_assert(!ok(moved(kRecOpChartStatics, 9440)));
static_assert(!ok(moved(kRecOpChartStatics, 9532)));
static_assert(!ok(moved(kRecOpChartStatics, 5000)));
// Out of QtxWork, and off the 4-byte grid.
static_assert(!ok(moved(kRecGriMngWindows, kWorkSize - 100)));
// 7874 = 4 * 1968 + 2, two bytes off the grid.
static_assert(!ok(moved(kRecTask2Work, 7874)));

TEST(QtxTaskState, TheTableCheckRejectsMovedEntries) {
  // The same cases at run time, so a failure names the case.
  EXPECT_TRUE(ok(table_copy(kQtxAlloc)));
  // Here both records start at the same offset, whereas the static_assert for this pair overlaps
  // them by 4 bytes only.
  EXPECT_FALSE(ok(moved(kRecGriMngVArDelay, kQtxAlloc[kRecGriMngWork].off)));
  EXPECT_FALSE(ok(moved(kRecTask2Work, 30016 - 8)));
  EXPECT_FALSE(ok(moved(kRecOpChartStatics, 9440)));
  auto a = table_copy(kQtxAlloc);
  // The offset stays and only the size changes. This is what happens when somebody adds fields to
  // a record without checking the room behind it.
  a[kRecTask3Work].size += 4096;  // grown past its run's end
  EXPECT_FALSE(ok(a));
}

TEST(QtxTaskState, PlacedRecordsSitOnTheModelInitialisesFields) {
  EXPECT_EQ(kQtxAlloc[kRecOpChartWork].off, kW_OpChart);
  EXPECT_EQ(kQtxAlloc[kRecPllGriMon].off, kW_PllGriMon);
  // These sums tie the size of a struct to the field that follows it in the work area. Adding a
  // member to QtxPllOut moves its end away from 10724 and fails here, before the record can run
  // into its neighbour. The lines below do the same for the chart, filter and delay states.
  EXPECT_EQ(kQtxAlloc[kRecPllGriMon].off + sizeof(QtxPllOut), 10724u);
  EXPECT_EQ(kQtxAlloc[kRecFastMonRec].off + offsetof(QtxFastMonRec, F11_GriMngStaWordB), 8444u);
  EXPECT_EQ(kW_CrvChartVAr + sizeof(QtxCrvChartState), kW_VArFilGraW);
  EXPECT_EQ(kW_CrvChartW + sizeof(QtxCrvChartState), kW_FilGra);
  EXPECT_EQ(kW_DualFilGraCmd + sizeof(QtxDualFilGraState), kW_DualFilGraW);
  EXPECT_EQ(kW_DcDc_ChaChart + sizeof(QtxStage8ChartState), kW_DcDc_DschChart);
  EXPECT_EQ(kW_DcDc_OnDlyA + 2 * sizeof(QtxDelay8State), 6672u);
}

// ------------------------------------------------ set-up and the records ---
// A set-up block of instance 0 in case storage, configuration 0 (the
// defaults), logging to the console.
struct SetUpBlock {
  // 20000 words are 80000 bytes, and the storage must hold at least kQtxBlockSize bytes, because
  // the tests below write up to the last byte of the block. It starts at zero, which the wrapper
  // takes as a block not yet set up. The vector is never resized, so pointers from b() stay valid
  // as long as the SetUpBlock lives.
  std::vector<int32_t> stor = std::vector<int32_t>(20000, 0);
  QtxWrapIn in{};
  QtxWrapOut out{};
  QtxWrapPar par{};
  QtxInstanceBlock* b() { return reinterpret_cast<QtxInstanceBlock*>(stor.data()); }
  void call(uint32_t init_req, int32_t mode = 1) {
    // The request is written on each call, so call(0) after call(1) withdraws it. Otherwise the
    // wrapper would see the old request again on the next plain step.
    in.InitReq = init_req;
    ZUR_QTX_Wrapper(&in, &out, &par, 0, mode, stor.data());
  }
  SetUpBlock() {
    // The model code and the grid-code set have to be in place before call(1), since that call
    // performs the set-up with them.
    par.ModelCode = 0x102;
    par.GridCodeSet = 9;
    // The console lives only to the end of the constructor. The set-up messages therefore end here
    // and do not mix into the text a test collects with a Console of its own later.
    Console con;  // the set-up log
    call(1);
  }
};

template <class T>
T filled(uint8_t v) {
  T t;
  // memset fills padding bytes as well, and all_bytes compares them too. A record thus reads back
  // equal only if the accessors carry every byte of it, and T has to be a plain, trivially
  // copyable struct.
  std::memset(&t, v, sizeof t);
  return t;
}
template <class T>
bool all_bytes(const T& t, uint8_t v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&t);
  for (std::size_t i = 0; i < sizeof t; ++i)
    if (p[i] != v) return false;
  return true;
}
// The sum wraps at 256: id 0 gives 0xA1 (161), id 14 gives 161 + 98 = 259, which is 3. As 7 and
// 256 share no factor, two ids less than 256 apart never get the same byte, so a mix-up of two
// records always shows.
uint8_t pattern(QtxRecId id) { return static_cast<uint8_t>(0xA1 + 7 * id); }

TEST(QtxTaskState, EveryRecordReadsBackWholeThroughItsAccessor) {
  SetUpBlock s;
  QtxInstanceBlock* b = s.b();
  // The work area as set-up left it, taken before the first pattern is written. The byte-by-byte
  // comparison further down needs it for the bytes that belong to no record.
  std::vector<uint8_t> before(b->Work, b->Work + kWorkSize);

  // All records are written before the first one is read back. With put and get in pairs, two
  // overlapping records would both pass; this way the later write destroys part of the earlier
  // pattern and the read finds it.
  qtx_rec_put(b, filled<QtxFastWork>(pattern(kRecFastWork)));
  qtx_rec_put(b, filled<QtxFastSnapshot>(pattern(kRecFastSnap)));
  qtx_rec_put(b, filled<QtxPllOut>(pattern(kRecPllGriMon)));
  qtx_rec_put(b, filled<QtxFastSyncWork>(pattern(kRecFastSync)));
  qtx_rec_put(b, filled<QtxGriFormSyncWork>(pattern(kRecGriFormSync)));
  qtx_rec_put(b, filled<QtxGriMngWork>(pattern(kRecGriMngWork)));
  qtx_rec_put(b, filled<QtxGriMngVArDelay>(pattern(kRecGriMngVArDelay)));
  qtx_rec_put(b, filled<QtxGriMngHzDelay>(pattern(kRecGriMngHzDelay)));
  qtx_rec_put(b, filled<QtxGriMngWindows>(pattern(kRecGriMngWindows)));
  qtx_rec_put(b, filled<QtxOpChartWork>(pattern(kRecOpChartWork)));
  qtx_rec_put(b, filled<QtxTask2Work>(pattern(kRecTask2Work)));
  qtx_rec_put(b, filled<QtxTask3Work>(pattern(kRecTask3Work)));
  qtx_rec_put(b, filled<QtxTask3Sup>(pattern(kRecTask3Sup)));
  qtx_rec_put(b, filled<QtxGriMngProtElems>(pattern(kRecGriMngProtElems)));
  qtx_rec_put(b, filled<QtxGriMngProt>(pattern(kRecGriMngProt)));
  qtx_rec_put(b, filled<QtxT3ToT1Prot>(pattern(kRecT3ToT1Prot)));
  qtx_rec_put(b, filled<QtxFastHandOverB>(pattern(kRecFastHandOverB)));
  qtx_rec_put(b, filled<QtxInvAmpWork>(pattern(kRecInvAmp)));
  qtx_rec_put(b, filled<QtxTask3Lim>(pattern(kRecTask3Lim)));
  qtx_rec_put(b, filled<QtxT3ToT1Spt>(pattern(kRecT3ToT1Spt)));
  qtx_rec_put(b, filled<QtxT2ToT1Status>(pattern(kRecT2ToT1Status)));
  qtx_rec_put(b, filled<QtxGriMngStatus>(pattern(kRecGriMngStatus)));
  qtx_rec_put(b, filled<QtxOpChartExt>(pattern(kRecOpChartExt)));
  qtx_rec_put(b, filled<QtxGriMngChartWork>(pattern(kRecErrChart)));
  qtx_rec_put(b, filled<QtxGriFormLimIn>(pattern(kRecGriFormLimIn)));
  qtx_rec_put(b, filled<QtxGriFormLimWork>(pattern(kRecGriFormLim)));
  qtx_rec_put(b, filled<QtxAbEnaWork>(pattern(kRecAbEna)));
  qtx_rec_put(b, filled<QtxVecLenIn>(pattern(kRecVecLenIn)));
  qtx_rec_put(b, filled<QtxVecLenWork>(pattern(kRecVecLen)));
  qtx_rec_put(b, filled<QtxDcBandIn>(pattern(kRecDcBandIn)));
  qtx_rec_put(b, filled<QtxDcBandWork>(pattern(kRecDcBand)));
  qtx_rec_put(b, filled<QtxNotchWork>(pattern(kRecNotch)));
  qtx_rec_put(b, filled<QtxVolDQWork>(pattern(kRecVolDQ)));
  qtx_rec_put(b, filled<QtxTask3Coef>(pattern(kRecTask3Coef)));
  qtx_rec_put(b, filled<QtxTask3Svm>(pattern(kRecTask3Svm)));
  qtx_rec_put(b, filled<QtxTask3Gains>(pattern(kRecTask3Gains)));
  qtx_rec_put(b, filled<QtxSeqChart>(pattern(kRecSeqChart)));
  qtx_rec_put(b, filled<QtxOpChartSub>(pattern(kRecOpChartSub)));
  qtx_rec_put(b, filled<QtxGriMngHelperWork>(pattern(kRecGriMngHelper)));
  qtx_rec_put(b, filled<QtxSvmWork>(pattern(kRecSvm)));
  qtx_rec_put(b, filled<QtxPldWork>(pattern(kRecPld)));
  qtx_rec_put(b, filled<QtxAmpRefIn>(pattern(kRecAmpRefIn)));
  qtx_rec_put(b, filled<QtxAmpRefWork>(pattern(kRecAmpRef)));
  qtx_rec_put(b, filled<QtxAmpDQCtlWork>(pattern(kRecAmpDQCtl)));
  qtx_rec_put(b, filled<QtxVolNsDQWork>(pattern(kRecVolNsDQ)));
  qtx_rec_put(b, filled<QtxFrtTestWork>(pattern(kRecFrtTest)));
  qtx_rec_put(b, filled<QtxVecLenRefWork>(pattern(kRecVecLenRef)));
  qtx_rec_put(b, filled<QtxGriMngWSpt>(pattern(kRecGriMngWSpt)));
  qtx_rec_put(b, filled<QtxGriMngCurSpt>(pattern(kRecGriMngCurSpt)));

  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxFastWork>(b), pattern(kRecFastWork)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxFastSnapshot>(b), pattern(kRecFastSnap)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxPllOut>(b), pattern(kRecPllGriMon)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxFastSyncWork>(b), pattern(kRecFastSync)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxGriFormSyncWork>(b), pattern(kRecGriFormSync)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxGriMngWork>(b), pattern(kRecGriMngWork)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxGriMngVArDelay>(b), pattern(kRecGriMngVArDelay)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxGriMngHzDelay>(b), pattern(kRecGriMngHzDelay)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxGriMngWindows>(b), pattern(kRecGriMngWindows)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxOpChartWork>(b), pattern(kRecOpChartWork)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxTask2Work>(b), pattern(kRecTask2Work)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxTask3Work>(b), pattern(kRecTask3Work)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxTask3Sup>(b), pattern(kRecTask3Sup)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxGriMngProtElems>(b), pattern(kRecGriMngProtElems)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxGriMngProt>(b), pattern(kRecGriMngProt)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxT3ToT1Prot>(b), pattern(kRecT3ToT1Prot)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxFastHandOverB>(b), pattern(kRecFastHandOverB)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxInvAmpWork>(b), pattern(kRecInvAmp)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxTask3Lim>(b), pattern(kRecTask3Lim)));
  // Task 3's extension after the schedule state, task 2's the last bytes
  // of the block.
  qtx_t3avg_put(b, filled<QtxTask3Avg>(0x3C));
  EXPECT_TRUE(all_bytes(qtx_t3avg_get(b), 0x3C));
  // The byte just before task 2's extension already holds 0x3C, so task 3's extension ends exactly
  // there, with no gap. The following checks walk the chain in the same way, each extension with a
  // fill value of its own.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(b)[kT2Ext - 1], 0x3C);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(b)[kT3Ext - 1], b->Sched[23]);
  qtx_t2ext_put(b, filled<QtxTask2Ext>(0x3D));
  EXPECT_TRUE(all_bytes(qtx_t2ext_get(b), 0x3D));
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(b)[kFastDcsExt - 1], 0x3D);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(b)[kT2Ext], 0x3D);
  // The fast task's extension after task 2's.
  qtx_fastdcs_put(b, filled<QtxFastDcsExt>(0x3E));
  EXPECT_TRUE(all_bytes(qtx_fastdcs_get(b), 0x3E));
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(b)[kFastDcsExt], 0x3E);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(b)[kFastDcsExt - 1], 0x3D);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(b)[kT3CoefExt - 1], 0x3E);
  // Task 3's second extension.
  qtx_t3coef_put(b, 0, filled<QtxTask3CoefExt>(0x3F));
  EXPECT_TRUE(all_bytes(qtx_t3coef_get<QtxTask3CoefExt>(b, 0), 0x3F));
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(b)[kFastFreqExt - 1], 0x3F);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(b)[kT3CoefExt - 1], 0x3E);
  // The reserved extensions in their order, the special modes' the last
  // bytes of the block: each filled after its predecessor leaves the
  // predecessor's last byte alone.
  const auto* bytes = reinterpret_cast<const uint8_t*>(b);
  qtx_fastfreq_put(b, filled<QtxFastFreqExt>(0x41));
  EXPECT_TRUE(all_bytes(qtx_fastfreq_get(b), 0x41));
  qtx_fastfrt_put(b, filled<QtxFastFrtExt>(0x42));
  EXPECT_TRUE(all_bytes(qtx_fastfrt_get(b), 0x42));
  // Still 0x41 after the 0x42 fill: the predecessor reaches up to this byte, and the new extension
  // did not write below its own start.
  EXPECT_EQ(bytes[kFastFrtExt - 1], 0x41);
  qtx_gmvar_put(b, filled<QtxGriMngVArExt>(0x43));
  EXPECT_TRUE(all_bytes(qtx_gmvar_get(b), 0x43));
  EXPECT_EQ(bytes[kGriMngVArExt - 1], 0x42);
  qtx_gmovamp_put(b, filled<QtxGriMngOvAmpExt>(0x44));
  EXPECT_TRUE(all_bytes(qtx_gmovamp_get(b), 0x44));
  EXPECT_EQ(bytes[kGriMngOvAmpExt - 1], 0x43);
  qtx_t3rate_put(b, filled<QtxTask3RateExt>(0x45));
  EXPECT_TRUE(all_bytes(qtx_t3rate_get(b), 0x45));
  EXPECT_EQ(bytes[kT3RateExt - 1], 0x44);
  qtx_opmode_put(b, filled<QtxOpModeExt>(0x46));
  EXPECT_TRUE(all_bytes(qtx_opmode_get(b), 0x46));
  EXPECT_EQ(bytes[kOpModeExt - 1], 0x45);
  EXPECT_EQ(bytes[kQtxBlockSize - 1], 0x46);
  EXPECT_EQ(bytes[kFastFreqExt], 0x41);
  // The remaining work records are read only now, after all the extensions were filled, so these
  // lines also show that no extension write reached back into them.
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxT3ToT1Spt>(b), pattern(kRecT3ToT1Spt)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxT2ToT1Status>(b), pattern(kRecT2ToT1Status)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxGriMngStatus>(b), pattern(kRecGriMngStatus)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxOpChartExt>(b), pattern(kRecOpChartExt)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxGriMngChartWork>(b), pattern(kRecErrChart)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxGriFormLimIn>(b), pattern(kRecGriFormLimIn)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxGriFormLimWork>(b), pattern(kRecGriFormLim)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxAbEnaWork>(b), pattern(kRecAbEna)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxVecLenIn>(b), pattern(kRecVecLenIn)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxVecLenWork>(b), pattern(kRecVecLen)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxDcBandIn>(b), pattern(kRecDcBandIn)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxDcBandWork>(b), pattern(kRecDcBand)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxNotchWork>(b), pattern(kRecNotch)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxVolDQWork>(b), pattern(kRecVolDQ)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxTask3Coef>(b), pattern(kRecTask3Coef)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxTask3Svm>(b), pattern(kRecTask3Svm)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxTask3Gains>(b), pattern(kRecTask3Gains)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxSeqChart>(b), pattern(kRecSeqChart)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxOpChartSub>(b), pattern(kRecOpChartSub)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxGriMngHelperWork>(b), pattern(kRecGriMngHelper)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxSvmWork>(b), pattern(kRecSvm)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxPldWork>(b), pattern(kRecPld)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxAmpRefIn>(b), pattern(kRecAmpRefIn)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxAmpRefWork>(b), pattern(kRecAmpRef)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxAmpDQCtlWork>(b), pattern(kRecAmpDQCtl)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxVolNsDQWork>(b), pattern(kRecVolNsDQ)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxFrtTestWork>(b), pattern(kRecFrtTest)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxVecLenRefWork>(b), pattern(kRecVecLenRef)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxGriMngWSpt>(b), pattern(kRecGriMngWSpt)));
  EXPECT_TRUE(all_bytes(qtx_rec_get<QtxGriMngCurSpt>(b), pattern(kRecGriMngCurSpt)));

  // Every work byte is its record's pattern or what the set-up left there.
  std::vector<int> owner(kWorkSize, -1);
  for (int id = 0; id < kRecCount; ++id) {
    const QtxAllocEntry& e = kQtxAlloc[id];
    if (e.area != QtxStateArea::Work) continue;
    for (uint32_t k = e.off; k < e.off + e.size; ++k) owner[k] = id;
  }
  int wrong = 0;
  for (std::size_t k = 0; k < kWorkSize; ++k) {
    // This ties the table to the accessors. A record added to the table without a put above leaves
    // its bytes as set-up made them, and a size in the table that differs from the struct leaves
    // or spoils bytes at its end. Either way the bytes are reported here.
    const uint8_t want = owner[k] >= 0 ? pattern(static_cast<QtxRecId>(owner[k])) : before[k];
    // The count goes up only on a mismatch, since the right side of && runs only then. The first
    // five are printed by offset and the rest just counted, so a shifted record does not flood the
    // log.
    if (b->Work[k] != want && ++wrong <= 5) ADD_FAILURE() << "work byte " << k;
  }
  EXPECT_EQ(wrong, 0);

  // The statics records: written into the live image (holding the
  // instance's statics after a step), saved with them, and back whole.
  s.call(0);
  ZUR_QTX_RestoreGlobals(b->Statics);
  // Taken after the live image was loaded from the same statics. Bytes outside the six records
  // must therefore come back unchanged from the save below.
  const std::vector<uint8_t> st_before(b->Statics, b->Statics + kStaticsSize);
  qtx_rec_put_statics(g_qtxstatics.image, filled<QtxFastMonRec>(pattern(kRecFastMonRec)));
  qtx_rec_put_statics(g_qtxstatics.image, filled<QtxOpChartStatics>(pattern(kRecOpChartStatics)));
  qtx_rec_put_statics(g_qtxstatics.image, filled<QtxTask3Statics>(pattern(kRecTask3Statics)));
  qtx_rec_put_statics(g_qtxstatics.image, filled<QtxTask3LimStatics>(pattern(kRecTask3LimStatics)));
  qtx_rec_put_statics(g_qtxstatics.image, filled<QtxVecLenLimSets>(pattern(kRecVecLenLimSets)));
  qtx_rec_put_statics(g_qtxstatics.image, filled<QtxGriMngFrt>(pattern(kRecGriMngFrt)));
  ZUR_QTX_SaveGlobals(b->Statics);
  // Read from the block and not from the live image: any part of a record outside the saved runs
  // would still hold its old bytes here and fail.
  EXPECT_TRUE(all_bytes(qtx_rec_get_statics<QtxFastMonRec>(b->Statics), pattern(kRecFastMonRec)));
  EXPECT_TRUE(all_bytes(qtx_rec_get_statics<QtxOpChartStatics>(b->Statics), pattern(kRecOpChartStatics)));
  EXPECT_TRUE(all_bytes(qtx_rec_get_statics<QtxTask3Statics>(b->Statics), pattern(kRecTask3Statics)));
  EXPECT_TRUE(all_bytes(qtx_rec_get_statics<QtxTask3LimStatics>(b->Statics), pattern(kRecTask3LimStatics)));
  EXPECT_TRUE(all_bytes(qtx_rec_get_statics<QtxVecLenLimSets>(b->Statics), pattern(kRecVecLenLimSets)));
  EXPECT_TRUE(all_bytes(qtx_rec_get_statics<QtxGriMngFrt>(b->Statics), pattern(kRecGriMngFrt)));
  for (std::size_t k = 0; k < kStaticsSize; ++k) {
    // The table gives statics offsets from the start of the block, so the index into Statics is
    // shifted by kStatics before the comparison. A new statics record needs a put above, a
    // read-back and its id in this list.
    const uint32_t off = static_cast<uint32_t>(kStatics + k);
    bool in_rec = false;
    for (QtxRecId id : {kRecFastMonRec, kRecOpChartStatics, kRecTask3Statics, kRecTask3LimStatics, kRecVecLenLimSets,
                        kRecGriMngFrt})
      in_rec |= off >= kQtxAlloc[id].off && off < kQtxAlloc[id].off + kQtxAlloc[id].size;
    if (!in_rec) {
      EXPECT_EQ(b->Statics[k], st_before[k]) << "statics byte " << off;
    }
  }
  // The frame's monitor 0 reads field 11 of the monitor record, which the
  // fast task fills with the low half of the grid-management task's status
  // word B.
  qtx_work_put<uint32_t>(b, kQtxAlloc[kRecGriMngWork].off + offsetof(QtxGriMngWork, GriMngOut) +
                                offsetof(QtxOpOut, GriMng_StaWordB),
                         0x1234ABCDu);
  s.call(0);
  EXPECT_EQ(s.out.Mon[0], static_cast<double>(0xABCD));
}

// -------------------------------------------------------- restore check ---
TEST(QtxTaskState, RestoreCheckRunsOncePerRequestOnASetUpBlock) {
  // The counter is global and keeps counting across tests, so only differences from this starting
  // value mean anything. It has to be read before the first block is built, or a check during
  // set-up would go unnoticed.
  const uint32_t n0 = g_qtx.RestoreChecks;
  SetUpBlock s;  // a fresh block with the request: no check
  EXPECT_EQ(g_qtx.RestoreChecks, n0);
  Console con;
  s.call(0);
  s.call(0);
  EXPECT_EQ(g_qtx.RestoreChecks, n0);  // plain calls: none
  s.call(1);
  EXPECT_EQ(g_qtx.RestoreChecks, n0 + 1);  // a request on the set-up block
  s.call(0);
  EXPECT_EQ(g_qtx.RestoreChecks, n0 + 1);
  s.call(1, 0);
  EXPECT_EQ(g_qtx.RestoreChecks, n0 + 2);  // a request without tasks too
  // A second zeroed block, set up by the constructor's own request. The count stays, so what
  // matters is the state of the block and not whether other blocks were set up before.
  SetUpBlock fresh_mode0;
  EXPECT_EQ(g_qtx.RestoreChecks, n0 + 2);
}

TEST(QtxTaskState, RestoreResetLine) {
  SetUpBlock s;
  Console con;
  // An integer and a floating-point value go through the same call and are printed as 75 and 2.5,
  // without padding or trailing zeros.
  QTX_RestoreResetLog(s.b(), "Pll_ErrAbsIdx", 75LL);
  QTX_RestoreResetLog(s.b(), "OpRampScale", 2.5);
  EXPECT_EQ(con.text,
            "Restored state out of range: Pll_ErrAbsIdx 75, reset\n"
            "Restored state out of range: OpRampScale 2.5, reset\n");
}

// --------------------------------------------------------- the hand-over ---
TEST(QtxTaskState, OpChartHandoverWritesEachValue) {
  for (uint8_t idx : {0, 1}) {
    SetUpBlock s;
    QtxInstanceBlock* b = s.b();
    // Three different values, so that inputs swapped in the hand-over would show up in the flags
    // below.
    qtx_put<uint16_t>(b, 442, 11);  // RstPermit fed back
    qtx_put<uint16_t>(b, 446, 22);  // SwCmd2 fed back
    qtx_put<uint16_t>(b, 480, 33);  // PWM word 14's copy
    // The fill makes skipped fields visible: MeasInFlgB and MeasInFlgC are expected to be 0, and
    // without the 0x5A bytes a hand-over that never wrote them could pass as well.
    QtxOpChartStatics st = filled<QtxOpChartStatics>(0x5A);
    qtx_rec_put_statics(g_qtxstatics.image, st);
    QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(b);
    g.Snap.PllInvOut.VolAB[0] = 300.0f;
    g.Snap.PllInvOut.VolAB[1] = -400.0f;
    // The loops' states: the grid-monitoring loop's and the inverter's;
    // a value the loop chart never writes reads 0.
    g.Snap.PllGriMonPub.PllSt = idx == 0 ? 3.0f : 2.5f;
    g.Snap.PllInvOut.PllSt = idx == 0 ? 2.0f : 3.0f;
    g.ChartIn.DcPreChaEgyEna = 7;
    QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(b);
    // The index selects which of the two ToT1 slots the hand-over fills. The record has to be put
    // back into the block before the call, as the hand-over gets only b and g and has no access to
    // this local copy.
    t2.ToT1Idx = idx;
    qtx_rec_put(b, t2);

    QTX_OpChartHandover(b, g);

    st = qtx_rec_get_statics<QtxOpChartStatics>(g_qtxstatics.image);
    EXPECT_EQ(st.MeasInFlgA, 11);
    EXPECT_EQ(st.MeasInFlgB, 0);
    EXPECT_EQ(st.MeasInFlgC, 0);
    EXPECT_EQ(st.MeasInFlgD, 22);
    EXPECT_EQ(st.MeasInFlgE, 33);
    // The phase vector (300, -400), 500 V long: the stacks' line-to-line
    // peak is sqrt 3 times that.
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(st.StkAcVol[k], 866.0254f);
      // The factor is the rounded 0.7071 and the comparison allows only a few units in the last
      // place. 866.0254 * 0.7071 is 612.3666, while the exact 1 / sqrt 2 would give 612.3724 and
      // fail.
      EXPECT_FLOAT_EQ(st.StkAcRms[k], 0.7071f * 866.0254f);
    }
    EXPECT_FLOAT_EQ(st.AcPkMax, 866.0254f);
    const QtxOpChartWork ow = qtx_rec_get<QtxOpChartWork>(b);
    // For idx 0 the states 3.0 and 2.0 pass through as 3 and 2. For idx 1 the grid-monitoring loop
    // holds 2.5, which is no valid state and reads 0, while the inverter's 3.0 gives 3.
    EXPECT_EQ(ow.PllStt, idx == 0 ? 3u : 0u);
    EXPECT_EQ(ow.PllStt2, idx == 0 ? 2u : 3u);
    // Set to 7 before the call and cleared through the reference, so the caller's own copy
    // changes. The test never writes g back to the block.
    EXPECT_EQ(g.ChartIn.DcPreChaEgyEna, 0);
    t2 = qtx_rec_get<QtxTask2Work>(b);
    EXPECT_EQ(t2.ToT1[idx].DcRecOkB, 1);
    EXPECT_EQ(t2.ToT1[idx].RlsIn, 1u);
    EXPECT_EQ(t2.ToT1[1 - idx].DcRecOkB, 0);  // the other slot untouched
  }
}

}  // namespace
