// Model rating sets: the 59 hardware ratings and constants of each model.
#include "controllers/qtx/qtx_rating_sets.hpp"

#include <cmath>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_log.hpp"

namespace korva {

// The values in v are positional, in the order given at QtxRatingRow, so swapping two of them
// compiles without complaint. The array size is fixed at kQtxRatingSetCount: a row too many fails
// to compile, while a row too few leaves a zero-filled one at the end. Rows with the same lower
// digits are not copies of each other: 00701 and 10701 differ in Hw_Const17 (150 against 20) and
// Hw_Const25 (3520 against 3200).
const QtxRatingRow kQtxRatingRows[kQtxRatingSetCount] = {
    {0x00100, QtxHwGroup::A, {2200.0f, 1320.0f, 2200.0f, 3350.0f, 385.0f, 2000.0f, 0.005f, 0.0634f, 545.0f, 0.8f, 100.0f, 0.0011f, 0.0065f, 4110.0f}},
    {0x00102, QtxHwGroup::A, {2200.0f, 1320.0f, 2200.0f, 3350.0f, 385.0f, 2000.0f, 0.005f, 0.0634f, 545.0f, 0.8f, 100.0f, 0.0011f, 0.0065f, 4110.0f}},
    {0x00201, QtxHwGroup::B, {2500.0f, 1500.0f, 2500.0f, 2646.0f, 550.0f, 2250.0f, 0.002f, 0.021f, 778.0f, 0.8f, 150.0f, 0.0004f, 0.0022f, 3200.0f}},
    {0x00203, QtxHwGroup::B, {2500.0f, 1500.0f, 2500.0f, 2646.0f, 550.0f, 2250.0f, 0.002f, 0.021f, 778.0f, 0.8f, 150.0f, 0.0004f, 0.0022f, 3200.0f}},
    {0x00300, QtxHwGroup::A, {2475.0f, 1485.0f, 2475.0f, 3343.0f, 434.0f, 2250.0f, 0.0044f, 0.0562f, 614.0f, 0.8f, 100.0f, 0.0009f, 0.0058f, 4210.0f}},
    {0x00402, QtxHwGroup::A, {1666.0f, 1056.0f, 1760.0f, 3133.0f, 385.0f, 1760.0f, 0.005f, 0.0634f, 545.0f, 0.8f, 100.0f, 0.0011f, 0.0065f, 4110.0f}},
    {0x00502, QtxHwGroup::A, {1666.0f, 1110.0f, 1850.0f, 3133.0f, 385.0f, 1850.0f, 0.005f, 0.0634f, 545.0f, 0.8f, 100.0f, 0.0011f, 0.0065f, 4110.0f}},
    {0x00600, QtxHwGroup::A, {2940.0f, 1764.0f, 2940.0f, 3350.0f, 520.0f, 2650.0f, 0.0067f, 0.0469f, 740.0f, 0.92f, 50.0f, 0.0008f, 0.0048f, 4230.0f}},
    {0x00602, QtxHwGroup::A, {2940.0f, 1764.0f, 2940.0f, 3350.0f, 520.0f, 2650.0f, 0.0067f, 0.0469f, 740.0f, 0.92f, 50.0f, 0.0008f, 0.0048f, 4230.0f}},
    {0x00701, QtxHwGroup::B, {2750.0f, 1650.0f, 2750.0f, 2674.0f, 600.0f, 2500.0f, 0.0018f, 0.0193f, 849.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x00703, QtxHwGroup::B, {2750.0f, 1650.0f, 2750.0f, 2674.0f, 600.0f, 2500.0f, 0.0018f, 0.0193f, 849.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x00801, QtxHwGroup::B, {3000.0f, 1800.0f, 3000.0f, 2674.0f, 655.0f, 2700.0f, 0.0017f, 0.0177f, 930.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x00902, QtxHwGroup::A, {2000.0f, 1320.0f, 2200.0f, 3350.0f, 385.0f, 2000.0f, 0.005f, 0.0634f, 545.0f, 0.8f, 100.0f, 0.0011f, 0.0065f, 4110.0f}},
    {0x00C03, QtxHwGroup::B, {2000.0f, 1320.0f, 2200.0f, 2310.0f, 550.0f, 2000.0f, 0.002f, 0.021f, 778.0f, 0.8f, 150.0f, 0.0004f, 0.0022f, 3200.0f}},
    {0x04001, QtxHwGroup::C, {4000.0f, 2400.0f, 4000.0f, 3899.0f, 600.0f, 3600.0f, 0.0018f, 0.0362f, 849.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x04003, QtxHwGroup::C, {4000.0f, 2400.0f, 4000.0f, 3899.0f, 600.0f, 3600.0f, 0.0018f, 0.0362f, 849.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x04101, QtxHwGroup::C, {4200.0f, 2520.0f, 4200.0f, 3899.0f, 630.0f, 3780.0f, 0.0017f, 0.0362f, 891.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x04103, QtxHwGroup::C, {4200.0f, 2520.0f, 4200.0f, 3899.0f, 630.0f, 3780.0f, 0.0017f, 0.0362f, 891.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x04201, QtxHwGroup::C, {4400.0f, 2640.0f, 4400.0f, 3899.0f, 660.0f, 3960.0f, 0.0016f, 0.0362f, 933.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x04203, QtxHwGroup::C, {4400.0f, 2640.0f, 4400.0f, 3899.0f, 660.0f, 3960.0f, 0.0016f, 0.0362f, 933.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x04301, QtxHwGroup::C, {4600.0f, 2760.0f, 4600.0f, 3899.0f, 690.0f, 4140.0f, 0.0016f, 0.0362f, 976.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x04303, QtxHwGroup::C, {4600.0f, 2760.0f, 4600.0f, 3899.0f, 690.0f, 4140.0f, 0.0016f, 0.0362f, 976.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x04401, QtxHwGroup::D, {2667.0f, 1600.0f, 2667.0f, 2592.0f, 600.0f, 2400.0f, 0.0018f, 0.0362f, 849.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x04403, QtxHwGroup::D, {2667.0f, 1600.0f, 2667.0f, 2592.0f, 600.0f, 2400.0f, 0.0018f, 0.0362f, 849.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x04501, QtxHwGroup::D, {2800.0f, 1680.0f, 2800.0f, 2592.0f, 630.0f, 2520.0f, 0.0017f, 0.0362f, 891.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x04503, QtxHwGroup::D, {2800.0f, 1680.0f, 2800.0f, 2592.0f, 630.0f, 2520.0f, 0.0017f, 0.0362f, 891.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x04601, QtxHwGroup::D, {2933.0f, 1760.0f, 2933.0f, 2592.0f, 660.0f, 2640.0f, 0.0016f, 0.0362f, 933.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x04603, QtxHwGroup::D, {2933.0f, 1760.0f, 2933.0f, 2592.0f, 660.0f, 2640.0f, 0.0016f, 0.0362f, 933.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x04701, QtxHwGroup::D, {3067.0f, 1840.0f, 3067.0f, 2592.0f, 690.0f, 2760.0f, 0.0016f, 0.0362f, 976.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x04703, QtxHwGroup::D, {3067.0f, 1840.0f, 3067.0f, 2592.0f, 690.0f, 2760.0f, 0.0016f, 0.0362f, 976.0f, 0.8f, 150.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x10100, QtxHwGroup::A, {2200.0f, 1320.0f, 2200.0f, 3350.0f, 385.0f, 2000.0f, 0.005f, 0.0634f, 545.0f, 0.8f, 20.0f, 0.0011f, 0.0065f, 4110.0f}},
    {0x10102, QtxHwGroup::A, {2200.0f, 1320.0f, 2200.0f, 3350.0f, 385.0f, 2000.0f, 0.005f, 0.0634f, 545.0f, 0.8f, 20.0f, 0.0011f, 0.0065f, 4110.0f}},
    {0x10201, QtxHwGroup::B, {2500.0f, 1500.0f, 2500.0f, 2646.0f, 550.0f, 2250.0f, 0.002f, 0.021f, 778.0f, 0.8f, 20.0f, 0.0004f, 0.0022f, 3200.0f}},
    {0x10203, QtxHwGroup::B, {2500.0f, 1500.0f, 2500.0f, 2646.0f, 550.0f, 2250.0f, 0.002f, 0.021f, 778.0f, 0.8f, 20.0f, 0.0004f, 0.0022f, 3200.0f}},
    {0x10300, QtxHwGroup::A, {2475.0f, 1485.0f, 2475.0f, 3343.0f, 434.0f, 2250.0f, 0.0044f, 0.0562f, 614.0f, 0.8f, 20.0f, 0.0009f, 0.0058f, 4210.0f}},
    {0x10302, QtxHwGroup::A, {2475.0f, 1485.0f, 2475.0f, 3343.0f, 434.0f, 2250.0f, 0.0044f, 0.0562f, 614.0f, 0.8f, 20.0f, 0.0009f, 0.0058f, 4210.0f}},
    {0x10701, QtxHwGroup::B, {2750.0f, 1650.0f, 2750.0f, 2674.0f, 600.0f, 2500.0f, 0.0018f, 0.0193f, 849.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 3200.0f}},
    {0x10703, QtxHwGroup::B, {2750.0f, 1650.0f, 2750.0f, 2674.0f, 600.0f, 2500.0f, 0.0018f, 0.0193f, 849.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 3200.0f}},
    {0x10801, QtxHwGroup::B, {3000.0f, 1800.0f, 3000.0f, 2674.0f, 655.0f, 2700.0f, 0.0017f, 0.0177f, 930.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 3200.0f}},
    {0x10A00, QtxHwGroup::A, {1900.0f, 1140.0f, 1900.0f, 3260.0f, 337.0f, 1710.0f, 0.0057f, 0.0634f, 477.0f, 0.8f, 20.0f, 0.0011f, 0.0065f, 4110.0f}},
    {0x10A02, QtxHwGroup::A, {1900.0f, 1140.0f, 1900.0f, 3260.0f, 337.0f, 1710.0f, 0.0057f, 0.0634f, 477.0f, 0.8f, 20.0f, 0.0011f, 0.0065f, 4110.0f}},
    {0x10B00, QtxHwGroup::A, {2940.0f, 1764.0f, 2940.0f, 3350.0f, 520.0f, 2650.0f, 0.0067f, 0.0469f, 740.0f, 0.92f, 20.0f, 0.0008f, 0.0048f, 4110.0f}},
    {0x10B02, QtxHwGroup::A, {2940.0f, 1764.0f, 2940.0f, 3350.0f, 520.0f, 2650.0f, 0.0067f, 0.0469f, 740.0f, 0.92f, 20.0f, 0.0008f, 0.0048f, 4110.0f}},
    {0x10B04, QtxHwGroup::A, {2940.0f, 1764.0f, 2940.0f, 3350.0f, 520.0f, 2650.0f, 0.0067f, 0.0469f, 740.0f, 0.92f, 20.0f, 0.0008f, 0.0048f, 4110.0f}},
    {0x14001, QtxHwGroup::C, {4000.0f, 2400.0f, 4000.0f, 3899.0f, 600.0f, 3600.0f, 0.0018f, 0.0193f, 849.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x14003, QtxHwGroup::C, {4000.0f, 2400.0f, 4000.0f, 3899.0f, 600.0f, 3600.0f, 0.0018f, 0.0193f, 849.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x14101, QtxHwGroup::C, {4200.0f, 2520.0f, 4200.0f, 3899.0f, 630.0f, 3780.0f, 0.0017f, 0.0193f, 891.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x14103, QtxHwGroup::C, {4200.0f, 2520.0f, 4200.0f, 3899.0f, 630.0f, 3780.0f, 0.0017f, 0.0193f, 891.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x14201, QtxHwGroup::C, {4400.0f, 2640.0f, 4400.0f, 3899.0f, 660.0f, 3960.0f, 0.0016f, 0.0193f, 933.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x14203, QtxHwGroup::C, {4400.0f, 2640.0f, 4400.0f, 3899.0f, 660.0f, 3960.0f, 0.0016f, 0.0193f, 933.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x14301, QtxHwGroup::C, {4600.0f, 2760.0f, 4600.0f, 3899.0f, 690.0f, 4140.0f, 0.0016f, 0.0193f, 976.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x14303, QtxHwGroup::C, {4600.0f, 2760.0f, 4600.0f, 3899.0f, 690.0f, 4140.0f, 0.0016f, 0.0193f, 976.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x14401, QtxHwGroup::D, {2667.0f, 1600.0f, 2667.0f, 2592.0f, 600.0f, 2400.0f, 0.0018f, 0.0193f, 849.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x14403, QtxHwGroup::D, {2667.0f, 1600.0f, 2667.0f, 2592.0f, 600.0f, 2400.0f, 0.0018f, 0.0193f, 849.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x14501, QtxHwGroup::D, {2800.0f, 1680.0f, 2800.0f, 2592.0f, 630.0f, 2520.0f, 0.0017f, 0.0193f, 891.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x14503, QtxHwGroup::D, {2800.0f, 1680.0f, 2800.0f, 2592.0f, 630.0f, 2520.0f, 0.0017f, 0.0193f, 891.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x14601, QtxHwGroup::D, {2933.0f, 1760.0f, 2933.0f, 2592.0f, 660.0f, 2640.0f, 0.0016f, 0.0193f, 933.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x14603, QtxHwGroup::D, {2933.0f, 1760.0f, 2933.0f, 2592.0f, 660.0f, 2640.0f, 0.0016f, 0.0193f, 933.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x14701, QtxHwGroup::D, {3067.0f, 1840.0f, 3067.0f, 2592.0f, 690.0f, 2760.0f, 0.0016f, 0.0193f, 976.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x14703, QtxHwGroup::D, {3067.0f, 1840.0f, 3067.0f, 2592.0f, 690.0f, 2760.0f, 0.0016f, 0.0193f, 976.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 3520.0f}},
    {0x14E01, QtxHwGroup::C, {3450.0f, 2070.0f, 3450.0f, 3354.0f, 600.0f, 3105.0f, 0.0018f, 0.0193f, 849.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x14E03, QtxHwGroup::C, {3450.0f, 2070.0f, 3450.0f, 3354.0f, 600.0f, 3105.0f, 0.0018f, 0.0193f, 849.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x14F01, QtxHwGroup::C, {3620.0f, 2172.0f, 3620.0f, 3354.0f, 630.0f, 3240.0f, 0.0017f, 0.0193f, 891.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x14F03, QtxHwGroup::C, {3620.0f, 2172.0f, 3620.0f, 3354.0f, 630.0f, 3240.0f, 0.0017f, 0.0193f, 891.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x15001, QtxHwGroup::C, {3800.0f, 2280.0f, 3800.0f, 3354.0f, 660.0f, 3420.0f, 0.0016f, 0.0193f, 933.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x15003, QtxHwGroup::C, {3800.0f, 2280.0f, 3800.0f, 3354.0f, 660.0f, 3420.0f, 0.0016f, 0.0193f, 933.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x15101, QtxHwGroup::C, {3960.0f, 2376.0f, 3960.0f, 3354.0f, 690.0f, 3555.0f, 0.0016f, 0.0193f, 976.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
    {0x15103, QtxHwGroup::C, {3960.0f, 2376.0f, 3960.0f, 3354.0f, 690.0f, 3555.0f, 0.0016f, 0.0193f, 976.0f, 0.8f, 20.0f, 0.0003f, 0.002f, 5280.0f}},
};

// Linear search on the full code, so the row order does not matter and the first match wins.
// 0x10302 has a row but 0x00302 has none and gives null. The pointer refers to the static table
// and stays valid for the whole run.
const QtxRatingRow* QTX_RatingRow(uint32_t code) {
  for (const QtxRatingRow& r : kQtxRatingRows) {
    if (r.code == code) return &r;
  }
  return nullptr;
}

// The values follow the hardware group, the power-class row, the storage
// bit (16) and the variant (bits 0..7). Fields that a later step always
// replaces (Hw_Const04, Hw_Const15, PhsAngDlTm_HALDO, Hw_Const23,
// Hw_Const24, Hw_SfRisLoAmp, CmdVolRtgPk) get their default values here.
void QTX_ApplyRatingRow(QtxInstanceBlock* b, const QtxRatingRow& row) {
  QtxParameters& p = b->par;
  const QtxHwGroup g = row.group;
  // Exactly one of these is true. In the conditional chains below the last branch takes whichever
  // groups were not named, so a fifth group would silently receive those values until each chain
  // is extended.
  const bool A = g == QtxHwGroup::A, B = g == QtxHwGroup::B, C = g == QtxHwGroup::C, D = g == QtxHwGroup::D;
  // Example: 0x14E03 splits into storage 1, power class 0x0E and variant 0x03.
  const bool storage = (row.code >> 16) & 1u;
  const uint32_t variant = row.code & 0xFFu;
  // The six-bit mask drops bit 14, so 0x04103 gives class 0x01, just as 0x00100 does. The class
  // number is therefore ambiguous on its own and is tested only together with group C.
  const uint32_t power_class = (row.code >> 8) & 0x3Fu;
  // All 14 row values are used below; v[1] and v[4] each feed two destinations.
  const float* v = row.v;

  p.SvmMod = A ? 7 : 9;
  // Turns the line-to-line RMS voltage into the phase peak, sqrt(2/3) times VolRtg: 385 gives
  // about 314.4 and 600 about 489.9. The result goes to the command area, not to the parameters,
  // and is computed from the same v[4] that sets VolRtg, so the two agree.
  qtx_put<float>(b, kCmd_CmdVolRtgPk, std::sqrt(0.6666667f) * v[4]);
  p.DcCtl_DclVolKp = v[6];
  p.DcCtl_DclVolKi = v[7];
  // Within group C only variant 03 of classes 0x00 to 0x03 gets 3340, for example 04003 and 14303.
  // 14E03 is class 0x0E and falls through to 3323, as do groups A and D.
  p.ScalAmpAc = B ? 2305.0f : (C && variant == 0x03 && power_class <= 0x3) ? 3340.0f : 3323.0f;
  // QTX_ModelInit takes its own copies of WRtg in the work area; applying a row does not refresh
  // them.
  p.WRtg = v[0];
  p.VArRtg = v[1];
  // The apparent power rating can exceed WRtg: 00402 has 1760 against 1666, and 00902 has 2200
  // against 2000. Code that needs one must not substitute the other.
  p.VARtg = v[2];
  // All four groups differ here and in Hw_SfRis; for Hw_Const01 and Hw_Const02, C and D share a
  // value.
  p.Hw_SfInduc = A ? 0.000048f : B ? 0.000086f : C ? 6.159e-5f : 9.389e-5f;
  p.Hw_Const01 = A ? 0.000444f : B ? 0.00028f : 0.000266f;
  p.Hw_Const02 = A ? 0.0076f : B ? 0.0036f : 0.00594f;
  // Only group D differs; Hw_StkCfg2 below uses the same choice, so a change to one normally
  // concerns both.
  p.Hw_StkCfg = D ? 6 : 7;
  p.Hw_SfRis = A ? 0.003f : B ? 0.002f : C ? 0.003574f : 0.004694f;
  p.Hw_Const03 = v[9];
  p.Hw_Const04 = 50.0f;
  p.Hw_Const05 = A ? 9.0f : 11.0f;
  p.Hw_Const06 = A ? 6.0f : 8.0f;
  p.Mpp_PvVolMin = v[8];
  // Depends on the variant alone, not on the hardware group: 10B04 gets 1100, 10B02 gets 1000 and
  // 00203 gets 1500. The last value covers variants 01 and 03 and would also apply to a new
  // variant number. QTX_ModelInit keeps a copy of this field too, taken from whatever it held at
  // that moment.
  p.Mpp_PvVolMax = (variant == 0x00 || variant == 0x04) ? 1100.0f : variant == 0x02 ? 1000.0f : 1500.0f;
  p.AmpRtg = v[3];
  p.VolRtg = v[4];
  p.Hw_Const07 = A ? 1170.0f : 1550.0f;
  p.Hw_Const08 = A ? 20.0f : 30.0f;
  p.Hw_Const09 = A ? 30.0f : 40.0f;
  p.Hw_Const10 = A ? 10.0f : 20.0f;
  p.Hw_Const11 = A ? 1.0f : 2.0f;
  p.Hw_Const12 = v[5];
  p.ImpAdpt_VolNomMVTrf = A ? 0.085f : 0.063f;
  p.ImpAdpt_ImpRisFacMVTrf = A ? 7.5f : 5.0f;
  p.Hw_Const13 = A ? 560.0f : B ? 300.0f : 450.0f;
  p.Hw_Const14 = A ? 620.0f : 500.0f;
  p.Hw_Const15 = -0.16666f;
  p.Hw_Const16 = 0.0f;
  p.Hw_Const17 = v[10];
  p.Hw_Const18 = 15.0f;
  p.Hw_Const19 = v[11];
  p.Hw_Const20 = v[12];
  p.Hw_Const21 = A ? 85.0f : 100.0f;
  p.PhsAngDlTm_HALDO = 0.385f;
  // The variant is tested before the storage bit, so 10102 gets 13 just like 00102. Storage
  // matters only for variants 00 and 01: 10100 gets 8 and 00100 gets 0.
  p.Hw_Const22 = variant >= 0x02 ? 13 : storage ? 8 : 0;
  p.Hw_Const23 = 2000.0f;
  p.Hw_Const24 = 30.0f;
  p.Hw_Const25 = v[13];
  // Starts equal to VArRtg, but is a separate field.
  p.VArRtgQoD = v[1];
  p.Hw_Const26 = (A || B) ? 0.75f : 0.0f;
  p.Hw_Const27 = (A || B) ? 1 : 2;
  p.Hw_Const28 = (A || B) ? 1 : 2;
  p.Hw_SfRisLoAmp = 0.003f;
  // Here C and D part again, unlike in the three assignments for Hw_Const26 to Hw_Const28.
  p.Hw_SfRisComp = (A || B) ? 3.0f : C ? 1.0f : 2.0f;
  // This and the next value form a pair chosen by the storage bit: -20 and 20 around zero for
  // storage, 200 and 220 otherwise.
  p.Hw_Const29 = storage ? -20.0f : 200.0f;
  p.Hw_Const30 = storage ? 20.0f : 220.0f;
  // In groups A and B the Inv and GriMon settings have different sums, 100 and 60 here; in C and D
  // both are 300. The two VolDQRtgFac values are equal within every group.
  p.Pll_Inv_On2Srch_NomSum = (A || B) ? 100.0f : 300.0f;
  p.Pll_GriMon_On2Srch_NomSum = (A || B) ? 60.0f : 300.0f;
  p.Pll_Inv_HzFilOn2Off_NomSum = (A || B) ? 80.0f : 120.0f;
  p.Pll_GriMon_HzFilOn2Off_NomSum = (A || B) ? 50.0f : 120.0f;
  p.Pll_Inv_On2Srch_VolDQRtgFac = (A || B) ? -0.05f : -0.08f;
  p.Pll_GriMon_On2Srch_VolDQRtgFac = (A || B) ? -0.05f : -0.08f;
  p.Hw_StkCfg2 = D ? 6 : 7;
  p.Mpp_PvVolDifInLim = A ? 9.0f : 11.0f;
}

// Defines one function per listed code; pasting 0x onto the digits forms the number to look up.
// The row pointer is dereferenced without a null test, so each code in QTX_RATING_SET_CODES must
// have a row in kQtxRatingRows.
#define X(c)                                        \
  void ZUR_QTX_RatingSet_##c(QtxInstanceBlock* b) { \
    QTX_ApplyRatingRow(b, *QTX_RatingRow(0x##c));   \
  }
QTX_RATING_SET_CODES
#undef X

// Selection by model code, then the storage line's DcCfgMod and CmdOptBits.
void QTX_ApplyRatingSetByCode(QtxInstanceBlock* b, uint32_t code) {
  // The sink is obtained once, and the message is written before the set is applied.
  const QtxLogSink log = QTX_LogStream(b);
  // Remembers whether the requested code was matched, because the storage step must not rely on
  // the bits of an unmatched code.
  bool known = true;
  switch (code) {
// Each listed code becomes a case. #c turns the digits into text that joins the neighbouring
// literals, so 0x10B04 logs "Model loaded. Model: 10B04" with no formatting at run time.
#define X(c)                                       \
  case 0x##c:                                      \
    QTX_LogText(log, "Model loaded. Model: " #c "\n"); \
    ZUR_QTX_RatingSet_##c(b);                      \
    break;
    // The same list drives the declarations, the definitions and these cases, so a code added
    // there is selectable at once. A code listed twice fails to compile.
    QTX_RATING_SET_CODES
#undef X
    default:
      // The whole code must match: 0x00302, or a listed code with an extra high bit set, ends here
      // and receives the 00102 set.
      known = false;
      QTX_LogText(log, "Default loaded. Model: 00102\n");
      ZUR_QTX_RatingSet_00102(b);
      break;
  }
  // Without the known test, an unlisted code with bit 16 set would combine the non-storage set
  // 00102 with the storage configuration.
  if (known && ((code >> 16) & 1u) != 0) {
    b->par.DcCfgMod = 1;
    // Written only for storage codes; on the other path CmdOptBits keeps its present value.
    qtx_put<uint16_t>(b, kCmd_CmdOptBits, 84);
  } else {
    // Written explicitly, so choosing a non-storage or unlisted code after a storage one clears
    // the mode. QTX_ApplyRatingRow does not touch this field.
    b->par.DcCfgMod = 0;
  }
}

}  // namespace korva
