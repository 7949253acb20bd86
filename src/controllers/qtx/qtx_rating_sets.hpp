// Model rating sets of the QTX controller: one set per model code.
#pragma once

#include <cstdint>

#include "controllers/qtx/qtx_layout.hpp"

namespace korva {

// The 68 model codes with a set of their own (five hexadecimal digits).
#define QTX_RATING_SET_CODES \
  X(00100) \
  X(00102) \
  X(00201) \
  X(00203) \
  X(00300) \
  X(00402) \
  X(00502) \
  X(00600) \
  X(00602) \
  X(00701) \
  X(00703) \
  X(00801) \
  X(00902) \
  X(00C03) \
  X(04001) \
  X(04003) \
  X(04101) \
  X(04103) \
  X(04201) \
  X(04203) \
  X(04301) \
  X(04303) \
  X(04401) \
  X(04403) \
  X(04501) \
  X(04503) \
  X(04601) \
  X(04603) \
  X(04701) \
  X(04703) \
  X(10100) \
  X(10102) \
  X(10201) \
  X(10203) \
  X(10300) \
  X(10302) \
  X(10701) \
  X(10703) \
  X(10801) \
  X(10A00) \
  X(10A02) \
  X(10B00) \
  X(10B02) \
  X(10B04) \
  X(14001) \
  X(14003) \
  X(14101) \
  X(14103) \
  X(14201) \
  X(14203) \
  X(14301) \
  X(14303) \
  X(14401) \
  X(14403) \
  X(14501) \
  X(14503) \
  X(14601) \
  X(14603) \
  X(14701) \
  X(14703) \
  X(14E01) \
  X(14E03) \
  X(14F01) \
  X(14F03) \
  X(15001) \
  X(15003) \
  X(15101) \
  X(15103)

#define X(c) void ZUR_QTX_RatingSet_##c(QtxInstanceBlock* b);
QTX_RATING_SET_CODES
#undef X

enum class QtxHwGroup : uint8_t { A, B, C, D };

// One row of the power-class values; the fields in this order.
struct QtxRatingRow {
  uint32_t code;
  QtxHwGroup group;
  float v[14];  // WRtg VArRtg VARtg AmpRtg VolRtg Hw_Const12 DcCtl_DclVolKp
                // DcCtl_DclVolKi Mpp_PvVolMin Hw_Const03 Hw_Const17 Hw_Const19
                // Hw_Const20 Hw_Const25
};
inline constexpr int kQtxRatingSetCount = 68;
extern const QtxRatingRow kQtxRatingRows[kQtxRatingSetCount];

// The row of a model code, or null when the code has no set of its own.
const QtxRatingRow* QTX_RatingRow(uint32_t code);
// Applies the set of the row's code (the 59 assignments).
void QTX_ApplyRatingRow(QtxInstanceBlock* b, const QtxRatingRow& row);

}  // namespace korva
