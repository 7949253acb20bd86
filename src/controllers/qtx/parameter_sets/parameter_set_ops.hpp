// The operations of the grid-code parameter sets on an instance block: one
// per set, each applying its set through the block's log sink.
#pragma once

#include "controllers/qtx/parameter_sets/parameter_sets.hpp"
#include "controllers/qtx/qtx_layout.hpp"

namespace korva {

// Takes the block's log sink once, then stores each of the 261 values and
// writes its line, key by key.
void QTX_ApplyParSet(const QtxParSet& set, QtxInstanceBlock* block);

void ZUR_QTX_ParSet00(QtxInstanceBlock* block);
void ZUR_QTX_ParSet01(QtxInstanceBlock* block);
void ZUR_QTX_ParSet02(QtxInstanceBlock* block);
void ZUR_QTX_ParSet03(QtxInstanceBlock* block);
void ZUR_QTX_ParSet04(QtxInstanceBlock* block);
void ZUR_QTX_ParSet05(QtxInstanceBlock* block);
void ZUR_QTX_ParSet06(QtxInstanceBlock* block);
void ZUR_QTX_ParSet07(QtxInstanceBlock* block);
void ZUR_QTX_ParSet08(QtxInstanceBlock* block);
void ZUR_QTX_ParSet09(QtxInstanceBlock* block);
void ZUR_QTX_ParSet10(QtxInstanceBlock* block);
void ZUR_QTX_ParSet11(QtxInstanceBlock* block);
void ZUR_QTX_ParSet12(QtxInstanceBlock* block);
void ZUR_QTX_ParSet13(QtxInstanceBlock* block);
void ZUR_QTX_ParSet14(QtxInstanceBlock* block);
void ZUR_QTX_ParSet15(QtxInstanceBlock* block);
void ZUR_QTX_ParSet16(QtxInstanceBlock* block);
void ZUR_QTX_ParSet17(QtxInstanceBlock* block);
void ZUR_QTX_ParSet18(QtxInstanceBlock* block);
void ZUR_QTX_ParSet19(QtxInstanceBlock* block);
void ZUR_QTX_ParSet20(QtxInstanceBlock* block);
void ZUR_QTX_ParSet21(QtxInstanceBlock* block);
void ZUR_QTX_ParSet22(QtxInstanceBlock* block);
void ZUR_QTX_ParSet23(QtxInstanceBlock* block);
void ZUR_QTX_ParSet24(QtxInstanceBlock* block);
void ZUR_QTX_ParSet25(QtxInstanceBlock* block);
void ZUR_QTX_ParSet26(QtxInstanceBlock* block);
void ZUR_QTX_ParSet27(QtxInstanceBlock* block);
void ZUR_QTX_ParSet28(QtxInstanceBlock* block);
void ZUR_QTX_ParSet29(QtxInstanceBlock* block);
void ZUR_QTX_ParSet30(QtxInstanceBlock* block);
void ZUR_QTX_ParSet31(QtxInstanceBlock* block);
void ZUR_QTX_ParSet32(QtxInstanceBlock* block);
void ZUR_QTX_ParSet33(QtxInstanceBlock* block);
void ZUR_QTX_ParSet34(QtxInstanceBlock* block);
void ZUR_QTX_ParSet35(QtxInstanceBlock* block);
void ZUR_QTX_ParSet36(QtxInstanceBlock* block);
void ZUR_QTX_ParSet37(QtxInstanceBlock* block);
void ZUR_QTX_ParSet38(QtxInstanceBlock* block);
void ZUR_QTX_ParSet39(QtxInstanceBlock* block);
void ZUR_QTX_ParSet40(QtxInstanceBlock* block);
void ZUR_QTX_ParSet41(QtxInstanceBlock* block);
void ZUR_QTX_ParSet42(QtxInstanceBlock* block);
void ZUR_QTX_ParSet43(QtxInstanceBlock* block);
void ZUR_QTX_ParSet44(QtxInstanceBlock* block);
void ZUR_QTX_ParSetZero(QtxInstanceBlock* block);

}  // namespace korva
