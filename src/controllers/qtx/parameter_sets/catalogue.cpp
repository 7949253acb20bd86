// The catalogue of grid-code parameter sets and the selection of a set by its
// grid-code set number.
#include "controllers/qtx/parameter_sets/parameter_sets.hpp"

namespace korva {

// Indexed by set number; the zero set last. A set has a title exactly when a
// set number selects it (DE BDEW's title also stands for every number without
// a set of its own). Constant-initialised: ready before any static
// constructor could ask for a set.
constinit const QtxParSet kQtxParSets[kQtxParSetCount] = {
    {"00", "", {}},
    {"01", "Parameter set: DE BDEW\n", {}},
    {"02", "Parameter set: US IEEE1547\n", kQtxParSet02Diffs},
    {"03", "Parameter set: US ERCOT\n", kQtxParSet03Diffs},
    {"04", "Parameter set: US HECO\n", kQtxParSet04Diffs},
    {"05", "Parameter set: US NERC\n", kQtxParSet05Diffs},
    {"06", "Parameter set: US WECC\n", kQtxParSet06Diffs},
    {"07", "Parameter set: US IESO CAISO\n", kQtxParSet07Diffs},
    {"08", "Parameter set: US PGE CAISO\n", kQtxParSet08Diffs},
    {"09", "Parameter set: 50Hz\n", {}},
    {"10", "Parameter set: 60Hz\n", kQtxParSet10Diffs},
    {"11", "", kQtxParSet11Diffs},
    {"12", "", kQtxParSet12Diffs},
    {"13", "", kQtxParSet13Diffs},
    {"14", "", kQtxParSet14Diffs},
    {"15", "", kQtxParSet15Diffs},
    {"16", "Parameter set: US PRC024 W\n", kQtxParSet16Diffs},
    {"17", "Parameter set: US PRC024 E\n", kQtxParSet17Diffs},
    {"18", "Parameter set: US PRC024 ERCOT\n", kQtxParSet18Diffs},
    {"19", "Parameter set: US MA NE ISO\n", kQtxParSet19Diffs},
    {"20", "", kQtxParSet20Diffs},
    {"21", "Parameter set: US Rule 21\n", kQtxParSet21Diffs},
    {"22", "", kQtxParSet22Diffs},
    {"23", "", kQtxParSet23Diffs},
    {"24", "", kQtxParSet24Diffs},
    {"25", "", kQtxParSet25Diffs},
    {"26", "", kQtxParSet26Diffs},
    {"27", "", kQtxParSet27Diffs},
    {"28", "", kQtxParSet28Diffs},
    {"29", "", kQtxParSet29Diffs},
    {"30", "", kQtxParSet30Diffs},
    {"31", "Parameter set: AU\n", kQtxParSet31Diffs},
    {"32", "Parameter set: VDE-AR-N 4110\n", kQtxParSet32Diffs},
    {"33", "Parameter set: VDE-AR-N 4120\n", kQtxParSet33Diffs},
    {"34", "Parameter set: VDE-AR-N 4110 QTS\n", kQtxParSet34Diffs},
    {"35", "Parameter set: VDE-AR-N 4120 QTS\n", kQtxParSet35Diffs},
    {"36", "Parameter set: US IEEE1547:2018\n", kQtxParSet36Diffs},
    {"37", "Parameter set: US IEEE1547:2018 QTS\n", kQtxParSet37Diffs},
    {"38", "Parameter set: US IEEE1547:2018 + NERC\n", kQtxParSet38Diffs},
    {"39", "Parameter set: US IEEE1547:2018 + NERC QTS\n", kQtxParSet39Diffs},
    {"40", "Parameter set: ES TED749\n", kQtxParSet40Diffs},
    {"41", "Parameter set: GB G99\n", kQtxParSet41Diffs},
    {"42", "Parameter set: PT Portaria 73\n", kQtxParSet42Diffs},
    {"43", "", kQtxParSet43Diffs},
    {"44", "", kQtxParSet44Diffs},
    {"zero", "", kQtxParSetZeroDiffs},
};

QtxParSetChoice QTX_SelectParSet(std::uint32_t setNumber) {
  // Unsigned: 0, 1 and every number from 43 on lie above 40 after the subtraction.
  const std::uint32_t rel = setNumber - 2u;
  const QtxParSet* set = &kQtxParSets[kQtxParSetDeBdew];
  if (rel <= 40u && !kQtxParSets[setNumber].titleLine.empty()) set = &kQtxParSets[setNumber];
  return {set, set->titleLine};
}

}  // namespace korva
