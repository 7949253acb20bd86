// Grid-code step of the set-up chain: the title line of the set chosen by
// the set number. The sets' values come with the grid-code parameter sets;
// until then every number applies no values.
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_log.hpp"

namespace korva {

const char* QTX_GridCodeTitle(uint32_t number) {
  switch (number) {
    case 2: return "Parameter set: US IEEE1547\n";
    case 3: return "Parameter set: US ERCOT\n";
    case 4: return "Parameter set: US HECO\n";
    case 5: return "Parameter set: US NERC\n";
    case 6: return "Parameter set: US WECC\n";
    case 7: return "Parameter set: US IESO CAISO\n";
    case 8: return "Parameter set: US PGE CAISO\n";
    case 9: return "Parameter set: 50Hz\n";
    case 10: return "Parameter set: 60Hz\n";
    case 16: return "Parameter set: US PRC024 W\n";
    case 17: return "Parameter set: US PRC024 E\n";
    case 18: return "Parameter set: US PRC024 ERCOT\n";
    case 19: return "Parameter set: US MA NE ISO\n";
    case 21: return "Parameter set: US Rule 21\n";
    case 31: return "Parameter set: AU\n";
    case 32: return "Parameter set: VDE-AR-N 4110\n";
    case 33: return "Parameter set: VDE-AR-N 4120\n";
    case 34: return "Parameter set: VDE-AR-N 4110 QTS\n";
    case 35: return "Parameter set: VDE-AR-N 4120 QTS\n";
    case 36: return "Parameter set: US IEEE1547:2018\n";
    case 37: return "Parameter set: US IEEE1547:2018 QTS\n";
    case 38: return "Parameter set: US IEEE1547:2018 + NERC\n";
    case 39: return "Parameter set: US IEEE1547:2018 + NERC QTS\n";
    case 40: return "Parameter set: ES TED749\n";
    case 41: return "Parameter set: GB G99\n";
    case 42: return "Parameter set: PT Portaria 73\n";
    default: return "Parameter set: DE BDEW\n";
  }
}

void QTX_ApplyGridCodeSet(QtxInstanceBlock* b, uint32_t number) {
  QTX_LogText(QTX_LogStream(b), QTX_GridCodeTitle(number));
}

}  // namespace korva
